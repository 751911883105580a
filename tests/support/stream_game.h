// Starts the built velmora-game on the stream back end, as velmora-server does
// but without it: for tests and benchmarks that speak the protocol themselves.
#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "platform/spawn.h"

namespace testkit {

// Runs the game in `dir`; `fd` is this side of its socket. Returns the pid (-1 on failure).
inline pid_t StartStreamGame(const std::string& dir, int& fd) {
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return -1;
  platform::SpawnRequest r;
  r.argv = {VELMORA_BINARY_DIR "/shell/velmora-game"};
  r.dir = dir;
  r.env = {{"VELMORA_STREAM_FD", "3"}};
  r.fds = {{3, sv[1]}};
  const platform::Spawned game = platform::Spawn(r);
  close(sv[1]);
  if (game.pid < 0) {
    close(sv[0]);
    return -1;
  }
  fd = sv[0];
  return game.pid;
}

}  // namespace testkit
