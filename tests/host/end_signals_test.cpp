// Every signal whose default action ends the process without a fault
// behind it closes the editor as "EX" does: the session's edit is written
// back to the design file (the previous file kept as .bak), status 0. The
// real host gets the signal from outside, as from kill or a terminal, once
// the editor has made an edit sent on standard input; a signal that comes
// while the editor starts closes it once it is up; a suite that stops
// reading the host's standard output does not end the session unsaved.
#include "tests/host/host_process.h"

#include <QDir>
#include <QFileInfo>

#include <csignal>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace palvane_test {
namespace {

int SignalNamed(const std::string& name)
{
    if (name == "SIGRTMIN") return SIGRTMIN;
    if (name == "SIGRTMAX") return SIGRTMAX;
    for (int signal = 1; signal < NSIG; ++signal)
        if (const char* abbrev = sigabbrev_np(signal); abbrev && name == std::string("SIG") + abbrev) return signal;
    ADD_FAILURE() << "no signal " << name;
    return 0;
}

class Signal : public HostProcess {
protected:
    // The host ended by itself with status 0, the editor shut down, and
    // the design file holds the edit, the previous file kept as .bak; no
    // rescue was needed.
    void ExpectWrittenBack(bool shutdownSeen = true)
    {
        EXPECT_EQ(host.exitStatus(), QProcess::NormalExit) << Report();
        EXPECT_EQ(host.exitCode(), 0) << Report();
        if (shutdownSeen) {
            EXPECT_TRUE(out.contains("PALVANE\tSHUTDOWN")) << Report();
        }
        EXPECT_TRUE(HoldsTheEdit(design));
        EXPECT_EQ(FileBytes(design + ".bak"), before);
        EXPECT_FALSE(QFileInfo::exists(jobs)) << "a rescue was made";
    }
};

class EndingSignal : public Signal, public ::testing::WithParamInterface<const char*> {};

TEST_P(EndingSignal, ClosesTheEditorAndWritesTheSessionBack)
{
    const int signal = SignalNamed(GetParam());
    ASSERT_NE(signal, 0);
    Start();
    EditAndWaitForRest();
    ASSERT_EQ(kill(static_cast<pid_t>(host.processId()), signal), 0);
    ASSERT_TRUE(Finish()) << "the host did not end\n" << Report();
    ExpectWrittenBack();
}

// SIGTERM stands for the signals the host has always closed on (SIGINT and
// SIGHUP: HostDesignFile.EndSignalsCloseTheEditorAndSaveTheDesign); the
// others are every other signal that ends a process by default and may be
// caught, but for the faults (crash_rescue_test.cpp): Ctrl-\, the suite's
// own signals, timers and limits, a reader gone, and the real-time signals
// at both ends of the range the C library leaves free.
INSTANTIATE_TEST_SUITE_P(Signals, EndingSignal,
                         ::testing::Values("SIGTERM", "SIGQUIT", "SIGUSR1", "SIGUSR2", "SIGPIPE", "SIGALRM", "SIGXCPU",
                                           "SIGXFSZ", "SIGVTALRM", "SIGPROF", "SIGSTKFLT", "SIGPOLL", "SIGPWR",
                                           "SIGRTMIN", "SIGRTMAX"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// A signal that comes while the editor starts (its lock taken, the start-up
// running or just ended) is acted on once the event loop runs: the editor
// closes and the design is written back. The edit sent with it may or may
// not have been made by then.
TEST_F(Signal, AnEndingSignalWhileTheEditorStartsClosesItOnceItIsUp)
{
    for (const char* name : {"SIGQUIT", "SIGUSR1"}) {
        SCOPED_TRACE(name);
        QFile::remove(design + ".bak");
        before = FileBytes(design);
        // The lock of the run before, should it be left, would not say
        // that this one is up.
        QFile::remove(lock);
        Start();
        Send(edit);
        for (int i = 0; i < 1200 && !QFileInfo::exists(lock) && host.state() == QProcess::Running; ++i)
            host.waitForFinished(50);
        ASSERT_TRUE(QFileInfo::exists(lock)) << Report();
        ASSERT_EQ(kill(static_cast<pid_t>(host.processId()), SignalNamed(name)), 0);
        ASSERT_TRUE(Finish()) << "the host did not end\n" << Report();
        EXPECT_EQ(host.exitStatus(), QProcess::NormalExit) << Report();
        EXPECT_EQ(host.exitCode(), 0) << Report();
        EXPECT_TRUE(out.contains("PALVANE\tSHUTDOWN")) << Report();
        EXPECT_EQ(FileBytes(design + ".bak"), before);
        out.clear();
        err.clear();
    }
}

// More signals while the close that the first one started runs (a user
// pressing Ctrl-C again, then Ctrl-\) change nothing: the design is
// written back once.
TEST_F(Signal, MoreSignalsDuringTheCloseChangeNothing)
{
    Start();
    EditAndWaitForRest();
    const auto pid = static_cast<pid_t>(host.processId());
    for (const char* name : {"SIGINT", "SIGINT", "SIGQUIT", "SIGUSR1", "SIGRTMIN"})
        ASSERT_EQ(kill(pid, SignalNamed(name)), 0) << name;
    ASSERT_TRUE(Finish()) << "the host did not end\n" << Report();
    ExpectWrittenBack();
    EXPECT_EQ(out.count("SHUTDOWN"), 1) << Report();
}

// The suite that reads the host's standard output goes away: the next line
// the host writes there (the shutdown, when the editor closes) raises
// SIGPIPE, which must not end the process before the design is written.
TEST_F(Signal, AReaderOfStandardOutputThatGoesAwayDoesNotLoseTheSession)
{
    int output[2];
    ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
    Start(NORVO32_EXE, {design}, output[1]);
    close(output[1]);
    close(output[0]);
    EditAndWaitForRest();
    Send("PALVANE,EX");
    ASSERT_TRUE(Finish()) << "the host did not end\n" << Report();
    ExpectWrittenBack(false);
}

}  // namespace
}  // namespace palvane_test
