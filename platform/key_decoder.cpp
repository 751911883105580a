#include "platform/key_decoder.h"

#include "platform/cp866.h"
#include "platform/utf8.h"

namespace platform {
namespace {

// Scan codes of the US layout for the printable ASCII characters 0x20..0x7E.
constexpr uint8_t kAsciiScan[95] = {
    57, 2,  40, 4,  5,  6,  8,  40, 10, 11, 9,  13, 51, 12, 52, 53,  //  !"#$%&'()*+,-./
    11, 2,  3,  4,  5,  6,  7,  8,  9,  10, 39, 39, 51, 13, 52, 53,  // 0-9 :;<=>?
    3,  30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50, 49, 24,  // @A-O
    25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44, 26, 43, 27, 7,  12,  // P-Z [\]^_
    41, 30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50, 49, 24,  // `a-o
    25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44, 26, 43, 27, 41,      // p-z {|}~
};

constexpr Key kEscKey{scan::kEsc, 27};

Key Plain(uint8_t scanCode) { return Key{scanCode, 0}; }

// What one escape sequence at the front of the input comes to.
struct Escape {
  enum Kind { kKey, kNoKey, kIncomplete, kNotASequence } kind;
  size_t length = 0;
  Key key{};
};

Escape KeyOf(Key key, size_t length) { return {Escape::kKey, length, key}; }

// The key of a sequence ending in '~' (or rxvt's '^', '$', '@') by its number.
Escape TildeKey(int number, int mods, size_t length) {
  using pc::Named;
  switch (number) {
    case 1: case 7: return KeyOf(pc::NamedKey(Named::Home, mods), length);
    case 4: case 8: return KeyOf(pc::NamedKey(Named::End, mods), length);
    case 2: return KeyOf(pc::NamedKey(Named::Insert, mods), length);
    case 3: return KeyOf(pc::NamedKey(Named::Delete, mods), length);
    case 5: return KeyOf(pc::NamedKey(Named::PageUp, mods), length);
    case 6: return KeyOf(pc::NamedKey(Named::PageDown, mods), length);
    default: break;
  }
  if (number >= 11 && number <= 15) return KeyOf(pc::FunctionKey(number - 10, mods), length);
  if (number >= 17 && number <= 21) return KeyOf(pc::FunctionKey(number - 11, mods), length);
  if (number == 23 || number == 24) return KeyOf(pc::FunctionKey(number - 12, mods), length);
  return {Escape::kNoKey, length};
}

// A CSI ("ESC [") or SS3 ("ESC O") sequence at the front of `in`, which holds
// at least the ESC and the byte after it.
Escape ParseEscape(std::string_view in) {
  using pc::Named;
  const char intro = in[1];
  if (intro != '[' && intro != 'O') return {Escape::kNotASequence};
  const size_t n = in.size();
  size_t j = 2;
  if (intro == '[' && j < n && in[j] == '[') {  // the Linux console's F1 to F5
    if (j + 1 >= n) return {Escape::kIncomplete};
    const char c = in[j + 1];
    if (c >= 'A' && c <= 'E') return KeyOf(pc::FunctionKey(c - 'A' + 1, 0), 4);
    return {Escape::kNoKey, 4};
  }
  // Parameters: numbers separated by ';' (the second is xterm's modifiers).
  int params[3] = {-1, -1, -1};
  int at = 0;
  char fin = 0;
  for (; j < n; ++j) {
    const auto c = static_cast<unsigned char>(in[j]);
    if (c >= '0' && c <= '9') {
      if (at < 3 && params[at] < 1000) params[at] = (params[at] < 0 ? 0 : params[at] * 10) + (c - '0');
    } else if (c == ';') {
      ++at;
    } else if (c == '$' && intro == '[' && j > 2 && in[j - 1] >= '0' && in[j - 1] <= '9') {
      fin = '$';  // rxvt's Shift form of a '~' key
      break;
    } else if (c < 0x20 || c >= 0x40) {
      fin = static_cast<char>(c);
      break;
    }
  }
  if (j >= n) return {Escape::kIncomplete};
  if (fin != '$' && (static_cast<unsigned char>(fin) < 0x40 || static_cast<unsigned char>(fin) > 0x7E))
    return {Escape::kNotASequence};
  const size_t length = j + 1;
  int mods = params[1] >= 1 ? params[1] - 1 : intro == 'O' && params[0] >= 1 ? params[0] - 1 : 0;
  switch (fin) {
    case 'A': return KeyOf(pc::NamedKey(Named::Up, mods), length);
    case 'B': return KeyOf(pc::NamedKey(Named::Down, mods), length);
    case 'C': return KeyOf(pc::NamedKey(Named::Right, mods), length);
    case 'D': return KeyOf(pc::NamedKey(Named::Left, mods), length);
    case 'H': return KeyOf(pc::NamedKey(Named::Home, mods), length);
    case 'F': return KeyOf(pc::NamedKey(Named::End, mods), length);
    case 'P': case 'Q': case 'R': case 'S': return KeyOf(pc::FunctionKey(fin - 'P' + 1, mods), length);
    case 'M':  // keypad Enter in application mode ("ESC [ M" is a mouse report)
      return intro == 'O' ? KeyOf(Key{scan::kEnter, 13}, length) : Escape{Escape::kNoKey, length};
    case 'a': case 'b': case 'c': case 'd': {  // rxvt: Shift (CSI) or Ctrl (SS3) with an arrow
      if (length != 3) break;  // with parameters it is a report, not a key
      static constexpr Named kArrows[4] = {Named::Up, Named::Down, Named::Right, Named::Left};
      return KeyOf(pc::NamedKey(kArrows[fin - 'a'], intro == '[' ? pc::kShift : pc::kCtrl), length);
    }
    case '~': return TildeKey(params[0], mods, length);
    case '^': return TildeKey(params[0], pc::kCtrl, length);
    case '$': return TildeKey(params[0], pc::kShift, length);
    case '@': return TildeKey(params[0], pc::kCtrl | pc::kShift, length);
    default: break;
  }
  // The keypad in application mode: "ESC O p" to "ESC O y" are 0 to 9, and its signs.
  if (intro == 'O' && fin >= 'j' && fin <= 'y') return KeyOf(KeyForChar(static_cast<uint8_t>("*+,-./0123456789"[fin - 'j'])), length);
  return {Escape::kNoKey, length};
}

// The longest sequence of `extra` at the front of `in`; with `partial` set
// when `in` could still grow into a longer one.
const Key* MatchExtra(std::string_view in, const KeyTable& extra, size_t& length, bool& partial) {
  const Key* best = nullptr;
  length = 0;
  partial = false;
  for (const auto& [seq, key] : extra) {
    if (seq.size() < 2) continue;
    if (in.substr(0, seq.size()) == seq) {
      if (seq.size() > length) {
        length = seq.size();
        best = &key;
      }
    } else if (seq.size() > in.size() && seq.compare(0, in.size(), in) == 0) {
      partial = true;
    }
  }
  return best;
}

}  // namespace

Key KeyForChar(uint8_t ch) {
  // Codes 8, 9 and 13 also lie in the Ctrl+letter range below, so they must be picked out first.
  switch (ch) {
    case 13: return Key{scan::kEnter, 13};
    case 27: return kEscKey;
    case 8: return Key{scan::kBackspace, 8};
    case 9: return Key{scan::kTab, 9};
    case 127: return Key{scan::kDelete, 127};
    default: break;
  }
  if (ch >= 0x20 && ch <= 0x7E) return Key{kAsciiScan[ch - 0x20], ch};
  // Ctrl+C is 3, which gives index 'a' + 3 - 1 - 0x20 = 67 and scan code 46, the same as for a
  // plain c.
  if (ch >= 1 && ch <= 26) return Key{kAsciiScan['a' + ch - 1 - 0x20], ch};  // Ctrl+letter
  return Key{0, ch};
}

std::span<const BrowserKey> BrowserKeys() {
  using pc::Named;
  static const BrowserKey kKeys[] = {
      {"ArrowUp", pc::NamedKey(Named::Up, 0)},     {"ArrowDown", pc::NamedKey(Named::Down, 0)},
      {"ArrowLeft", pc::NamedKey(Named::Left, 0)}, {"ArrowRight", pc::NamedKey(Named::Right, 0)},
      {"Home", pc::NamedKey(Named::Home, 0)},      {"End", pc::NamedKey(Named::End, 0)},
      {"PageUp", pc::NamedKey(Named::PageUp, 0)},  {"PageDown", pc::NamedKey(Named::PageDown, 0)},
      {"Insert", pc::NamedKey(Named::Insert, 0)},  {"Delete", pc::NamedKey(Named::Delete, 0)},
      {"Enter", KeyForChar(13)},                   {"Escape", KeyForChar(27)},
      {"Backspace", KeyForChar(8)},                {"Tab", KeyForChar(9)},
      {"F1", pc::FunctionKey(1, 0)},               {"F2", pc::FunctionKey(2, 0)},
      {"F3", pc::FunctionKey(3, 0)},               {"F4", pc::FunctionKey(4, 0)},
  };
  return kKeys;
}

namespace pc {

Key NamedKey(Named k, int mods) {
  // The PC's codes: the key alone (also with Shift), with Ctrl, with Alt.
  struct Codes {
    uint8_t plain, ctrl, alt;
  };
  static constexpr Codes kCodes[] = {{71, 119, 151}, {72, 141, 152}, {73, 132, 153}, {75, 115, 155},
                                     {77, 116, 157}, {79, 117, 159}, {80, 145, 160}, {81, 118, 161},
                                     {82, 146, 162}, {83, 147, 163}};
  const Codes& c = kCodes[static_cast<int>(k)];
  if (mods & (kAlt | kMeta)) return Plain(c.alt);
  if (mods & kCtrl) return Plain(c.ctrl);
  if (k == Named::Delete) return Key{scan::kDelete, 127};  // Delete acts as DEL
  return Plain(c.plain);
}

Key FunctionKey(int n, int mods) {
  // F1 to F10 in four runs of ten (alone, Shift, Ctrl, Alt); F11 and F12 in pairs after them.
  const int row = (mods & (kAlt | kMeta)) ? 3 : (mods & kCtrl) ? 2 : (mods & kShift) ? 1 : 0;
  static constexpr uint8_t kFirst[4] = {59, 84, 94, 104};
  if (n <= 10) return Plain(static_cast<uint8_t>(kFirst[row] + n - 1));
  return Plain(static_cast<uint8_t>(133 + 2 * row + (n - 11)));
}

}  // namespace pc

size_t DecodeKeys(std::string_view in, bool final, std::vector<Key>& out, const KeyTable& extra) {
  size_t i = 0;
  const size_t n = in.size();
  while (i < n) {
    auto c = static_cast<unsigned char>(in[i]);
    if (c == 0x1B) {
      if (i + 1 >= n) {
        if (!final) return i;
        out.push_back(kEscKey);
        return n;
      }
      if (!extra.empty()) {
        size_t length;
        bool partial;
        const Key* key = MatchExtra(in.substr(i), extra, length, partial);
        if (partial && !final) return i;
        if (key) {
          out.push_back(*key);
          i += length;
          continue;
        }
      }
      const Escape e = ParseEscape(in.substr(i));
      if (e.kind == Escape::kIncomplete) {
        if (!final) return i;
        out.push_back(kEscKey);  // a broken sequence: keep the Esc, drop the rest
        return n;
      }
      if (e.kind == Escape::kKey) out.push_back(e.key);
      if (e.kind != Escape::kNotASequence) {
        i += e.length;
        continue;
      }
      // ESC followed by something else (Alt+key or a quick Esc then a key).
      out.push_back(kEscKey);
      ++i;
      continue;
    }
    if (c == 0x0D || c == 0x0A) {
      out.push_back(Key{scan::kEnter, 13});
      ++i;
      continue;
    }
    if (c == 0x7F || c == 0x08) {
      out.push_back(Key{scan::kBackspace, 8});
      ++i;
      continue;
    }
    if (c < 0x80) {
      if (c == 0) {
        ++i;  // NUL (Ctrl+Space) is no key
        continue;
      }
      out.push_back(KeyForChar(c));
      ++i;
      continue;
    }
    // UTF-8: a character of code page 866 is its key, any other none. A
    // character cut at the end of the bytes may get its rest in the next read.
    const utf8::Step step = utf8::Next(in, i);
    if (step.status == utf8::Status::Truncated) return final ? n : i;
    uint8_t b;
    if (step.status == utf8::Status::Ok && cp866::FromUnicode(step.cp, b)) out.push_back(Key{0, b});
    i += step.length;
  }
  return n;
}

void KeyInput::Feed(std::string_view bytes) {
  bytes_.append(bytes);
  Decode(false);
}

int KeyInput::PendingWaitMs() const {
  if (bytes_.empty()) return -1;
  // Feed leaves only an unfinished sequence in the buffer, so a single ESC byte is the one case
  // that gets the shorter wait.
  return bytes_ == "\x1b" ? kLoneEscWaitMs : kSequenceWaitMs;
}

void KeyInput::Expire() {
  if (!bytes_.empty()) Decode(true);
}

bool KeyInput::Next(Key& key) {
  if (keys_.empty()) return false;
  key = keys_.front();
  keys_.pop_front();
  return true;
}

void KeyInput::Decode(bool final) {
  std::vector<Key> out;
  const size_t used = DecodeKeys(bytes_, final, out, extra_);
  bytes_.erase(0, final ? bytes_.size() : used);
  keys_.insert(keys_.end(), out.begin(), out.end());
}

}  // namespace platform
