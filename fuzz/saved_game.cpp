#include <cstring>

#include "data/game_record.h"
#include "data/record_file.h"
#include "data/validate.h"
#include "fuzz/support.h"
#include "fuzz/targets.h"
#include "sim/course.h"
#include "sim/game.h"
#include "sim/month.h"
#include "sim/run_state.h"

namespace fuzz {

int SavedGame(const uint8_t* data, size_t size) {
  FreshRun();
  // Player 1 has a saved game in one.sav: the input.
  if (!LoadAsSavedGame(data, size)) return 0;

  // What was let through is a game the check finds nothing more to say about.
  static GameRecord copy;
  std::memcpy(&copy, &CurrentGame().record, sizeof copy);
  Require(ValidateGame(copy, 1).verdict == Validation::Verdict::Fine, "a loaded game is settled");

  // The session's start of a loaded game (it keeps its working values) and one month.
  StartCourse(CurrentGame());
  AdvanceMonth(CurrentGame());
  EndOfMonthActions none;
  none.isUrgent = [](int memo) { return memo >= 0 && memo < 39; };
  EndOfMonthDisplays(CurrentGame(), none);
  CourseStatusNow(CurrentGame());
  return 0;
}

}  // namespace fuzz
