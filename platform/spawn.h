// Starts a program as a child process: its descriptors are only the ones asked
// for, it leads a process group of its own (so that a kill reaches what it
// starts in turn), and a failure to start comes back with its cause.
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
  // Variables of this process's environment the child does not get.
  std::vector<std::string> unset;
  // The child's descriptors: {child's number, this process's descriptor}, or
  // {child's number, -1} for /dev/null. 0, 1 and 2 are inherited unless given;
  // no other descriptor reaches the child.
  std::vector<std::pair<int, int>> fds;
  bool ownGroup = true;
  // The slave side of a pseudo-terminal: the child starts a session of its own
  // with it as its controlling terminal and as its 0, 1 and 2 (unless `fds`
  // gives those), as a terminal window starts its shell. Implies its own group.
  int terminal = -1;
  // Every signal's action back to the default and none blocked, as a program
  // started from a shell expects; otherwise what this process ignores (SIGPIPE,
  // say) and blocks stays so in the child.
  bool defaultSignals = false;
  // argv[0] without a slash is looked for on PATH, as a shell would.
  bool searchPath = false;
};

struct Spawned {
  pid_t pid = -1;     // the child, or -1
  std::string error;  // why it did not start, e.g. "cannot start X: No such file or directory"
};

Spawned Spawn(const SpawnRequest& request);

}  // namespace platform
