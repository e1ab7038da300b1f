// A design the user may not write, or whose save would make names too long
// for its folder, is refused before the window opens; a save at the close
// that fails anyway leaves the session's work in a private file of the job
// folder (else of the home folder, else of the temporary folder); the
// kernel writes its temporary file before giving it the final mode; a save
// keeps the file's owner, group, mode, ACL and hard links.
//
// File modes do not stop root: run as root, the host runs as user 65534
// (through setpriv), or as other numeric users with their groups, so that
// the rights are those of ordinary users.
#include "editor/shell/caption.h"
#include "host/design_file.h"
#include "platform/kernel/nvokernel32.h"
#include "tests/host/as_user_fixture.h"
#include "tests/host/host_fixture.h"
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

#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace palvane_test {
namespace {

// A design file or backup the user may not write: refused at once, the
// editor never starts and nothing in the folder changes.
TEST_F(HostAsUser, ADesignThatCouldNotBeSavedIsRefusedBeforeTheWindowOpens)
{
    const struct {
        const char* name;
        std::function<void(const QString& file)> prepare;
        const char* named;
        const char* why;
    } cases[] = {
        {"the design file read-only", [](const QString& file) { GiveToUser(file, 0444); }, "f.nvd",
         "cannot be written (Permission denied)"},
        {"its backup read-only",
         [](const QString& file) {
             ASSERT_TRUE(QFile::copy(file, file + ".bak"));
             GiveToUser(file + ".bak", 0444);
         },
         "f.nvd.bak", "cannot be written (Permission denied)"},
        {"its backup a directory",
         [](const QString& file) {
             ASSERT_TRUE(QDir().mkdir(file + ".bak"));
             GiveToUser(file + ".bak", 0777);
         },
         "f.nvd.bak", "is a directory"},
    };
    // Each case on its own: a failed assertion ends only its case.
    for (const auto& c : cases) [&] {
        SCOPED_TRACE(c.name);
        QFile::remove(file + ".bak");
        QDir(file + ".bak").removeRecursively();
        GiveToUser(file, 0644);
        c.prepare(file);
        const auto before = Snapshot(folder);
        const HostExit run = Run(nullptr);
        ASSERT_TRUE(run.finished);
        EXPECT_NE(run.status, 0);
        EXPECT_EQ(run.out, "") << "the editor started";
        const QStringList messages = HostMessages(run.err);
        ASSERT_EQ(messages.size(), 1) << run.err.toStdString();
        EXPECT_TRUE(messages[0].contains(folder + "/" + c.named + " ")) << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains(c.why)) << messages[0].toStdString();
        EXPECT_EQ(Snapshot(folder), before);
    }();
}

