/*
 * Searches the current folder and manages files inside a folder held open by its descriptor.
 * FileSearch collects its matches on the first call and hands them out one at a time. Folder
 * resolves names against fd_, so its work stays in the same folder even if that folder is renamed
 * or the process changes directory; PlainName checks each name a caller passes. If the process
 * dies during Replace, a temporary file can remain, which RemoveStaleTemporaries recognises by the
 * process ID in its name.
 */
#include "platform/folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <vector>

#include "platform/files.h"

namespace platform {
namespace {

// '*' and '?' pattern match, letters compared without case.
bool Match(std::string_view pat, std::string_view name) {
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
  size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pat.size() && (pat[p] == '?' || lower(pat[p]) == lower(name[n]))) {
      ++p, ++n;
    } else if (p < pat.size() && pat[p] == '*') {
      star = p++, mark = n;
    } else if (star != std::string_view::npos) {
      // Let the last star swallow one more character and retry. With "*.sav" and "a.b.sav" the
      // first point matches but "b" does not match "s", so the star grows until it covers "a.b".
      p = star + 1, n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pat.size() && pat[p] == '*') ++p;
  return p == pat.size();
}

// Only plain names: no path leaves the folder.
bool PlainName(const std::string& name) {
  // An embedded NUL would make c_str() end early, so the name checked and the name opened would
  // differ.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

bool WriteAll(int fd, std::string_view data) {
  FileOps& f = platform::Files();
  const char* p = data.data();
  size_t left = data.size();
  while (left > 0) {
    ssize_t w = f.write(fd, p, left);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    left -= static_cast<size_t>(w);
  }
  return true;
}

}  // namespace

int32_t FreeSpace(int drive) {
  if (drive != 0) return -1;
  struct statvfs vfs;
  if (statvfs(".", &vfs) != 0) return -1;
  // Today's disks hold more than a signed 32-bit count of bytes.
  unsigned long long bytes =
      static_cast<unsigned long long>(vfs.f_bavail) * static_cast<unsigned long long>(vfs.f_frsize);
  constexpr auto kMax = static_cast<unsigned long long>(std::numeric_limits<int32_t>::max());
  // Clamp before narrowing: 1000000 free blocks of 4096 bytes make 4096000000, which is returned
  // as 2147483647.
  return static_cast<int32_t>(std::min(bytes, kMax));
}

std::optional<std::string> FileSearch::FindFile(int next, std::string_view pattern, int drive) {
  // Pattern and drive matter only when next is 0; later calls serve the stored list, so files
  // added since then are not seen.
  if (next == 0) {
    found_.clear();
    next_ = 0;
    if (drive == 0) {
      if (DIR* dir = opendir(".")) {
        while (dirent* e = readdir(dir)) {
          std::string name = e->d_name;
          if (name.empty() || name[0] == '.') continue;  // hidden entries
          struct stat st;
          // stat follows links, so a link to a regular file counts here, unlike in Folder::Files.
          if (stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
          if (Match(pattern, name)) found_.push_back(name);
        }
        closedir(dir);
      }
      std::sort(found_.begin(), found_.end());
    }
  }
  if (next_ >= found_.size()) return std::nullopt;
  return found_[next_++];
}

Folder::~Folder() {
  if (fd_ >= 0) ::close(fd_);
}

Folder::Folder(Folder&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

Folder& Folder::operator=(Folder&& other) noexcept {
  // Moving an object onto itself would otherwise close the descriptor and lose it.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

Folder Folder::Open(const std::string& path) {
  return Folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

Folder Folder::Sub(const std::string& name, bool create) const {
  if (!ok() || !PlainName(name)) return Folder();
  int fd = ::openat(fd_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT && create) {
    // EEXIST means something took the name since the first try; the second openat decides whether
    // it is a real folder.
    if (::mkdirat(fd_, name.c_str(), 0755) != 0 && errno != EEXIST) return Folder();
    fd = ::openat(fd_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  }
  return Folder(fd);
}

bool Folder::Exists(const std::string& name) const {
  struct stat st;
  return ok() && PlainName(name) && ::fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool Folder::CreateNew(const std::string& name) const {
  if (!ok() || !PlainName(name)) return false;
  int fd = ::openat(fd_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  return platform::Files().close(fd) == 0;
}

bool Folder::Replace(const std::string& name, std::string_view data) const {
  if (!ok() || !PlainName(name)) return false;
  // Qualified because the member Files() hides the accessor of the call table.
  FileOps& f = platform::Files();
  std::string tmp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    tmp = name + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(attempt);
    fd = ::openat(fd_, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  bool written = WriteAll(fd, data) && f.fsync(fd) == 0;
  if (f.close(fd) != 0) written = false;
  // rename replaces an entry of the name itself, a symlink included.
  if (!written || ::renameat(fd_, tmp.c_str(), fd_, name.c_str()) != 0) {
    ::unlinkat(fd_, tmp.c_str(), 0);
    return false;
  }
  // Makes the renamed entry durable; the result is not used, as the replacement has already
  // happened.
  f.fsync(fd_);
  return true;
}

// Unlike ReadWholeFile, a failure partway leaves the bytes read so far in out, so use it only
// after true.
bool Folder::Read(const std::string& name, std::string& out, size_t limit) const {
  out.clear();
  if (!ok() || !PlainName(name)) return false;
  int fd = ::openat(fd_, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool good = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
              static_cast<size_t>(st.st_size) <= limit;
  char buf[65536];
  while (good) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) good = false;
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
    if (out.size() > limit) good = false;
  }
  ::close(fd);
  return good;
}

std::vector<std::string> Folder::Files() const {
  std::vector<std::string> names;
  if (!ok()) return names;
  // closedir closes the descriptor it was given, so it gets a duplicate and fd_ stays open. The
  // duplicate shares its read position with fd_, which is why the listing rewinds first; without
  // that a second call could find nothing.
  int fd = ::dup(fd_);
  if (fd < 0) return names;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return names;
  }
  ::rewinddir(dir);
  while (dirent* e = ::readdir(dir)) {
    struct stat st;
    if (::fstatat(fd_, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      names.emplace_back(e->d_name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

// The file a temporary name of the atomic replace stands for, and the process
// that made it: "NAME.tmpPID_N".
bool TemporaryOf(const std::string& name, std::string& base, long& pid) {
  // "roster.tmp812_0" yields base "roster" and pid 812. The last ".tmp" counts, so the base may
  // contain one itself.
  const size_t at = name.rfind(".tmp");
  if (at == std::string::npos || at == 0) return false;
  const size_t under = name.find('_', at + 4);
  if (under == std::string::npos || under == at + 4 || under + 1 == name.size()) return false;
  for (size_t i = at + 4; i < name.size(); ++i)
    if (i != under && (name[i] < '0' || name[i] > '9')) return false;
  base = name.substr(0, at);
  pid = std::strtol(name.c_str() + at + 4, nullptr, 10);
  return true;
}

bool Running(long pid) {
  // For kill, 0 and negative numbers address process groups. Our own ID counts as not running, so
  // the clean-up must not overlap a Replace in this same process.
  if (pid <= 0 || pid == static_cast<long>(::getpid())) return false;
  // Signal 0 delivers nothing and only checks the target; EPERM means the process exists but may
  // not be signalled by us.
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

}  // namespace

int Folder::RemoveStaleTemporaries(const std::function<bool(std::string_view)>& ours) const {
  int removed = 0;
  for (const std::string& name : Files()) {
    std::string base;
    long pid = 0;
    if (!TemporaryOf(name, base, pid) || !ours(base) || Running(pid)) continue;
    if (::unlinkat(fd_, name.c_str(), 0) == 0) ++removed;
  }
  return removed;
}

std::string CurrentFolder() {
  char buf[4096];
  // getcwd also fails when the path does not fit the buffer, which gives "." as well.
  return ::getcwd(buf, sizeof buf) != nullptr ? std::string(buf) : std::string(".");
}

}  // namespace platform
