/*
 * Gives the program numbered record files, a file search in the current folder and the free disk
 * space. The three RFILE overloads share one table of slots: 'o' ties a file and a caller's buffer
 * to a slot, 'g' and 'p' move one record between that file and buffer, and 'c' frees the slot.
 * They return 0 for success and 1 after printing a message on the console.
 */
#include "ui/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "platform/files.h"
#include "ui/screen.h"

namespace {

// buffer belongs to the caller and must stay valid while the slot is open, since gets and puts use
// it. length is the file length as known here, kept up to date by puts rather than read again.
struct Slot {
  bool open = false;
  int fd = -1;
  void* buffer = nullptr;
  int16_t size = 0;
  int32_t length = 0;
};
Slot g_slots[7];  // 1..6 used

void Fail(const char* format, int slot) {
  char text[80];
  std::snprintf(text, sizeof text, format, slot);
  ConsoleWrite(text);
}

bool SlotOk(int slot) {
  if (slot < 1 || slot > 6) {
    Fail("\nRFILE: bad file number #%d\n", slot);
    return false;
  }
  return true;
}

// '*' and '?' pattern match, letters compared without case.
bool Match(std::string_view pat, std::string_view name) {
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
  size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pat.size() && (pat[p] == '?' || lower(pat[p]) == lower(name[n]))) {
      ++p, ++n;
    } else if (p < pat.size() && pat[p] == '*') {
      // Remembers the last '*' and lets it match nothing at first.
      star = p++, mark = n;
    } else if (star != std::string_view::npos) {
      // On a mismatch the last '*' swallows one more character and matching resumes behind it.
      // With "*.dat" and "a.b.dat" it grows to "a.b" before the rest fits.
      p = star + 1, n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pat.size() && pat[p] == '*') ++p;
  return p == pat.size();
}

// Results of the current search, kept between calls; a new search replaces them.
std::vector<std::string> g_found;
size_t g_foundNext = 0;

}  // namespace

int32_t FreeSpace(int drive) {
  if (drive != 0) return -1;
  struct statvfs vfs;
  if (statvfs(".", &vfs) != 0) return -1;
  // Today's disks hold more than a signed 32-bit count of bytes.
  unsigned long long bytes =
      static_cast<unsigned long long>(vfs.f_bavail) * static_cast<unsigned long long>(vfs.f_frsize);
  // Larger amounts are reported as 2147483647 instead of wrapping to a negative number, which
  // would look like the failure value.
  constexpr auto kMax = static_cast<unsigned long long>(std::numeric_limits<int32_t>::max());
  return static_cast<int32_t>(std::min(bytes, kMax));
}

// next == 0 starts a search and returns its first match; other values continue the last one,
// ignoring pattern and drive. A drive other than 0 finds nothing.
std::optional<std::string> FindFile(int next, std::string_view pattern, int drive) {
  if (next == 0) {
    g_found.clear();
    g_foundNext = 0;
    if (drive == 0) {
      if (DIR* dir = opendir(".")) {
        while (dirent* e = readdir(dir)) {
          std::string name = e->d_name;
          if (name.empty() || name[0] == '.') continue;  // hidden entries
          struct stat st;
          if (stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
          if (Match(pattern, name)) g_found.push_back(name);
        }
        closedir(dir);
      }
      // readdir promises no order, so sorting makes the sequence predictable.
      std::sort(g_found.begin(), g_found.end());
    }
  }
  if (g_foundNext >= g_found.size()) return std::nullopt;
  return g_found[g_foundNext++];
}

void FlushDisks() { sync(); }

int RFILE(char op, int slot, void* buffer, int recordSize, std::string_view fileName) {
  if (!SlotOk(slot)) return 1;
  if (op != 'o') {
    Fail("\nRFILE: bad operation type #%d\n", slot);
    return 1;
  }
  Slot& s = g_slots[slot];
  if (s.open) {
    Fail("\nRFILE: file already open error #%d\n", slot);
    return 1;
  }
  platform::FileOps& f = platform::Files();
  std::string name(fileName);
  // Creates a missing file and leaves the contents of an existing one alone.
  int fd = f.open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    Fail("\nRFILE: file open error #%d\n", slot);
    return 1;
  }
  s.fd = fd;
  s.buffer = buffer;
  s.size = static_cast<int16_t>(recordSize);
  s.open = true;
  off_t end = f.lseek(fd, 0, SEEK_END);
  if (end < 0) {
    Fail("\nRFILE: open lseek error #%d\n", slot);
    return 1;
  }
  s.length = end > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                         : static_cast<int32_t>(end);
  return 0;
}

