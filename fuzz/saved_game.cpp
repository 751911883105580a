#include <cstring>

#include "data/game_record.h"
#include "data/roster.h"
#include "data/validate.h"
#include "fuzz/support.h"
#include "fuzz/targets.h"
#include "sim/month.h"
#include "sim/run_state.h"
#include "ui/files.h"

namespace fuzz {

int SavedGame(const uint8_t* data, size_t size) {
  FreshRun();
  // Player 1 has a saved game in one.sav: the input.
  ::Roster roster;
  OpenRoster(roster);
  std::strcpy(g_game.playerRecord.name, "FUZZ");
  g_game.playerRecord.savedFlag = 'Y';
  PutPlayer(1);
  roster.savedFlag[1] = 'Y';
  WriteFile("one.sav", data, size);
  const bool loaded = LoadSavedGame(roster, 1);
  RFILECloseAll();
  if (!loaded) return 0;

  // What was let through is a game the check finds nothing more to say about.
  static GameRecord copy;
  std::memcpy(&copy, &g_game, sizeof copy);
  Require(ValidateGame(copy, 1).verdict == Validation::Verdict::Fine, "a loaded game is settled");

  // The session's start and one month.
  ResetSimRunState();
  StartWorkingValues();
  AdvanceMonth();
  EndOfMonthActions none;
  none.isUrgent = [](int memo) { return memo >= 0 && memo < 39; };
  EndOfMonthDisplays(none);
  CourseStatusNow();
  return 0;
}

}  // namespace fuzz
