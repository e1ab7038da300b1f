#include "host/design_file.h"

#include "platform/kernel/nvokernel32.h"
#include "platform/savefiles/save_files.h"

#include <algorithm>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>

#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string KernelError()
{
    const char* e = E_LastError();
    return e && *e ? e : "the kernel gave no reason";
}

std::string Reason(int error)
{
    return std::strerror(error);
}

// The names a save makes beside the design file "<name>": the kernel's
// temporary file and the name SQLite looks at for its journal, SQLite's
// journal of a write into the file, the backup and the backup's temporary
// file. The longest, first, decides whether a name fits.
constexpr const char* kSaveSuffixes[] = {".tmp-XXXXXX-journal", ".bak.tmp-XXXXXX", ".tmp-XXXXXX", "-journal", ".bak"};

// Copies the bytes of `from` to `to`; false with errno set.
bool CopyBytes(int from, int to)
{
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(from, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (got == 0) return true;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = write(to, buffer + done, static_cast<size_t>(got - done));
            if (put < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            done += put;
        }
    }
}

// The design file as the save found it, opened and locked.
struct Design {
    int fd = -1;
    struct stat st {};
    std::string acl;
    bool aclKnown = false;
};

// The mode the backup gets where it cannot have the design's group or ACL:
// no rights for its group, and none for others that the design's group
// lacks, so that it is never open to more people than the design.
mode_t NarrowMode(mode_t mode)
{
    return (mode & 0700) | (mode & (mode >> 3) & 0007);
}

// Gives the backup's file `fd` what the design has where the user may: its
// owner and group, mode and access ACL; else the narrow mode.
void GiveBackupRights(int fd, const Design& design)
{
    const struct stat& st = design.st;
    const mode_t mode = st.st_mode & 0777;
    const bool groupSet = fchown(fd, st.st_uid, st.st_gid) == 0 || fchown(fd, static_cast<uid_t>(-1), st.st_gid) == 0;
    if (!groupSet || !design.aclKnown) {
        fchmod(fd, NarrowMode(mode));
        return;
    }
    fchmod(fd, mode);
    if (design.acl.empty()) {
        // A default ACL of the folder is not the design's.
        if (fremovexattr(fd, savefiles::kAclAccess) != 0 && errno != ENODATA && errno != ENOTSUP)
            fchmod(fd, NarrowMode(mode));
    } else if (fsetxattr(fd, savefiles::kAclAccess, design.acl.data(), design.acl.size(), 0) != 0) {
        fchmod(fd, NarrowMode(mode));
    }
}

// Whether the folder (`folder`) lets this user replace or remove the entry
// `entry` in it: a sticky folder keeps other users' entries from it.
bool MayReplace(const struct stat& folder, const struct stat& entry)
{
    const uid_t me = geteuid();
    return !(folder.st_mode & S_ISVTX) || entry.st_uid == me || folder.st_uid == me || me == 0;
}

// Why the existing backup `backup` (`st`, its access ACL `acl`) must not be
// written into with the previous design `design`, "" when it may: it is a
// regular file of one name, its owner is the user or the design's, and its
// rights are no wider than the design's (the same group or none of its
// rights, no more for others, no ACL but the design's), so that nobody who
// may not read the design reads it there.
std::string UnsafeToWriteInto(const struct stat& st, const std::string& acl, const Design& design)
{
    const struct stat& d = design.st;
    if (S_ISLNK(st.st_mode)) return "it is a symbolic link";
    if (!S_ISREG(st.st_mode)) return "it is not a regular file";
    if (st.st_nlink != 1) return "it has other names (" + std::to_string(st.st_nlink) + " links)";
    if (st.st_uid != geteuid() && st.st_uid != d.st_uid)
        return "it belongs to user " + std::to_string(st.st_uid) + ", who need not be allowed to read the design";
    const mode_t mode = st.st_mode & 0777;
    const mode_t groupRights = st.st_gid == d.st_gid ? (d.st_mode & 070) : 0;
    if ((mode & 070 & ~groupRights) != 0 || (mode & 07 & ~d.st_mode) != 0) {
        char text[8];
        std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode));
        return std::string("its rights (") + text + ") let others read what the design does not let them";
    }
    if (!acl.empty() && (!design.aclKnown || acl != design.acl)) return "its ACL is not the design's";
    return {};
}

