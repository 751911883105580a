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

// Replaces `path` with `size` bytes atomically: a temporary file in the same
// folder, every write checked, fsync, rename over the old file, fsync of the
// folder. On any failure the temporary file is removed, the old file is kept
// and false is returned.
bool ReplaceFile(const std::string& path, const void* data, size_t size);

// Reads the whole of `path` into `out`. False when it cannot be opened or a
// read fails; `out` is then unspecified.
bool ReadWholeFile(const std::string& path, std::string& out);

// Makes the named files of the current folder and the folder's own entries (a
// file created, renamed or removed) durable with fsync: the game's files
// alone, not the whole machine's. A missing file is passed over; false when
// any fsync failed.
bool SyncFiles(std::initializer_list<const char*> names);

}  // namespace platform
