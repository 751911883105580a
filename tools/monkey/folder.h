// The files of a game folder as velmora-monkey sees them from outside: the
// roster's flags, the save files, copies of folders.
#pragma once

#include <string>
#include <vector>

namespace monkey {

constexpr int kSlots = 9;
constexpr long kPlayerRecordSize = 409;
constexpr int kFlagOffset = 24;
constexpr long kSaveSize = 9350;
const char* const kSaveFiles[kSlots] = {"one.sav", "two.sav",   "three.sav", "four.sav", "five.sav",
                                        "six.sav", "seven.sav", "eight.sav", "nine.sav"};

std::vector<std::string> ListDir(const std::string& dir);
// Size in bytes, -1 when there is no such file.
long FileSize(const std::string& path);
std::string ReadFile(const std::string& path);
// Copies the regular files of a folder (not its subfolders).
bool CopyDir(const std::string& from, const std::string& to);
// Removes a folder and the files in it.
void RemoveDir(const std::string& dir);
// A fresh folder under /tmp, "" when none could be made.
std::string MakeTempDir();
// One line to standard output at once (workers run side by side).
void Report(const std::string& line);

// The roster as the files of the folder show it: a flag per slot.
struct Roster {
  char flag[kSlots] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  int Used() const {
    int n = 0;
    for (char f : flag) n += f != ' ';
    return n;
  }
  int Saved() const {
    int n = 0;
    for (char f : flag) n += f == 'Y';
    return n;
  }
};

Roster ReadRoster(const std::string& dir);

}  // namespace monkey
