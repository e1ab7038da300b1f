// The files a save makes beside a design, and the lock that says a save of
// it is running. Shared by the kernel (its temporary file and journal) and
// the host (the design's lock, the backup's temporary file).
//
// A save holds an open-file-description lock on one byte far past the end
// of each file it is working on (the design while it checks and writes it,
// each temporary file while it is written). That byte lies outside the
// range SQLite locks, so the two never meet; the lock goes with the last
// descriptor of the open, also when the process is killed. A later save
// thus tells the leftovers of a save that ended without cleaning up (no
// lock) from the files of a save still running (locked).
#pragma once

#include <string>

#include <sys/types.h>

namespace savefiles {

// Creates a new file "<prefix>XXXXXX" (six random letters or digits) with
// `mode` (cut by the umask or given by the folder's default ACL, as for any
// new file), never through an existing name or a symbolic link, and takes
// its lock. The open descriptor (read and write), or -1 with errno set;
// `made` is the name.
int CreateLocked(const std::string& prefix, mode_t mode, std::string& made);

// Takes the save lock of the open file `fd`, waiting up to `timeoutMs` for
// a save of another process that holds it. False with errno set (EAGAIN:
// still held when the time was up).
bool Lock(int fd, int timeoutMs);

// Whether another open of the file at `fd` holds its save lock.
bool HeldElsewhere(int fd);

// Removes the files "<prefix>XXXXXX" (as CreateLocked names them) that no
// running save holds: what saves killed or ended before their clean-up
// left. A symbolic link of such a name is removed as a name (a save never
// makes one). Whatever cannot be removed stays; nothing is reported.
void RemoveLeftovers(const std::string& prefix);

// The extended attribute that holds a file's access ACL.
constexpr const char* kAclAccess = "system.posix_acl_access";

// The access ACL of the open file `fd`, or of the file at `path` (a
// symbolic link itself, not followed), into `acl` ("" when it has none or
// the file system has no ACLs); false when it cannot be read.
bool ReadAcl(int fd, std::string& acl);
bool ReadAclOf(const std::string& path, std::string& acl);

}  // namespace savefiles
