// Folders: questions to the folder the game works in (free space, finding
// files by name or pattern), and a folder held open by descriptor for files
// written inside it and nowhere else.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Drive 0 is the current folder; no other drive exists here.

// Free bytes on a drive (0 the current folder; other drives: -1). Clamped at
// the largest int32 value.
int32_t FreeSpace(int drive);

// A search for files by name or pattern; each search keeps its own place, so
// that two searches never disturb each other.
class FileSearch {
 public:
  // next 0 starts a new search for the name or pattern ('*' and '?',
  // case-insensitive), otherwise continues it. Returns the name as it is on
  // disk, or nothing.
  std::optional<std::string> FindFile(int next, std::string_view pattern, int drive);

 private:
  std::vector<std::string> found_;
  size_t next_ = 0;
};

// Names given to a Folder are single path components and symlinks are never
// followed: a symlinked subfolder is refused, a symlink in a file's place is
// replaced.
class Folder {
 public:
  Folder() = default;
  ~Folder();
  Folder(Folder&& other) noexcept;
  Folder& operator=(Folder&& other) noexcept;
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  // The folder at `path` (the data folder the game was started in).
  static Folder Open(const std::string& path);
  // A subfolder, made when missing and `create` is set. Not open when the
  // name is a symlink, not a folder, or cannot be made.
  Folder Sub(const std::string& name, bool create) const;
  bool ok() const { return fd_ >= 0; }

  // Whether an entry of that name exists (a dangling symlink counts).
  bool Exists(const std::string& name) const;
  // Makes an empty file of that name; false when the name is taken.
  bool CreateNew(const std::string& name) const;
  // Replaces the file atomically as ReplaceFile does, inside this folder.
  bool Replace(const std::string& name, std::string_view data) const;
  // Reads a regular file (not through a symlink) of at most `limit` bytes.
  bool Read(const std::string& name, std::string& out, size_t limit) const;
  // Names of the regular files in the folder, sorted.
  std::vector<std::string> Files() const;
  // Removes the temporary files that Replace or ReplaceFile left behind for a
  // file `ours` accepts (NAME.tmpPID_N) when the process that made them is no
  // longer running. Returns how many went.
  int RemoveStaleTemporaries(const std::function<bool(std::string_view name)>& ours) const;

 private:
  explicit Folder(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// The current folder's path ("." when it cannot be told).
std::string CurrentFolder();

}  // namespace platform
