// The player's data folder and the bundled data files it is made from, by the
// same rules as the velmora launcher: the roster (PLAYER.DAT), the saved games
// (*.sav) and the seed file (rnd.rnd) are never overwritten, environments
// (*.ENV) an instructor may have edited are kept when present, the game's own
// files follow the installed version, and setup.dat gets the colour choice.
#pragma once

#include <functional>
#include <string>

namespace datafolder {

// Reads an environment variable (null when unset); tests pass their own.
using Lookup = std::function<const char*(const char*)>;
const char* SystemLookup(const char* name);

// $VELMORA_DIR, else $XDG_DATA_HOME/velmora, else $HOME/.local/share/velmora
// (empty variables count as unset). Empty when not even HOME is set.
std::string PlayerFolder(const Lookup& env = SystemLookup);

// $VELMORA_BUNDLED, else PROGRAM_FOLDER/../share/velmora.
std::string BundledFolder(const std::string& programFolder, const Lookup& env = SystemLookup);

// $VELMORA_GAME, else PROGRAM_FOLDER/velmora-game.
std::string GameProgram(const std::string& programFolder, const Lookup& env = SystemLookup);

// The folder of the running program, symbolic links resolved.
std::string ProgramFolder();

// Makes `dir` (and its parents) and brings it up to date from `bundled`;
// `colour` false asks for the monochrome screen. False with a message in
// `error` when it could not.
bool Prepare(const std::string& bundled, const std::string& dir, bool colour, std::string& error);

}  // namespace datafolder
