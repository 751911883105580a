// The instructor's commands on a class folder: init, add-student,
// reset-code, remove-student and set-instructor-password.
#pragma once

#include <string>

namespace classroom {

// Whether argv[1] is one of the commands.
bool IsCommand(const std::string& word);

// Runs the command; the exit code (0 done, 1 failed, 2 a wrong call).
// `bundled` is the folder of the bundled data files student folders are made from.
int RunCommand(int argc, const char* const* argv, const std::string& bundled);

std::string CommandsUsage();

}  // namespace classroom
