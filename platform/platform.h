// The machine the game runs on: an 80x25 page of text cells, a keyboard that
// gives scan code and character, a clock and a bell. Two back ends implement
// it: the terminal (ncursesw) and the headless one (memory page, scripted keys,
// virtual clock). Nothing outside platform/ knows which one is running.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

constexpr int kRows = 25;
constexpr int kCols = 80;

// One screen cell: a code page 866 character and an attribute byte
// (low four bits foreground, high four bits background with the blink bit on top).
struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
};

// The text page the screen library writes into (the "video memory").
// Rows and columns are stored 0-based; the cursor is kept 1-based as the game counts.
struct Page {
  Cell cells[kRows][kCols];
  int cursorRow = 1;
  int cursorCol = 1;
  Cell& at(int row, int col) { return cells[row - 1][col - 1]; }
  const Cell& at(int row, int col) const { return cells[row - 1][col - 1]; }
};

// A key as the PC keyboard reports it: scan code and character code.
// Keys without a character (cursor keys) have ch 0.
struct Key {
  uint8_t scan = 0;
  uint8_t ch = 0;
};

// Scan codes the game looks at.
namespace scan {
constexpr uint8_t kEsc = 1, kBang = 2, kBackspace = 14, kTab = 15, kEnter = 28;
constexpr uint8_t kHome = 71, kUp = 72, kLeft = 75, kRight = 77, kEnd = 79, kDown = 80;
constexpr uint8_t kDelete = 83;
}  // namespace scan

class Backend {
 public:
  virtual ~Backend() = default;
  // Brings what the player sees up to date with the page. Called whenever the
  // program is about to wait for a key or for time.
  virtual void Present(const Page& page) = 0;
  // The next key, waiting at most timeoutMs milliseconds (negative: for ever,
  // 0: only a key already typed). Returns false when none came in time.
  virtual bool ReadKey(Key& key, int64_t timeoutMs) = 0;
  // Time of day in milliseconds since midnight (the seconds clock is read from it).
  virtual int64_t NowMs() = 0;
  // The bell: BEL written to standard output.
  virtual void Bell() = 0;
  // Lets about ms milliseconds pass without reading keys (keys typed meanwhile
  // stay queued).
  virtual void Idle(int64_t ms) = 0;
  // Forgets what the display shows: the next Present sends the whole page,
  // repairing a display that something else has written over.
  virtual void Repaint() {}
  // Whether a colour display is available.
  virtual bool ColourAvailable() = 0;
  // A short diagnostic that the program writes to "standard output"; the text
  // also goes onto the page at the cursor (done by the screen library).
  virtual void Diagnostic(std::string_view text) { (void)text; }
  // Display mode 2 (monochrome attributes) or 3 (colour).
  void SetMode(int mode) { mode_ = mode; }
  int Mode() const { return mode_; }

 private:
  int mode_ = 3;
};

// The page every screen operation writes to. One per process.
Page& VideoPage();

// The back end in use; Install does not take ownership.
Backend& Current();
void Install(Backend* backend);

}  // namespace platform

namespace platform {

// Ending the process from deep inside a screen: EndProgram shows the page and
// throws ProgramExit, which the entry point (or a test) catches.
struct ProgramExit {
  int code;
};
[[noreturn]] void EndProgram(int code);

}  // namespace platform
