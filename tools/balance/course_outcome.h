// Whole courses played without the screen from given seed files, and what came
// of them; many at once on threads, each course a game of its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/rnd.h"
#include "sim/autoplay.h"
#include "sim/course.h"
#include "sim/game.h"

struct CourseOutcome {
  bool readable = true;  // false: the environment or the tables could not be read
  bool bankrupt = false;
  int lastMonth = 0;      // the last month played
  double finalShare = 0;  // market share of the last month, percent
  double cumProfit = 0;   // net profit added up over the months the player ran
};

// The seed file a class would find after `run` program starts from the shipped
// one (run 0 is the shipped file itself: counters 1 and 1).
SeedFile SeedFileOfRun(int run);

// Lets `strategy` play a started game to its end.
CourseOutcome PlayToEnd(Game& game, Strategy strategy);

// Starts a game as the program does (seed counters moved on, new game from
// the environment and tables of `source`, warm-up) and lets `strategy` play it
// to its end. Reads nothing and touches nothing outside its own game, so
// courses may be played on several threads at once.
CourseOutcome PlayWholeCourse(const CourseSource& source, SeedFile seeds, Strategy strategy);

// The same with the environment `envName` and kvdata.rnd of `dataDir` read first.
CourseOutcome PlayWholeCourse(const std::string& dataDir, const std::string& envName,
                              SeedFile seeds, Strategy strategy);

// One course to play.
struct CourseJob {
  const CourseSource* source;
  SeedFile seeds;
  Strategy strategy;
};

// Plays every job on up to `threads` threads (at least one); the outcomes come
// in the order of the jobs, whatever the number of threads.
std::vector<CourseOutcome> PlayCourses(const std::vector<CourseJob>& jobs, int threads);
