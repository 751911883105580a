/*
 * Reads, copies and removes game folders one level deep, and finds the roster's flags in
 * PLAYER.DAT. ListDir feeds the copying and removal, ReadFile the copying and the roster. Reading
 * failures show as an empty list, an empty string or -1.
 */
#include "tools/monkey/folder.h"

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/files.h"

namespace monkey {

std::vector<std::string> ListDir(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    closedir(d);
  }
  return names;
}

long FileSize(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

std::string ReadFile(const std::string& path) {
  std::string bytes;
  platform::ReadWholeFile(path, bytes, size_t{1} << 30, platform::ReadFrom::Named);
  return bytes;
}

bool CopyDir(const std::string& from, const std::string& to) {
  for (const std::string& n : ListDir(from)) {
    std::ofstream out(to + "/" + n, std::ios::binary);
    out << ReadFile(from + "/" + n);
    if (!out) return false;
  }
  return true;
}

void RemoveDir(const std::string& dir) {
  // ListDir has read and closed the folder before the first file is removed.
  for (const std::string& n : ListDir(dir)) unlink((dir + "/" + n).c_str());
  rmdir(dir.c_str());
}

Roster ReadRoster(const std::string& dir) {
  Roster r;
  std::string bytes = ReadFile(dir + "/PLAYER.DAT");
  for (int s = 0; s < kSlots; ++s) {
    // The flag of slot 2 is at 2 * 409 + 24 = 842.
    size_t at = static_cast<size_t>(s * kPlayerRecordSize + kFlagOffset);
    // Slots past the end of a short file keep ' '.
    if (at < bytes.size() && (bytes[at] == 'N' || bytes[at] == 'Y')) r.flag[s] = bytes[at];
  }
  return r;
}

std::string MakeTempDir() {
  // A writable array, because mkdtemp puts the final name over the X's.
  char templ[] = "/tmp/velmora-monkey-XXXXXX";
  const char* d = mkdtemp(templ);
  return d ? d : "";
}

void Report(const std::string& line) {
  std::string l = line + "\n";
  // A single unbuffered write keeps the line together.
  ssize_t ignored = write(1, l.data(), l.size());
  (void)ignored;
}

}  // namespace monkey
