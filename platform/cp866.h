// Code page 866 inside the game, UTF-8 at the edges. One table maps every byte
// to the character it shows on the screen; the reverse map comes from it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace cp866 {

// Unicode code point shown for a byte (0x00 shows as a blank).
char32_t ToUnicode(uint8_t byte);
// The byte for a code point; false when code page 866 has no such character.
bool FromUnicode(char32_t cp, uint8_t& byte);

// UTF-8 text to CP866 bytes; a character without a CP866 form becomes '?', and
// so does each part that is not UTF-8 (one '?' per refused part, see utf8::Next).
std::string FromUtf8(std::string_view utf8);
// CP866 bytes to UTF-8.
std::string ToUtf8(std::string_view cp866);
// Appends the UTF-8 form of one code point.
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace cp866

// Source literals in UTF-8 become game text through this one helper:
//   PrintAt(10, 35, CP("До Свидания . . ."), Colour(role::Text));
inline std::string CP(std::string_view utf8) { return cp866::FromUtf8(utf8); }
