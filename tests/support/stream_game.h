// Starts the built velmora-game on the stream back end, as velmora-server does
// but without it: for tests and benchmarks that speak the protocol themselves.
#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace testkit {

// Runs the game in `dir`; `fd` is this side of its socket. Returns the pid (-1 on failure).
inline pid_t StartStreamGame(const std::string& dir, int& fd) {
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    dup2(sv[1], 3);
    setenv("VELMORA_STREAM_FD", "3", 1);
    execl(VELMORA_BINARY_DIR "/shell/velmora-game", "velmora-game", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(sv[1]);
  fd = sv[0];
  return pid;
}

}  // namespace testkit
