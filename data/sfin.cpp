/*
 * Reads a text file one typed item at a time. SFOPEN fills the two pointers of an SFStream, and
 * SFIN then draws on its reader until the end of the file. A string or number uses up a whole line
 * and "c" a single character, so calls must follow the order of the items in the file.
 */
#include "data/sfin.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "data/diagnostics.h"

int SFOPEN(SFStream& stream, std::string_view fileName, std::string_view mode) {
  // Closing first means a failed open leaves the stream closed, and SFIN then returns 1.
  stream.Close();
  bool text = mode == "r" || mode == "rt";
  if (text || mode == "rb") {
    auto file = std::make_unique<std::ifstream>(std::string(fileName), std::ios::binary);
    if (file->is_open()) {
      stream.reader = std::make_unique<envfile::LineReader>(*file, text);
      // Only the pointer moves: the ifstream keeps its address, which the reader was built on.
      stream.file = std::move(file);
      return 0;
    }
  }
  Diagnose("\nSFOPEN: can't open file\n");
  return 1;
}

int SFIN(SFStream& stream, std::string_view type, void* destination, size_t capacity) {
  constexpr size_t kNumberChars = 24;  // a 25-byte buffer with its NUL
  bool known =
      type == "c" || type == "s" || type == "i" || type == "l" || type == "f" || type == "d";
  if (!known) {
    Diagnose("\nSFIN: illegal type\n");
    return 0;
  }
  if (!stream.IsOpen()) return 1;
  if (type == "c") {
    int c = stream.reader->ReadChar();
    if (c < 0) return 1;
    *static_cast<char*>(destination) = static_cast<char>(c);
    return 0;
  }
  std::string line;
  if (!stream.reader->ReadLine(line)) return 1;
  if (type == "s") {
    if (capacity == 0) return 0;
    // One byte is kept for the NUL: with capacity 8, a 10-character line gives 7 characters.
    size_t n = std::min(line.size(), capacity - 1);
    std::memcpy(destination, line.data(), n);
    static_cast<char*>(destination)[n] = '\0';
    return 0;
  }
  std::string_view number = std::string_view(line).substr(0, kNumberChars);
  if (type == "i") {
    *static_cast<int16_t*>(destination) = envfile::TextToInt16(number);
  } else if (type == "l") {
    *static_cast<int32_t*>(destination) = envfile::TextToInt32(number);
  } else if (type == "f") {
    *static_cast<float*>(destination) = static_cast<float>(envfile::TextToDouble(number));
  } else {
    *static_cast<double*>(destination) = envfile::TextToDouble(number);
  }
  return 0;
}
