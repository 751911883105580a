// velmora-game: the game on the terminal. It takes no arguments and works in
// the current folder.
#include <cstdio>
#include <string>

#include "platform/stop_signals.h"
#include "platform/terminal.h"
#include "shell/startup.h"

int main() {
  std::string why;
  auto terminal = platform::OpenTerminal(why);
  if (!terminal) {
    std::fputs(why.c_str(), stderr);
    return 1;
  }
  platform::Install(terminal.get());
  int code = RunProgram();
  platform::Install(nullptr);
  terminal.reset();  // gives the terminal back before the process ends
  // Ended by SIGHUP, SIGTERM or SIGINT: the game is kept, and the process ends
  // as that signal would have ended it.
  platform::RaiseStopSignal();
  return code;
}
