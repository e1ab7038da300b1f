// DISPLAY names an X server that is not there (a display of a session that
// has ended, a forwarding that has closed) or one that accepts the
// connection but never answers (a server stopped): the host says which
// display cannot be used and why, and ends with a status below 128 before
// any window opens and before the editor starts; the design file is left
// as it was. The real host, with the window system it would choose itself.
#include "tests/host/host_process.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <ostream>
#include <string>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace palvane_test {
namespace {

enum class Server {
    None,     // no X server has the display
    Stopped,  // the server accepts connections and answers nothing
};

struct Case {
    const char* name;
    Server server;
    // What the host's message says of the display.
    const char* why;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

const Case kCases[] = {
    {"NoServer", Server::None, "no X server answers there"},
    {"ServerThatDoesNotAnswer", Server::Stopped, "accepted the connection but did not answer"},
};

// Whether an X server listens for display `number` on this machine (its
// socket in the abstract name space or in /tmp/.X11-unix).
bool DisplayTaken(int number)
{
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    if (QFileInfo::exists(QString::fromStdString(path)) ||
        QFileInfo::exists(QString("/tmp/.X%1-lock").arg(number)))
        return true;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return true;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, path.data(), path.size());
    const bool answered = connect(fd, reinterpret_cast<sockaddr*>(&address),
                                  static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size())) == 0;
    close(fd);
    return answered;
}

class DisplayUnreachable : public ::testing::TestWithParam<Case> {};

TEST_P(DisplayUnreachable, TheHostNamesItAndEndsBeforeAnyWindow)
{
    const Case& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString design = dir.filePath("d.nvd");
    ASSERT_TRUE(QFile::copy(COMPILED_DATA_DIR "/demo/demo.nvd", design));
    ASSERT_TRUE(QFile::setPermissions(design, QFile::ReadOwner | QFile::WriteOwner));
    const QByteArray before = FileBytes(design);

    QProcess server;
    QString display;
    if (c.server == Server::None) {
        for (int number = 217; number < 1000 && display.isEmpty(); ++number)
            if (!DisplayTaken(number)) display = QString(":%1").arg(number);
        ASSERT_FALSE(display.isEmpty()) << "no display number is free";
    } else {
        const QString xvfb = QStandardPaths::findExecutable("Xvfb");
        if (xvfb.isEmpty()) GTEST_SKIP() << "Xvfb is not installed";
        // The server names its display on a pipe (-displayfd), so that a
        // free number is taken; once it has, it is stopped.
        int displayPipe[2];
        ASSERT_EQ(pipe(displayPipe), 0);
        server.setProgram(xvfb);
        server.setArguments({"-displayfd", QString::number(displayPipe[1]), "-nolisten", "tcp"});
        server.start();
        ASSERT_TRUE(server.waitForStarted(10000));
        close(displayPipe[1]);
        std::string number;
        char ch = 0;
        while (read(displayPipe[0], &ch, 1) == 1 && ch != '\n') number += ch;
        close(displayPipe[0]);
        ASSERT_FALSE(number.empty()) << "the X server named no display";
        display = ":" + QString::fromStdString(number);
        ASSERT_EQ(kill(static_cast<pid_t>(server.processId()), SIGSTOP), 0);
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_QPA_PLATFORM");
    env.remove("WAYLAND_DISPLAY");
    env.insert("DISPLAY", display);
    env.insert("HOME", dir.path());
    env.insert("PALVANE_INSTANCE_LOCK", dir.filePath("palvane.lock"));
    QProcess host;
    host.setProcessEnvironment(env);
    host.start(NORVO32_EXE, {design});
    ASSERT_TRUE(host.waitForStarted(10000));
    host.write("PALVANE,EX\n");
    const bool finished = host.waitForFinished(60000);
    if (!finished) {
        host.kill();
        host.waitForFinished(10000);
    }
    if (server.state() != QProcess::NotRunning) {
        kill(static_cast<pid_t>(server.processId()), SIGCONT);
        server.terminate();
        if (!server.waitForFinished(10000)) server.kill();
        server.waitForFinished(5000);
    }
    const QByteArray err = host.readAllStandardError();
    ASSERT_TRUE(finished) << "the host did not end\n" << err.toStdString();
    EXPECT_EQ(host.exitStatus(), QProcess::NormalExit) << err.toStdString();
    EXPECT_GT(host.exitCode(), 0);
    EXPECT_LT(host.exitCode(), 128);
    EXPECT_EQ(host.readAllStandardOutput(), "") << "the editor started";
    const QStringList messages = HostMessages(err);
    ASSERT_EQ(messages.size(), 1) << err.toStdString();
    EXPECT_TRUE(messages[0].contains("the display \"" + display + "\" (DISPLAY) cannot be used"))
        << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(c.why)) << messages[0].toStdString();
    EXPECT_EQ(FileBytes(design), before);
    EXPECT_FALSE(QFileInfo::exists(design + ".bak"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("palvane.lock")));
}

INSTANTIATE_TEST_SUITE_P(Host, DisplayUnreachable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace palvane_test
