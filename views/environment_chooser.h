// Choosing a business-environment file and loading it, with the loading screen.
#pragma once

#include <optional>
#include <string>

// Lets the player choose one of the *.ENV files (or takes the only one, or
// MUSTUSE.ENV) and loads it into the game. Returns the name of the file read;
// nothing when the player cancelled, there is no environment file, or envtool's
// check finds a fault in the file (the first fault is shown, an unreadable file
// included). A file with notes only is played as it is read.
std::optional<std::string> ChooseEnvironment();

// Reads the named file into the game with the loading screen and its dots. A
// failure is shown and ends the program with exit code 1.
void LoadEnvironment(const std::string& fileName);
