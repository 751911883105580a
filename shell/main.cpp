// velmora-game: the game on the terminal. It takes no arguments and works in
// the current folder.
#include <cstdio>

#include "platform/terminal.h"
#include "shell/startup.h"

int main() {
  auto terminal = platform::OpenTerminal();
  if (!terminal) {
    std::fputs("velmora-game: нужен терминал (standard input and output must be a terminal)\n",
               stderr);
    return 1;
  }
  platform::Install(terminal.get());
  int code = RunProgram();
  platform::Install(nullptr);
  terminal.reset();  // gives the terminal back before the process ends
  return code;
}
