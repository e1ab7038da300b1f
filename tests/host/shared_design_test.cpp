// A design in a folder other users share, saved by the real host run as
// those users: nothing another user put beside the design is written
// through, a new design is made as its folder makes new files, a save
// never overwrites what another session or program wrote meanwhile, and a
// refusal after an interrupted write gives advice that works.
#include "host/design_file.h"
#include "platform/savefiles/save_files.h"
#include "tests/host/as_user_fixture.h"

#include <cstdlib>
#include <functional>
#include <string>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace palvane_test {
namespace {

// The users of the team that shares the folder "work" (group 2000), and one
// user outside it.
const User kMember{65534, 65534, "2000"};
const User kOtherMember{1002, 1002, "2000"};
const User kOutsider{1002, 1002, ""};

// The view of page `page` a design file holds, as "x,y"; "" when it cannot
// be read.
std::string ViewOf(const QString& path, const char* page)
{
    if (DB_LoadDataBase(QFile::encodeName(path).constData()) != 1) return "";
    PageRec rec{};
    const int32_t id = OM_FindName(DB_PageMap(), page);
    const bool read = id != 0 && DB_ReadPage(id, &rec) == 1;
    DB_DiscardDataBase();
    return read ? std::to_string(rec.ViewX) + "," + std::to_string(rec.ViewY) : "";
}

// Runs `command` through the shell as `user` under umask 022; true when it
// succeeds.
bool ShellAs(const User& user, const QString& command)
{
    QProcess shell;
    shell.start(AsUser(user).first(), AsUser(user).mid(1) + QStringList{"/bin/sh", "-c", "umask 022; " + command});
    return shell.waitForFinished(20000) && shell.exitStatus() == QProcess::NormalExit && shell.exitCode() == 0;
}

// The whole ACL of a file as getfacl prints it, without its header.
std::string FullAcl(const QString& path)
{
    const std::string command = "getfacl -cp '" + path.toStdString() + "' 2>&1";
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe)) text += buffer;
        pclose(pipe);
    }
    return text;
}

class SharedDesign : public HostAsUser {
protected:
    void SetUp() override
    {
        HostAsUser::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (!RunningAsRoot()) GTEST_SKIP() << "other users' files need root";
    }

    // The job folder of user 65534, where that user's sessions are rescued.
    QString JobsOf65534() const { return dir.filePath("user-65534/home/.local/share/norvo32/jobs"); }

