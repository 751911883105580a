// The only file that speaks to curses and the terminal driver.
#include "platform/terminal.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/cp866.h"
#include "platform/key_decoder.h"
#include "platform/real_clock.h"
#include "platform/stop_signals.h"

namespace platform {
namespace {

struct termios g_savedTermios;
bool g_haveSaved = false;
volatile sig_atomic_t g_resized = 0;

// Leaves the alternate screen, resets the attributes and shows the cursor.
constexpr char kRestore[] = "\033[0m\033[?1049l\033[?25h\r\n";

// Only async-signal-safe calls here.
void RestoreForSignal() {
  ssize_t ignored = write(STDOUT_FILENO, kRestore, sizeof kRestore - 1);
  (void)ignored;
  if (g_haveSaved) tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_savedTermios);
}

void FatalSignal(int sig) {
  RestoreForSignal();
  signal(sig, SIG_DFL);
  raise(sig);
}

// Whether the terminal named by TERM can move the cursor (terminfo "cup").
bool AddressesCursor(const char* term) {
  int error = 0;
  if (setupterm(term, STDOUT_FILENO, &error) != OK) return false;
  const char* cup = tigetstr(const_cast<char*>("cup"));
  const bool ok = cup != nullptr && cup != reinterpret_cast<char*>(-1);
  del_curterm(cur_term);
  return ok;
}

void OnResize(int) { g_resized = 1; }

// The key sequences this terminal's terminfo entry names (xterm's extended
// names for the Ctrl and Alt forms included): decoded before the sequences
// every terminal is read for, so a terminal of its own kind is understood too.
KeyTable TerminfoKeys() {
  using pc::Named;
  struct Cap {
    const char* name;
    Key key;
  };
  const Cap caps[] = {
      {"kcuu1", pc::NamedKey(Named::Up, 0)},     {"kcud1", pc::NamedKey(Named::Down, 0)},
      {"kcub1", pc::NamedKey(Named::Left, 0)},   {"kcuf1", pc::NamedKey(Named::Right, 0)},
      {"khome", pc::NamedKey(Named::Home, 0)},   {"kend", pc::NamedKey(Named::End, 0)},
      {"kich1", pc::NamedKey(Named::Insert, 0)}, {"kdch1", pc::NamedKey(Named::Delete, 0)},
      {"kpp", pc::NamedKey(Named::PageUp, 0)},   {"knp", pc::NamedKey(Named::PageDown, 0)},
      {"kLFT", pc::NamedKey(Named::Left, 0)},    {"kRIT", pc::NamedKey(Named::Right, 0)},
      {"kHOM", pc::NamedKey(Named::Home, 0)},    {"kEND", pc::NamedKey(Named::End, 0)},
      {"kUP5", pc::NamedKey(Named::Up, pc::kCtrl)},     {"kDN5", pc::NamedKey(Named::Down, pc::kCtrl)},
      {"kLFT5", pc::NamedKey(Named::Left, pc::kCtrl)},  {"kRIT5", pc::NamedKey(Named::Right, pc::kCtrl)},
      {"kHOM5", pc::NamedKey(Named::Home, pc::kCtrl)},  {"kEND5", pc::NamedKey(Named::End, pc::kCtrl)},
      {"kUP3", pc::NamedKey(Named::Up, pc::kAlt)},      {"kDN3", pc::NamedKey(Named::Down, pc::kAlt)},
      {"kLFT3", pc::NamedKey(Named::Left, pc::kAlt)},   {"kRIT3", pc::NamedKey(Named::Right, pc::kAlt)},
      {"kent", Key{scan::kEnter, 13}},
  };
  KeyTable table;
  auto add = [&table](const char* name, Key key) {
    const char* s = tigetstr(const_cast<char*>(name));
    // Only escape sequences: a single byte (such as kbs) is read as itself.
    if (s != nullptr && s != reinterpret_cast<char*>(-1) && s[0] == '\x1b' && s[1] != '\0')
      table.emplace_back(s, key);
  };
  for (const Cap& c : caps) add(c.name, c.key);
  for (int n = 1; n <= 12; ++n) add(("kf" + std::to_string(n)).c_str(), pc::FunctionKey(n, 0));
  return table;
}

// PC colour number (blue is 1, red is 4) to curses colour (red is 1, blue is 4).
constexpr short kPcToCurses[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN, COLOR_CYAN,
                                  COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

class Terminal : public Backend {
 public:
  Terminal() {
    std::setlocale(LC_ALL, "");
    g_haveSaved = tcgetattr(STDIN_FILENO, &g_savedTermios) == 0;
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = FatalSignal;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGABRT, SIGILL})
      sigaction(sig, &sa, nullptr);
    // Ctrl+C, a closed terminal and SIGTERM end the program through the session,
    // which keeps the game; asked twice, the terminal is given back at once.
    CatchStopSignals();
    SetLastWords(RestoreForSignal);
    sa.sa_handler = OnResize;
    sa.sa_flags = 0;  // interrupt poll() so a resize is seen at once
    sigaction(SIGWINCH, &sa, nullptr);

    initscr();
    cbreak();  // Ctrl+C still sends SIGINT
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, FALSE);  // keys are decoded from the raw bytes
    input_ = KeyInput(TerminfoKeys());
    struct termios t;
    if (tcgetattr(STDIN_FILENO, &t) == 0) {
      t.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL | INLCR));
      tcsetattr(STDIN_FILENO, TCSANOW, &t);
    }
    colour_ = has_colors();
    if (colour_) {
      start_color();
      colour_ = COLORS >= 8 && COLOR_PAIRS >= 64;
    }
    bright_ = colour_ && COLORS >= 16 && COLOR_PAIRS >= 129;
    if (colour_) {
      // Pair 1 + fg + 16 * bg with 16 colours; 1 + fg + 8 * bg with 8 (bold for bright).
      int fgCount = bright_ ? 16 : 8;
      for (int bg = 0; bg < 8; ++bg)
        for (int fg = 0; fg < fgCount; ++fg) {
          short cf = static_cast<short>(kPcToCurses[fg & 7] + (fg >= 8 ? 8 : 0));
          init_pair(static_cast<short>(1 + fg + fgCount * bg), cf, kPcToCurses[bg]);
        }
    }
    Invalidate();
  }

  ~Terminal() override {
    SetLastWords(nullptr);
    endwin();
    if (g_haveSaved) tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_savedTermios);
    signal(SIGWINCH, SIG_DFL);
    LeaveLastPage();
  }

  void Present(const Page& page) override {
    HandleResize();
    last_ = page;
    int rows, cols;
    getmaxyx(stdscr, rows, cols);
    if (rows < kRows || cols < kCols) {
      ShowTooSmall(rows, cols);
      return;
    }
    if (tooSmall_) {
      tooSmall_ = false;
      clear();
      Invalidate();
    }
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c) {
        const Cell& cell = page.cells[r][c];
        Cell& was = shown_.cells[r][c];
        if (valid_ && was.ch == cell.ch && was.attr == cell.attr) continue;
        DrawCell(r, c, cell);
        was = cell;
      }
    valid_ = true;
    int cr = page.cursorRow, cc = page.cursorCol;
    if (cr >= 1 && cr <= kRows && cc >= 1 && cc <= kCols) {
      curs_set(1);
      move(cr - 1, cc - 1);
    } else {
      curs_set(0);
    }
    refresh();
  }

  bool ReadKey(Key& key, int64_t timeoutMs) override {
    int64_t deadline = timeoutMs < 0 ? -1 : MonotonicMs() + timeoutMs;
    for (;;) {
      ThrowIfStopRequested();
      DropKeysWhileTooSmall();
      if (input_.Next(key)) return true;
      // Bytes of a key begun wait a moment for the rest, whatever the time-out.
      const int pendingWait = input_.PendingWaitMs();
      int wait = pendingWait >= 0 ? pendingWait : WaitUntil(deadline);
      struct pollfd p[2] = {{STDIN_FILENO, POLLIN, 0}, {StopWakeFd(), POLLIN, 0}};
      int got = poll(p, p[1].fd >= 0 ? 2 : 1, wait);
      if (got < 0 && errno == EINTR) {
        if (g_resized) Present(last_);
        continue;
      }
      if (got > 0 && p[0].revents == 0) continue;  // woken for a stop
      if (got > 0) {
        char buf[256];
        ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) {
          // The terminal has gone: the program stops as at a hang-up.
          RequestStop(SIGHUP);
          continue;
        }
        input_.Feed(std::string_view(buf, static_cast<size_t>(n)));
        continue;
      }
      if (pendingWait >= 0) {
        input_.Expire();
        continue;
      }
      if (deadline >= 0 && MonotonicMs() >= deadline) return false;
    }
  }

  int64_t NowMs() override { return TimeOfDayMs(); }

  // Whatever the terminal shows now (another program may have written over
  // it) is forgotten: the next Present clears it and sends every cell.
  void Repaint() override {
    clearok(curscr, TRUE);
    Invalidate();
  }

  void Bell() override { beep(); }
  void Idle(int64_t ms) override { SleepMs(ms); }
  bool ColourAvailable() override { return colour_; }

 private:
  // Milliseconds to the deadline for poll (negative deadline: for ever).
  static int WaitUntil(int64_t deadline) {
    if (deadline < 0) return -1;
    const int64_t left = std::clamp<int64_t>(deadline - MonotonicMs(), 0, 1000000);
    return static_cast<int>(left);
  }

  void Invalidate() { valid_ = false; }

  // While the window is too small the player cannot see what a key would do:
  // keys typed then are dropped, not kept for later.
  void DropKeysWhileTooSmall() {
    if (!tooSmall_) return;
    Key dropped;
    while (input_.Next(dropped)) {
    }
  }

  // The last page stays readable on the terminal after the program ends (the
  // goodbye, a message), as plain text down to the cursor's row.
  void LeaveLastPage() {
    int lastRow = last_.cursorRow >= 1 && last_.cursorRow <= kRows ? last_.cursorRow - 1 : kRows;
    for (int r = kRows; r >= 1; --r) {
      bool blank = true;
      for (int c = 0; c < kCols && blank; ++c) blank = last_.cells[r - 1][c].ch == ' ' ||
                                                      last_.cells[r - 1][c].ch == 0;
      if (!blank) {
        if (r > lastRow) lastRow = r;
        break;
      }
    }
    std::string out;
    for (int r = 0; r < lastRow; ++r) {
      std::string line;
      for (int c = 0; c < kCols; ++c) cp866::AppendUtf8(line, cp866::ToUnicode(last_.cells[r][c].ch));
      while (!line.empty() && line.back() == ' ') line.pop_back();
      out += line + "\n";
    }
    ssize_t ignored = write(STDOUT_FILENO, out.data(), out.size());
    (void)ignored;
  }

  void HandleResize() {
    if (!g_resized) return;
    g_resized = 0;
    struct winsize ws;
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0) resizeterm(ws.ws_row, ws.ws_col);
    clear();
    Invalidate();
  }

  void ShowTooSmall(int rows, int cols) {
    tooSmall_ = true;
    erase();
    std::string msg = "Окно терминала мало: нужно 80×25, сейчас " + std::to_string(cols) + "×" +
                      std::to_string(rows) + ".";
    std::string msg2 = "Terminal too small: 80x25 needed.";
    mvaddstr(0, 0, msg.c_str());
    if (rows > 1) mvaddstr(1, 0, msg2.c_str());
    refresh();
    Invalidate();
  }

  void DrawCell(int r, int c, const Cell& cell) {
    wchar_t wc[2] = {static_cast<wchar_t>(cp866::ToUnicode(cell.ch)), 0};
    int fg = cell.attr & 15;
    int bg = (cell.attr >> 4) & 7;
    bool blink = (cell.attr & 0x80) != 0;
    attr_t a = A_NORMAL;
    short pair = 0;
    if (Mode() == 2 || !colour_) {
      // Monochrome: shades of grey by brightness; a coloured background shows reversed.
      if (bg != 0) {
        a |= A_REVERSE;
        if (fg == 0 || fg == bg) fg = 0;
      }
      if (fg >= 9 || fg == 15) a |= A_BOLD;
      if (fg == 8) a |= A_DIM;
      if (fg == 0 && bg == 0) wc[0] = L' ';  // black on black shows nothing
      if (colour_) pair = 0;
    } else {
      int fgCount = bright_ ? 16 : 8;
      int f = bright_ ? fg : (fg & 7);
      if (!bright_ && fg >= 8) a |= A_BOLD;
      pair = static_cast<short>(1 + f + fgCount * bg);
    }
    if (blink) a |= A_BLINK;
    cchar_t cc;
    setcchar(&cc, wc, a, pair, nullptr);
    mvadd_wch(r, c, &cc);
  }

  Page shown_;
  Page last_;
  bool valid_ = false;
  bool colour_ = false;
  bool bright_ = false;
  bool tooSmall_ = false;
  KeyInput input_;
};

}  // namespace

