// velmora-game: the game on the terminal, or on the stream back end when a host
// program (velmora-server) hands it a socket in VELMORA_STREAM_FD. It takes no
// arguments and works in the current folder.
#include <cstdio>

#include "platform/stream.h"
#include "platform/terminal.h"
#include "shell/startup.h"

int main() {
  std::string error;
  std::unique_ptr<platform::Backend> backend = platform::OpenStreamFromEnvironment(error);
  if (!error.empty()) {
    std::fprintf(stderr, "velmora-game: %s\n", error.c_str());
    return 1;
  }
  if (!backend) backend = platform::OpenTerminal();
  if (!backend) {
    std::fputs("velmora-game: нужен терминал (standard input and output must be a terminal)\n",
               stderr);
    return 1;
  }
  platform::Install(backend.get());
  int code = RunProgram();
  platform::Install(nullptr);
  backend.reset();  // gives the terminal back (or tells the host) before the process ends
  return code;
}
