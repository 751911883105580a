/*
 * Runs a program on a new pseudo-terminal, feeds it bytes and times what it writes back. Start
 * forks and keeps the master side and the process id, which Send, Read and Stop then share. A
 * caller alternates Send and Read, each Read covering one step on the clock of NowMs, and Stop
 * closes the terminal and reaps the program. Once Read meets the end of the terminal, eof_ makes
 * later reads return at once as exited.
 */
#include "tools/ptybench/pty_program.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

extern char** environ;

namespace ptybench {
namespace {

// The environment of the program: ours with the terminal's settings on top.
std::vector<std::string> ProgramEnvironment(const Launch& launch) {
  std::vector<std::pair<std::string, std::string>> set = {{"TERM", "xterm-256color"},
                                                          {"LC_ALL", "C.UTF-8"}};
  set.insert(set.end(), launch.env.begin(), launch.env.end());
  // Inherited entries whose name is set here are left out, so that the program does not meet the
  // old value first. COLUMNS and LINES go too, since terminal libraries may prefer them to the
  // window size.
  auto overridden = [&](std::string_view entry) {
    const std::string_view name = entry.substr(0, entry.find('='));
    if (name == "COLUMNS" || name == "LINES") return true;  // the terminal's size rules
    return std::any_of(set.begin(), set.end(), [&](const auto& kv) { return kv.first == name; });
  };
  std::vector<std::string> out;
  for (char** e = environ; *e != nullptr; ++e)
    if (!overridden(*e)) out.emplace_back(*e);
  for (const auto& [name, value] : set) out.push_back(name + "=" + value);
  return out;
}

// The pointers lead into the strings themselves, so the vector must stay alive and unchanged until
// the exec. The closing null is the end mark execvpe looks for.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

double NowMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

PtyProgram::~PtyProgram() { Stop(); }

bool PtyProgram::Start(const Launch& launch, std::string& error) {
  if (launch.argv.empty()) {
    error = "no program to run";
    return false;
  }
  // Everything the child needs is made before the fork: after it, only
  // async-signal-safe calls.
  std::vector<std::string> args = launch.argv;
  std::vector<std::string> env = ProgramEnvironment(launch);
  std::vector<char*> argp = Pointers(args), envp = Pointers(env);
  const char* dir = launch.dir.empty() ? nullptr : launch.dir.c_str();
  struct winsize ws = {};
  ws.ws_row = static_cast<unsigned short>(launch.rows);
  ws.ws_col = static_cast<unsigned short>(launch.cols);
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid < 0) {
    error = std::string("forkpty: ") + std::strerror(errno);
    return false;
  }
  if (pid == 0) {
    // Ignored signals and the signal mask survive an exec; without this reset the program could
    // start deaf to a hang-up or to Ctrl-C.
    for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGCHLD}) signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (dir != nullptr && chdir(dir) != 0) _exit(126);
    execvpe(argp[0], argp.data(), envp.data());
    _exit(127);
  }
  // Read empties the terminal until EAGAIN, which only a non-blocking descriptor gives.
  // Close-on-exec keeps the master out of programs executed later, where a spare copy would hold
  // off the hang-up in Stop.
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  fcntl(master, F_SETFD, FD_CLOEXEC);
  master_ = master;
  pid_ = pid;
  eof_ = false;
  return true;
}

bool PtyProgram::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t w = write(master_, bytes.data(), bytes.size());
    if (w < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (w <= 0) return false;
    // A short write goes on with the rest: 3 of 5 bytes taken leaves the last 2 for the next
    // round.
    bytes.remove_prefix(static_cast<size_t>(w));
  }
  return true;
}

Output PtyProgram::Read(double startMs, const Until& until) {
  Output out;
  if (master_ < 0 || eof_) {
    out.exited = true;
    return out;
  }
  const bool awaitText = !until.text.empty();
  const double deadline = startMs + until.timeoutMs;
  for (;;) {
    const bool textSeen = out.textMs >= 0;
    if (textSeen && !until.drain) return out;
    // Without text to wait for (or once it is seen), a quiet spell ends the step.
    double end = deadline;
    // The quiet spell counts from the last byte, or from the start if none came. With quietMs 200,
    // a last byte at 35 ms ends the step at 235 ms, and silence ends it at 200 ms.
    if (!awaitText || textSeen)
      end = std::min(end, startMs + std::max(out.lastMs, 0.0) + until.quietMs);
    // A fixed spell replaces both the quiet end and the deadline, and never counts as timed out.
    if (until.forMs > 0) end = startMs + until.forMs;
    const double now = NowMs();
    if (now >= end && until.forMs > 0) return out;
    if (now >= end) {
      // Timed out: the text never came, or the output never went quiet.
      out.timedOut = awaitText ? !textSeen : end >= deadline;
      return out;
    }
    struct pollfd p = {master_, POLLIN, 0};
    // Rounded up, because a remaining 0.3 ms cut to 0 would make poll return at once and the loop
    // spin.
    const int got = poll(&p, 1, static_cast<int>(std::ceil(end - now)));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) continue;
    char buf[65536];
    for (;;) {
      const ssize_t n = read(master_, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EAGAIN) break;
      if (n <= 0) {  // EIO: every holder of the terminal is gone
        eof_ = true;
        out.exited = true;
        return out;
      }
      const double at = NowMs() - startMs;
      if (out.firstMs < 0) out.firstMs = at;
      out.lastMs = at;
      const size_t before = out.bytes.size();
      out.bytes.append(buf, static_cast<size_t>(n));
      if (awaitText && out.textMs < 0) {
        // The search steps back far enough to catch a text split between two reads. For a text of
        // 5 bytes and 100 bytes already held it starts at 96, the earliest match that includes a
        // new byte.
        const size_t from = before >= until.text.size() ? before - until.text.size() + 1 : 0;
        if (out.bytes.find(until.text, from) != std::string::npos) out.textMs = at;
      }
    }
  }
}

int PtyProgram::Stop() {
  if (pid_ < 0) return -1;
  if (master_ >= 0) close(master_);  // the hang-up of a closed terminal window
  master_ = -1;
  int status = 0;
  const double giveUp = NowMs() + 3000;
  for (;;) {
    const pid_t r = waitpid(pid_, &status, WNOHANG);
    // An error other than EINTR means there is no child left to wait for, so polling on would be
    // pointless.
    if (r == pid_ || (r < 0 && errno != EINTR)) break;
    if (NowMs() > giveUp) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      break;
    }
    struct timespec ts = {0, 1000000};
    nanosleep(&ts, nullptr);
  }
  // Forgetting the process makes a second Stop, such as the one in the destructor, return -1
  // without signalling a reused id.
  pid_ = -1;
  return status;
}

bool KeyBytes(std::string_view name, std::string& bytes) {
  static const std::pair<const char*, const char*> kKeys[] = {
      {"Up", "\x1b[A"},   {"Down", "\x1b[B"}, {"Right", "\x1b[C"}, {"Left", "\x1b[D"},
      {"Home", "\x1b[H"}, {"End", "\x1b[F"},  {"Enter", "\r"},     {"Esc", "\x1b"},
      {"Tab", "\t"},      {"Bksp", "\x7f"},
  };
  for (const auto& [n, b] : kKeys) {
    if (name == n) {
      bytes = b;
      return true;
    }
  }
  return false;
}

}  // namespace ptybench
