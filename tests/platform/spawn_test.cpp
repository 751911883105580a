#include "platform/spawn.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct Pipe {
  int read = -1, write = -1;
  Pipe() {
    int ends[2];
    EXPECT_EQ(pipe2(ends, O_CLOEXEC), 0);
    read = ends[0], write = ends[1];
  }
  ~Pipe() {
    CloseWrite();
    if (read >= 0) close(read);
  }
  void CloseWrite() {
    if (write >= 0) close(write);
    write = -1;
  }
  std::string Drain() {
    CloseWrite();
    std::string all;
    char buf[256];
    for (ssize_t n; (n = ::read(read, buf, sizeof buf)) > 0;) all.append(buf, static_cast<size_t>(n));
    return all;
  }
};

int Wait(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// sh -c SCRIPT with the child's descriptor 1 on a pipe; what it printed.
std::string Shell(const std::string& script, platform::SpawnRequest r = {}) {
  Pipe out;
  r.argv = {"/bin/sh", "-c", script};
  r.fds.emplace_back(1, out.write);
  const platform::Spawned s = platform::Spawn(r);
  EXPECT_EQ(s.error, "");
  if (s.pid < 0) return "";
  const std::string printed = out.Drain();
  EXPECT_EQ(Wait(s.pid), 0) << script;
  return printed;
}

TEST(Spawn, TheChildGetsWhatWasAskedAndNothingElse) {
  // A descriptor this process holds open without close-on-exec.
  const int leaked = open("/dev/null", O_RDONLY);
  ASSERT_GE(leaked, 0);
  const std::string probe = "[ -e /proc/self/fd/" + std::to_string(leaked) + " ] && echo leaked";
  EXPECT_EQ(Shell(probe + "; echo done"), "done\n");
  close(leaked);

  platform::SpawnRequest r;
  r.dir = "/tmp";
  r.env = {{"VELMORA_SPAWN_TEST", "yes"}, {"HOME", "/nowhere"}};
  EXPECT_EQ(Shell("pwd; echo $VELMORA_SPAWN_TEST $HOME", r), "/tmp\nyes /nowhere\n");
  platform::SpawnRequest without;
  without.unset = {"HOME", "VELMORA_NOT_SET"};
  EXPECT_EQ(Shell("echo ${HOME-unset}", without), "unset\n");

  platform::SpawnRequest quiet;
  quiet.fds = {{0, -1}};  // /dev/null as its input
  EXPECT_EQ(Shell("cat; echo end", quiet), "end\n");
}

// Two pipes handed over crosswise: each source is kept until every target is set.
TEST(Spawn, DescriptorsHandedOverCrosswise) {
  Pipe a, b;
  platform::SpawnRequest r;
  r.argv = {"/bin/sh", "-c",
            "echo to-b >&" + std::to_string(a.write) + "; echo to-a >&" + std::to_string(b.write)};
  r.fds = {{a.write, b.write}, {b.write, a.write}};
  const platform::Spawned s = platform::Spawn(r);
  ASSERT_EQ(s.error, "");
  EXPECT_EQ(a.Drain(), "to-a\n");
  EXPECT_EQ(b.Drain(), "to-b\n");
  EXPECT_EQ(Wait(s.pid), 0);
}

TEST(Spawn, TheChildLeadsItsOwnGroupUnlessToldNot) {
  for (bool own : {true, false}) {
    platform::SpawnRequest r;
    r.argv = {"/bin/sleep", "5"};
    r.ownGroup = own;
    const platform::Spawned s = platform::Spawn(r);
    ASSERT_EQ(s.error, "");
    EXPECT_EQ(getpgid(s.pid) == s.pid, own);
    kill(s.pid, SIGKILL);
    Wait(s.pid);
  }
}

// A program on a terminal of its own, as a terminal window runs its shell: it
// leads a new session whose controlling terminal is the pseudo-terminal, it is
// the terminal's foreground group, and 0, 1 and 2 are the terminal.
TEST(Spawn, OnAPseudoTerminalTheChildLeadsASessionOnIt) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  struct stat st;
  ASSERT_EQ(fstat(slave, &st), 0);
  platform::SpawnRequest r;
  r.argv = {"/bin/sh", "-c", "test -t 0 && test -t 1 && test -t 2 && exec cat /proc/self/stat"};
  r.terminal = slave;
  const platform::Spawned s = platform::Spawn(r);
  close(slave);
  ASSERT_EQ(s.error, "");
  std::string out;
  char buf[512];
  for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  close(master);  // EIO once the child has gone
  EXPECT_EQ(Wait(s.pid), 0);
  // /proc/PID/stat: pid (comm) state ppid pgrp session tty_nr tpgid ...
  int pid = 0, pgrp = 0, session = 0, tpgid = 0;
  unsigned tty = 0;
  const size_t paren = out.rfind(')');
  ASSERT_NE(paren, std::string::npos) << out;
  ASSERT_EQ(std::sscanf(out.c_str(), "%d", &pid), 1);
  ASSERT_EQ(std::sscanf(out.c_str() + paren + 1, " %*c %*d %d %d %u %d", &pgrp, &session, &tty, &tpgid), 4)
      << out;
  const unsigned maj = major(st.st_rdev), min = minor(st.st_rdev);
  EXPECT_EQ(pid, s.pid);
  EXPECT_EQ(session, s.pid);
  EXPECT_EQ(pgrp, s.pid);
  EXPECT_EQ(tpgid, s.pid);
  EXPECT_EQ(tty, (min & 0xffu) | (maj << 8) | ((min & ~0xffu) << 12));  // the kernel's encoding
}

