/*
 * Puts item names into the game record as the CP866 bytes that the screens show.
 */
#include "tests/planning/planning_fixture.h"

#include <cstring>

#include "platform/cp866.h"
#include "sim/game.h"

// Clearing the field first removes the tail of a longer old name. The converted name must fit the
// field, since its length isn't checked here.
void PlanningScreenTest::SetName(int k, const char* utf8) {
  const std::string name = CP(utf8);
  std::memset(CurrentGame().record.productNames[k], 0, sizeof CurrentGame().record.productNames[k]);
  std::memcpy(CurrentGame().record.productNames[k], name.data(), name.size());
}
