/*
 * Puts the fixture declared alongside into practice, along with helpers that probe the host and
 * check design files. SetUp builds a private tree in the temporary folder and, before any host
 * starts, loads the copied design in-process to build the edit line. Start launches the host with
 * that tree in its environment. EditAndWaitForRest sends the edit and then the probe, and Finish
 * gathers what the host wrote into out and err, which Report prints. TearDown kills a host that is
 * still running.
 */
#include "tests/host/host_process.h"

#include "platform/kernel/nvokernel32.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

#include <csignal>

#include <sys/resource.h>
#include <unistd.h>

namespace palvane_test {

bool WaitForRest(QProcess& host, QByteArray& err)
{
    const QByteArray probe = QByteArray(kRestProbe) + "\n";
    if (host.write(probe) != probe.size()) return false;
    // The closing quote keeps the edit's own longer FS line from matching; only the bare probe's
    // failure counts.
    const QByteArray refused = QByteArray("command \"") + kRestProbe + "\" failed";
    QDeadlineTimer deadline(60000);
    for (;;) {
        // err grows across calls, so everything read earlier stays there for Report and
        // HostMessages.
        err += host.readAllStandardError();
        if (err.contains(refused)) return true;
        if (host.state() == QProcess::NotRunning || deadline.hasExpired()) return false;
        // Waits at most 50 ms per pass, so the host's state and the deadline are checked again
        // even when nothing arrives.
        host.waitForReadyRead(50);
    }
}

QStringList HostMessages(const QByteArray& err)
{
    QStringList lines;
    for (const QString& line : QString::fromLocal8Bit(err).split('\n'))
        if (line.startsWith("norvo32:")) lines << line;
    return lines;
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

::testing::AssertionResult HoldsTheEdit(const QString& path)
{
    if (DB_LoadDataBase(QFile::encodeName(path).constData()) != 1)
        return ::testing::AssertionFailure() << path.toStdString() << " does not load: " << E_LastError();
    PageRec page{};
    const int32_t id = OM_FindName(DB_PageMap(), "Blinker");
    const bool read = id != 0 && DB_ReadPage(id, &page) == 1;
    // The database is discarded before judging, so no test leaves a design loaded in the kernel.
    DB_DiscardDataBase();
    if (!read) return ::testing::AssertionFailure() << "no page Blinker in " << path.toStdString();
    // The edit sends 2000 and the page keeps -2000, as the script test also expects.
    if (page.ViewX != 1000 || page.ViewY != -2000)
        return ::testing::AssertionFailure() << path.toStdString() << ": the view is " << page.ViewX << ","
                                             << page.ViewY;
    return ::testing::AssertionSuccess();
}

void HostProcess::SetUp()
{
    KernelTest::SetUp();
    ASSERT_TRUE(dir.isValid());
    home = dir.filePath("home");
    jobs = home + "/.local/share/norvo32/jobs";
    for (const QString& made : {dir.filePath("work"), home, dir.filePath("runtime")}) ASSERT_TRUE(QDir().mkpath(made));
    // The runtime folder is owner-only, the mode a runtime folder is expected to have.
    ASSERT_TRUE(QFile::setPermissions(dir.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    lock = dir.filePath("palvane.lock");
    design = dir.filePath("work/d.nvd");
    ASSERT_TRUE(QFile::copy(COMPILED_DATA_DIR "/demo/demo.nvd", design));
    // The copy keeps the source's permissions, which may forbid writing, and the host must be able
    // to write the design back.
    ASSERT_TRUE(QFile::setPermissions(design, QFile::ReadOwner | QFile::WriteOwner));
    before = FileBytes(design);
    ASSERT_EQ(DB_LoadDataBase(QFile::encodeName(design).constData()), 1) << E_LastError();
    const int32_t page = OM_FindName(DB_PageMap(), "Blinker");
    ASSERT_NE(page, 0);
    // The fields are view x, view y, level and page, so a level of 1 and a page of 2 give
    // "PALVANE,FS,1000,2000,1,2". The ids come from the same file the host will load.
    edit = "PALVANE,FS,1000,2000," + QByteArray::number(DB_CurHier()) + "," + QByteArray::number(page);
    DB_DiscardDataBase();
}

void HostProcess::TearDown()
{
    if (host.state() != QProcess::NotRunning) {
        host.kill();
        host.waitForFinished(10000);
    }
    KernelTest::TearDown();
}

void HostProcess::Start(const QString& program, const QStringList& arguments, int output)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", home);
    // Without these, data and config fall under the new HOME, which is where jobs points.
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME"}) env.remove(name);
    env.insert("XDG_RUNTIME_DIR", dir.filePath("runtime"));
    env.insert("PALVANE_INSTANCE_LOCK", lock);
    // A build with AddressSanitizer leaves the crash signals to the host.
    QString asan = env.value("ASAN_OPTIONS");
    // Options already set are kept, joined by a colon.
    env.insert("ASAN_OPTIONS", asan + (asan.isEmpty() ? "" : ":") +
                                   "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0");
    host.setProcessEnvironment(env);
    host.setWorkingDirectory(dir.filePath("work"));
    // The host finds every signal as a user's shell gives it (the test's
    // runner may ignore some), and writes no core file.
    host.setChildProcessModifier([output] {
        struct sigaction plain {};
        plain.sa_handler = SIG_DFL;
        sigemptyset(&plain.sa_mask);
        for (int signal = 1; signal < NSIG; ++signal)
            if (signal != SIGKILL && signal != SIGSTOP) sigaction(signal, &plain, nullptr);
        sigset_t none;
        sigemptyset(&none);
        // A blocked mask would survive the exec, so it is cleared.
        sigprocmask(SIG_SETMASK, &none, nullptr);
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        // This runs in the child before the exec, so only the host's standard output changes. The
        // test's descriptor is not closed.
        if (output >= 0) dup2(output, STDOUT_FILENO);
    });
    host.start(program, arguments);
    ASSERT_TRUE(host.waitForStarted(10000)) << program.toStdString();
}

void HostProcess::Send(const QByteArray& line)
{
    const QByteArray text = line + "\n";
    ASSERT_EQ(host.write(text), text.size());
}

void HostProcess::EditAndWaitForRest()
{
    Send(edit);
    ASSERT_TRUE(WaitForRest(host, err)) << "the editor did not take its input\n" << Report();
}

bool HostProcess::Finish()
{
    const bool finished = host.waitForFinished(60000);
    if (!finished) {
        host.kill();
        host.waitForFinished(10000);
    }
    // Output is read even after a kill, so Report shows what the host wrote before it was stopped.
    out += host.readAllStandardOutput();
    err += host.readAllStandardError();
    return finished;
}

std::string HostProcess::Report() const
{
    const char* how = host.exitStatus() == QProcess::NormalExit ? "exit status " : "ended by signal ";
    return how + std::to_string(host.exitCode()) + "\nstandard output:\n" + out.toStdString() +
           "standard error:\n" + err.toStdString();
}

}  // namespace palvane_test
