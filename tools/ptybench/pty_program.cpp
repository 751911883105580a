/*
 * Runs one program on a pseudo-terminal and times what it writes. Start opens the terminal pair,
 * hands one end to the child and keeps the other in master_. Send writes to that end, and Read
 * collects from it until the step's condition is met or the program is gone. Stop closes it and
 * reaps the child, and the destructor goes through Stop as well. Send and Read need a successful
 * Start first.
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

#include "platform/spawn.h"

namespace ptybench {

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
  struct winsize ws = {};
  ws.ws_row = static_cast<unsigned short>(launch.rows);
  ws.ws_col = static_cast<unsigned short>(launch.cols);
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) {
    error = std::string("openpty: ") + std::strerror(errno);
    return false;
  }
  // The child must not inherit the master end: while it held a copy, closing ours in Stop would
  // not hang up the terminal.
  fcntl(master, F_SETFD, FD_CLOEXEC);
  fcntl(slave, F_SETFD, FD_CLOEXEC);
  platform::SpawnRequest r;
  r.argv = launch.argv;
  r.dir = launch.dir;
  r.terminal = slave;
  r.defaultSignals = true;
  r.searchPath = true;
  // The terminal's settings over ours; its size is the terminal's own.
  r.env = {{"TERM", "xterm-256color"}, {"LC_ALL", "C.UTF-8"}};
  r.env.insert(r.env.end(), launch.env.begin(), launch.env.end());
  r.unset = {"COLUMNS", "LINES"};
  const platform::Spawned child = platform::Spawn(r);
  close(slave);  // the program holds it now: its end closes the terminal
  if (child.pid < 0) {
    close(master);
    error = child.error;
    return false;
  }
  // Non-blocking, so that Read can empty the terminal until EAGAIN and then go back to its clock
  // instead of hanging in read.
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  master_ = master;
  pid_ = child.pid;
  eof_ = false;
  return true;
}

bool PtyProgram::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    // A write may take only part of the bytes; the rest goes out on the next round.
    const ssize_t w = write(master_, bytes.data(), bytes.size());
    if (w < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (w <= 0) return false;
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
    // With quietMs 200 and the last byte at 350 ms, the step ends 550 ms after its start; with no
    // byte yet, at 200 ms. Each new byte moves the end, up to the deadline.
    if (!awaitText || textSeen)
      end = std::min(end, startMs + std::max(out.lastMs, 0.0) + until.quietMs);
    // A fixed spell replaces both the quiet rule and the deadline, and cannot time out.
    if (until.forMs > 0) end = startMs + until.forMs;
    const double now = NowMs();
    if (now >= end && until.forMs > 0) return out;
    if (now >= end) {
      // Timed out: the text never came, or the output never went quiet.
      out.timedOut = awaitText ? !textSeen : end >= deadline;
      return out;
    }
    struct pollfd p = {master_, POLLIN, 0};
    // Rounded up: 0.4 ms left would otherwise become a poll of 0, and the loop would spin until
    // the end.
    const int got = poll(&p, 1, static_cast<int>(std::ceil(end - now)));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) continue;
    char buf[65536];
    for (;;) {
      const ssize_t n = read(master_, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EAGAIN) break;
      if (n <= 0) {  // EIO: every holder of the terminal is gone
        // Remembered across steps, so that later calls of Read return at once with exited set.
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
        // The text may straddle two reads, so the search steps back by its length less one. With
        // 100 bytes before and a text of 5, it starts at 96, the first place where a match could
        // still need a new byte.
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
    if (r == pid_ || (r < 0 && errno != EINTR)) break;
    if (NowMs() > giveUp) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      break;
    }
    struct timespec ts = {0, 1000000};
    nanosleep(&ts, nullptr);
  }
  // Makes a second Stop, such as the destructor's, return -1 without waiting on a pid that is
  // already reaped.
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
