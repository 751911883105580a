// Fuzz targets: each takes arbitrary bytes and must neither crash nor read or
// write out of bounds, whatever the bytes. They are built twice: as libFuzzer
// programs (fuzz/CMakeLists.txt, clang) and into a test that replays the kept
// inputs of fuzz/corpus/<name>/ on every build (tests/fuzz_corpus/).
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzz {

// An environment file in either layout (the first byte chooses), through the
// file format code and through the game's reader.
int Environment(const uint8_t* data, size_t size);
// RFILE driven by a little program of opens, gets, puts and closes on a file
// holding the input, with write failures switched on and off in between.
int RecordFile(const uint8_t* data, size_t size);
// PLAYER.DAT holding the input: the roster is opened, read, added to and
// removed from.
int Roster(const uint8_t* data, size_t size);
// A save file holding the input is loaded the game's way; a game that loads
// plays one month and shows its screens.
int SavedGame(const uint8_t* data, size_t size);
// A save file (the first 9350 bytes) loaded as SavedGame does; every screen
// of the game is then shown and driven by the rest of the input as keys.
int Screens(const uint8_t* data, size_t size);
// A memo or description body laid out into pages and printed.
int PageLayout(const uint8_t* data, size_t size);
// A course record read as the tools read it; one that reads is written
// again and made into the reports and the class table.
int CourseRecord(const uint8_t* data, size_t size);

struct Target {
  const char* name;  // also the folder of its corpus
  int (*run)(const uint8_t* data, size_t size);
};

inline constexpr Target kTargets[] = {
    {"environment", Environment}, {"record_file", RecordFile}, {"roster", Roster},
    {"saved_game", SavedGame},    {"screens", Screens},        {"page_layout", PageLayout},
    {"course_record", CourseRecord},
};

}  // namespace fuzz