// Why the backup `backup`, which the folder keeps in place, is not written.
std::string NotSafelyKept(const std::string& backup, const std::string& why)
{
    return "the backup " + backup + " is another user's file that the folder keeps in place, and " + why;
}

// Writes the bytes of the open file `from` (from its start) over the
// existing backup `backup`, which the folder keeps from being replaced,
// once it is shown to be safe to write into. "" when done, else why not.
std::string WriteIntoBackup(int from, const std::string& backup, const Design& design)
{
    const int out = open(backup.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (out < 0) {
        if (errno == ELOOP) return backup + " is a symbolic link that another user made; it was not followed";
        return "cannot write " + backup + " (" + Reason(errno) + ")";
    }
    struct stat st {};
    std::string acl;
    std::string why;
    if (fstat(out, &st) != 0 || !savefiles::ReadAcl(out, acl))
        why = "cannot look at " + backup + " (" + Reason(errno) + ")";
    if (why.empty()) {
        why = UnsafeToWriteInto(st, acl, design);
        if (!why.empty()) why = NotSafelyKept(backup, why);
    }
    if (why.empty() && (lseek(from, 0, SEEK_SET) != 0 || ftruncate(out, 0) != 0 || !CopyBytes(from, out) ||
                        fsync(out) != 0))
        why = "cannot write " + backup + " (" + Reason(errno) + ")";
    if (close(out) != 0 && why.empty()) why = "cannot write " + backup + " (" + Reason(errno) + ")";
    return why;
}

// Keeps a copy of the design (`design`, open and locked) as `backup`:
// written to a new "<backup>.tmp-XXXXXX", given the design's rights,
// flushed and renamed into place; where the folder keeps an existing backup
// of another owner from being replaced, written into it if that is safe.
// "" when kept, else why not.
std::string KeepBackup(const Design& design, const std::string& backup)
{
    // Temporary copies of earlier saves that were stopped go first.
    savefiles::RemoveLeftovers(backup + ".tmp-");
    std::string temp;
    const int to = savefiles::CreateLocked(backup + ".tmp-", 0600, temp);
    if (to < 0) return "cannot create a file beside " + backup + " (" + Reason(errno) + ")";
    std::string why;
    if (fchmod(to, 0600) != 0 || lseek(design.fd, 0, SEEK_SET) != 0 || !CopyBytes(design.fd, to))
        why = "cannot write " + temp + " (" + Reason(errno) + ")";
    if (why.empty()) {
        GiveBackupRights(to, design);
        if (fsync(to) != 0) why = "cannot flush " + temp + " (" + Reason(errno) + ")";
    }
    bool renamed = false;
    if (why.empty()) {
        renamed = rename(temp.c_str(), backup.c_str()) == 0;
        if (!renamed) {
            const int e = errno;
            // A sticky folder keeps a backup of another owner from being
            // replaced; one that is safe to write takes the copy instead.
            if (e == EPERM || e == EACCES) why = WriteIntoBackup(design.fd, backup, design);
            else why = "cannot put it in place of " + backup + " (" + Reason(e) + ")";
        }
    }
    if (!renamed) unlink(temp.c_str());
    close(to);
    return why;
}

// Makes `folder` and the folders above it that are missing, each 0700 (the
// umask cannot open it). "" when it exists afterwards, else why not.
std::string MakePrivateFolders(const fs::path& folder)
{
    fs::path made;
    for (const fs::path& part : folder) {
        made /= part;
        struct stat st {};
        if (stat(made.c_str(), &st) == 0) continue;
        if (errno != ENOENT) return made.string() + ": " + Reason(errno);
        if (mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) return made.string() + ": " + Reason(errno);
        chmod(made.c_str(), 0700);
    }
    struct stat st {};
    if (stat(folder.c_str(), &st) != 0) return Reason(errno);
    if (!S_ISDIR(st.st_mode)) return Reason(ENOTDIR);
    return {};
}

// What this session last saw of a design file, read or written: whether it
// existed, which file it was and, to tell a write into the same file, its
// size, modification time and SQLite's change counter (bytes 24 to 27 of
// the header, counted up by every write of the file through SQLite).
struct Seen {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    uint32_t counter = 0;
};

// Per file written (the target of a link), what the session saw of it. A
// file the session never read nor wrote is expected not to exist.
std::map<std::string, Seen>& SeenFiles()
{
    static std::map<std::string, Seen> seen;
    return seen;
}

// What the open file `fd` (`st`) is now.
Seen SeenNow(int fd, const struct stat& st)
{
    Seen now;
    now.exists = true;
    now.dev = st.st_dev;
    now.ino = st.st_ino;
    now.size = st.st_size;
    now.mtime = st.st_mtim;
    unsigned char counter[4] = {};
    if (pread(fd, counter, sizeof counter, 24) == static_cast<ssize_t>(sizeof counter))
        now.counter = static_cast<uint32_t>(counter[0]) << 24 | counter[1] << 16 | counter[2] << 8 | counter[3];
    return now;
}

// What the file at `path` is now (not existing when it cannot be opened).
Seen SeenAt(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {};
    struct stat st {};
    Seen now = fstat(fd, &st) == 0 ? SeenNow(fd, st) : Seen{};
    close(fd);
    return now;
}

// How the file differs from what the session saw; "" when it does not.
std::string ChangeOf(const Seen& seen, const Seen& now)
{
    if (!seen.exists) return "a file of that name was made while this session ran";
    if (seen.dev != now.dev || seen.ino != now.ino) return "it was replaced by another file";
    if (seen.size != now.size || seen.mtime.tv_sec != now.mtime.tv_sec || seen.mtime.tv_nsec != now.mtime.tv_nsec ||
        seen.counter != now.counter)
        return "it was written";
    return {};
}

std::string ChangedMeanwhile(const std::string& path, const std::string& how)
{
    return "the design file " + path + " was changed by someone else meanwhile (" + how +
           ": another session's save or another program); it was not overwritten";
}

// The design file `path` opened for the save and locked against other
// saves; closed (and the lock released) when it goes.
class LockedDesign {
public:
    ~LockedDesign()
    {
        if (design_.fd >= 0) close(design_.fd);
    }
    // Opens the existing design and waits for another save of it to end;
    // "" when it is open and locked, else why not.
    std::string OpenExisting(const std::string& path)
    {
        design_.fd = open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (design_.fd < 0) {
            if (errno == ENOENT) return ChangedMeanwhile(path, "it was removed or renamed");
            if (errno == ELOOP) return ChangedMeanwhile(path, "it was replaced by a symbolic link");
            return "the design cannot be written: cannot open " + path + " (" + Reason(errno) + ")";
        }
        if (!savefiles::Lock(design_.fd, kWaitMs))
            return errno == EAGAIN ? "another save of " + path + " did not end within " +
                                         std::to_string(kWaitMs / 1000) + " seconds"
                                   : "the design cannot be written: cannot lock " + path + " (" + Reason(errno) + ")";
        return Look(path);
    }
    const Design& design() const { return design_; }

private:
    static constexpr int kWaitMs = 30000;

    // Under the lock: the name still names the file opened.
    std::string Look(const std::string& path)
    {
        struct stat named {};
        if (fstat(design_.fd, &design_.st) != 0 || lstat(path.c_str(), &named) != 0)
            return "the design cannot be written: cannot look at " + path + " (" + Reason(errno) + ")";
        if (named.st_dev != design_.st.st_dev || named.st_ino != design_.st.st_ino)
            return ChangedMeanwhile(path, "it was replaced by another file");
        design_.aclKnown = savefiles::ReadAcl(design_.fd, design_.acl);
        return {};
    }

    Design design_;
};

}  // namespace

