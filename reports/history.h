// The player's history of the last seven courses.
#pragma once

void ShowPlayerHistory(bool withCurrentCourse);
