// Starting a course: the one sequence the session, the tools, the fuzz targets
// and the benchmark share.
#pragma once

#include <memory>
#include <string>

#include "data/environment.h"
#include "data/generation.h"
#include "sim/game.h"
#include "sim/run_state.h"

// A new game without the screens: the environment file read into the record
// and the company and its market generated from the tables file, drawing from
// the game's stream as it stands (seed it first). Stops at an environment
// that cannot be read.
EnvReadResult MakeNewGame(Game& game, const std::string& envFile,
                          const std::string& tablesFile = "kvdata.rnd");

// Why no course should be played from these files, for the tools to say
// ("" when one can): the first fault that envtool's check finds in the
// environment (its notes do not stop a course: the file is played as read),
// or a random tables file that is missing or short (every series would be 0:
// no demand, no revenue).
std::string WhyNoCourse(const std::string& envFile, const std::string& tablesFile);

// What every course from the same files starts from, read once for many
// courses: the environment as reading it leaves a fresh record, and the
// random tables in memory.
struct CourseSource {
  GameRecord environment{};
  RandomTables tables;
  EnvReadResult environmentRead;
  bool tablesRead = false;
  bool ok() const { return environmentRead.ok() && tablesRead; }
};
std::unique_ptr<CourseSource> LoadCourseSource(const std::string& envFile,
                                               const std::string& tablesFile);

// A fresh game made new from a source that loaded: exactly the game that
// MakeNewGame makes from the source's files with the same stream.
void MakeNewGame(Game& game, const CourseSource& source);

// Play begins for a game ready in its record, new or loaded: the run state of
// a freshly started program, the working values of a new game from its booked
// figures (a loaded game keeps those it was saved with), then the warm-up
// months, with display after every twelfth of them.
void StartCourse(Game& game, WarmUpDisplay display = nullptr);
