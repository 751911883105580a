// The system calls of the file layer, reached through one table so that tests
// can inject failures (a full disk, a read-only folder) without luck.
#pragma once

#include <sys/types.h>

#include <initializer_list>
#include <string>

namespace platform {

struct FileOps {
  int (*open)(const char* path, int flags, mode_t mode);
  ssize_t (*read)(int fd, void* buf, size_t n);
  ssize_t (*write)(int fd, const void* buf, size_t n);
  off_t (*lseek)(int fd, off_t offset, int whence);
  int (*close)(int fd);
  int (*fsync)(int fd);
  int (*rename)(const char* from, const char* to);
  int (*unlink)(const char* path);
};

// The table in use (the real calls unless a test replaced some).
FileOps& Files();
// The real calls.
const FileOps& RealFiles();

// What reading a whole file came to.
enum class ReadOutcome {
  Read,      // the whole file is in `out`
  Missing,   // no entry of that name
  Link,      // a symbolic link: not followed
  NotAFile,  // a folder, a device, a pipe
  TooLarge,  // longer than the limit
  Failed,    // no right to read it, or a read error
};

// Whose file is read.
enum class ReadFrom {
  GameFile,  // the game's own: a regular file, never through a symbolic link
  Named,     // one a user named (a tool's argument, a test's fixture): links are
             // followed and pipes and devices read to their end, as the shell would
};

// Reads a file of at most `limit` bytes whole.
ReadOutcome ReadWholeFile(const std::string& path, std::string& out, size_t limit,
                          ReadFrom from = ReadFrom::GameFile);

// Whether the game may replace the file: its owner's write permission is set,
// it opens for writing (an immutable file or a read-only disk refuses) and its
// folder can be written. A missing file asks only the folder.
bool MayReplace(const std::string& path);

// Replaces `path` with `size` bytes atomically: a temporary file in the same
// folder, every write checked, fsync, rename over the old file, fsync of the
// folder. On any failure the temporary file is removed, the old file is kept
// and false is returned. A symbolic link in the file's place is replaced by
// the file, never followed. The temporary file is named PATH.tmpPID_N.
bool ReplaceFile(const std::string& path, const void* data, size_t size);

// Makes the named files of the current folder and the folder's own entries (a
// file created, renamed or removed) durable with fsync: the game's files
// alone, not the whole machine's. A missing file is passed over; false when
// any fsync failed.
bool SyncFiles(std::initializer_list<const char*> names);

}  // namespace platform
