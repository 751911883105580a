// The small typed text reader the environment files are read with.
#pragma once

#include <cstddef>
#include <fstream>
#include <memory>
#include <string_view>

#include "data/env_format.h"

// One open text file of the reader.
struct SFStream {
  std::unique_ptr<std::ifstream> file;
  std::unique_ptr<envfile::LineReader> reader;
  bool IsOpen() const { return reader != nullptr; }
  void Close() {
    reader.reset();
    file.reset();
  }
};

// Opens fileName for reading; mode "r" is text mode (a carriage return before a
// line feed is dropped), "rb" binary. 0 on success; 1 after writing
// "\nSFOPEN: can't open file\n" to standard output.
int SFOPEN(SFStream& stream, std::string_view fileName, std::string_view mode);

// Reads one item of a type into destination; 1 at the end of the file, 0 otherwise.
//   "c" one character (char); a byte 255 counts as the end of the file
//   "s" one line without its line feed, NUL-terminated, into capacity bytes
//       (a longer line is cut; the rest of it is skipped)
//   "i" int16_t, "l" int32_t, "f" float, "d" double: the number on one line,
//       of which at most the first 24 characters are looked at
// Any other type writes "\nSFIN: illegal type\n" and returns 0.
int SFIN(SFStream& stream, std::string_view type, void* destination, size_t capacity = 0);
