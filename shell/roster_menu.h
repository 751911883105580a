// The title screen and the player roster menu ("МЕНЮ ИГРОКОВ").
#pragma once

#include <string>

#include "sim/game.h"

// The title: three frames, the banner and the game's name, for a few seconds.
void ShowTitle();

// Runs the roster menu until a game is ready in `game`: a saved game read back
// or a new game generated from an environment file. Returns the name of that
// environment file for a new game, "" for a saved one. "Окончание игры" ends
// the program from here.
std::string RunRosterMenu(Game& game);
