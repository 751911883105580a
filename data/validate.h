// Checks of records read from disk. A save file or a roster file may be
// damaged or edited by hand; before the game uses one, every value that serves
// as an index, a count, a loop bound or a divisor is brought into its range,
// or the record is refused when no sensible game can be made of it (a month
// outside its course, a real number larger than any that play reaches).
// Pure: no file, screen or process-wide state is touched.
#pragma once

#include <string>

#include "data/game_record.h"

struct Validation {
  enum class Verdict { Fine, Repaired, Refused };
  Verdict verdict = Verdict::Fine;
  // Refused: why, for the error window (CP866, a few words). Repaired: the
  // first value that was brought into range (field name, for tests and logs).
  std::string reason;

  bool playable() const { return verdict != Verdict::Refused; }
};

// Checks a saved game that belongs to roster slot `slot` (1..9) and repairs
// what can be repaired in place. A refused record may be left half repaired:
// the caller must not use it.
Validation ValidateGame(GameRecord& record, int slot);

// Checks a roster record: an unknown saved flag counts as a free slot, the name
// ends inside its field and the history figures are numbers within the
// largest value play reaches (others become 0).
Validation ValidatePlayer(PlayerRecord& player);
