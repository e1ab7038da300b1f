// What a save leaves of the file it replaces: its owner, group, mode, ACL
// and hard links stay; where the new image cannot be given them it is
// written into the existing file, whole or not at all, also when the
// process is killed in the middle of that write.
#include "platform/kernel/nvokernel32.h"
#include "platform/kernel/testing.h"
#include "platform/savefiles/save_files.h"
#include "tests/support/kernel_fixture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using palvane_test::ReadBytes;

constexpr const char* kAclAccess = "system.posix_acl_access";

class KernelSave : public palvane_test::KernelTest {
protected:
    void SetUp() override
    {
        KernelTest::SetUp();
        char pattern[] = "/tmp/kernel-save-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override
    {
        E_SetString("KernelSaveStopForTests", "");
        std::error_code ec;
        fs::remove_all(dir_, ec);
        KernelTest::TearDown();
    }
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }

    // A design of many pages: file objects large enough that a write into
    // the file spills pages to it before the commit. `variant` changes
    // what it holds.
    static void BuildDesign(int variant)
    {
        ASSERT_EQ(DB_CreateDataBase("Saved", "MAINHIER", "MAINPAGE"), 1);
        for (int i = 0; i < 6; ++i) {
            const int32_t file = F_CreateFile(0, ("F" + std::to_string(i)).c_str());
            ASSERT_NE(file, 0);
            const std::string bytes(40000, static_cast<char>('a' + i + variant));
            ASSERT_EQ(F_Write(file, bytes.data(), static_cast<int32_t>(bytes.size())), 40000);
        }
        if (variant) ASSERT_NE(F_CreateFile(0, "NEW"), 0);
    }

    std::string dir_;
};

struct stat StatOf(const std::string& path)
{
    struct stat st {};
    stat(path.c_str(), &st);
    return st;
}

std::string AclOf(const std::string& path)
{
    char buffer[1024];
    const ssize_t size = getxattr(path.c_str(), kAclAccess, buffer, sizeof buffer);
    return size > 0 ? std::string(buffer, static_cast<size_t>(size)) : std::string();
}

// The digest of the design the file at `path` holds; 0 when it does not
// load.
uint64_t DigestOf(const std::string& path)
{
    if (DB_LoadDataBase(path.c_str()) != 1) return 0;
    const uint64_t digest = KT_DesignDigest();
    DB_DiscardDataBase();
    return digest;
}

// A file another user owns, one in a group, one with an ACL, one with a
// second name: the saved file is the same file for each of them, with the
// new design.
TEST_F(KernelSave, TheReplacedFileKeepsOwnerGroupModeAclAndLinks)
{
    BuildDesign(0);
    const uint64_t oldDigest = KT_DesignDigest();
    const std::string path = Path("d.nvd");
    const struct {
        const char* name;
        bool needsRoot;
        std::function<void()> prepare;
    } cases[] = {
        {"another owner and group", true, [&] { ASSERT_EQ(chown(path.c_str(), 1001, 2000), 0); }},
        {"the mode 0640 and a group", true,
         [&] {
             ASSERT_EQ(chown(path.c_str(), geteuid(), 2000), 0);
             ASSERT_EQ(chmod(path.c_str(), 0640), 0);
         }},
        {"an ACL", false,
         [&] {
             ASSERT_EQ(chmod(path.c_str(), 0600), 0);
             ASSERT_EQ(std::system(("setfacl -m u:1003:r '" + path + "'").c_str()), 0);
         }},
        {"a second name", false, [&] { ASSERT_EQ(link(path.c_str(), Path("other.nvd").c_str()), 0); }},
        {"a second name and another owner", true,
         [&] {
             ASSERT_EQ(link(path.c_str(), Path("other.nvd").c_str()), 0);
             ASSERT_EQ(chown(path.c_str(), 1001, 2000), 0);
             ASSERT_EQ(chmod(path.c_str(), 0660), 0);
         }},
    };
    // Each case on its own: a failed assertion ends only its case.
    for (const auto& c : cases) [&] {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && geteuid() != 0) return;
        fs::remove(path);
        fs::remove(Path("other.nvd"));
        BuildDesign(0);
        ASSERT_EQ(DB_SaveDataBase(path.c_str()), 1) << E_LastError();
        c.prepare();
        const struct stat before = StatOf(path);
        const std::string acl = AclOf(path);
        BuildDesign(1);
        const uint64_t newDigest = KT_DesignDigest();
        ASSERT_NE(newDigest, oldDigest);
        ASSERT_EQ(DB_SaveDataBase(path.c_str()), 1) << E_LastError();
        const struct stat after = StatOf(path);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_nlink, before.st_nlink);
        EXPECT_EQ(AclOf(path), acl);
        EXPECT_EQ(DigestOf(path), newDigest);
        if (before.st_nlink > 1) {
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(DigestOf(Path("other.nvd")), newDigest);
        }
        // Nothing left beside it: no temporary file, no journal.
        for (const auto& e : fs::directory_iterator(dir_)) {
            const std::string name = e.path().filename().string();
            EXPECT_TRUE(name == "d.nvd" || name == "other.nvd") << name;
        }
    }();
}

