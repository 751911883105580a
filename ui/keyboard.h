// Keys, the seconds clock and the speaker.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// Character of a waiting key (removed), or 0 if none is waiting. Keys without a
// character (cursor keys) are dropped here.
uint8_t PollKey();
// Waits for a key with a non-zero character; Latin lower case comes back upper case.
uint8_t WaitKey();
// As WaitKey, without the upper-case conversion.
uint8_t WaitKeyRaw();
// Discards type-ahead.
void FlushKeys();
// Waits for any key and returns its scan code and character (the menu engine's read).
platform::Key WaitScanKey();

// Returns after n seconds of the clock's seconds field or at the first key (consumed).
void WaitSeconds(int n);
// Non-zero flag: remember the current second, return 0. Zero: seconds since then, modulo 60.
int ElapsedSeconds(int reset);
// The current second of the time of day (0..59).
int ClockSecond();

// The speaker beep (a BEL on this platform).
void Tone(int cycles, int firstHalf, int secondHalf);
