/*
 * Creates temporary files beside a design and manages a one-byte open-file-description write lock
 * that marks a save as running. CreateLocked makes a randomly named file and locks it at once,
 * Lock retries that lock until a timeout, and HeldElsewhere only probes it. RemoveLeftovers
 * deletes the files named by CreateLocked's pattern whose lock no open holds. Every lock request
 * is built by LockOf, so all callers agree on the byte. Both ACL readers share one retrying read
 * of the access ACL attribute.
 */
#include "platform/savefiles/save_files.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <random>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace savefiles {

namespace {

// The byte the save lock covers: far past any design and outside SQLite's
// lock bytes (from 0x40000000, 512 of them).
constexpr off_t kLockByte = off_t(1) << 40;
constexpr size_t kRandomLength = 6;
constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

struct flock LockOf(short type)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = kLockByte;
    lock.l_len = 1;
    return lock;
}

bool TryLock(int fd)
{
    struct flock lock = LockOf(F_WRLCK);
    // Never waits: fails with EAGAIN or EACCES while another open description holds the byte, and
    // succeeds again on a description that already holds it.
    return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

std::string Folder(const std::string& prefix)
{
    const size_t slash = prefix.find_last_of('/');
    // "a/b/c" gives "a/b", "c" gives "." and "/c" gives "/".
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return prefix.substr(0, slash);
}

std::string BaseName(const std::string& prefix)
{
    const size_t slash = prefix.find_last_of('/');
    return slash == std::string::npos ? prefix : prefix.substr(slash + 1);
}

// An access ACL read with `get` (a getxattr call) into `acl`.
template <typename Get>
bool ReadAclWith(Get get, std::string& acl)
{
    acl.clear();
    for (int attempt = 0; attempt < 3; ++attempt) {
        const ssize_t size = get(nullptr, 0);
        // No attribute, or no ACL support, counts as success with `acl` left empty; any other
        // error gives false.
        if (size < 0) return errno == ENODATA || errno == ENOTSUP;
        acl.resize(static_cast<size_t>(size));
        const ssize_t got = get(acl.data(), acl.size());
        if (got >= 0) {
            acl.resize(static_cast<size_t>(got));
            return true;
        }
        // The ACL grew between the two calls: asked again.
        if (errno != ERANGE) return errno == ENODATA || errno == ENOTSUP;
    }
    // Three size changes in a row give false, with errno ERANGE.
    return false;
}

bool IsRandomPart(const char* text)
{
    if (std::strlen(text) != kRandomLength) return false;
    for (const char* c = text; *c; ++c)
        if (!std::strchr(kLetters, *c)) return false;
    return true;
}

}  // namespace

int CreateLocked(const std::string& prefix, mode_t mode, std::string& made)
{
    static std::mt19937_64 random{std::random_device{}() ^ static_cast<uint64_t>(getpid()) ^
                                  static_cast<uint64_t>(time(nullptr))};
    // sizeof counts the terminating NUL, so the highest index is sizeof - 2 and the NUL is never
    // picked.
    std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = prefix;
        for (size_t i = 0; i < kRandomLength; ++i) name += kLetters[pick(random)];
        const int fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0) {
            // A taken name is retried with new letters; any other open error is returned as it is.
            if (errno == EEXIST) continue;
            return -1;
        }
        // The file is unlinked and errno is restored after close and unlink, so no unlocked file
        // of the pattern stays behind.
        if (!TryLock(fd)) {
            const int e = errno;
            close(fd);
            unlink(name.c_str());
            errno = e;
            return -1;
        }
        made = name;
        return fd;
    }
    // Reached only after 100 names in a row already existed.
    errno = EEXIST;
    return -1;
}

bool Lock(int fd, int timeoutMs)
{
    // `waited` counts 20 ms pauses, not clock time. With timeoutMs 50 it tries at 0, 20, 40 and
    // 60, then gives up; with 0 it tries once.
    for (int waited = 0;; waited += 20) {
        if (TryLock(fd)) return true;
        if (errno != EAGAIN && errno != EACCES && errno != EINTR) return false;
        if (waited >= timeoutMs) {
            errno = EAGAIN;
            return false;
        }
        const timespec pause{0, 20 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
}

bool HeldElsewhere(int fd)
{
    struct flock probe = LockOf(F_WRLCK);
    // A failed probe counts as held, so RemoveLeftovers keeps the file.
    if (fcntl(fd, F_OFD_GETLK, &probe) != 0) return true;
    return probe.l_type != F_UNLCK;
}

void RemoveLeftovers(const std::string& prefix)
{
    const std::string folder = Folder(prefix);
    const std::string start = BaseName(prefix);
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        // With the base "x.tmp", only "x.tmp" followed by exactly six letters or digits passes.
        if (name.size() != start.size() + kRandomLength || name.compare(0, start.size(), start) != 0 ||
            !IsRandomPart(name.c_str() + start.size()))
            continue;
        // Keeps a root folder from giving "//name".
        const std::string path = folder == "/" ? "/" + name : folder + "/" + name;
        struct stat named {};
        if (lstat(path.c_str(), &named) != 0) continue;
        // The link itself is removed, never its target.
        if (S_ISLNK(named.st_mode)) {
            unlink(path.c_str());
            continue;
        }
        if (!S_ISREG(named.st_mode)) continue;
        // O_NONBLOCK keeps the open from hanging if the name was replaced by a FIFO after lstat.
        const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat opened {};
        // Only the file looked at, and only when no save holds it.
        if (fstat(fd, &opened) == 0 && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino &&
            !HeldElsewhere(fd))
            unlink(path.c_str());
        close(fd);
    }
    closedir(dir);
}

bool ReadAcl(int fd, std::string& acl)
{
    return ReadAclWith([fd](void* to, size_t size) { return fgetxattr(fd, kAclAccess, to, size); }, acl);
}

bool ReadAclOf(const std::string& path, std::string& acl)
{
    // lgetxattr reads a symbolic link's own attribute instead of following it.
    return ReadAclWith([&path](void* to, size_t size) { return lgetxattr(path.c_str(), kAclAccess, to, size); },
                       acl);
}

}  // namespace savefiles
