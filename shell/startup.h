// The program's entry and end: the set-up record, the display mode, the roster
// menu, the session and the goodbye.
#pragma once

// Runs the whole program on the installed back end and returns its exit code
// (0 normal end, 1 setup.dat missing or an environment file unreadable).
int RunProgram();

// The steps that later screens fill in: the roster menu returns when a game is
// ready; the session returns only after the game has been saved.
struct ShellSteps {
  void (*rosterMenu)() = nullptr;
  void (*session)() = nullptr;
};
ShellSteps& Steps();
