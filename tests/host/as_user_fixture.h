// Running the real host as other users: a copy of the program every user
// may run, numeric users with their groups (through setpriv), and the
// fixture that starts the host on a design in a folder of the test's, makes
// the session's edit and closes it. File modes do not stop root: run as
// root, the host runs as user 65534 or as the user a test names, so that
// the rights are those of ordinary users.
#pragma once

#include "platform/kernel/nvokernel32.h"
#include "tests/host/host_fixture.h"
#include "tests/host/host_process.h"
#include "tests/support/kernel_fixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace palvane_test {

inline constexpr uid_t kOtherUser = 65534;

inline bool RunningAsRoot()
{
    return geteuid() == 0;
}

// The files and folders under `folder` (its own entry included): for each
// relative path its type, mode and bytes.
inline std::map<QString, std::string> Snapshot(const QString& folder)
{
    std::map<QString, std::string> entries;
    const auto add = [&](const QString& path) {
        struct stat st {};
        if (lstat(QFile::encodeName(path).constData(), &st) != 0) return;
        std::string what = std::to_string(st.st_mode);
        if (S_ISREG(st.st_mode)) what += ":" + ReadBytes(QFile::encodeName(path).toStdString());
        entries[QDir(folder).relativeFilePath(path)] = what;
    };
    add(folder);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) add(it.next());
    return entries;
}

inline int ModeOf(const QString& path)
{
    struct stat st {};
    if (stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    return static_cast<int>(st.st_mode & 07777);
}

// A path the user the host runs as may reach: made by the test, given to
// that user when the test is root.
inline void GiveToUser(const QString& path, int mode)
{
    const QByteArray native = QFile::encodeName(path);
    if (RunningAsRoot()) {
        ASSERT_EQ(chown(native.constData(), kOtherUser, kOtherUser), 0) << native.constData();
    }
    ASSERT_EQ(chmod(native.constData(), static_cast<mode_t>(mode)), 0) << native.constData();
}

// A user a test runs the host as: numeric ids (no account needed) and its
// supplementary groups ("" for none, else "2000,3000").
struct User {
    uid_t uid;
    gid_t gid;
    const char* groups;
};

// The command prefix that runs a program as `user` (through setpriv).
inline QStringList AsUser(const User& user)
{
    QStringList command = {QStandardPaths::findExecutable("setpriv"), "--reuid=" + QString::number(user.uid),
                           "--regid=" + QString::number(user.gid)};
    if (*user.groups) command << QString("--groups=") + user.groups;
    else command << "--clear-groups";
    return command;
}

struct HostExit {
    bool finished = false;
    int status = -1;
    QString out;
    QString err;
};

// Copies `from` into `to` (made), every folder 0755 and every file keeping
// its execute bits and readable by all.
inline bool CopyReadable(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to) || !QFile::setPermissions(to, QFileDevice::Permissions(0x7755))) return false;
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + "/" + it.fileName();
        if (it.fileInfo().isDir()) {
            if (!CopyReadable(path, target)) return false;
            continue;
        }
        if (!QFile::copy(path, target)) return false;
        QFileDevice::Permissions p = QFile::permissions(target) | QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                     QFileDevice::ReadOther;
        if (p & QFileDevice::ExeOwner) p |= QFileDevice::ExeGroup | QFileDevice::ExeOther;
        if (!QFile::setPermissions(target, p)) return false;
    }
    return true;
}

// The host as another user can run it wherever the build tree lies (a
// checkout under a folder only root may enter, say): the program with the
// libraries beside it and the shipped data, as an installation lays them
// out, copied once a process into a folder every user may read. "" when the
// copy fails.
inline QString HostReadableByAll()
{
    static QTemporaryDir copy(QDir::tempPath() + "/norvo32-as-user-XXXXXX");
    static const QString exe = [] {
        const QDir bin = QFileInfo(NORVO32_EXE).absoluteDir();
        const QString root = copy.path();
        if (!copy.isValid() || !QFile::setPermissions(root, QFileDevice::Permissions(0x7755))) return QString();
        if (!QDir().mkpath(root + "/bin") || !QFile::copy(NORVO32_EXE, root + "/bin/norvo32") ||
            !QFile::setPermissions(root + "/bin", QFileDevice::Permissions(0x7755)) ||
            !QFile::setPermissions(root + "/bin/norvo32", QFileDevice::Permissions(0x7755)))
            return QString();
        if (!CopyReadable(bin.filePath("../lib"), root + "/lib") || !CopyReadable(bin.filePath("../data"), root + "/data"))
            return QString();
        return root + "/bin/norvo32";
    }();
    return exe;
}