    // The design folder emptied and open to all again, and no rescue of
    // an earlier case left.
    void EmptyFolder()
    {
        Own(folder, 0, 0, 0777);
        for (const QString& old : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
            QFile::remove(folder + "/" + old);
        QDir(JobsOf65534()).removeRecursively();
    }

    // Starts the host as `user` on the design and waits until it is up.
    std::unique_ptr<QProcess> StartAs(const User& user) { return Start(022, &user, true); }

    // The session's edit as commands: the view of page `page` at (x, y).
    QByteArray EditOf(const char* page, int x, int y)
    {
        if (DB_LoadDataBase(QFile::encodeName(COMPILED_DATA_DIR "/demo/demo.nvd").constData()) != 1) return {};
        const int32_t id = OM_FindName(DB_PageMap(), page);
        const QByteArray hier = QByteArray::number(DB_CurHier());
        DB_DiscardDataBase();
        return "PALVANE,FS," + QByteArray::number(x) + "," + QByteArray::number(y) + "," + hier + "," +
               QByteArray::number(id) + "\n";
    }

    // A new file of `user`, readable by nobody else, holding "private".
    QString PrivateFileOf(const User& user)
    {
        const QString own = dir.filePath("private-" + QString::number(user.uid));
        EXPECT_TRUE(QDir().mkpath(own));
        Own(own, user.uid, user.gid, 0700);
        const QString secret = own + "/secret";
        WriteBytes(secret.toStdString(), "private");
        Own(secret, user.uid, user.gid, 0600);
        return secret;
    }
};

// Another user plants the design's backup name before the session or
// during it: a link to a private file of the saving user, or an empty file
// of their own, in a folder that keeps it from being replaced. The save
// never writes through it: refused at the start when it is there then,
// else the session rescued and named; the planted file and the file it
// points to are as they were, and so is the design. Where the folder lets
// the save replace the name, the link is replaced, never followed.
TEST_F(SharedDesign, ABackupPlantedByAnotherUserIsNeverWrittenThrough)
{
    const QString backup = file + ".bak";
    // The folders and designs.
    const auto stickyTeam = [&] {
        Own(folder, 1001, 2000, 03770);
        Own(file, 1001, 2000, 0660);
    };
    const auto stickyPrivate = [&] {
        Own(folder, 0, 0, 01777);
        Own(file, 65534, 65534, 0600);
    };
    // What another user plants; each gives the file whose bytes must stay.
    const auto linkToSecret = [&] {
        const QString secret = PrivateFileOf(kMember);
        EXPECT_TRUE(ShellAs(kOtherMember, "ln -s '" + secret + "' '" + backup + "'"));
        return secret;
    };
    const auto emptyOfOutsider = [&] {
        EXPECT_TRUE(ShellAs(kOutsider, "umask 0; : > '" + backup + "'"));
        return backup;
    };
    const struct {
        const char* name;
        std::function<void()> folderAndDesign;
        std::function<QString()> plant;  // gives the file whose bytes must stay
        bool planted_during_session;
        User saver;
        int status;
        const char* why;
    } cases[] = {
        {"a link to the saver's private file in a sticky team folder", stickyTeam, linkToSecret, false, kMember, 1,
         "symbolic link"},
        {"the same link planted during the session", stickyTeam, linkToSecret, true, kMember, 1, "symbolic link"},
        {"an empty file of another user beside a private design in a sticky folder", stickyPrivate, emptyOfOutsider,
         false, User{65534, 65534, ""}, 1, "belongs to user 1002"},
        {"the same empty file made during the session", stickyPrivate, emptyOfOutsider, true, User{65534, 65534, ""},
         1, "belongs to user 1002"},
        {"a link in a team folder that lets the save replace it",
         [&] {
             Own(folder, 1001, 2000, 02770);
             Own(file, 1001, 2000, 0660);
         },
         linkToSecret, false, kMember, 0, ""},
    };
    // Each case on its own: a failed assertion ends only its case.
    for (const auto& c : cases) [&] {
        SCOPED_TRACE(c.name);
        EmptyFolder();
        ASSERT_TRUE(QFile::copy(COMPILED_DATA_DIR "/demo/demo.nvd", file));
        c.folderAndDesign();
        const std::string designBefore = ReadBytes(QFile::encodeName(file).toStdString());
        QString kept;
        std::string keptBefore;
        const auto plant = [&] {
            kept = c.plant();
            keptBefore = ReadBytes(QFile::encodeName(kept).toStdString());
        };
        if (!c.planted_during_session) plant();
        const HostExit run = Run(c.planted_during_session ? std::function<void()>(plant) : nullptr, 022, &c.saver);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.status, c.status) << run.err.toStdString();
        EXPECT_EQ(ReadBytes(QFile::encodeName(kept).toStdString()), keptBefore) << kept.toStdString();
        if (c.status == 0) {
            EXPECT_TRUE(HoldsTheEdit(file));
            EXPECT_FALSE(QFileInfo(backup).isSymLink());
            EXPECT_TRUE(ReadBytes(QFile::encodeName(backup).toStdString()) == designBefore)
                << "the backup is not the previous design";
            return;
        }
        EXPECT_TRUE(ReadBytes(QFile::encodeName(file).toStdString()) == designBefore) << "the design was written";
        const QStringList messages = HostMessages(run.err);
        ASSERT_EQ(messages.size(), 1) << run.err.toStdString();
        EXPECT_TRUE(messages[0].contains(backup)) << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains(c.why)) << messages[0].toStdString();
        if (!c.planted_during_session) {
            EXPECT_FALSE(run.out.contains("SHUTDOWN")) << "the editor started";
            return;
        }
        const QString rescue = RescueNamed(messages[0]);
        EXPECT_TRUE(rescue.startsWith(JobsOf65534())) << messages[0].toStdString();
        EXPECT_TRUE(HoldsTheEdit(rescue));
        // Nothing of the save is left beside the design.
        const QStringList left =
            QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).filter(QRegularExpression("tmp|journal"));
        EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
    }();
}

