/*
 * Defines the one global game record.
 */
#include "data/game_record.h"

// Every number starts at zero, every text empty.
GameRecord g_game{};
