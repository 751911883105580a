// Files: free space, finding files by name or pattern, and RFILE, the manager
// of numbered fixed-size records through which every binary file is read and written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Free bytes on a drive (0 the current folder; other drives do not exist here:
// -1). Clamped at the largest int32 value.
int32_t FreeSpace(int drive);

// next 0 starts a new search for the name or pattern ('*' and '?', case-insensitive),
// otherwise continues it. Returns the name as it is on disk, or nothing.
// Only drive 0 (the current folder) exists.
std::optional<std::string> FindFile(int next, std::string_view pattern, int drive);

// Writes the disk buffers out (end of a course).
void FlushDisks();

// RFILE operations: "o" open, "g" get, "p" put, "c" close. 0 on success, 1 on failure
// (the failure's message has been written to standard output).
int RFILE(char op, int slot, void* buffer, int recordSize, std::string_view fileName);
int RFILE(char op, int slot, int32_t record);
int RFILE(char op, int slot);
// Length in bytes of the file open in a slot (0 if the slot is closed).
int32_t RFILELength(int slot);
// Closes every open slot (for tests and error paths).
void RFILECloseAll();