// What this process ignores and blocks reaches the child unless the request
// asks for the defaults.
TEST(Spawn, SignalsIgnoredHereAreTheDefaultWhenAsked) {
  struct sigaction ignore = {}, was = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &was);
  sigset_t usr1, mask;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  sigprocmask(SIG_BLOCK, &usr1, &mask);
  for (bool defaults : {false, true}) {
    Pipe out;
    platform::SpawnRequest r;
    r.argv = {"/bin/cat", "/proc/self/status"};
    r.fds = {{1, out.write}};
    r.defaultSignals = defaults;
    const platform::Spawned s = platform::Spawn(r);
    ASSERT_EQ(s.error, "");
    const std::string status = out.Drain();
    EXPECT_EQ(Wait(s.pid), 0);
    auto bit = [&](const char* field, int sig) {
      const size_t at = status.find(field);
      if (at == std::string::npos) return -1;
      const unsigned long long set = std::stoull(status.substr(at + std::strlen(field)), nullptr, 16);
      return static_cast<int>((set >> (sig - 1)) & 1);
    };
    EXPECT_EQ(bit("SigIgn:", SIGPIPE), defaults ? 0 : 1) << defaults;
    EXPECT_EQ(bit("SigBlk:", SIGUSR1), defaults ? 0 : 1) << defaults;
  }
  sigprocmask(SIG_SETMASK, &mask, nullptr);
  sigaction(SIGPIPE, &was, nullptr);
}

TEST(Spawn, AProgramNameIsLookedForOnThePathWhenAsked) {
  platform::SpawnRequest r;
  r.argv = {"sh", "-c", "exit 3"};
  EXPECT_EQ(platform::Spawn(r).error, "cannot start sh: No such file or directory");
  r.searchPath = true;
  const platform::Spawned s = platform::Spawn(r);
  ASSERT_EQ(s.error, "");
  EXPECT_EQ(Wait(s.pid), 3);
}

TEST(Spawn, FailuresComeBackWithTheirCause) {
  struct Case {
    std::vector<std::string> argv;
    std::string dir, error;
  } cases[] = {
      {{"/no/such/program"}, "", "cannot start /no/such/program: No such file or directory"},
      {{"/bin/true"}, "/no/such/folder",
       "cannot start /bin/true: folder /no/such/folder: No such file or directory"},
      {{"/tmp"}, "", "cannot start /tmp: Permission denied"},  // a folder
      {{}, "", "nothing to start"},
  };
  for (const auto& c : cases) {
    platform::SpawnRequest r;
    r.argv = c.argv;
    r.dir = c.dir;
    const platform::Spawned s = platform::Spawn(r);
    EXPECT_EQ(s.pid, -1);
    EXPECT_EQ(s.error, c.error);
  }
}

// A descriptor number past this process's limit cannot be given to the child;
// the child says so before it has mapped anything, rather than just exiting.
TEST(Spawn, ADescriptorPastTheLimitComesBackAsAFailure) {
  struct rlimit was;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &was), 0);
  struct rlimit low = was;
  low.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  platform::SpawnRequest r;
  r.argv = {"/bin/true"};
  r.fds = {{100, -1}};
  const platform::Spawned s = platform::Spawn(r);
  setrlimit(RLIMIT_NOFILE, &was);
  EXPECT_EQ(s.pid, -1);
  EXPECT_EQ(s.error, "cannot start /bin/true: its descriptors: Invalid argument");
}

}  // namespace
