// One course in play: the record that is its save file, the random stream it
// draws from and what the simulation keeps between months without saving it.
// Every simulation step and decision takes the game it works on.
#pragma once

#include "data/game_record.h"
#include "data/rnd.h"
#include "sim/run_state.h"

struct Game {
  GameRecord record{};
  RandomStream random;
  SimRunState run;
  // A class's game: the key of its seed file (StartSeeds), from which every
  // month's draws start afresh; 0 for a game of its own.
  uint32_t classSeed = 0;
};

// The game of the running program, for the screens: the one the session
// attached, or a game of its own when none is (tools and tests that drive the
// screens). The simulation never reaches for it.
Game& CurrentGame();
void AttachGame(Game* game);
