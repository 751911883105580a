// What every fuzz target shares: a scratch folder to work in, the headless
// back end, and a game state reset before each input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/headless.h"

namespace fuzz {

// Makes a private scratch folder the current folder (once per process),
// installs a fresh headless back end, closes every record-file slot, puts the
// real file calls back and zeroes the game record. Returns the back end.
platform::Headless& FreshRun();

// Writes bytes to a file of the current folder.
void WriteFile(const std::string& name, const uint8_t* data, size_t size);

// Puts the bytes in as player 1's saved game (one.sav, flag "Y") and loads it
// the way the roster menu does; true when the game let it in.
bool LoadAsSavedGame(const uint8_t* data, size_t size);

// Stops the process when something that must hold does not: a finding.
void Require(bool condition, const char* what);

}  // namespace fuzz