// A new design gets what any new file of the same user gets in its folder:
// the folder's default ACL (which the umask does not cut) or the umask, and
// the folder's group; its first backup is no more open than the design.
TEST_F(SharedDesign, ANewDesignIsMadeAsItsFolderMakesNewFiles)
{
    const struct {
        const char* name;
        mode_t folderMode;
        const char* defaultAcl;  // "" for none
        int umask;
    } cases[] = {
        {"a team folder with a default ACL", 02775, "d:g:2000:rw,d:o::---", 022},
        {"a setgid team folder without one", 02775, "", 027},
    };
    // Each case on its own: a failed assertion ends only its case.
    for (const auto& c : cases) [&] {
        SCOPED_TRACE(c.name);
        EmptyFolder();
        ASSERT_EQ(std::system(("setfacl -b '" + folder.toStdString() + "'").c_str()), 0);
        Own(folder, 65534, 2000, c.folderMode);
        if (*c.defaultAcl)
            ASSERT_EQ(std::system(("setfacl -m " + std::string(c.defaultAcl) + " '" + folder.toStdString() + "'").c_str()), 0);
        const QString reference = folder + "/reference";
        ASSERT_TRUE(ShellAs(kMember, QString("umask %1; : > '%2'").arg(c.umask, 3, 8, QChar('0')).arg(reference)));
        const HostExit first = Run(nullptr, c.umask, &kMember);
        ASSERT_TRUE(first.finished);
        EXPECT_EQ(first.status, 0) << first.err.toStdString();
        EXPECT_EQ(DB_LoadDataBase(QFile::encodeName(file).constData()), 1) << E_LastError();
        DB_DiscardDataBase();
        EXPECT_EQ(StatOf(file).st_mode & 07777, StatOf(reference).st_mode & 07777);
        EXPECT_EQ(StatOf(file).st_gid, 2000u);
        EXPECT_EQ(FullAcl(file), FullAcl(reference));
        const HostExit second = Run(nullptr, c.umask, &kMember);
        ASSERT_TRUE(second.finished);
        EXPECT_EQ(second.status, 0) << second.err.toStdString();
        EXPECT_EQ(StatOf(file + ".bak").st_mode & 07777, StatOf(reference).st_mode & 07777);
        EXPECT_EQ(FullAcl(file + ".bak"), FullAcl(reference));
        EXPECT_TRUE(NotMoreOpenThan(file + ".bak", file));
    }();
}