namespace {

std::string UnsuitableTerminal() {
  const char* term = std::getenv("TERM");
  const std::string shown = term == nullptr || *term == '\0' ? "" : term;
  if (shown.empty() || shown == "dumb" || !AddressesCursor(term)) {
    return "velmora-game: терминалу нужна адресация курсора (сейчас TERM=" +
           (shown.empty() ? std::string("<пусто>") : shown) +
           ")\nvelmora-game: the terminal must address the cursor (TERM=" +
           (shown.empty() ? std::string("<unset>") : shown) + " now), e.g. TERM=xterm-256color\n";
  }
  std::setlocale(LC_ALL, "");
  const char* set = nl_langinfo(CODESET);
  const std::string charset = set != nullptr ? set : "";
  if (charset != "UTF-8") {
    return "velmora-game: нужна кодировка UTF-8 (сейчас " + charset +
           "), например: export LANG=C.UTF-8\nvelmora-game: the locale must use UTF-8 (" + charset +
           " now), for example: export LANG=C.UTF-8\n";
  }
  return "";
}

}  // namespace

std::unique_ptr<Backend> OpenTerminal(std::string& why) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    why = "velmora-game: нужен терминал (standard input and output must be a terminal)\n";
    return nullptr;
  }
  why = UnsuitableTerminal();
  if (!why.empty()) return nullptr;
  return std::make_unique<Terminal>();
}

}  // namespace platform
