// Finding the business-environment files and reading one into a game record.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "data/game_record.h"

// The environment files of the current folder as the menu offers them: at most
// ten, in directory order, with NORMAL.ENV moved to the front. Names that do not
// fit the 8.3 form are left out.
std::vector<std::string> EnvironmentFiles();

// What reading an environment file came to. The message is the game's own
// (CP866): an open failure is written as standard output would, a read
// failure printed at the top of a cleared page.
struct EnvReadResult {
  enum class Failure { None, Open, Read };
  Failure failure = Failure::None;
  std::string message;
  bool ok() const { return failure == Failure::None; }
};

// Reads the file (a name in the current folder or a path; the NORMAL layout is
// told by the file's name) into g, then normalises the demand weights.
// groupRead is called after each group of values but the last (the loading
// screen shows a dot for each).
EnvReadResult ReadEnvironment(const std::string& fileName, GameRecord& g,
                              const std::function<void()>& groupRead = nullptr);

// Scales the eight demand weights (and the smaller price-ending bonus with them)
// so that the weights add up to 50.
void NormaliseWeights(GameRecord& g);
