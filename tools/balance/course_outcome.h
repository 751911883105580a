// One whole course played without the screen from a given seed file, and what
// came of it.
#pragma once

#include <cstdint>
#include <string>

#include "data/rnd.h"
#include "sim/autoplay.h"

struct CourseOutcome {
  bool bankrupt = false;
  int lastMonth = 0;      // the last month played
  double finalShare = 0;  // market share of the last month, percent
  double cumProfit = 0;   // net profit added up over the months the player ran
};

// The seed file a class would find after `run` program starts from the shipped
// one (run 0 is the shipped file itself: counters 1 and 1).
SeedFile SeedFileOfRun(int run);

// Starts a game as the program does (seed file moved on, environment read, new
// game, warm-up) and lets `strategy` play it to its end. `dataDir` holds
// kvdata.rnd and the environment `envName`; `workDir` receives rnd.rnd.
// Needs a headless screen installed.
CourseOutcome PlayWholeCourse(const std::string& dataDir, const std::string& envName,
                              const std::string& workDir, SeedFile seeds, Strategy strategy);