// The host run as the user whose rights count: as 65534 when the test runs
// as root, else as the test's own user. The design folder, a home folder
// (which holds the job folder) and the instance lock are the test's own.
class HostAsUser : public KernelTest {
protected:
    void SetUp() override
    {
        KernelTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        if (RunningAsRoot()) {
            const QString setpriv = QStandardPaths::findExecutable("setpriv");
            if (setpriv.isEmpty()) GTEST_SKIP() << "setpriv is missing: the host cannot run as another user";
            QProcess probe;
            probe.start(setpriv, {"--reuid=65534", "--regid=65534", "--clear-groups", "true"});
            if (!probe.waitForFinished(10000) || probe.exitCode() != 0)
                GTEST_SKIP() << "the process cannot switch to user 65534";
            prefix = {setpriv, "--reuid=65534", "--regid=65534", "--clear-groups"};
            exe = HostReadableByAll();
            ASSERT_FALSE(exe.isEmpty()) << "the host could not be copied where user 65534 may run it";
            // Without this the test would report the host's refusal, not the
            // rights under test.
            QProcess canRun;
            canRun.start(setpriv, prefix.mid(1) + QStringList{exe, "--help"});
            ASSERT_TRUE(canRun.waitForFinished(20000));
            ASSERT_EQ(canRun.exitCode(), 0) << "user 65534 cannot run " << exe.toStdString();
        }
        GiveToUser(dir.path(), 0777);
        folder = dir.filePath("work");
        home = dir.filePath("home");
        for (const QString& made : {folder, home, dir.filePath("lock")}) {
            ASSERT_TRUE(QDir().mkpath(made));
            GiveToUser(made, 0777);
        }
        ASSERT_TRUE(QDir().mkpath(dir.filePath("runtime")));
        GiveToUser(dir.filePath("runtime"), 0700);
        file = folder + "/f.nvd";
        ASSERT_TRUE(QFile::copy(COMPILED_DATA_DIR "/demo/demo.nvd", file));
        GiveToUser(file, 0644);
        // The edit the session makes: the view of the page "Blinker".
        ASSERT_EQ(DB_LoadDataBase(QFile::encodeName(file).constData()), 1) << E_LastError();
        const int32_t page = OM_FindName(DB_PageMap(), "Blinker");
        ASSERT_NE(page, 0);
        edit = "PALVANE,FS,1000,2000," + QByteArray::number(DB_CurHier()) + "," + QByteArray::number(page) + "\n";
        DB_DiscardDataBase();
    }

    // Starts the host on the design file under `umask`. `as`: the user it
    // runs as (the test must be root), with a home, a runtime folder and an
    // instance lock of its own. `waitUntilUp`: returns once the editor is up
    // (its instance lock taken) or the host has ended. Null when it could
    // not be started.
    std::unique_ptr<QProcess> Start(int umask = 022, const User* as = nullptr, bool waitUntilUp = false)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("HOME", home);
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME"}) env.remove(name);
        env.insert("XDG_RUNTIME_DIR", dir.filePath("runtime"));
        QString lock = dir.filePath("lock/palvane.lock");
        QStringList command = prefix;
        if (as) {
            const QString own = dir.filePath("user-" + QString::number(as->uid));
            for (const QString& made : {own + "/home", own + "/runtime", own + "/lock"}) {
                if (!QDir().mkpath(made)) return nullptr;
                const QByteArray native = QFile::encodeName(made);
                if (chown(native.constData(), as->uid, as->gid) != 0 || chmod(native.constData(), 0700) != 0)
                    return nullptr;
            }
            chmod(QFile::encodeName(own).constData(), 0755);
            env.insert("HOME", own + "/home");
            env.insert("XDG_RUNTIME_DIR", own + "/runtime");
            lock = own + "/lock/palvane.lock";
            command = AsUser(*as);
        }
        QFile::remove(lock);
        env.insert("PALVANE_INSTANCE_LOCK", lock);
        command << "/bin/sh" << "-c" << QString("umask %1; exec \"$0\" \"$@\"").arg(umask, 3, 8, QChar('0'))
                << exe << file;
        auto host = std::make_unique<QProcess>();
        host->setProcessEnvironment(env);
        host->setWorkingDirectory(folder);
        host->start(command.first(), command.mid(1));
        if (!host->waitForStarted(10000)) return nullptr;
        if (waitUntilUp) {
            // Once the lock is taken the editor is up (or the host has
            // refused the design and ended).
            for (int i = 0; i < 200 && !QFile::exists(lock) && host->state() == QProcess::Running; ++i)
                QThread::msleep(50);
            QThread::msleep(300);
        }
        return host;
    }

    // Sends `commands` to the running host, ends its input and waits for
    // it to end.
    static HostExit Finish(QProcess* host, const QByteArray& commands)
    {
        HostExit run;
        if (!host) return run;
        host->write(commands);
        host->closeWriteChannel();
        run.finished = host->waitForFinished(30000);
        if (!run.finished) {
            host->kill();
            host->waitForFinished(5000);
        }
        run.status = host->exitCode();
        run.out = QString::fromLatin1(host->readAllStandardOutput());
        run.err = QString::fromLatin1(host->readAllStandardError());
        return run;
    }

    // Starts the host on the design file under `umask`; `duringSession`
    // runs once the editor is up, then the edit and the close are sent.
    HostExit Run(const std::function<void()>& duringSession, int umask = 022, const User* as = nullptr)
    {
        const std::unique_ptr<QProcess> host = Start(umask, as, duringSession != nullptr);
        if (host && duringSession) duringSession();
        return Finish(host.get(), edit + "PALVANE,EX\n");
    }

    QTemporaryDir dir;
    QStringList prefix;
    // The program run: the build's, or as another user a copy it may read.
    QString exe = NORVO32_EXE;
    QString folder;
    QString home;
    QString file;
    QByteArray edit;
};