// The design changes on disk while a session has it open: another member's
// session saves it first, another program writes into it, or it is
// replaced by a copy. The later close does not overwrite it: the session
// goes to a rescue file, the message says the design was changed by
// someone else meanwhile, and the design keeps what was written to it.
TEST_F(SharedDesign, ASaveNeverOverwritesWhatItDidNotRead)
{
    const QByteArray blinker = EditOf("Blinker", 1000, 2000);
    const QByteArray amplifier = EditOf("Amplifier", 3000, 4000);
    ASSERT_FALSE(blinker.isEmpty());
    const struct {
        const char* name;
        std::function<void()> meanwhile;
        std::string blinkerView;  // the design's view of "Blinker" afterwards
        const char* how;
    } cases[] = {
        {"another member's session saved it first",
         [&] {
             const HostExit other = Finish(StartAs(kOtherMember).get(), blinker + "PALVANE,EX\n");
             EXPECT_EQ(other.status, 0) << other.err.toStdString();
         },
         "1000,-2000", "it was written"},
        {"another program wrote into it",
         [&] {
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
             EXPECT_EQ(sqlite3_exec(db, "CREATE TABLE other (x); DROP TABLE other", nullptr, nullptr, nullptr),
                       SQLITE_OK);
             sqlite3_close(db);
         },
         "", "it was written"},
        {"it was replaced by a copy",
         [&] {
             ASSERT_TRUE(QFile::copy(file, folder + "/copy"));
             Own(folder + "/copy", 1001, 2000, 0660);
             ASSERT_EQ(rename(QFile::encodeName(folder + "/copy").constData(), QFile::encodeName(file).constData()), 0);
         },
         "", "it was replaced by another file"},
    };
    // Each case on its own: a failed assertion ends only its case.
    for (const auto& c : cases) [&] {
        SCOPED_TRACE(c.name);
        EmptyFolder();
        ASSERT_TRUE(QFile::copy(COMPILED_DATA_DIR "/demo/demo.nvd", file));
        Own(folder, 1001, 2000, 02770);
        Own(file, 1001, 2000, 0660);
        const std::string untouched = ViewOf(file, "Blinker");
        const std::unique_ptr<QProcess> session = StartAs(kMember);
        ASSERT_TRUE(session);
        c.meanwhile();
        const std::string written = ReadBytes(QFile::encodeName(file).toStdString());
        const HostExit run = Finish(session.get(), amplifier + "PALVANE,EX\n");
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.status, 1) << run.err.toStdString();
        EXPECT_TRUE(ReadBytes(QFile::encodeName(file).toStdString()) == written) << "the design was overwritten";
        EXPECT_EQ(ViewOf(file, "Blinker"), c.blinkerView.empty() ? untouched : c.blinkerView);
        const QStringList messages = HostMessages(run.err);
        ASSERT_EQ(messages.size(), 1) << run.err.toStdString();
        EXPECT_TRUE(messages[0].contains("was changed by someone else meanwhile (" + QString(c.how)))
            << messages[0].toStdString();
        const QString rescue = RescueNamed(messages[0]);
        EXPECT_TRUE(rescue.startsWith(JobsOf65534())) << messages[0].toStdString();
        EXPECT_EQ(ViewOf(rescue, "Amplifier"), "3000,-4000");
    }();
}