// Records count from 1: with 72-byte records, record 3 starts at offset 144. The offset is worked
// out in 64 bits so that it can be range-checked before it is narrowed.
int RFILE(char op, int slot, int32_t record) {
  if (!SlotOk(slot)) return 1;
  Slot& s = g_slots[slot];
  platform::FileOps& f = platform::Files();
  // Offsets are 32-bit, as the file format counts them.
  int64_t wide = static_cast<int64_t>(s.size) * (static_cast<int64_t>(record) - 1);
  if (op == 'g') {
    if (!s.open) {
      Fail("\nRFILE: can't get--not open #%d\n", slot);
      return 1;
    }
    // The record must start inside the file: with 144 bytes and 72-byte records, record 3 is
    // refused.
    if (wide < 0 || wide >= s.length || s.size <= 0) {
      Fail("\nRFILE: get bad record num #%d\n", slot);
      return 1;
    }
    if (f.lseek(s.fd, static_cast<off_t>(wide), SEEK_SET) < 0) {
      Fail("\nRFILE: get lseek error #%d\n", slot);
      return 1;
    }
    ssize_t got = f.read(s.fd, s.buffer, static_cast<size_t>(s.size));
    if (got <= 0) {
      Fail("\nRFILE: get error #%d\n", slot);
      return 1;
    }
    return 0;
  }
  if (op == 'p') {
    if (!s.open) {
      Fail("\nRFILE: can't put--not open #%d\n", slot);
      return 1;
    }
    // Also keeps the end of the record within 32 bits, so the additions to length below cannot
    // overflow.
    if (s.size <= 0 || wide < 0 || wide > std::numeric_limits<int32_t>::max() - s.size) {
      Fail("\nRFILE: put lseek error #%d\n", slot);
      return 1;
    }
    auto offset = static_cast<int32_t>(wide);
    // Fills the gap when the record lies past the end. With 72 bytes in the file, a put of record
    // 4 first writes zeros from 72 to 215, in two rounds of one record each.
    while (s.length < offset) {
      if (f.lseek(s.fd, 0, SEEK_END) < 0) {
        Fail("\nRFILE: put blank lseek error #%d\n", slot);
        return 1;
      }
      // Zero filling byte by byte, as far as the record before this one.
      const char zero = 0;
      for (int i = 0; i < s.size && s.length < offset; ++i) {
        if (f.write(s.fd, &zero, 1) != 1) {
          Fail("\nRFILE: put writing blank record error #%d\n", slot);
          return 1;
        }
        ++s.length;
      }
    }
    if (f.lseek(s.fd, offset, SEEK_SET) < 0) {
      Fail("\nRFILE: put lseek error #%d\n", slot);
      return 1;
    }
    ssize_t put = f.write(s.fd, s.buffer, static_cast<size_t>(s.size));
    if (put != s.size) {
      Fail("\nRFILE: put error #%d\n", slot);
      return 1;
    }
    // The length grows when the record is appended or runs over the old end; rewriting a record
    // inside the file leaves it alone.
    if (offset == s.length) s.length += s.size;
    else if (offset + s.size > s.length) s.length = offset + s.size;
    return 0;
  }
  Fail("\nRFILE: bad operation type #%d\n", slot);
  return 1;
}

int RFILE(char op, int slot) {
  if (!SlotOk(slot)) return 1;
  if (op != 'c') {
    Fail("\nRFILE: bad operation type #%d\n", slot);
    return 1;
  }
  Slot& s = g_slots[slot];
  if (!s.open) {
    Fail("\nRFILE: can't close--not open #%d\n", slot);
    return 1;
  }
  if (platform::Files().close(s.fd) != 0) {
    Fail("\nRFILE: close error #%d\n", slot);
    return 1;
  }
  // Drops the descriptor and the caller's buffer, so the slot can be opened again.
  s = Slot{};
  return 0;
}

// Prints no message: a bad or closed slot gives 0, the same as an empty file.
int32_t RFILELength(int slot) {
  if (slot < 1 || slot > 6 || !g_slots[slot].open) return 0;
  return g_slots[slot].length;
}

// Skips closed slots, which would print an error, and goes on after a close that fails.
void RFILECloseAll() {
  for (int i = 1; i <= 6; ++i)
    if (g_slots[i].open) RFILE('c', i);
}