// The design file changes during the session so that the save at the close
// cannot be made: the session's work goes to a new file in the job folder,
// and the design file is left as it was.
TEST_F(HostAsUser, ASaveThatFailsAtTheCloseKeepsTheSessionInTheJobFolder)
{
    const QByteArray original = QByteArray::fromStdString(ReadBytes(QFile::encodeName(file).toStdString()));
    const QString moved = folder + "/moved.nvd";
    const struct {
        const char* name;
        std::function<void()> duringSession;
        const char* why;
        QString originalAt;
        int originalMode;
        int rescueMode;  // never more open than the design, nor than its owner's
    } cases[] = {
        {"replaced by a directory",
         [&] {
             ASSERT_TRUE(QFile::rename(file, moved));
             ASSERT_TRUE(QDir().mkdir(file));
         },
         "is not a regular file", moved, 0644, 0600},
        {"made read-only", [&] { GiveToUser(file, 0444); }, "cannot be written (Permission denied)", file, 0444,
         0400},
    };
    const QString jobs = home + "/.local/share/norvo32/jobs";
    // Each case on its own: a failed assertion ends only its case.
    for (const auto& c : cases) [&] {
        SCOPED_TRACE(c.name);
        QDir(file).removeRecursively();
        QFile::remove(file);
        QFile::remove(moved);
        QDir(jobs).removeRecursively();
        ASSERT_TRUE(QFile::copy(COMPILED_DATA_DIR "/demo/demo.nvd", file));
        GiveToUser(file, 0644);
        const HostExit run = Run(c.duringSession);
        ASSERT_TRUE(run.finished);
        EXPECT_NE(run.status, 0);
        EXPECT_TRUE(run.out.contains("PALVANE\tSHUTDOWN")) << run.out.toStdString();
        const QStringList messages = HostMessages(run.err);
        ASSERT_EQ(messages.size(), 1) << run.err.toStdString();
        EXPECT_TRUE(messages[0].contains("the design was not saved to " + file)) << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains(c.why)) << messages[0].toStdString();
        const QString rescue = RescueNamed(messages[0]);
        EXPECT_EQ(rescue, jobs + "/f.nvd.unsaved.nvd") << messages[0].toStdString();
        EXPECT_TRUE(HoldsTheEdit(rescue));
        EXPECT_EQ(ModeOf(rescue), c.rescueMode);
        // The design file as it was: no backup made, nothing left behind.
        EXPECT_EQ(QByteArray::fromStdString(ReadBytes(QFile::encodeName(c.originalAt).toStdString())), original);
        EXPECT_EQ(ModeOf(c.originalAt), c.originalMode);
        EXPECT_FALSE(QFile::exists(file + ".bak"));
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1)
            << QDir(folder).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString();
    }();
}

// The kernel writes its temporary file first and gives it its mode after:
// a file whose mode the user set is replaced by one with the same mode, a
// new file gets what the umask allows, also when that is no write right
// for its owner; no temporary file is left.
TEST_F(HostAsUser, TheSavedFileGetsItsModeAfterItIsWritten)
{
    const struct {
        const char* name;
        bool exists;
        int mode;
        int umask;
        int expected;
    } cases[] = {
        {"a file of mode 0640", true, 0640, 022, 0640},
        {"a new file under umask 0277", false, 0, 0277, 0400},
    };
    // Each case on its own: a failed assertion ends only its case.
    for (const auto& c : cases) [&] {
        SCOPED_TRACE(c.name);
        QFile::remove(file);
        QFile::remove(file + ".bak");
        if (c.exists) {
            ASSERT_TRUE(QFile::copy(COMPILED_DATA_DIR "/demo/demo.nvd", file));
            GiveToUser(file, c.mode);
        }
        const HostExit run = Run(nullptr, c.umask);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_TRUE(HostMessages(run.err).isEmpty()) << run.err.toStdString();
        EXPECT_EQ(ModeOf(file), c.expected);
        if (RunningAsRoot()) {
            struct stat st {};
            ASSERT_EQ(stat(QFile::encodeName(file).constData(), &st), 0);
            EXPECT_EQ(st.st_uid, kOtherUser);
        }
        const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(".tmp");
        EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
        ASSERT_EQ(DB_LoadDataBase(QFile::encodeName(file).constData()), 1) << E_LastError();
        DB_DiscardDataBase();
    }();
}

