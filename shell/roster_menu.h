// The title screen and the player roster menu ("МЕНЮ ИГРОКОВ").
#pragma once

#include "sim/game.h"

// The title: three frames, the banner and the game's name, for a few seconds.
void ShowTitle();

// Runs the roster menu until a game is ready in `game`: a saved game read back
// or a new game generated from an environment file. "Окончание игры" ends the
// program from here.
void RunRosterMenu(Game& game);
