/*
 * Reads whole files under a size limit and replaces files so that a reader finds either the old
 * contents or the new. Opening, reading, writing, syncing, renaming and removing go through the
 * replaceable table behind Files(), while fstat, lstat and access are called directly. ReplaceFile
 * writes and syncs a temporary file, renames it over the target and then syncs the folder through
 * SyncPath, the helper that SyncFiles applies to a list of names.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace platform {
namespace {

// The system's open is variadic, so it needs this wrapper to fit the table's three-argument
// pointer.
int RealOpen(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }

const FileOps kReal = {RealOpen, ::read, ::write, ::lseek, ::close, ::fsync, ::rename, ::unlink};
FileOps g_ops = kReal;

// "saves/a" gives "saves", "/a" gives "/", and a bare "a" gives ".".
std::string FolderOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// fsync of one file or folder; one that cannot be opened has nothing to sync.
bool SyncPath(const char* path, int flags) {
  FileOps& f = Files();
  const int fd = f.open(path, flags | O_CLOEXEC, 0);
  if (fd < 0) return true;
  const bool ok = f.fsync(fd) == 0;
  f.close(fd);
  return ok;
}

}  // namespace

FileOps& Files() { return g_ops; }
const FileOps& RealFiles() { return kReal; }

ReadOutcome ReadWholeFile(const std::string& path, std::string& out, size_t limit,
                          ReadFrom from) {
  out.clear();
  FileOps& f = Files();
  const bool own = from == ReadFrom::GameFile;
  // The game's files open without waiting (a pipe in a file's place is refused below).
  const int fd =
      f.open(path.c_str(), O_RDONLY | O_CLOEXEC | (own ? O_NOFOLLOW | O_NONBLOCK : 0), 0);
  if (fd < 0) {
    if (errno == ENOENT) return ReadOutcome::Missing;
    if (errno == ELOOP) return ReadOutcome::Link;
    return ReadOutcome::Failed;
  }
  struct stat st;
  ReadOutcome outcome = ReadOutcome::Read;
  // Checking the open descriptor, not the path, ties the answer to the very file that will be
  // read.
  if (::fstat(fd, &st) != 0)
    outcome = ReadOutcome::Failed;
  else if (S_ISDIR(st.st_mode) || (own && !S_ISREG(st.st_mode)))
    outcome = ReadOutcome::NotAFile;
  else if (static_cast<unsigned long long>(st.st_size) > limit)
    outcome = ReadOutcome::TooLarge;
  char buf[16384];
  while (outcome == ReadOutcome::Read) {
    const ssize_t n = f.read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) outcome = ReadOutcome::Failed;
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
    // The size is checked again because a file may grow and a pipe has no useful st_size. out can
    // pass the limit by at most one buffer before it is cleared.
    if (out.size() > limit) outcome = ReadOutcome::TooLarge;
  }
  f.close(fd);
  if (outcome != ReadOutcome::Read) out.clear();
  return outcome;
}

bool MayReplace(const std::string& path) {
  if (::access(FolderOf(path).c_str(), W_OK) != 0) return false;
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
  if (S_ISLNK(st.st_mode)) return true;  // the link itself is replaced
  // Root can open a file without this bit, so the open below would not catch it.
  if ((st.st_mode & S_IWUSR) == 0) return false;
  FileOps& f = Files();
  // Without O_TRUNC the trial open leaves the contents alone; O_NONBLOCK keeps a pipe that has no
  // reader from stalling it.
  const int fd = f.open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
  if (fd < 0) return false;
  f.close(fd);
  return true;
}

bool ReplaceFile(const std::string& path, const void* data, size_t size) {
  FileOps& f = Files();
  // A fresh name in the same folder, so that the rename stays on one file system.
  std::string tmp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    tmp = path + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(attempt);
    fd = f.open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  bool ok = true;
  const auto* p = static_cast<const char*>(data);
  size_t left = size;
  while (ok && left > 0) {
    ssize_t w = f.write(fd, p, left);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      ok = false;
      break;
    }
    // A write may take only part of the data: of 10000 bytes with 4096 taken, 5904 remain for the
    // next round.
    p += w;
    left -= static_cast<size_t>(w);
  }
  // The sync comes before the rename, or a crash could leave the name pointing at incomplete data.
  if (ok && f.fsync(fd) != 0) ok = false;
  if (f.close(fd) != 0) ok = false;
  if (ok && f.rename(tmp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) {
    f.unlink(tmp.c_str());
    return false;
  }
  // Make the rename itself durable.
  SyncPath(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY);
  return true;
}

bool SyncFiles(std::initializer_list<const char*> names) {
  bool ok = true;
  // &= does not short-circuit, so the names after a failed one are still synced, and so is the
  // folder below.
  for (const char* name : names) ok &= SyncPath(name, O_RDONLY);
  return SyncPath(".", O_RDONLY | O_DIRECTORY) && ok;
}

}  // namespace platform