// Users allowed to write a design save it: the file keeps its owner, group,
// mode, ACL and hard links, the backup is no more open than the design, and
// the others who shared it still may read and write it.
TEST_F(HostAsUser, ASaveKeepsTheFileAsItWas)
{
    if (!RunningAsRoot()) GTEST_SKIP() << "other owners and groups need root";
    const User member{65534, 65534, "2000"};
    const User otherMember{1002, 1002, "2000"};
    const User owner{1001, 1001, "2000"};
    const User acl{1003, 1003, ""};
    const QString link = folder + "/g.nvd";
    const struct {
        const char* name;
        std::function<void()> prepare;
        User saver;
        std::function<void()> after;
    } cases[] = {
        {"a shared design saved by a member of its group",
         [&] {
             Own(folder, 1001, 2000, 0770);
             Own(file, 1001, 2000, 0660);
         },
         member,
         [&] {
             // Another member of the group saves it again.
             const HostExit again = Run(nullptr, 022, &otherMember);
             ASSERT_TRUE(again.finished);
             EXPECT_EQ(again.status, 0) << again.err.toStdString();
             EXPECT_EQ(StatOf(file).st_uid, 1001u);
             EXPECT_EQ(StatOf(file).st_gid, 2000u);
             EXPECT_EQ(StatOf(file).st_mode & 07777, 0660u);
             EXPECT_TRUE(CanRead(owner, file + ".bak"));
         }},
        {"the owner's design of another of their groups",
         [&] {
             Own(folder, 1001, 1001, 0700);
             Own(file, 1001, 2000, 0640);
         },
         owner, nullptr},
        {"a private design shared through an ACL",
         [&] {
             Own(folder, 1001, 1001, 0711);
             Own(file, 1001, 1001, 0600);
             ASSERT_EQ(std::system(("setfacl -m u:1003:r '" + file.toStdString() + "'").c_str()), 0);
         },
         owner, [&] { EXPECT_TRUE(CanRead(acl, file)); }},
        {"a design with two names",
         [&] {
             Own(folder, 65534, 65534, 0755);
             Own(file, 65534, 65534, 0644);
             ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(link).constData()), 0);
         },
         User{65534, 65534, ""}, [&] { EXPECT_TRUE(HoldsTheEdit(link)); }},
        {"another user's design in a sticky folder",
         [&] {
             Own(folder, 0, 0, 01777);
             Own(file, 1001, 1001, 0666);
         },
         User{65534, 65534, ""}, nullptr},
        {"another user's design and backup in a sticky folder",
         [&] {
             Own(folder, 0, 0, 01777);
             Own(file, 1001, 1001, 0666);
             WriteBytes((file + ".bak").toStdString(), "an older design");
             Own(file + ".bak", 1001, 1001, 0606);
         },
         User{65534, 65534, ""},
         [&] {
             EXPECT_EQ(ReadBytes(QFile::encodeName(file + ".bak").toStdString()),
                       ReadBytes(COMPILED_DATA_DIR "/demo/demo.nvd"));
         }},
    };
    // Each case on its own: a failed assertion ends only its case.
    for (const auto& c : cases) [&] {
        SCOPED_TRACE(c.name);
        for (const QString& old : QDir(folder).entryList(QDir::Files | QDir::Hidden)) QFile::remove(folder + "/" + old);
        ASSERT_TRUE(QFile::copy(COMPILED_DATA_DIR "/demo/demo.nvd", file));
        c.prepare();
        const struct stat before = StatOf(file);
        const std::string acl = AclOf(file);
        const HostExit run = Run(nullptr, 022, &c.saver);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_TRUE(HostMessages(run.err).isEmpty()) << run.err.toStdString();
        EXPECT_TRUE(HoldsTheEdit(file));
        const struct stat after = StatOf(file);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
        EXPECT_EQ(after.st_nlink, before.st_nlink);
        EXPECT_EQ(AclOf(file), acl);
        EXPECT_TRUE(NotMoreOpenThan(file + ".bak", file));
        const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression("tmp|journal"));
        EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
        if (c.after) c.after();
    }();
}

