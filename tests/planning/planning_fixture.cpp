#include "tests/planning/planning_fixture.h"

#include <cstring>

#include "platform/cp866.h"

void PlanningScreenTest::SetName(int k, const char* utf8) {
  const std::string name = CP(utf8);
  std::memset(g_game.productNames[k], 0, sizeof g_game.productNames[k]);
  std::memcpy(g_game.productNames[k], name.data(), name.size());
}