// Runs `step` in a child process as `user` and gives what it wrote to its
// pipe ("" when the child could not become that user).
std::string InChildAs(const User& user, const std::function<std::string()>& step)
{
    int out[2];
    if (pipe(out) != 0) return "";
    const pid_t child = fork();
    if (child == 0) {
        close(out[0]);
        if (setgroups(0, nullptr) != 0 || setresgid(user.gid, user.gid, user.gid) != 0 ||
            setresuid(user.uid, user.uid, user.uid) != 0)
            _exit(2);
        const std::string text = step();
        (void)!write(out[1], text.data(), text.size());
        _exit(0);
    }
    close(out[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(got));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return text;
}

// A write into the design (it has a second name, so the save writes into
// the file) is killed in the middle, in a folder only the design's owner
// may write. Another user who may read it is refused with advice; once the
// advice is followed word for word (the owner opens it with norvo32 and
// closes the editor), that user loads the design as it was before the
// write.
TEST_F(SharedDesign, TheAdviceAfterAnInterruptedWriteWorksWhenFollowed)
{
    const User owner{1001, 1001, ""};
    const User reader{65534, 65534, ""};
    Own(folder, 1001, 1001, 0755);
    Own(file, 1001, 1001, 0644);
    ASSERT_EQ(link(QFile::encodeName(file).constData(), QFile::encodeName(folder + "/other.nvd").constData()), 0);
    const std::string before = ViewOf(file, "Blinker");
    ASSERT_FALSE(before.empty());
    // The owner's save, killed while it writes.
    ASSERT_EQ(DB_LoadDataBase(QFile::encodeName(file).constData()), 1) << E_LastError();
    PageRec page{};
    const int32_t id = OM_FindName(DB_PageMap(), "Blinker");
    ASSERT_EQ(DB_ReadPage(id, &page), 1);
    ASSERT_NE(DB_ChangePageDispl(id, page.ViewX + 5000, page.ViewY, page.ViewMode, page.ViewSize), 0);
    for (int i = 0; i < 200; ++i) ASSERT_NE(N_CreateNet(0, 5, ("N" + std::to_string(i)).c_str()), 0);
    InChildAs(owner, [&] {
        E_SetString("KernelSaveStopForTests", "writing");
        DB_SaveDataBase(QFile::encodeName(file).constData());
        return std::string();
    });
    DB_DiscardDataBase();
    ASSERT_TRUE(QFile::exists(file + "-journal"));

    const auto load = [&] {
        return InChildAs(reader, [&] {
            if (DB_LoadDataBase(QFile::encodeName(file).constData()) == 1) return std::string("loaded");
            return std::string(E_LastError());
        });
    };
    const std::string refusal = load();
    ASSERT_NE(refusal, "loaded");
    const std::string advice = "open it once with norvo32 as a user who may write both the file and its folder";
    ASSERT_NE(refusal.find(advice), std::string::npos) << refusal;
    EXPECT_TRUE(QFile::exists(file + "-journal"));

    // The advice, followed: the owner opens it with norvo32 and closes the
    // editor again.
    const HostExit followed = Finish(Start(022, &owner).get(), "PALVANE,EX\n");
    ASSERT_TRUE(followed.finished);
    EXPECT_EQ(followed.status, 0) << followed.err.toStdString();
    EXPECT_FALSE(QFile::exists(file + "-journal"));
    EXPECT_EQ(load(), "loaded");
    EXPECT_EQ(ViewOf(file, "Blinker"), before);
}

class DesignFileLock : public KernelTest {
protected:
    QTemporaryDir dir;
};

// Two saves at one moment: a save that finds the design locked by another
// save waits for it, then finds the design that save wrote and does not
// overwrite it.
TEST_F(DesignFileLock, ASaveWaitsForAnotherSaveAndDoesNotOverwriteIt)
{
    const QString file = dir.filePath("d.nvd");
    const std::string path = QFile::encodeName(file).toStdString();
    std::string error;
    ASSERT_TRUE(OpenDesignFile(path, error)) << error;
    ASSERT_TRUE(SaveDesignFile(path, error)) << error;
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        // The other save: holds the design's lock, writes, lets go.
        const int fd = open(path.c_str(), O_RDWR);
        if (fd < 0 || !savefiles::Lock(fd, 0)) _exit(2);
        const char byte = 1;
        if (write(ready[1], &byte, 1) != 1) _exit(3);
        usleep(500 * 1000);
        sqlite3* db = nullptr;
        if (sqlite3_open(path.c_str(), &db) != SQLITE_OK ||
            sqlite3_exec(db, "CREATE TABLE other (x); DROP TABLE other", nullptr, nullptr, nullptr) != SQLITE_OK)
            _exit(4);
        sqlite3_close(db);
        _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    ASSERT_NE(N_CreateNet(0, 5, "ADDED"), 0);
    EXPECT_FALSE(SaveDesignFile(path, error));
    EXPECT_NE(error.find("was changed by someone else meanwhile (it was written"), std::string::npos) << error;
    int status = 0;
    ASSERT_EQ(waitpid(other, &status, 0), other);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    close(ready[0]);
    close(ready[1]);
    DB_DiscardDataBase();
    ASSERT_EQ(DB_LoadDataBase(path.c_str()), 1) << E_LastError();
    EXPECT_EQ(OM_FindName(DB_NetMap(), "ADDED"), 0);
    DB_DiscardDataBase();
}

}  // namespace
}  // namespace palvane_test
