#include "server/game_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "platform/stream.h"
#include "tools/datafolder/datafolder.h"

extern char** environ;

namespace server {
namespace {

// The descriptor number the game finds its socket on.
constexpr int kGameFd = 3;

// The server's environment without its own stream variable, plus the game's.
std::vector<std::string> GameEnvironment() {
  const std::string prefix = std::string(platform::kStreamFdVariable) + "=";
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, prefix.c_str(), prefix.size()) != 0) env.emplace_back(*e);
  env.push_back(prefix + std::to_string(kGameFd));
  return env;
}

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
  // The child's end is moved above the standard descriptors so that dup2 onto
  // kGameFd always makes a copy without close-on-exec.
  int childEnd = fcntl(sv[1], F_DUPFD_CLOEXEC, 10);
  close(sv[1]);
  if (childEnd < 0) {
    close(sv[0]);
    error = std::string("fcntl: ") + std::strerror(errno);
    return false;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, childEnd, kGameFd);
  // Nothing else of the server's: its descriptors are close-on-exec, and
  // whatever another thread opened meanwhile is closed here all the same (a
  // browser's connection held by a game would never close).
  posix_spawn_file_actions_addclosefrom_np(&actions, kGameFd + 1);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int sig : {SIGHUP, SIGINT, SIGTERM, SIGPIPE, SIGCHLD, SIGQUIT}) sigaddset(&defaults, sig);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF |
                                      POSIX_SPAWN_SETPGROUP);

  std::vector<std::string> env = GameEnvironment();
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string name = "velmora-game";
  char* argv[] = {name.data(), nullptr};
  pid_t pid = -1;
  int rc = posix_spawn(&pid, launch.program.c_str(), &actions, &attr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  close(childEnd);
  if (rc != 0) {
    close(sv[0]);
    error = "cannot start " + launch.program + ": " + std::strerror(rc);
    return false;
  }
  out.pid = pid;
  out.fd = sv[0];
  return true;
}

}  // namespace server
