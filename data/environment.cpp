/*
 * Lists the .ENV files of the current folder for the menu, filtering the names as the search
 * returns them and then putting NORMAL first.
 */
#include "data/environment.h"

#include <algorithm>

#include "data/env_format.h"
#include "platform/folder.h"

namespace {

constexpr size_t kMaxFiles = 10;

// A name of the 8.3 form: at most 8 characters, ".", at most 3.
bool FitsShortForm(const std::string& name) {
  // Searching from the second character rejects a name whose only dot is its first character.
  size_t dot = name.find('.', 1);
  if (name.size() > 12 || dot == std::string::npos || dot > 8) return false;
  return name.size() - dot - 1 <= 3 && name.find('.', dot + 1) == std::string::npos;
}

}  // namespace

std::vector<std::string> EnvironmentFiles() {
  std::vector<std::string> names;
  platform::FileSearch search;
  // Names left out do not count towards the limit.
  for (auto name = search.FindFile(0, "*.ENV", 0); name && names.size() < kMaxFiles;
       name = search.FindFile(1, "*.ENV", 0)) {
    if (FitsShortForm(*name)) names.push_back(*name);
  }
  if (names.size() > 1 && envfile::BaseName(names[0]) != "NORMAL") {
    auto normal = std::find_if(names.begin() + 1, names.end(), [](const std::string& n) {
      return envfile::BaseName(n) == "NORMAL";
    });
    // A swap, not a shift: A, B, NORMAL becomes NORMAL, B, A.
    if (normal != names.end()) std::swap(names[0], *normal);
  }
  return names;
}
