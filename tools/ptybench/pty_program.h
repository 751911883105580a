// A program run under a pseudo-terminal as a player's terminal would run it:
// keys written to it, its output read, counted and timed.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ptybench {

struct Launch {
  std::vector<std::string> argv;  // the program and its arguments
  std::string dir;                // working folder ("" keeps the current one)
  int cols = 80, rows = 25;
  // Set for the program besides TERM=xterm-256color and LC_ALL=C.UTF-8.
  std::vector<std::pair<std::string, std::string>> env;
};

// When a step of output is over.
struct Until {
  std::string text;   // ends when the output of the step shows this (UTF-8)...
  int quietMs = 200;  // ...or, without text, when nothing came for this long
  int timeoutMs = 10000;
  bool drain = true;  // after the text: read on until quiet (the bytes count)
  int forMs = 0;      // > 0: a fixed spell of this long, whatever comes
};

// What the program wrote in one step, timed from the step's start.
struct Output {
  std::string bytes;
  double firstMs = -1;  // first byte (-1: none)
  double lastMs = -1;   // last byte before the step ended
  double textMs = -1;   // the awaited text complete (-1: not awaited or not seen)
  bool timedOut = false;
  bool exited = false;  // the program ended (its terminal closed)
};

// Milliseconds of the monotonic clock.
double NowMs();

class PtyProgram {
 public:
  PtyProgram() = default;
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;
  ~PtyProgram();

  // Starts the program on a new pseudo-terminal; false with a message.
  bool Start(const Launch& launch, std::string& error);
  // Writes bytes as typed keys, in one write.
  bool Send(std::string_view bytes);
  // Reads the program's output from `startMs` (NowMs() of the step's start)
  // until the step is over.
  Output Read(double startMs, const Until& until);
  // Hangs up the terminal and waits for the program (killed if it lingers);
  // its wait status, or -1 when none was running.
  int Stop();
  pid_t pid() const { return pid_; }

 private:
  int master_ = -1;
  pid_t pid_ = -1;
  bool eof_ = false;
};

// The bytes a terminal sends for a key name (Up Down Left Right Home End
// Enter Esc Tab Bksp); false for an unknown name.
bool KeyBytes(std::string_view name, std::string& bytes);

}  // namespace ptybench
