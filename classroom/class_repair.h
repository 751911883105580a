// velmora-server repair CLASS: a class database that is lost or damaged is
// made again around the students' folders. Each folder sN becomes the account
// it was (the same folder, the name from its account file, the old database
// when it can still be read, or its latest course), with a new one-time code;
// what was left of the old database is kept beside it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace classroom {

struct Repaired {
  int64_t id;
  std::string name, code;
};

// False with the reason when the class's database is healthy (nothing to do)
// or cannot be made; `moved` names where the damaged files went.
bool RepairClass(const std::string& root, std::vector<Repaired>& students, std::string& moved,
                 std::string& error);

}  // namespace classroom