bool NewDesign()
{
    return DB_CreateDataBase("Untitled", "MAINHIER", "MAINPAGE") != 0;
}

bool OpenDesignFile(const std::string& path, std::string& error)
{
    const std::string target = WriteTarget(path);
    // A missing file, or a symbolic link to one, is a new design, saved
    // at the link's target.
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 && errno == ENOENT) {
        if (!NewDesign()) {
            error = "a new design cannot be made";
            return false;
        }
        SeenFiles()[target] = Seen{};
        return true;
    }
    // What is read is what the save will compare with: the file seen
    // before and after the load must be the same.
    for (int attempt = 0;; ++attempt) {
        const Seen before = SeenAt(target);
        if (DB_LoadDataBase(path.c_str()) == 0) {
            error = "the design file cannot be opened: " + KernelError();
            return false;
        }
        const Seen after = SeenAt(target);
        if (ChangeOf(before, after).empty()) {
            SeenFiles()[target] = after;
            return true;
        }
        if (attempt == 2) {
            DB_DiscardDataBase();
            error = "the design file " + target + " kept changing while it was read; open it again";
            return false;
        }
    }
}

std::string WriteTarget(const std::string& path)
{
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(path, ec))) return path;
    // A link (or a chain of them) is followed to the file it names, so
    // that the file is replaced and the link stays a link.
    fs::path target = path;
    for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(target, ec)); ++hops) {
        const fs::path next = fs::read_symlink(target, ec);
        if (ec) return path;
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    return target.lexically_normal().string();
}

