// A crash (a fault, an abort, a trap, a refused system call) does not lose
// the session: the design file is left as it was, the session's edit is in
// a rescue file of the job folder that standard error names, and the
// process ends by the signal that crashed it, so that its status (and core)
// are the crash's. The real host gets each signal from outside once the
// editor has made an edit; a real fault comes in the save at the close (a
// build of the host with the fault planted: crash_host); a copy that hangs
// (on a lock the crashed code held) is stopped and the process still ends.
#include "tests/host/host_process.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <csignal>
#include <cstring>
#include <string>

#include <unistd.h>

namespace palvane_test {
namespace {

int SignalNamed(const std::string& name)
{
    for (int signal = 1; signal < NSIG; ++signal)
        if (const char* abbrev = sigabbrev_np(signal); abbrev && name == std::string("SIG") + abbrev) return signal;
    ADD_FAILURE() << "no signal " << name;
    return 0;
}

// The file the message names as holding the copy made after the crash; ""
// when none.
QString CopyNamed(const QString& message)
{
    const QRegularExpressionMatch m =
        QRegularExpression("a copy of the session made after the crash is in (.+)$").match(message);
    return m.hasMatch() ? m.captured(1) : QString();
}

class Crash : public HostProcess {
protected:
    // The host ended by `signal`, left the design file as it was (no
    // backup made) and wrote the edit to a rescue file in the job folder,
    // named on standard error in one message; returns that message.
    QString ExpectRescued(int signal)
    {
        EXPECT_EQ(host.exitStatus(), QProcess::CrashExit) << Report();
        EXPECT_EQ(host.exitCode(), signal) << Report();
        EXPECT_EQ(FileBytes(design), before);
        const QStringList messages = HostMessages(err).filter("crashed");
        EXPECT_EQ(messages.size(), 1) << Report();
        if (messages.isEmpty()) return {};
        const QString message = messages[0];
        EXPECT_TRUE(message.contains(QString("the editor crashed (SIG") + sigabbrev_np(signal) + ")"))
            << message.toStdString();
        const QString copy = CopyNamed(message);
        EXPECT_EQ(copy, jobs + "/d.nvd.unsaved.nvd") << message.toStdString();
        EXPECT_TRUE(HoldsTheEdit(copy));
        return message;
    }
};

class CrashSignal : public Crash, public ::testing::WithParamInterface<const char*> {};

TEST_P(CrashSignal, RescuesTheSessionAndEndsByTheSignal)
{
    const int signal = SignalNamed(GetParam());
    ASSERT_NE(signal, 0);
    Start();
    EditAndWaitForRest();
    ASSERT_EQ(kill(static_cast<pid_t>(host.processId()), signal), 0);
    ASSERT_TRUE(Finish()) << "the host did not end\n" << Report();
    const QString message = ExpectRescued(signal);
    EXPECT_FALSE(out.contains("SHUTDOWN")) << Report();
    EXPECT_TRUE(message.contains("the design was not saved to " + design + ", which is left as it was"))
        << message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(design + ".bak"));
}

INSTANTIATE_TEST_SUITE_P(Signals, CrashSignal,
                         ::testing::Values("SIGSEGV", "SIGBUS", "SIGILL", "SIGFPE", "SIGABRT", "SIGTRAP", "SIGSYS"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// A fault in the save at the close, the new file written but not yet in
// place: the design file is the previous design, whole; the session is in
// the rescue file.
TEST_F(Crash, AFaultInTheSaveAtTheCloseLeavesTheDesignFileWhole)
{
    Start(CRASH_HOST, {design, "save"});
    EditAndWaitForRest();
    Send("PALVANE,EX");
    ASSERT_TRUE(Finish()) << "the host did not end\n" << Report();
    const QString message = ExpectRescued(SIGSEGV);
    EXPECT_TRUE(message.contains("while the design was being written back to " + design)) << message.toStdString();
}

// The copy made after the crash hangs: it is stopped, standard error says
// that nothing could be written, and the process still ends by the signal,
// the design file as it was.
TEST_F(Crash, ACopyThatHangsIsStoppedAndTheProcessEndsByTheSignal)
{
    Start(CRASH_HOST, {design, "copy-hangs"});
    EditAndWaitForRest();
    ASSERT_EQ(kill(static_cast<pid_t>(host.processId()), SIGSEGV), 0);
    ASSERT_TRUE(Finish()) << "the host did not end\n" << Report();
    EXPECT_EQ(host.exitStatus(), QProcess::CrashExit) << Report();
    EXPECT_EQ(host.exitCode(), SIGSEGV) << Report();
    EXPECT_EQ(FileBytes(design), before);
    const QStringList messages = HostMessages(err).filter("crashed");
    ASSERT_EQ(messages.size(), 1) << Report();
    EXPECT_TRUE(messages[0].contains("the editor crashed (SIGSEGV); the design was not saved to " + design))
        << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains("no copy of the session could be written (the copy did not finish in time and "
                                     "was stopped): the session's work is lost"))
        << messages[0].toStdString();
}

// A crash while the close that an end signal started runs: whenever it
// comes, the process ends by it and the edit is kept, in the design file
// (the save was done) or in the rescue file (the design file then whole,
// the previous design or the new one).
TEST_F(Crash, ACrashDuringTheCloseKeepsTheEditInTheFileOrARescue)
{
    Start();
    EditAndWaitForRest();
    const auto pid = static_cast<pid_t>(host.processId());
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    ASSERT_EQ(kill(pid, SIGSEGV), 0);
    ASSERT_TRUE(Finish()) << "the host did not end\n" << Report();
    EXPECT_EQ(host.exitStatus(), QProcess::CrashExit) << Report();
    EXPECT_EQ(host.exitCode(), SIGSEGV) << Report();
    const QString rescue = jobs + "/d.nvd.unsaved.nvd";
    if (QFileInfo::exists(rescue)) {
        EXPECT_TRUE(HoldsTheEdit(rescue));
        EXPECT_TRUE(FileBytes(design) == before || HoldsTheEdit(design)) << Report();
        EXPECT_EQ(CopyNamed(HostMessages(err).filter("crashed").value(0)), rescue) << Report();
    } else {
        EXPECT_TRUE(HoldsTheEdit(design)) << Report();
    }
}

// A new design is written nowhere, at a close or after a crash.
TEST_F(Crash, OfANewDesignSaysItIsWrittenNowhere)
{
    Start(NORVO32_EXE, {});
    ASSERT_TRUE(WaitForRest(host, err)) << Report();
    ASSERT_EQ(kill(static_cast<pid_t>(host.processId()), SIGABRT), 0);
    ASSERT_TRUE(Finish()) << "the host did not end\n" << Report();
    EXPECT_EQ(host.exitStatus(), QProcess::CrashExit) << Report();
    EXPECT_EQ(host.exitCode(), SIGABRT) << Report();
    EXPECT_TRUE(err.contains("norvo32: the editor crashed (SIGABRT); its new design is not written anywhere\n"))
        << Report();
    EXPECT_FALSE(QFileInfo::exists(jobs));
}

}  // namespace
}  // namespace palvane_test
