#include "ui/keyboard.h"

#include "ui/screen.h"

namespace {

platform::Backend& B() { return platform::Current(); }

// Shows the page and reads a key within the time-out (negative: for ever).
bool ReadKey(platform::Key& key, int64_t timeoutMs) {
  B().Present(platform::VideoPage());
  return B().ReadKey(key, timeoutMs);
}

uint8_t Upper(uint8_t ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<uint8_t>(ch - 32) : ch; }

int g_rememberedSecond = 0;

}  // namespace

uint8_t PollKey() {
  platform::Key key;
  while (ReadKey(key, 0)) {
    if (key.ch != 0) return key.ch;  // keys without a character are dropped
  }
  return 0;
}

uint8_t WaitKeyRaw() {
  platform::Key key;
  for (;;) {
    if (ReadKey(key, -1) && key.ch != 0) return key.ch;
  }
}

uint8_t WaitKey() { return Upper(WaitKeyRaw()); }

void FlushKeys() {
  platform::Key key;
  while (B().ReadKey(key, 0)) {
  }
}

platform::Key WaitScanKey() {
  platform::Key key;
  while (!ReadKey(key, -1)) {
  }
  return key;
}

int ClockSecond() { return static_cast<int>((B().NowMs() / 1000) % 60); }

int ElapsedSeconds(int reset) {
  int now = ClockSecond();
  if (reset) {
    g_rememberedSecond = now;
    return 0;
  }
  int d = now - g_rememberedSecond;
  return d < 0 ? d + 60 : d;
}

void WaitSeconds(int n) {
  if (n < 0) n = 0;
  if (n > 59) n = 59;
  ElapsedSeconds(1);
  platform::Key key;
  while (ElapsedSeconds(0) != n) {
    // Sleep until the next tick of the seconds clock, or until a key.
    int64_t now = B().NowMs();
    int64_t toNextSecond = 1000 - now % 1000;
    if (ReadKey(key, toNextSecond)) return;
  }
}

void Tone(int cycles, int firstHalf, int secondHalf) {
  // There is no speaker to drive: the bell stands for the beep.
  (void)firstHalf;
  (void)secondHalf;
  if (cycles > 0) Bell();
}