bool CheckWritable(const std::string& path, std::string& error)
{
    const std::string target = WriteTarget(path);
    std::error_code ec;
    fs::path folder = fs::path(target).parent_path();
    if (folder.empty()) folder = ".";
    if (!fs::is_directory(folder, ec)) {
        error = "the folder " + folder.string() + " does not exist; the design could not be saved there";
        return false;
    }
    // Saving writes a new file beside the old one and renames it into
    // place, so the folder must take new files.
    if (access(folder.c_str(), W_OK | X_OK) != 0) {
        error = "the folder " + folder.string() + " cannot be written (" + std::strerror(errno) +
                "); the design could not be saved there";
        return false;
    }
    // Every name the save makes beside the file must fit in a name of the
    // folder's file system.
    const std::string name = fs::path(target).filename().string();
    errno = 0;
    const long limit = pathconf(folder.c_str(), _PC_NAME_MAX);
    const size_t nameMax = limit > 0 ? static_cast<size_t>(limit) : static_cast<size_t>(NAME_MAX);
    for (const char* suffix : kSaveSuffixes) {
        const std::string made = name + suffix;
        if (made.size() > nameMax) {
            error = "the design file " + target + " has a name too long to be saved: the save's file \"" + made +
                    "\" would have " + std::to_string(made.size()) + " bytes, and " + folder.string() +
                    " takes names of at most " + std::to_string(nameMax) + " (" + Reason(ENAMETOOLONG) + ")";
            return false;
        }
    }
    const fs::file_status status = fs::status(target, ec);
    if (status.type() == fs::file_type::not_found) return true;
    if (ec) {
        error = "the design file " + target + " cannot be looked at (" + ec.message() +
                "); the design could not be saved there";
        return false;
    }
    if (status.type() != fs::file_type::regular) {
        error = target + " is not a regular file; the design could not be saved there";
        return false;
    }
    // The folder would let the save replace a file its owner made
    // read-only; the file's own rights say it is not to be written.
    if (access(target.c_str(), W_OK) != 0) {
        error = "the design file " + target + " cannot be written (" + std::strerror(errno) +
                "); the design could not be saved there";
        return false;
    }
    // The save replaces the backup with the previous file.
    const std::string backup = target + ".bak";
    const fs::file_status kept = fs::symlink_status(backup, ec);
    if (kept.type() == fs::file_type::directory) {
        error = "the backup " + backup + " is a directory; the previous design could not be kept there";
        return false;
    }
    if (kept.type() != fs::file_type::not_found && kept.type() != fs::file_type::symlink &&
        access(backup.c_str(), W_OK) != 0) {
        error = "the backup " + backup + " cannot be written (" + std::strerror(errno) +
                "); the previous design could not be kept there";
        return false;
    }
    // A backup the folder keeps from being replaced (another user's, in a
    // sticky folder) could only be written into, which must not give the
    // design to anyone who may not read it.
    struct stat folderSt {};
    struct stat backupSt {};
    if (kept.type() != fs::file_type::not_found && stat(folder.c_str(), &folderSt) == 0 &&
        lstat(backup.c_str(), &backupSt) == 0 && !MayReplace(folderSt, backupSt)) {
        Design design;
        std::string acl;
        design.fd = open(target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        std::string why;
        if (design.fd < 0 || fstat(design.fd, &design.st) != 0) {
            why = "the design cannot be read (" + Reason(errno) + ")";
        } else {
            design.aclKnown = savefiles::ReadAcl(design.fd, design.acl);
            why = savefiles::ReadAclOf(backup, acl) ? UnsafeToWriteInto(backupSt, acl, design)
                                                    : "its ACL cannot be read (" + Reason(errno) + ")";
        }
        if (design.fd >= 0) close(design.fd);
        if (!why.empty()) {
            error = NotSafelyKept(backup, why) + "; the previous design could not be kept there safely";
            return false;
        }
    }
    return true;
}

bool SaveDesignFile(const std::string& givenPath, std::string& error)
{
    const std::string path = WriteTarget(givenPath);
    if (DB_DataBase() == 0) {
        error = "no design is open; " + path + " is left as it was";
        return false;
    }
    Seen& seen = SeenFiles()[path];
    if (!seen.exists) {
        // A new design: its file is made as any new file in its folder, and
        // only while no file has its name (the kernel takes the name only
        // where nothing has it, so that two saves cannot both take it).
        struct stat st {};
        const auto madeMeanwhile = [&] {
            return lstat(path.c_str(), &st) == 0 || errno != ENOENT;
        };
        if (madeMeanwhile()) {
            error = ChangedMeanwhile(path, "a file of that name was made while this session ran");
            return false;
        }
        if (DB_SaveDataBase(path.c_str()) == 0) {
            error = madeMeanwhile() ? ChangedMeanwhile(path, "a file of that name was made while this session ran")
                                    : "the design cannot be written: " + KernelError();
            return false;
        }
        seen = SeenAt(path);
        return true;
    }
    // The design file is locked while it is checked and written, so that
    // two saves never both find it unchanged.
    LockedDesign locked;
    error = locked.OpenExisting(path);
    const Design& design = locked.design();
    if (error.empty()) {
        const std::string how = ChangeOf(seen, SeenNow(design.fd, design.st));
        if (!how.empty()) error = ChangedMeanwhile(path, how);
    }
    if (!error.empty()) return false;
    const std::string backup = path + ".bak";
    const std::string why = KeepBackup(design, backup);
    if (!why.empty()) {
        error = "the previous design file cannot be kept as " + backup + ": " + why + "; " + path +
                " is left as it was";
        return false;
    }
    if (DB_SaveDataBase(path.c_str()) == 0) {
        error = "the design cannot be written: " + KernelError();
        return false;
    }
    seen = SeenAt(path);
    return true;
}

bool RescueDesign(const std::string& path, const std::vector<std::string>& folders, std::string& written,
                  std::string& error)
{
    error.clear();
    if (DB_DataBase() == 0) {
        error = "no design is open";
        return false;
    }
    std::string name = fs::path(path).filename().string();
    if (name.empty()) name = "design";
    // A long name is cut so that the rescue's name with its number, the
    // kernel's temporary suffix (".tmp-XXXXXX") and SQLite's journal beside
    // that ("-journal") still fits in a name; never inside a UTF-8
    // character.
    constexpr size_t kRoom = NAME_MAX - std::char_traits<char>::length(".unsaved-999.nvd.tmp-XXXXXX-journal");
    if (name.size() > kRoom) {
        size_t cut = kRoom;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        name.resize(cut);
    }
    // The rescue is as private as the design or more: its owner's rights
    // of the design's mode (reading always), nothing for anyone else.
    mode_t mode = 0600;
    struct stat design {};
    if (stat(path.c_str(), &design) == 0 && S_ISREG(design.st_mode)) mode = (design.st_mode & 0600) | 0400;
    // The system's temporary folder is the last place.
    std::vector<std::string> places = folders;
    const char* tmp = std::getenv("TMPDIR");
    const std::string temporary = tmp && *tmp ? tmp : "/tmp";
    if (std::find(places.begin(), places.end(), temporary) == places.end()) places.push_back(temporary);
    for (const std::string& folder : places) {
        if (folder.empty()) continue;
        std::error_code ec;
        std::string why = MakePrivateFolders(folder);
        if (!why.empty()) {
            error += (error.empty() ? "" : "; ") + folder + ": " + why;
            continue;
        }
        for (int n = 1; n <= 999 && why.empty(); ++n) {
            const std::string file =
                (fs::path(folder) / (name + (n == 1 ? std::string(".unsaved") : ".unsaved-" + std::to_string(n)) +
                                     ".nvd"))
                    .string();
            // The name is taken first, so that no file made meanwhile is
            // replaced; the kernel's save then replaces this empty one.
            const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (fd < 0) {
                if (errno == EEXIST) continue;
                why = std::strerror(errno);
                break;
            }
            // Whatever the umask: the kernel's save keeps this mode.
            fchmod(fd, mode);
            close(fd);
            if (DB_SaveDataBase(file.c_str()) != 0) {
                written = fs::absolute(file, ec).lexically_normal().string();
                if (ec) written = file;
                return true;
            }
            why = KernelError();
            unlink(file.c_str());
        }
        if (why.empty()) why = "every name is taken";
        error += (error.empty() ? "" : "; ") + folder + ": " + why;
    }
    if (error.empty()) error = "no folder to write it to";
    return false;
}