// A design whose save would make a name longer than its folder takes is
// refused before the window opens, with the system's reason; nothing in
// the folder changes.
TEST_F(HostAsUser, ADesignNameTooLongToSaveIsRefusedAtTheStart)
{
    const struct {
        const char* name;
        int length;
        bool exists;
    } cases[] = {
        {"an existing design of a 240-byte name", 240, true},
        {"a new design of a 240-byte name", 240, false},
        {"an existing design of a 255-byte name", 255, true},
    };
    // Each case on its own: a failed assertion ends only its case.
    for (const auto& c : cases) [&] {
        SCOPED_TRACE(c.name);
        for (const QString& old : QDir(folder).entryList(QDir::Files | QDir::Hidden)) QFile::remove(folder + "/" + old);
        file = folder + "/" + QString(c.length - 4, 'n') + ".nvd";
        if (c.exists) {
            ASSERT_TRUE(QFile::copy(COMPILED_DATA_DIR "/demo/demo.nvd", file));
            GiveToUser(file, 0644);
        }
        const auto before = Snapshot(folder);
        const HostExit run = Run(nullptr);
        ASSERT_TRUE(run.finished);
        EXPECT_NE(run.status, 0);
        EXPECT_EQ(run.out, "") << "the editor started";
        const QStringList messages = HostMessages(run.err);
        ASSERT_EQ(messages.size(), 1) << run.err.toStdString();
        EXPECT_TRUE(messages[0].contains("the design file " + file + " has a name too long"))
            << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains("(File name too long)")) << messages[0].toStdString();
        EXPECT_EQ(Snapshot(folder), before);
    }();
}

// A symbolic link to a file that does not exist names a new design, which
// the close writes at the link's target; the link stays.
TEST_F(HostAsUser, ADanglingLinkStartsANewDesignAtItsTarget)
{
    QFile::remove(file);
    const QString target = folder + "/target.nvd";
    ASSERT_EQ(symlink("target.nvd", QFile::encodeName(file).constData()), 0);
    const HostExit run = Run(nullptr);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(HostMessages(run.err).isEmpty()) << run.err.toStdString();
    EXPECT_TRUE(QFileInfo(file).isSymLink());
    ASSERT_TRUE(QFileInfo(target).isFile());
    ASSERT_EQ(DB_LoadDataBase(QFile::encodeName(target).constData()), 1) << E_LastError();
    EXPECT_STREQ(O_GetName(DB_DataBase()), "Untitled");
    DB_DiscardDataBase();
}

// The rescue of a design whose save failed: a file no more open than the
// design and never more than its owner's, in folders it makes for its
// owner only; the system's temporary folder when no other folder takes it.
class RescueFile : public KernelTest {
protected:
    void SetUp() override
    {
        KernelTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        if (const char* t = std::getenv("TMPDIR")) tmpBefore = t;
        mask = umask(022);
        ASSERT_EQ(DB_CreateDataBase("Rescued", "MAINHIER", "MAINPAGE"), 1);
    }
    void TearDown() override
    {
        umask(mask);
        if (tmpBefore) setenv("TMPDIR", tmpBefore->c_str(), 1);
        else unsetenv("TMPDIR");
        DB_DiscardDataBase();
        KernelTest::TearDown();
    }
    QTemporaryDir dir;
    std::optional<std::string> tmpBefore;
    mode_t mask = 022;
};

