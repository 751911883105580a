// Ending the program by SIGHUP (the terminal closed), SIGTERM or SIGINT
// (Ctrl+C) without losing the game: the handler only notes the signal; the
// back end waiting for a key then throws Interrupted, the session keeps the
// game on the way out, and the program ends as the signal would have ended it.
#pragma once

namespace platform {

// Thrown by a back end's ReadKey once a stop has been asked for.
struct Interrupted {
  int signal;
};

// Installs the handlers of SIGHUP, SIGTERM and SIGINT (one the program was
// started with ignored stays ignored). A second one of them while the first is
// still being dealt with ends the process at once, after `lastWords`
// (async-signal-safe; may be null) has had its say.
void CatchStopSignals();
void SetLastWords(void (*lastWords)());

// The signal that asked the program to stop, 0 while none has.
int StopSignal();
// Asks for a stop as the handler does (the terminal when its input ends, tests).
void RequestStop(int signal);
// Forgets a stop asked for (tests that go on in the same process).
void ClearStop();
// A descriptor that becomes readable once a stop is asked for, for the back
// ends to wait on beside their input; -1 before CatchStopSignals.
int StopWakeFd();
// Throws Interrupted when a stop has been asked for.
void ThrowIfStopRequested();
// Ends the process as the signal that asked for the stop would have (its
// default action), so that the shell sees how the program ended. Returns when
// no stop was asked for.
void RaiseStopSignal();

}  // namespace platform
