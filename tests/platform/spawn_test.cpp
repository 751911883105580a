#include "platform/spawn.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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

// A signal's bit in a /proc/PID/status mask ("SigIgn:\t0000000000001000").
bool InMask(const std::string& status, const std::string& mask, int sig) {
  const size_t at = status.find(mask + ":");
  if (at == std::string::npos) return false;
  return (std::stoull(status.substr(at + mask.size() + 1), nullptr, 16) >> (sig - 1)) & 1;
}

TEST(Spawn, TheChildStartsWithNoSignalBlockedAndTheDefaultsAskedFor) {
  struct sigaction ignore {}, pipeWas, usr1Was;
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &pipeWas);
  sigaction(SIGUSR1, &ignore, &usr1Was);
  sigset_t usr2, mask;
  sigemptyset(&usr2);
  sigaddset(&usr2, SIGUSR2);
  pthread_sigmask(SIG_BLOCK, &usr2, &mask);
  platform::SpawnRequest r;
  r.defaultSignals = {SIGPIPE};
  const std::string status = Shell("exec grep -E '^Sig(Blk|Ign)' /proc/self/status", r);
  pthread_sigmask(SIG_SETMASK, &mask, nullptr);
  sigaction(SIGPIPE, &pipeWas, nullptr);
  sigaction(SIGUSR1, &usr1Was, nullptr);
  EXPECT_FALSE(InMask(status, "SigIgn", SIGPIPE)) << status;
  EXPECT_TRUE(InMask(status, "SigIgn", SIGUSR1)) << status;  // not asked for: stays ignored
  EXPECT_NE(status.find("SigBlk:\t0000000000000000"), std::string::npos) << status;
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

}  // namespace