// A save into the existing file (it has a second name) killed in the
// middle of its write leaves the old design, rolled back when the file is
// loaded by a process that may write it; killed after its commit, the new
// one.
TEST_F(KernelSave, AWriteIntoTheFileKilledInTheMiddleLeavesTheOldDesign)
{
    const std::string path = Path("d.nvd");
    const std::string other = Path("other.nvd");
    const struct {
        const char* moment;
        bool oldDesign;
    } cases[] = {
        {"writing", true},
        {"committed", false},
    };
    // Each case on its own: a failed assertion ends only its case.
    for (const auto& c : cases) [&] {
        SCOPED_TRACE(c.moment);
        fs::remove(path);
        fs::remove(other);
        BuildDesign(0);
        const uint64_t oldDigest = KT_DesignDigest();
        ASSERT_EQ(DB_SaveDataBase(path.c_str()), 1) << E_LastError();
        ASSERT_EQ(link(path.c_str(), other.c_str()), 0);
        const std::string oldBytes = ReadBytes(path);
        BuildDesign(1);
        const uint64_t newDigest = KT_DesignDigest();
        ASSERT_NE(newDigest, oldDigest);

        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            E_SetString("KernelSaveStopForTests", c.moment);
            DB_SaveDataBase(path.c_str());
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the save was not stopped: " << status;
        if (c.oldDesign) {
            // The write had reached the file: only the journal can undo it.
            ASSERT_TRUE(fs::exists(path + "-journal") && fs::file_size(path + "-journal") > 0);
            EXPECT_NE(ReadBytes(path), oldBytes);
        }
        DB_DiscardDataBase();
        ASSERT_EQ(DB_LoadDataBase(path.c_str()), 1) << E_LastError();
        EXPECT_EQ(KT_DesignDigest(), c.oldDesign ? oldDigest : newDigest);
        DB_DiscardDataBase();
        EXPECT_FALSE(fs::exists(path + "-journal"));
        EXPECT_EQ(DigestOf(other), c.oldDesign ? oldDigest : newDigest);
        EXPECT_EQ(StatOf(path).st_nlink, 2u);
    }();
}