inline QStringList HostMessages(const QString& err)
{
    QStringList lines;
    for (const QString& line : err.split('\n'))
        if (line.startsWith("norvo32:")) lines << line;
    return lines;
}

// The file the message names as holding the session's work; "" when none.
inline QString RescueNamed(const QString& err)
{
    const QRegularExpressionMatch m =
        QRegularExpression("the session's work is in (.+)$", QRegularExpression::MultilineOption).match(err);
    return m.hasMatch() ? m.captured(1) : QString();
}

inline struct stat StatOf(const QString& path)
{
    struct stat st {};
    stat(QFile::encodeName(path).constData(), &st);
    return st;
}

// The access ACL of a file, "" when it has none.
inline std::string AclOf(const QString& path)
{
    char buffer[1024];
    const ssize_t size = getxattr(QFile::encodeName(path).constData(), "system.posix_acl_access", buffer, sizeof buffer);
    return size > 0 ? std::string(buffer, static_cast<size_t>(size)) : std::string();
}

inline void Own(const QString& path, uid_t uid, gid_t gid, mode_t mode)
{
    const QByteArray native = QFile::encodeName(path);
    ASSERT_EQ(chown(native.constData(), uid, gid), 0) << native.constData();
    ASSERT_EQ(chmod(native.constData(), mode), 0) << native.constData();
}

// Whether `user` may read the file at `path`.
inline bool CanRead(const User& user, const QString& path)
{
    QProcess cat;
    cat.start(AsUser(user).first(), AsUser(user).mid(1) + QStringList{"/bin/sh", "-c", "exec cat \"$0\" >/dev/null", path});
    return cat.waitForFinished(10000) && cat.exitStatus() == QProcess::NormalExit && cat.exitCode() == 0;
}

// The backup is open to nobody the design is not open to: no right its
// mode lacks, no rights for a group other than the design's, no ACL but
// the design's.
inline ::testing::AssertionResult NotMoreOpenThan(const QString& backup, const QString& design)
{
    const struct stat b = StatOf(backup), d = StatOf(design);
    if (!S_ISREG(b.st_mode)) return ::testing::AssertionFailure() << "no backup";
    if ((b.st_mode & 0777 & ~d.st_mode) != 0)
        return ::testing::AssertionFailure() << "backup mode " << std::oct << (b.st_mode & 07777) << ", design "
                                             << (d.st_mode & 07777);
    if (b.st_gid != d.st_gid && (b.st_mode & 070) != 0)
        return ::testing::AssertionFailure() << "the backup's group " << b.st_gid << " (not the design's "
                                             << d.st_gid << ") has rights " << std::oct << (b.st_mode & 070);
    if (!AclOf(backup).empty() && AclOf(backup) != AclOf(design))
        return ::testing::AssertionFailure() << "the backup has an ACL the design has not";
    return ::testing::AssertionSuccess();
}

}  // namespace palvane_test
