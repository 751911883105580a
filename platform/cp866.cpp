/*
 * Converts between one-byte screen characters and Unicode with a single 256-entry table. ToUnicode
 * and ToUtf8 index the table directly; FromUnicode and FromUtf8 use a reverse map derived from it
 * on first use, so a changed entry affects both directions. The directions are not exact mirrors:
 * codes 0x01 to 0x1F have glyphs in the table, yet inside texts they pass through as control
 * characters.
 */
#include "platform/cp866.h"

#include <array>
#include <unordered_map>

#include "platform/utf8.h"

namespace cp866 {
namespace {

// Byte -> code point. 0x01..0x1F and 0x7F are the PC screen glyphs; 0x80..0xFF
// the Cyrillic code page with the box and block characters of the PC set.
constexpr char32_t kTable[256] = {
    U' ',    U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
    U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
    U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    U'p', U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}', U'~',
    U'\u2302',
    // 0x80: А..Я
    U'А', U'Б', U'В', U'Г', U'Д', U'Е', U'Ж', U'З', U'И', U'Й', U'К', U'Л', U'М', U'Н', U'О', U'П',
    U'Р', U'С', U'Т', U'У', U'Ф', U'Х', U'Ц', U'Ч', U'Ш', U'Щ', U'Ъ', U'Ы', U'Ь', U'Э', U'Ю', U'Я',
    // 0xA0: а..п
    U'а', U'б', U'в', U'г', U'д', U'е', U'ж', U'з', U'и', U'й', U'к', U'л', U'м', U'н', U'о', U'п',
    // 0xB0: shades and box drawing
    U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',
    U'└', U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
    U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
    // 0xE0: р..я
    U'р', U'с', U'т', U'у', U'ф', U'х', U'ц', U'ч', U'ш', U'щ', U'ъ', U'ы', U'ь', U'э', U'ю', U'я',
    // 0xF0
    U'Ё', U'ё', U'Є', U'є', U'Ї', U'ї', U'Ў', U'ў', U'°', U'∙', U'·', U'√', U'№', U'¤', U'■',
    U'\u00A0',
};
static_assert(sizeof(kTable) / sizeof(kTable[0]) == 256);

// Built once, on the first call, and kept until the process ends, so the returned reference stays
// valid even during static destruction.
const std::unordered_map<char32_t, uint8_t>& Reverse() {
  static const auto* map = [] {
    auto* m = new std::unordered_map<char32_t, uint8_t>();
    // Counting down lets the lowest byte win when a character appears twice. Byte 0 is left out,
    // since its blank belongs to 0x20.
    for (int b = 255; b >= 1; --b) (*m)[kTable[b]] = static_cast<uint8_t>(b);
    return m;
  }();
  return *map;
}

}  // namespace

char32_t ToUnicode(uint8_t byte) { return kTable[byte]; }

// Screen glyphs come back to their low bytes, for example U+263A to 0x01, while U+000A stays 0x0A.
// On false, byte is left as it was.
bool FromUnicode(char32_t cp, uint8_t& byte) {
  if (cp < 0x80) {  // ASCII, control characters included, stays as it is
    byte = static_cast<uint8_t>(cp);
    return true;
  }
  const auto& m = Reverse();
  auto it = m.find(cp);
  if (it == m.end()) return false;
  byte = it->second;
  return true;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    // Two bytes carry 5 and 6 bits: U+0416 gives 0xD0 0x96.
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // Three bytes carry 4, 6 and 6 bits: U+2588 gives 0xE2 0x96 0x88.
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string FromUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const utf8::Step s = utf8::Next(text, i);
    uint8_t b;
    out += s.status == utf8::Status::Ok && FromUnicode(s.cp, b) ? static_cast<char>(b) : '?';
    // Progress rests on s.length alone, so it must be at least 1 even for a refused part, or the
    // loop would not end.
    i += s.length;
  }
  return out;
}

std::string ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (char ch : text) {
    // char may be signed: without the cast, Cyrillic bytes could compare as below 0x20 and pass
    // through unconverted.
    auto b = static_cast<uint8_t>(ch);
    // Control characters inside texts (line feeds of messages) pass through.
    if (b < 0x20 && b != 0) {
      out += ch;
    } else {
      // Byte 0 comes here too and becomes a space; 0x7F becomes U+2302.
      AppendUtf8(out, kTable[b]);
    }
  }
  return out;
}

}  // namespace cp866
