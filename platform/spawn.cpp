#include "platform/spawn.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

extern char** environ;

namespace platform {
namespace {

// Marks every descriptor from `low` up close-on-exec.
void CloseOnExecFrom(int low) {
  if (close_range(static_cast<unsigned>(low), ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
  const long most = sysconf(_SC_OPEN_MAX);
  for (int fd = low; fd < (most > 0 ? most : 1024); ++fd) fcntl(fd, F_SETFD, FD_CLOEXEC);
}

// In the child: only async-signal-safe calls, and nothing of the parent's
// memory written (the child of vfork borrows it until it execs). Returns the
// errno that stopped it and the step, for the parent to report. `mask` is the
// caller's signal mask; every signal is blocked until the exec.
[[noreturn]] void Child(const SpawnRequest& r, const std::vector<std::pair<int, int>>& fds,
                        char* const* argv, char* const* envp, int report, int top,
                        const sigset_t& mask) {
  auto fail = [&](int step) {
    const int why[2] = {step, errno};
    (void)!write(report, why, sizeof why);
    _exit(127);
  };
  // Out of the way of the targets. Nothing is mapped yet, so a failure here is
  // still reported through the pipe where it is.
  const int moved = fcntl(report, F_DUPFD_CLOEXEC, top);
  if (moved < 0) fail(1);
  report = moved;
  if (r.terminal >= 0) {
    if (setsid() < 0 || ioctl(r.terminal, TIOCSCTTY, 0) != 0) fail(4);
  } else if (r.ownGroup && setpgid(0, 0) != 0) {
    fail(0);
  }
  // Every source is first copied above every target, so that one mapping never
  // overwrites the source of another.
  std::vector<int>::size_type i = 0;
  int staged[64];
  for (const auto& [to, from] : fds) {
    const int src = from < 0 ? open("/dev/null", O_RDWR | O_CLOEXEC) : from;
    if (src < 0) fail(1);
    staged[i] = fcntl(src, F_DUPFD_CLOEXEC, top);
    if (staged[i++] < 0) fail(1);
  }
  i = 0;
  for (const auto& [to, from] : fds)
    if (dup2(staged[i++], to) < 0) fail(1);
  CloseOnExecFrom(3);
  for (const auto& [to, from] : fds) fcntl(to, F_SETFD, 0);
  if (!r.dir.empty() && chdir(r.dir.c_str()) != 0) fail(2);
  // A handler of this process must not run in the child (it would work on the
  // parent's memory): each goes back to the default, as exec would do, before
  // the signals are let in. Ignored ones stay ignored unless the defaults are
  // asked for.
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  for (int sig = 1; sig < NSIG; ++sig) {  // KILL, STOP: refused
    struct sigaction was;
    if (r.defaultSignals || (sigaction(sig, nullptr, &was) == 0 &&
                             ((was.sa_flags & SA_SIGINFO) || was.sa_handler != SIG_IGN)))
      sigaction(sig, &action, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, r.defaultSignals ? &none : &mask, nullptr);
  if (r.searchPath)
    execvpe(argv[0], argv, envp);
  else
    execve(argv[0], argv, envp);
  fail(3);
  _exit(127);  // fail does not return
}

// vfork, not fork: a fork copies the page tables of a large process (a server
// with many games) while its other threads wait on them; with vfork only this
// thread waits, until the child has run exec. In a function of its own, so
// that nothing of the caller's frame is live across it.
__attribute__((noinline)) pid_t StartChild(const SpawnRequest& r,
                                           const std::vector<std::pair<int, int>>& fds,
                                           char* const* argv, char* const* envp, int report,
                                           int top, const sigset_t& mask) {
  const pid_t pid = vfork();
  if (pid == 0) Child(r, fds, argv, envp, report, top, mask);
  return pid;
}

}  // namespace

Spawned Spawn(const SpawnRequest& r) {
  Spawned out;
  // The terminal's standard descriptors join the ones asked for.
  std::vector<std::pair<int, int>> fds = r.fds;
  for (int n = 0; r.terminal >= 0 && n < 3; ++n)
    if (std::none_of(r.fds.begin(), r.fds.end(), [&](const auto& m) { return m.first == n; }))
      fds.emplace_back(n, r.terminal);
  if (r.argv.empty() || fds.size() > 64) {
    out.error = "nothing to start";
    return out;
  }
  // Everything the child needs is made here: after vfork it may not allocate.
  std::vector<char*> argv;
  for (const std::string& a : r.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    const std::string name(*e, eq ? static_cast<size_t>(eq - *e) : std::strlen(*e));
    bool replaced = std::find(r.unset.begin(), r.unset.end(), name) != r.unset.end();
    for (const auto& [n, v] : r.env) replaced = replaced || n == name;
    if (!replaced) env.emplace_back(*e);
  }
  for (const auto& [n, v] : r.env) env.push_back(n + "=" + v);
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  int top = 3;
  for (const auto& [to, from] : fds) top = std::max(top, to + 1);

  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    out.error = std::string("cannot start ") + r.argv[0] + ": " + std::strerror(errno);
    return out;
  }
  // No signal reaches the child before it has put the handlers back.
  sigset_t all, mask;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &mask);
  const pid_t pid = StartChild(r, fds, argv.data(), envp.data(), report[1], top, mask);
  const int forkErrno = errno;
  pthread_sigmask(SIG_SETMASK, &mask, nullptr);
  close(report[1]);
  if (pid < 0) {
    close(report[0]);
    out.error = std::string("cannot start ") + r.argv[0] + ": " + std::strerror(forkErrno);
    return out;
  }
  // The report pipe closes at exec: nothing read means the program runs.
  int why[2];
  ssize_t n;
  while ((n = read(report[0], why, sizeof why)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  if (n == static_cast<ssize_t>(sizeof why)) {
    waitpid(pid, nullptr, 0);
    const std::string step = why[0] == 0   ? "a process group: "
                             : why[0] == 1 ? "its descriptors: "
                             : why[0] == 2 ? "folder " + r.dir + ": "
                             : why[0] == 4 ? "its terminal: "
                                           : "";
    out.error = std::string("cannot start ") + r.argv[0] + ": " + step + std::strerror(why[1]);
    return out;
  }
  out.pid = pid;
  return out;
}

}  // namespace platform
