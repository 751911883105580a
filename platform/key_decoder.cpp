/*
 * Turns the bytes a terminal sends into PC keys. KeyInput collects the bytes of each read and runs
 * DecodeKeys over them; finished keys go to a queue that Next empties, and an unfinished tail
 * stays in the buffer. The caller waits PendingWaitMs for more bytes, then calls Feed if some came
 * or Expire if none did. DecodeKeys itself keeps no state, so a tail is decoded again from its
 * first byte.
 */
#include "platform/key_decoder.h"

#include "platform/cp866.h"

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

// The key of a CSI or SS3 sequence by its final byte and first parameter.
Key CsiKey(char final, int param) {
  // A sequence not listed still gives one key, with scan code and character both 0, so its bytes
  // are not taken for typed text.
  switch (final) {
    case 'A': return Plain(scan::kUp);
    case 'B': return Plain(scan::kDown);
    case 'C': return Plain(scan::kRight);
    case 'D': return Plain(scan::kLeft);
    case 'H': return Plain(scan::kHome);
    case 'F': return Plain(scan::kEnd);
    case 'P': return Plain(59);  // F1..F4
    case 'Q': return Plain(60);
    case 'R': return Plain(61);
    case 'S': return Plain(62);
    case 'M': return Key{scan::kEnter, 13};  // keypad Enter in application mode
    case '~':
      switch (param) {
        case 1: case 7: return Plain(scan::kHome);
        case 4: case 8: return Plain(scan::kEnd);
        case 2: return Plain(82);                   // Insert
        case 3: return Key{scan::kDelete, 127};     // Delete acts as DEL
        case 5: return Plain(73);                   // Page Up
        case 6: return Plain(81);                   // Page Down
        default: return Plain(0);
      }
    default: return Plain(0);
  }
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

size_t DecodeKeys(std::string_view in, bool final, std::vector<Key>& out) {
  size_t i = 0;
  const size_t n = in.size();
  while (i < n) {
    auto c = static_cast<unsigned char>(in[i]);
    if (c == 0x1B) {
      if (i + 1 >= n) {
        // Returning the position of the ESC keeps it in the caller's buffer, since the next read
        // may turn it into a sequence.
        if (!final) return i;
        out.push_back(kEscKey);
        return n;
      }
      auto next = in[i + 1];
      if (next == '[' || next == 'O') {
        // CSI: parameters and intermediates, then a final byte 0x40..0x7E.
        size_t j = i + 2;
        // -1 means no digit seen yet.
        int param = -1;
        while (j < n && static_cast<unsigned char>(in[j]) >= 0x20 &&
               static_cast<unsigned char>(in[j]) < 0x40) {
          if (in[j] >= '0' && in[j] <= '9' && param < 1000) {
            // For ESC [ 1 5 ~ this goes from -1 to 1 to 15. The bound on `param` stops long runs
            // of digits from overflowing it.
            param = (param < 0 ? 0 : param * 10) + (in[j] - '0');
          } else if (in[j] == ';') {
            // In ESC [ 1 ; 5 A the 1 is kept and the 5 skipped. The inner loop halts on the last
            // parameter byte, and the step after it reaches the final byte.
            param = param < 0 ? 1 : param;  // modifiers after ';' are ignored
            // skip the rest of the parameters
            while (j + 1 < n && static_cast<unsigned char>(in[j + 1]) >= 0x20 &&
                   static_cast<unsigned char>(in[j + 1]) < 0x40)
              ++j;
          }
          ++j;
        }
        if (j >= n) {
          if (!final) return i;
          out.push_back(kEscKey);  // a broken sequence: keep the Esc, drop the rest
          return n;
        }
        auto fin = in[j];
        if (static_cast<unsigned char>(fin) < 0x40 || static_cast<unsigned char>(fin) > 0x7E) {
          out.push_back(kEscKey);
          // Only the ESC is used up, so the bytes after it are decoded again as ordinary input.
          i += 1;
          continue;
        }
        out.push_back(CsiKey(fin, param));
        i = j + 1;
        continue;
      }
      // ESC followed by something else (Alt+key or a quick Esc then a key).
      out.push_back(kEscKey);
      // The following byte gets its own round: ESC x gives Esc and then x, and ESC ESC [ A gives
      // Esc and then Up.
      ++i;
      continue;
    }
    if (c == 0x0D || c == 0x0A) {
      out.push_back(Key{scan::kEnter, 13});
      ++i;
      continue;
    }
    // Byte 127 from a terminal means Backspace here, whereas KeyForChar would make it Delete, so
    // this test has to come first.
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
    // UTF-8
    size_t len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (len == 0) {
      ++i;  // a stray continuation byte
      continue;
    }
    if (i + len > n) {
      if (!final) return i;
      return n;
    }
    // The mask keeps the payload bits of the lead byte, and each following byte adds six: D0 90
    // gives 0x10, then 0x410.
    char32_t cp = c & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
    bool ok = true;
    for (size_t k = 1; k < len; ++k) {
      auto cc = static_cast<unsigned char>(in[i + k]);
      if ((cc & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (!ok) {
      // Skips the lead byte alone, so that C3 41 still yields the letter A.
      ++i;
      continue;
    }
    uint8_t b;
    // The lower bound refuses ASCII written in an overlong form. Characters that CP866 lacks are
    // dropped without a key.
    if (cp >= 0x80 && cp866::FromUnicode(cp, b)) out.push_back(Key{0, b});
    i += len;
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
  const size_t used = DecodeKeys(bytes_, final, out);
  // A final pass empties the buffer, so PendingWaitMs answers -1 afterwards.
  bytes_.erase(0, final ? bytes_.size() : used);
  keys_.insert(keys_.end(), out.begin(), out.end());
}

}  // namespace platform