TEST_F(RescueFile, IsPrivateInPrivateFoldersAndFallsBackToTheTemporaryFolder)
{
    const QString blocked = dir.filePath("blocked");
    WriteBytes(blocked.toStdString(), "not a folder");
    const struct {
        const char* name;
        int designMode;  // 0: no design file
        std::vector<QString> folders;
        QString tmp;
        QString writtenIn;  // "": nothing written
        std::vector<QString> made;
        int mode;
    } cases[] = {
        {"a private design into new job folders", 0600, {dir.filePath("a/b/jobs"), dir.filePath("home")}, "",
         dir.filePath("a/b/jobs"), {dir.filePath("a"), dir.filePath("a/b"), dir.filePath("a/b/jobs")}, 0600},
        {"a design all may read", 0644, {dir.filePath("jobs2")}, "", dir.filePath("jobs2"), {dir.filePath("jobs2")},
         0600},
        {"a read-only design", 0444, {dir.filePath("jobs3")}, "", dir.filePath("jobs3"), {}, 0400},
        {"a new design", 0, {dir.filePath("jobs4")}, "", dir.filePath("jobs4"), {}, 0600},
        {"the temporary folder last", 0640, {blocked + "/jobs", blocked + "/home"}, dir.filePath("tmp"),
         dir.filePath("tmp"), {dir.filePath("tmp")}, 0600},
        {"nowhere", 0600, {blocked + "/jobs", blocked + "/home"}, blocked + "/tmp", "", {}, 0},
    };
    // Each case on its own: a failed assertion ends only its case.
    for (const auto& c : cases) [&] {
        SCOPED_TRACE(c.name);
        const QString design = dir.filePath(QString("design-%1.nvd").arg(c.name).replace(' ', '-'));
        if (c.designMode) {
            WriteBytes(design.toStdString(), "design");
            ASSERT_EQ(chmod(QFile::encodeName(design).constData(), static_cast<mode_t>(c.designMode)), 0);
        }
        if (!c.tmp.isEmpty()) setenv("TMPDIR", QFile::encodeName(c.tmp).constData(), 1);
        std::vector<std::string> folders;
        for (const QString& f : c.folders) folders.push_back(QFile::encodeName(f).toStdString());
        std::string written, error;
        const bool ok = RescueDesign(QFile::encodeName(design).toStdString(), folders, written, error);
        if (c.writtenIn.isEmpty()) {
            EXPECT_FALSE(ok) << written;
            for (const QString& f : c.folders) EXPECT_NE(error.find(f.toStdString()), std::string::npos) << error;
            EXPECT_NE(error.find(c.tmp.toStdString()), std::string::npos) << error;
            return;
        }
        ASSERT_TRUE(ok) << error;
        EXPECT_EQ(QFileInfo(QString::fromStdString(written)).absolutePath(), c.writtenIn);
        EXPECT_EQ(ModeOf(QString::fromStdString(written)), c.mode);
        for (const QString& made : c.made) EXPECT_EQ(ModeOf(made), 0700) << made.toStdString();
        ASSERT_EQ(DB_LoadDataBase(written.c_str()), 1) << E_LastError();
        EXPECT_STREQ(O_GetName(DB_DataBase()), "Rescued");
    }();
}

// The save at the close fails (the design file was replaced by a folder
// during the session, a failure that stops root too): the session's work
// goes to the job folder under a name no file has, else to the home
// folder, else to the system's temporary folder; when none takes it the
// message says the work is lost. The user's backup (Norvo32.TMP) and an
// earlier rescue are never written over.
class KernelSaveFailsAtClose : public HostInProcess {
protected:
    void TearDown() override
    {
        if (homeBefore.has_value()) setenv("HOME", homeBefore->c_str(), 1);
        if (tmpBefore.has_value()) setenv("TMPDIR", tmpBefore->c_str(), 1);
        else unsetenv("TMPDIR");
        HostInProcess::TearDown();
    }
    std::optional<std::string> homeBefore;
    std::optional<std::string> tmpBefore;
};