// What a save killed in its first moments or in the middle of a rename
// leaves beside the file: a journal SQLite had not made ready (its header
// still zeros), temporary files of the kernel's and of a backup's. The
// design beside them loads as it is; the next save removes them, whether
// it replaces the file or writes into it, but never a temporary file that a
// save still running holds.
TEST_F(KernelSave, WhatAStoppedSaveLeftIsClearedButNotWhatARunningSaveHolds)
{
    const std::string path = Path("d.nvd");
    const struct {
        const char* name;
        bool secondName;  // the save then writes into the file
    } cases[] = {
        {"a save that replaces the file", false},
        {"a save that writes into the file", true},
    };
    // Each case on its own: a failed assertion ends only its case.
    for (const auto& c : cases) [&] {
        SCOPED_TRACE(c.name);
        for (const auto& e : fs::directory_iterator(dir_)) fs::remove(e.path());
        BuildDesign(0);
        const uint64_t oldDigest = KT_DesignDigest();
        ASSERT_EQ(DB_SaveDataBase(path.c_str()), 1) << E_LastError();
        if (c.secondName) ASSERT_EQ(link(path.c_str(), Path("other.nvd").c_str()), 0);
        DB_DiscardDataBase();
        // A journal whose header SQLite had not yet written, with pages
        // after it.
        std::string journal(4096, '\0');
        for (size_t i = 512; i < journal.size(); ++i) journal[i] = static_cast<char>(i * 7);
        palvane_test::WriteBytes(path + "-journal", journal);
        const std::string stale = Path("d.nvd.tmp-Ab12Cd");
        const std::string staleBackup = Path("d.nvd.bak.tmp-Zz9Yy8");
        palvane_test::WriteBytes(stale, ReadBytes(path));
        palvane_test::WriteBytes(staleBackup, ReadBytes(path));
        // A temporary file a save of another process holds while it runs.
        int ready[2], stop[2];
        ASSERT_EQ(pipe(ready), 0);
        ASSERT_EQ(pipe(stop), 0);
        std::string held;
        pid_t running = fork();
        ASSERT_GE(running, 0);
        // Whatever fails below, the other process does not outlive the case.
        const std::unique_ptr<pid_t, void (*)(pid_t*)> reap(&running, [](pid_t* pid) {
            if (*pid <= 0) return;
            kill(*pid, SIGKILL);
            waitpid(*pid, nullptr, 0);
        });
        if (running == 0) {
            const int fd = savefiles::CreateLocked(path + ".tmp-", 0600, held);
            if (fd < 0 || write(ready[1], held.data(), held.size()) != static_cast<ssize_t>(held.size())) _exit(2);
            char byte = 0;
            (void)!read(stop[0], &byte, 1);
            _exit(0);
        }
        char name[256] = {};
        ASSERT_GT(read(ready[0], name, sizeof name - 1), 0);
        held = name;

        ASSERT_EQ(DB_LoadDataBase(path.c_str()), 1) << E_LastError();
        EXPECT_EQ(KT_DesignDigest(), oldDigest);
        DB_DiscardDataBase();
        BuildDesign(1);
        const uint64_t newDigest = KT_DesignDigest();
        ASSERT_EQ(DB_SaveDataBase(path.c_str()), 1) << E_LastError();
        EXPECT_EQ(DigestOf(path), newDigest);
        EXPECT_EQ(StatOf(path).st_nlink, c.secondName ? 2u : 1u);
        EXPECT_FALSE(fs::exists(path + "-journal"));
        EXPECT_FALSE(fs::exists(stale));
        EXPECT_TRUE(fs::exists(held)) << "the running save's file was removed";
        // The kernel's save leaves the backup's temporary files to the
        // backup's own save.
        EXPECT_TRUE(fs::exists(staleBackup));
        savefiles::RemoveLeftovers(path + ".bak.tmp-");
        EXPECT_FALSE(fs::exists(staleBackup));

        // Once that save has ended, the next save removes what it left.
        const char byte = 1;
        ASSERT_EQ(write(stop[1], &byte, 1), 1);
        int status = 0;
        ASSERT_EQ(waitpid(running, &status, 0), running);
        running = 0;
        for (int fd : {ready[0], ready[1], stop[0], stop[1]}) close(fd);
        BuildDesign(1);
        ASSERT_EQ(DB_SaveDataBase(path.c_str()), 1) << E_LastError();
        EXPECT_FALSE(fs::exists(held));
        DB_DiscardDataBase();
    }();
}

// A link planted where the journal goes: SQLite would take what it points
// to for the file's journal, so neither the load nor a save goes on, and the
// file it points to is not touched.
TEST_F(KernelSave, ALinkWhereTheJournalGoesStopsTheLoadAndTheSave)
{
    const std::string path = Path("d.nvd");
    const std::string other = Path("other");
    BuildDesign(0);
    ASSERT_EQ(DB_SaveDataBase(path.c_str()), 1) << E_LastError();
    palvane_test::WriteBytes(other, "someone's file");
    ASSERT_EQ(symlink(other.c_str(), (path + "-journal").c_str()), 0);
    EXPECT_EQ(DB_SaveDataBase(path.c_str()), 0);
    EXPECT_NE(std::string(E_LastError()).find("is not a journal a save made"), std::string::npos) << E_LastError();
    DB_DiscardDataBase();
    EXPECT_EQ(DB_LoadDataBase(path.c_str()), 0);
    EXPECT_NE(std::string(E_LastError()).find("is not a journal a save made"), std::string::npos) << E_LastError();
    EXPECT_EQ(ReadBytes(other), "someone's file");
}

}  // namespace
