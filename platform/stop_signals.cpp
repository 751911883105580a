#include "platform/stop_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

volatile sig_atomic_t g_stop = 0;
int g_wake[2] = {-1, -1};
void (*volatile g_lastWords)() = nullptr;

constexpr int kStopSignals[] = {SIGHUP, SIGTERM, SIGINT};

void Wake() {
  if (g_wake[1] < 0) return;
  const char byte = 1;
  ssize_t ignored = write(g_wake[1], &byte, 1);  // a full pipe is awake already
  (void)ignored;
}

// Only async-signal-safe calls here.
void OnStopSignal(int sig) {
  const int saved = errno;
  if (g_stop != 0) {
    // Asked twice: the program may be stuck where it should be saving.
    if (g_lastWords) g_lastWords();
    signal(sig, SIG_DFL);
    raise(sig);
    errno = saved;
    return;
  }
  g_stop = sig;
  Wake();
  errno = saved;
}

}  // namespace

void CatchStopSignals() {
  if (g_wake[0] < 0 && pipe2(g_wake, O_NONBLOCK | O_CLOEXEC) != 0) g_wake[0] = g_wake[1] = -1;
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = OnStopSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no restart: a wait in progress returns at once
  for (int sig : kStopSignals) {
    // A signal the program was started with ignored (nohup, a background job)
    // stays ignored.
    struct sigaction was;
    if (sigaction(sig, nullptr, &was) == 0 && was.sa_handler == SIG_IGN) continue;
    sigaction(sig, &sa, nullptr);
  }
}

void SetLastWords(void (*lastWords)()) { g_lastWords = lastWords; }

int StopSignal() { return g_stop; }

void RequestStop(int signal) {
  if (g_stop == 0) g_stop = signal;
  Wake();
}

void ClearStop() {
  g_stop = 0;
  char buf[64];
  if (g_wake[0] >= 0)
    while (read(g_wake[0], buf, sizeof buf) > 0) {
    }
}

int StopWakeFd() { return g_wake[0]; }

void ThrowIfStopRequested() {
  if (g_stop != 0) throw Interrupted{g_stop};
}

void RaiseStopSignal() {
  const int sig = g_stop;
  if (sig == 0) return;
  signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
}

}  // namespace platform