TEST_F(KernelSaveFailsAtClose, TheSessionIsWrittenWhereItCanBe)
{
    // 236 bytes, the longest name a save can make its files beside:
    // "<name>.tmp-XXXXXX-journal" has 255.
    const QString name = "long" + QString(228, 'x') + ".nvd";
    ASSERT_EQ(name.size(), 236);
    const QString longDesign = dir.filePath(name);
    ASSERT_TRUE(QFile::rename(QString::fromStdString(design), longDesign));
    design = QFile::encodeName(longDesign).toStdString();
    const QString moved = dir.filePath("moved.nvd");
    if (const char* t = std::getenv("TMPDIR")) tmpBefore = t;
    // The rescue's name is cut to leave room for its number, the kernel's
    // suffix and SQLite's journal.
    const QString rescueName = name.left(220);
    const QString jobs = dir.filePath("data/norvo32/jobs");
    const QString home = dir.filePath("home");
    const QString blocked = dir.filePath("blocked");
    if (const char* h = std::getenv("HOME")) homeBefore = h;
    const std::string original = ReadBytes(design);
    const struct {
        const char* name;
        std::function<void()> prepare;
        QString rescue;  // empty: nothing could be written
    } cases[] = {
        {"into the job folder", [] {}, jobs + "/" + rescueName + ".unsaved.nvd"},
        {"beside an earlier rescue and the user's backup",
         [&] {
             ASSERT_TRUE(QDir().mkpath(jobs));
             WriteBytes((jobs + "/" + rescueName + ".unsaved.nvd").toStdString(), "earlier");
             WriteBytes((jobs + "/Norvo32.TMP").toStdString(), "backup");
         },
         jobs + "/" + rescueName + ".unsaved-2.nvd"},
        {"into the home folder when the job folder cannot be made",
         [&] {
             QDir(jobs).removeRecursively();
             WriteBytes(jobs.toStdString(), "not a folder");
             ASSERT_TRUE(QDir().mkpath(home));
             setenv("HOME", QFile::encodeName(home).constData(), 1);
         },
         home + "/" + rescueName + ".unsaved.nvd"},
        {"into the temporary folder when the home folder cannot be made either",
         [&] {
             WriteBytes(blocked.toStdString(), "not a folder");
             setenv("HOME", QFile::encodeName(blocked + "/home").constData(), 1);
             setenv("TMPDIR", QFile::encodeName(dir.filePath("tmp")).constData(), 1);
         },
         dir.filePath("tmp") + "/" + rescueName + ".unsaved.nvd"},
        {"nowhere", [&] { setenv("TMPDIR", QFile::encodeName(blocked + "/tmp").constData(), 1); }, QString()},
    };
    // Each case on its own: a failed assertion ends only its case.
    for (const auto& c : cases) [&] {
        SCOPED_TRACE(c.name);
        c.prepare();
        QDir(longDesign).removeRecursively();
        if (QFile::exists(moved)) ASSERT_TRUE(QFile::rename(moved, longDesign));
        const auto jobsBefore = Snapshot(jobs);
        const int status = Run([&](SCHMAIN&) {
            const int32_t page = OM_FindName(DB_PageMap(), "Blinker");
            Send("PALVANE,FS,1000,2000," + std::to_string(DB_CurHier()) + "," + std::to_string(page));
            EXPECT_TRUE(RunUntil([] { return g_CurPageName == "Blinker"; })) << g_CurPageName;
            ASSERT_TRUE(QFile::rename(longDesign, moved));
            ASSERT_TRUE(QDir().mkdir(longDesign));
            Send("PALVANE,EX");
        });
        EXPECT_NE(status, 0);
        const QStringList messages = HostMessages(QString::fromStdString(Errors()));
        ASSERT_EQ(messages.size(), 1) << Errors();
        EXPECT_TRUE(messages[0].contains(QString::fromStdString("the design was not saved to " + design)))
            << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains("is not a regular file")) << messages[0].toStdString();
        EXPECT_EQ(ReadBytes(QFile::encodeName(moved).toStdString()), original);
        if (c.rescue.isEmpty()) {
            EXPECT_TRUE(messages[0].endsWith("the session's work is lost")) << messages[0].toStdString();
            EXPECT_TRUE(messages[0].contains(jobs)) << messages[0].toStdString();
            EXPECT_TRUE(messages[0].contains(blocked + "/tmp")) << messages[0].toStdString();
            EXPECT_FALSE(QFile::exists(blocked + "/home"));
            EXPECT_EQ(Snapshot(jobs), jobsBefore);
            return;
        }
        EXPECT_EQ(RescueNamed(messages[0]), c.rescue) << messages[0].toStdString();
        EXPECT_TRUE(HoldsTheEdit(c.rescue));
        // What the job folder held before is as it was.
        const auto jobsAfter = Snapshot(jobs);
        for (const auto& [entry, what] : jobsBefore)
            if (entry != ".") {
                ASSERT_TRUE(jobsAfter.count(entry)) << entry.toStdString();
                EXPECT_EQ(jobsAfter.at(entry), what) << entry.toStdString();
            }
    }();
}

}  // namespace
}  // namespace palvane_test
