// Questions to the folder the game works in: free space and finding files by
// name or pattern. Drive 0 is the current folder; no other drive exists here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Free bytes on a drive (0 the current folder; other drives: -1). Clamped at
// the largest int32 value.
int32_t FreeSpace(int drive);

// next 0 starts a new search for the name or pattern ('*' and '?', case-insensitive),
// otherwise continues it. Returns the name as it is on disk, or nothing.
std::optional<std::string> FindFile(int next, std::string_view pattern, int drive);

}  // namespace platform
