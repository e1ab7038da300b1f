#include "host/design_file.h"

#include "platform/kernel/nvokernel32.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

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

constexpr const char* kAclAccess = "system.posix_acl_access";

// The names a save makes beside the design file "<name>": the kernel's
// temporary file and the name SQLite looks at for its journal, SQLite's
// journal of a write into the file, the backup and the backup's temporary
// file. The longest, first, decides whether a name fits.
constexpr const char* kSaveSuffixes[] = {".tmp-XXXXXX-journal", ".tmp-XXXXXX", "-journal", ".bak.tmp", ".bak"};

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

// Gives the backup's file `fd` what the design `st` (at `design`) has where
// the user may: its owner and group, mode and access ACL. Where the group
// cannot be set or the ACL not copied, the backup gets no rights for its
// group and none for others that the design's group lacks, so that it is
// never open to more people than the design.
void GiveBackupRights(int fd, const std::string& design, const struct stat& st)
{
    const mode_t mode = st.st_mode & 0777;
    const bool groupSet = fchown(fd, st.st_uid, st.st_gid) == 0 || fchown(fd, static_cast<uid_t>(-1), st.st_gid) == 0;
    std::string acl;
    const ssize_t size = getxattr(design.c_str(), kAclAccess, nullptr, 0);
    bool aclKnown = size >= 0 || errno == ENODATA || errno == ENOTSUP;
    if (size > 0) {
        acl.resize(static_cast<size_t>(size));
        const ssize_t got = getxattr(design.c_str(), kAclAccess, acl.data(), acl.size());
        aclKnown = got >= 0;
        if (got >= 0) acl.resize(static_cast<size_t>(got));
    }
    const mode_t narrow = (mode & 0700) | (mode & (mode >> 3) & 0007);
    if (!groupSet || !aclKnown) {
        fchmod(fd, narrow);
        return;
    }
    fchmod(fd, mode);
    if (acl.empty()) {
        // A default ACL of the folder is not the design's.
        if (fremovexattr(fd, kAclAccess) != 0 && errno != ENODATA && errno != ENOTSUP) fchmod(fd, narrow);
    } else if (fsetxattr(fd, kAclAccess, acl.data(), acl.size(), 0) != 0) {
        fchmod(fd, narrow);
    }
}

// Writes the bytes of the file `from` over the existing file `to`, flushed.
// "" when done, else why not.
std::string CopyInto(const std::string& from, const std::string& to)
{
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return "cannot read " + from + " (" + Reason(errno) + ")";
    const int out = open(to.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (out < 0) {
        const int e = errno;
        close(in);
        return "cannot write " + to + " (" + Reason(e) + ")";
    }
    std::string why;
    if (!CopyBytes(in, out) || fsync(out) != 0) why = "cannot write " + to + " (" + Reason(errno) + ")";
    close(in);
    if (close(out) != 0 && why.empty()) why = "cannot write " + to + " (" + Reason(errno) + ")";
    return why;
}

// Keeps a copy of the design file `path` as "<path>.bak": written to
// "<path>.bak.tmp", given the design's rights, flushed and renamed into
// place. "" when kept, else why not.
std::string KeepBackup(const std::string& path, const std::string& backup)
{
    const std::string temp = backup + ".tmp";
    const int from = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0) return "cannot read " + path + " (" + Reason(errno) + ")";
    struct stat st {};
    if (fstat(from, &st) != 0) {
        const int e = errno;
        close(from);
        return "cannot read " + path + " (" + Reason(e) + ")";
    }
    // A temporary copy an earlier save left is replaced.
    unlink(temp.c_str());
    const int to = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (to < 0) {
        const int e = errno;
        close(from);
        return "cannot create " + temp + " (" + Reason(e) + ")";
    }
    std::string why;
    if (fchmod(to, 0600) != 0 || !CopyBytes(from, to))
        why = "cannot write " + temp + " (" + Reason(errno) + ")";
    if (why.empty()) {
        GiveBackupRights(to, path, st);
        if (fsync(to) != 0) why = "cannot flush " + temp + " (" + Reason(errno) + ")";
    }
    close(from);
    if (close(to) != 0 && why.empty()) why = "cannot write " + temp + " (" + Reason(errno) + ")";
    if (why.empty() && rename(temp.c_str(), backup.c_str()) != 0) {
        const int e = errno;
        // A sticky folder keeps a backup of another owner from being
        // replaced; one the user may write takes the copy in its place
        // (keeping its own rights, which that owner's save gave it).
        if (e == EPERM || e == EACCES) why = CopyInto(temp, backup);
        else why = "cannot put it in place of " + backup + " (" + Reason(e) + ")";
    }
    unlink(temp.c_str());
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

}  // namespace

bool NewDesign()
{
    return DB_CreateDataBase("Untitled", "MAINHIER", "MAINPAGE") != 0;
}

bool OpenDesignFile(const std::string& path, std::string& error)
{
    // A missing file, or a symbolic link to one, is a new design, saved
    // at the link's target.
    std::error_code ec;
    if (fs::status(path, ec).type() == fs::file_type::not_found) {
        if (!NewDesign()) {
            error = "a new design cannot be made";
            return false;
        }
        return true;
    }
    if (DB_LoadDataBase(path.c_str()) == 0) {
        error = "the design file cannot be opened: " + KernelError();
        return false;
    }
    return true;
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
    return true;
}

bool SaveDesignFile(const std::string& givenPath, std::string& error)
{
    const std::string path = WriteTarget(givenPath);
    if (DB_DataBase() == 0) {
        error = "no design is open; " + path + " is left as it was";
        return false;
    }
    std::error_code ec;
    if (fs::exists(path, ec)) {
        const std::string backup = path + ".bak";
        const std::string why = KeepBackup(path, backup);
        if (!why.empty()) {
            error = "the previous design file cannot be kept as " + backup + ": " + why + "; " + path +
                    " is left as it was";
            return false;
        }
    }
    if (DB_SaveDataBase(path.c_str()) == 0) {
        error = "the design cannot be written: " + KernelError();
        return false;
    }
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
