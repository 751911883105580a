// The game session: from a game ready in the record to saving or the end of the course.
#pragma once

// Returns only after the game has been saved; every other way out ends the process.
void RunSession();
// Files the course in the player's history, writes the roster and ends the process.
[[noreturn]] void FinishCourse();
