// Starts a program as a child process: its descriptors are only the ones asked
// for, it leads a process group of its own (so that a kill reaches what it
// starts in turn), it has no signal blocked, and a failure to start comes back
// with its cause.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace platform {

struct SpawnRequest {
  std::vector<std::string> argv;  // argv[0] is the program's path
  std::string dir;                // the child's working folder; empty: this one's
  // Variables set (or replaced) in the child, over this process's environment.
  std::vector<std::pair<std::string, std::string>> env;
  // The child's descriptors: {child's number, this process's descriptor}, or
  // {child's number, -1} for /dev/null. 0, 1 and 2 are inherited unless given;
  // no other descriptor reaches the child.
  std::vector<std::pair<int, int>> fds;
  bool ownGroup = true;
  // Signals put back to their default action in the child: one this process
  // ignores would stay ignored across exec. Handlers are reset anyway, and the
  // child starts with no signal blocked.
  std::vector<int> defaultSignals;
};

struct Spawned {
  pid_t pid = -1;     // the child, or -1
  std::string error;  // why it did not start, e.g. "cannot start X: No such file or directory"
};

Spawned Spawn(const SpawnRequest& request);

}  // namespace platform
