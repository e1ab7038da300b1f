// The display goes while the editor runs (the X server ends, a logout,
// Ctrl-C on xvfb-run reaching the server and the editor together): the
// session is not lost. With the editor at rest, or a wire half drawn, the
// editor closes as on an end signal and the design is written back (the
// previous file kept as .bak, no mark, no half-drawn wire), status 0; with
// an edit waiting in an input box the design is written to a rescue file
// instead, status 1 (so too when Ctrl-C finds a wire half drawn and the
// display goes inside the close it starts). Each case runs under a real X server that the test
// starts and ends, with the real host (norvo32, or the same host with a
// user's steps done first: display_lost_host). The display goes once the
// scene stands by what the host shows (it has refused a command sent after
// the change; the input box is shown), never after a fixed time: a loaded
// machine may take seconds over the start-up.
#include "tests/host/host_process.h"
#include "tests/support/stored_marks.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <csignal>
#include <ostream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace palvane_test {
namespace {

enum class End {
    ServerTerminated,  // the X server ends alone (SIGTERM: a logout)
    ServerKilled,      // the X server is killed alone (SIGKILL)
    InterruptBoth,     // Ctrl-C: SIGINT to the host and the server together
};

// WrittenOrRescued: Ctrl-C with a wire half drawn races the close the
// signal starts (its cancel draws, and a paint runs the event loop) with
// the end of the display: either the close ends first and the design is
// written back, or the display goes inside it and the design is rescued.
enum class Outcome { WrittenBack, Rescued, WrittenOrRescued };

struct Case {
    const char* name;
    // "" for norvo32 itself, else the scene of display_lost_host.
    const char* scene;
    End end;
    Outcome outcome;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

const Case kCases[] = {
    {"AtRestServerTerminated", "", End::ServerTerminated, Outcome::WrittenBack},
    {"AtRestServerKilled", "", End::ServerKilled, Outcome::WrittenBack},
    {"AtRestInterruptBoth", "", End::InterruptBoth, Outcome::WrittenBack},
    {"WireBegunServerTerminated", "wire", End::ServerTerminated, Outcome::WrittenBack},
    {"WireBegunInterruptBoth", "wire", End::InterruptBoth, Outcome::WrittenOrRescued},
    {"InputBoxOpenServerKilled", "input-box", End::ServerKilled, Outcome::Rescued},
};

// The number of rows of a table in a design file, read with SQLite; -1 when
// it cannot be read.
int64_t Rows(const QString& path, const char* table)
{
    sqlite3* db = nullptr;
    int64_t rows = -1;
    if (sqlite3_open_v2(path.toLocal8Bit().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        const std::string sql = std::string("SELECT count(*) FROM ") + table;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            rows = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return rows;
}

// The host's own messages on standard error.
std::string HostMessages(const QString& err)
{
    std::string lines;
    for (const QString& line : err.split('\n'))
        if (line.startsWith("norvo32:")) lines += line.toStdString() + "\n";
    return lines;
}

class DisplayLost : public ::testing::TestWithParam<Case> {};

TEST_P(DisplayLost, TheSessionIsWrittenBackOrRescued)
{
    const Case& c = GetParam();
    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    if (xvfb.isEmpty()) GTEST_SKIP() << "Xvfb is not installed";

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString design = dir.filePath("d.nvd");
    ASSERT_TRUE(QFile::copy(COMPILED_DATA_DIR "/demo/demo.nvd", design));
    ASSERT_TRUE(QFile::setPermissions(design, QFile::ReadOwner | QFile::WriteOwner));
    const QByteArray before = FileBytes(design);

    // The server and the host share one process group, as a terminal's
    // Ctrl-C finds them under xvfb-run. The server names its display on a
    // pipe (-displayfd), so that a free number is taken.
    int displayPipe[2];
    ASSERT_EQ(pipe(displayPipe), 0);
    QProcess server;
    server.setProgram(xvfb);
    server.setArguments({"-displayfd", QString::number(displayPipe[1]), "-nolisten", "tcp"});
    server.setChildProcessModifier([] { setpgid(0, 0); });
    server.start();
    ASSERT_TRUE(server.waitForStarted(10000));
    close(displayPipe[1]);
    std::string number;
    char ch = 0;
    while (read(displayPipe[0], &ch, 1) == 1 && ch != '\n') number += ch;
    close(displayPipe[0]);
    ASSERT_FALSE(number.empty()) << "the X server named no display";
    const pid_t group = static_cast<pid_t>(server.processId());

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_QPA_PLATFORM");
    env.insert("DISPLAY", QString(":%1").arg(QString::fromStdString(number)));
    env.insert("PALVANE_INSTANCE_LOCK", dir.filePath("palvane.lock"));
    // The rescue goes to the job folder of the user's data, kept in the
    // test's folder.
    env.insert("HOME", dir.path());
    env.insert("XDG_DATA_HOME", dir.filePath("data"));
    env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    QProcess host;
    host.setProcessEnvironment(env);
    host.setChildProcessModifier([group] { setpgid(0, group); });
    if (*c.scene)
        host.start(DISPLAY_LOST_HOST, {design, c.scene});
    else
        host.start(NORVO32_EXE, {design});
    ASSERT_TRUE(host.waitForStarted(10000));
    // A change the design keeps: the first page's stored view.
    host.write("PALVANE,FS,1111,111,1,2\n");
    // display_lost_host says when the user's steps are done (with the
    // input box: once it shows). Then, but for the input box, which holds
    // every command back, the editor is at rest once it has refused a
    // command sent after the change: the start-up has ended, the change
    // is made, and nothing of the editor runs.
    QByteArray out;
    QByteArray errors;
    if (*c.scene) {
        QDeadlineTimer deadline(60000);
        while (!out.contains("READY\n") && host.state() == QProcess::Running && !deadline.hasExpired()) {
            host.waitForReadyRead(50);
            out += host.readAllStandardOutput();
        }
        ASSERT_TRUE(out.contains("READY\n")) << "the user's steps were not done";
    }
    if (std::string(c.scene) != "input-box") {
        ASSERT_TRUE(WaitForRest(host, errors)) << "the editor did not take its input\n" << errors.toStdString();
    }

    switch (c.end) {
    case End::ServerTerminated: ASSERT_EQ(kill(group, SIGTERM), 0); break;
    case End::ServerKilled: ASSERT_EQ(kill(group, SIGKILL), 0); break;
    case End::InterruptBoth: ASSERT_EQ(kill(-group, SIGINT), 0); break;
    }
    const bool finished = host.waitForFinished(30000);
    if (!finished) host.kill();
    server.waitForFinished(10000);
    if (server.state() != QProcess::NotRunning) {
        server.kill();
        server.waitForFinished(5000);
    }
    ASSERT_TRUE(finished) << "the host did not end";
    const QString err = QString::fromLocal8Bit(errors + host.readAllStandardError());
    const std::string messages = HostMessages(err);
    EXPECT_EQ(host.exitStatus(), QProcess::NormalExit) << err.toStdString();

    const bool writtenBack = c.outcome == Outcome::WrittenBack ||
                             (c.outcome == Outcome::WrittenOrRescued && host.exitCode() == 0);
    if (writtenBack) {
        EXPECT_EQ(host.exitCode(), 0) << err.toStdString();
        EXPECT_NE(messages.find("the connection to the display broke; the editor closed and the design was written "
                                "back to " +
                                design.toStdString()),
                  std::string::npos)
            << messages;
        EXPECT_EQ(FileBytes(design + ".bak"), before);
        EXPECT_NE(FileBytes(design), before);
        EXPECT_EQ(StoredMarksText(design.toStdString()), "");
        // A wire half drawn is not written: the wires are the demo's.
        EXPECT_EQ(Rows(design, "branches"), Rows(design + ".bak", "branches"));
    } else {
        EXPECT_EQ(host.exitCode(), 1) << err.toStdString();
        // The file is left as it was; the session's work is elsewhere.
        EXPECT_EQ(FileBytes(design), before);
        EXPECT_FALSE(QFileInfo::exists(design + ".bak"));
        const QString rescue = dir.filePath("data/norvo32/jobs/d.nvd.unsaved.nvd");
        EXPECT_TRUE(QFileInfo::exists(rescue)) << messages;
        EXPECT_NE(messages.find("the design was not saved to " + design.toStdString() +
                                ": the connection to the display broke"),
                  std::string::npos)
            << messages;
        EXPECT_NE(messages.find("the session's work is in " + rescue.toStdString()), std::string::npos)
            << messages;
        EXPECT_EQ(StoredMarksText(rescue.toStdString()), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Ends, DisplayLost, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace palvane_test
