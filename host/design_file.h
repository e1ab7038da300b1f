// The host's design file: opened into the kernel at start, written back
// when the editor has shut down.
#pragma once

#include <string>
#include <vector>

// Makes a new empty design in the kernel: the design "Untitled" with its
// hierarchy "MAINHIER" and one page "MAINPAGE". False when the kernel
// cannot make it.
bool NewDesign();

// Opens `path` as the design: an existing file is loaded with the kernel's
// DB_LoadDataBase (refused files give false and the kernel's reason in
// `error`; nothing is written and no database is made), a missing file (or
// a symbolic link to a missing file) gives a new empty design. What the
// file was when it was read is kept for the save.
bool OpenDesignFile(const std::string& path, std::string& error);

// The file a save of `path` writes: `path` itself, or the file a symbolic
// link at `path` points to (followed through chains of links).
std::string WriteTarget(const std::string& path);

// Whether a design can be saved at `path` (through a link, at its target):
// its folder exists and takes new files; every name the save makes beside
// the target ("<target>.tmp-XXXXXX" and the name of its journal,
// "<target>-journal", "<target>.bak", "<target>.bak.tmp-XXXXXX") fits in a
// name of the folder's file system; an existing target is a regular file
// the user may write, and then its "<target>.bak", which the save replaces,
// is not a directory and, when it exists, may be written too; one that the
// folder keeps from being replaced (another user's, in a sticky folder) is
// safe to write into: a regular file of one name, the user's or the
// design's owner's, with rights no wider than the design's. False with the
// reason (naming the file, with the system's reason) in `error`. Nothing is
// written.
bool CheckWritable(const std::string& path, std::string& error);

// Writes the open design to `path` (a symbolic link: to its target, the
// link stays). The file is locked against other saves while it is checked
// and written; one that changed since this session read or last wrote it
// (another session's save, another program; for a new design: a file of
// that name made meanwhile) is not overwritten, and `error` says it was
// changed by someone else meanwhile. An existing file is first kept as
// "<path>.bak" (a complete copy with the design's owner, group, mode and
// ACL where the user may give them, else with no rights for group or others
// the design does not give them, put in place by rename; a backup of
// another owner in a sticky folder is written into instead, only where that
// is safe), then the design is written with the kernel's atomic
// DB_SaveDataBase, which keeps the file's owner, group, mode, ACL and hard
// links, so `path` is always either the previous file or the complete new
// one. A new design's file is made as any new file in its folder (0666
// through the umask, or the folder's default ACL; the folder's group where
// it passes it on) and never replaces a file made there meanwhile. Nothing
// is written through a name beside the design that the save did not make.
// False with `error` set (with the system's reason) when a step fails;
// `path` is then as it was.
bool SaveDesignFile(const std::string& path, std::string& error);

// Writes the open design, whose file `path` could not be saved, to a new
// file in the first of `folders`, then of the system's temporary folder
// ($TMPDIR, else /tmp), that takes it (a folder missing is made, 0700, as
// is each folder above it that is made); the file has the owner's rights
// of the design's mode and never more than 0600 (0600 for a new design):
// "<name of path>.unsaved.nvd", else ".unsaved-2.nvd", "-3" and so on, never
// over an existing file (a name too long for that is cut). True with the file written in `written`; false
// when no folder takes it, with each folder's reason in `error`.
bool RescueDesign(const std::string& path, const std::vector<std::string>& folders, std::string& written,
                  std::string& error);
