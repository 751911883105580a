#include "platform/folder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <limits>
#include <vector>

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
      p = star + 1, n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pat.size() && pat[p] == '*') ++p;
  return p == pat.size();
}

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
  constexpr auto kMax = static_cast<unsigned long long>(std::numeric_limits<int32_t>::max());
  return static_cast<int32_t>(std::min(bytes, kMax));
}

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
      std::sort(g_found.begin(), g_found.end());
    }
  }
  if (g_foundNext >= g_found.size()) return std::nullopt;
  return g_found[g_foundNext++];
}

}  // namespace platform
