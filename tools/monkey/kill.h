// Kill runs: a resumed game played with seeded keys through velmora-script and
// ended with SIGKILL at a random instant, then checked from outside.
//
// The data folder of every run holds three players with saved games (one of
// them resumed), a seed file that is a symbolic link to a file outside the
// folder and a dangling link in place of velmora.lck. After the kill:
//   - the resumed game is still there, at the month it had reached or at most
//     the month in progress behind (its course record, written before the save
//     every month, tells which months were completed), never at an earlier one;
//     a course the keys themselves ended (given up, over, bankrupt) is filed
//     in the roster's history;
//   - the other players' roster records and saves are byte for byte as before;
//   - nothing outside the folder has changed;
// and after the next start, which resumes the game and saves it at once: the
// save holds the same month, no temporary file is left, and the course has one
// record in play whose last month is the save's.
#pragma once

#include <string>

namespace monkey {

struct KillOptions {
  std::string tool, data;  // velmora-script and the bundled data files
  long runs = 0;
  long firstSeed = 1;
  int jobs = 1;
  int keys = 600;
  double timeout = 10;  // seconds for one run of the game
  bool verbose = false;
};

// Runs them all and prints a summary; true when no run found a problem.
bool RunKills(const KillOptions& o);

}  // namespace monkey
