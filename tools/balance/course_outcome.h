// Whole courses played without the screen from given seed files, and what came
// of them; many at once on threads, each course a game of its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/rnd.h"
#include "sim/autoplay.h"

struct CourseOutcome {
  bool readable = true;  // false: the environment could not be read
  bool bankrupt = false;
  int lastMonth = 0;      // the last month played
  double finalShare = 0;  // market share of the last month, percent
  double cumProfit = 0;   // net profit added up over the months the player ran
};

// The seed file a class would find after `run` program starts from the shipped
// one (run 0 is the shipped file itself: counters 1 and 1).
SeedFile SeedFileOfRun(int run);

// Starts a game as the program does (seed counters moved on, environment read,
// new game, warm-up) and lets `strategy` play it to its end. `dataDir` holds
// kvdata.rnd and the environment `envName`. Touches nothing outside its own
// game, so courses may be played on several threads at once.
CourseOutcome PlayWholeCourse(const std::string& dataDir, const std::string& envName,
                              SeedFile seeds, Strategy strategy);

// One course to play.
struct CourseJob {
  std::string envName;
  SeedFile seeds;
  Strategy strategy;
};

// Plays every job on up to `threads` threads (at least one); the outcomes come
// in the order of the jobs, whatever the number of threads.
std::vector<CourseOutcome> PlayCourses(const std::string& dataDir,
                                       const std::vector<CourseJob>& jobs, int threads);
