#include "server/game_process.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/spawn.h"
#include "platform/stream.h"
#include "tools/datafolder/datafolder.h"

namespace server {
namespace {

// The descriptor number the game finds its socket on.
constexpr int kGameFd = 3;

}  // namespace

bool StartGame(const GameLaunch& launch, const std::string& folder, StartedGame& out,
               std::string& error) {
  if (!datafolder::Prepare(launch.bundled, folder, launch.colour, error)) return false;
  if (launch.prepare && !launch.prepare(folder, error)) return false;
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) {
    error = std::string("socketpair: ") + std::strerror(errno);
    return false;
  }
  // Nothing else of the server's reaches the game: whatever another thread
  // opened meanwhile is closed at exec all the same (a browser's connection
  // held by a game would never close). Its own process group keeps a Ctrl+C
  // at the server's terminal from reaching it; the server hangs it up. Its
  // signals start at their defaults, whatever the server ignores or blocks.
  platform::SpawnRequest r;
  r.argv = {launch.program};
  r.dir = folder;
  r.env = {{platform::kStreamFdVariable, std::to_string(kGameFd)}};
  r.fds = {{0, -1}, {1, -1}, {kGameFd, sv[1]}};
  r.defaultSignals = true;
  const platform::Spawned game = platform::Spawn(r);
  close(sv[1]);
  if (game.pid < 0) {
    close(sv[0]);
    error = game.error;
    return false;
  }
  out.pid = game.pid;
  out.fd = sv[0];
  return true;
}

}  // namespace server
