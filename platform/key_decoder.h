// Terminal input bytes to PC keys (scan code and character).
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace platform {

// Escape sequences of one terminal beyond those every terminal is decoded
// for (from its terminfo entry): the bytes and the key they stand for.
using KeyTable = std::vector<std::pair<std::string, Key>>;

// Decodes the whole keys at the front of `bytes` into `out` and returns the
// number of bytes used. With `final` false an incomplete escape or UTF-8
// sequence is left for later; with `final` true (the time-out passed, nothing
// more is coming) a lone ESC is the Esc key and an incomplete sequence is dropped.
//
// The sequences of xterm and its kin, the Linux console, screen, tmux and
// rxvt are all known (they do not contradict each other), with their Shift,
// Ctrl and Alt variants turned into the PC's codes for those keys; `extra`
// adds a terminal's own. A sequence of no known key gives no key.
size_t DecodeKeys(std::string_view bytes, bool final, std::vector<Key>& out, const KeyTable& extra = {});

// The keys of a terminal's input, put together from its reads. A terminal
// sends each key's bytes in one write, so a lone ESC at the end of a read is
// the Esc key unless more follows at once; a sequence split across reads is
// still decoded whole when its rest comes within the wait.
class KeyInput {
 public:
  // How long a lone ESC waits for more bytes before it counts as the Esc key.
  static constexpr int kLoneEscWaitMs = 2;
  // How long a begun escape sequence or UTF-8 character waits for its rest.
  static constexpr int kSequenceWaitMs = 25;

  KeyInput() = default;
  explicit KeyInput(KeyTable extra) : extra_(std::move(extra)) {}

  // Adds the bytes of one read and decodes the whole keys among them.
  void Feed(std::string_view bytes);
  // Milliseconds to wait for more bytes before Expire(); -1 when no key is
  // pending.
  int PendingWaitMs() const;
  // Nothing more came in time: the pending bytes are decided (a lone ESC is
  // the Esc key, a broken sequence keeps its Esc and drops the rest).
  void Expire();
  // Takes the next whole key; false when there is none.
  bool Next(Key& key);

 private:
  void Decode(bool final);
  KeyTable extra_;
  std::string bytes_;
  std::deque<Key> keys_;
};

// The key for a CP866 character, with the scan code of its key on a PC keyboard
// (0 for characters without an ASCII key).
Key KeyForChar(uint8_t ch);

// A key the browser page sends by its DOM name (KeyboardEvent.key): the keys
// without a character, the control keys and F1 to F4 (the browser keeps the
// others for itself). The build makes the page's key table (protocol.js) from it.
struct BrowserKey {
  std::string_view name;
  Key key;
};
std::span<const BrowserKey> BrowserKeys();

// PC codes of the keys without a character, for building key tables.
namespace pc {
enum class Named { Home, Up, PageUp, Left, Right, End, Down, PageDown, Insert, Delete };
// Modifier bits as xterm counts them (its parameter less one).
constexpr int kShift = 1, kAlt = 2, kCtrl = 4, kMeta = 8;
Key NamedKey(Named k, int mods);
// Function key n (1 to 12).
Key FunctionKey(int n, int mods);
}  // namespace pc

}  // namespace platform
