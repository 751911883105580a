/*
 * Keeps a non-owning pointer to the attached game; null selects the fallback.
 */
#include "sim/game.h"

namespace {
Game* g_attached = nullptr;
}  // namespace

Game& CurrentGame() {
  static Game unattached;
  return g_attached ? *g_attached : unattached;
}

void AttachGame(Game* game) { g_attached = game; }
