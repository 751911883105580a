// Choosing a business-environment file and reading it into the game record.
#pragma once

#include <string>
#include <vector>

// Lets the player choose one of the *.ENV files (or takes the only one, or
// MUSTUSE.ENV) and reads it into g_game. 0 when an environment has been read;
// 1 when the player cancelled or there is no environment file. A file that
// cannot be read ends the program with exit code 1.
int ChooseEnvironment();

// The environment files of the current folder as the menu offers them: at most
// ten, in directory order, with NORMAL.ENV moved to the front. Names that do not
// fit the 8.3 form are left out.
std::vector<std::string> EnvironmentFiles();

// Reads the named file into g_game with the loading screen and its six dots,
// then normalises the demand weights. Failures end the program with exit code 1.
void ReadEnvironment(const std::string& fileName);
// The file name ReadEnvironment was last given ("" before the first); the
// course records name the environment of a new game by it.
const std::string& LastEnvironmentFile();

// Scales the eight demand weights (and the smaller price-ending bonus with them)
// so that the weights add up to 50.
void NormaliseWeights();
