// velmora-game: the game on the terminal, or on the stream back end when a host
// program (velmora-server) hands it a socket in VELMORA_STREAM_FD. It takes no
// arguments and works in the current folder.
#include <cstdio>
#include <string>

#include "platform/stop_signals.h"
#include "platform/stream.h"
#include "platform/terminal.h"
#include "shell/startup.h"

int main() {
  std::string why;
  std::unique_ptr<platform::Backend> backend = platform::OpenStreamFromEnvironment(why);
  if (!why.empty()) {
    std::fprintf(stderr, "velmora-game: %s\n", why.c_str());
    return 1;
  }
  if (!backend) backend = platform::OpenTerminal(why);
  if (!backend) {
    std::fputs(why.c_str(), stderr);
    return 1;
  }
  platform::Install(backend.get());
  int code = RunProgram();
  platform::Install(nullptr);
  backend.reset();  // gives the terminal back (or tells the host) before the process ends
  // Ended by SIGHUP, SIGTERM or SIGINT: the game is kept, and the process ends
  // as that signal would have ended it.
  platform::RaiseStopSignal();
  return code;
}
