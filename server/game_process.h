// The one place a game process is started: a player's data folder is made
// ready from the bundled data files (the launcher's rules), then velmora-game
// runs there on the stream back end, talking over one end of a socket pair.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

namespace server {

struct GameLaunch {
  std::string program;  // velmora-game
  std::string bundled;  // the bundled data files
  bool colour = true;   // setup.dat's colour choice
  // More to make ready in the folder before the game starts (the class's files).
  std::function<bool(const std::string& folder, std::string& error)> prepare;
};

struct StartedGame {
  pid_t pid = -1;
  int fd = -1;  // the server's end of the socket, close-on-exec
};

// Prepares `folder` and starts the game in it, in a process group of its own
// (a Ctrl+C at the server's terminal reaches only the server, which then hangs
// the games up), with only its standard streams and its socket. False with a
// message when either step fails. Any thread may call it.
bool StartGame(const GameLaunch& launch, const std::string& folder, StartedGame& out,
               std::string& error);

}  // namespace server
