#include "platform/utf8.h"

#include <cstdint>

namespace utf8 {

Step Next(std::string_view text, size_t at) {
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[at + k]); };
  const uint8_t lead = byte(0);
  if (lead < 0x80) return {Status::Ok, lead, 1};
  size_t extra;
  char32_t cp;
  // The range of the second byte narrows for some leads: that is what refuses
  // overlong forms (E0, F0), surrogates (ED) and code points past U+10FFFF (F4).
  uint8_t low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1, cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2, cp = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3, cp = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {Status::Invalid, 0, 1};  // C0, C1, F5..FF and continuation bytes
  }
  for (size_t k = 1; k <= extra; ++k) {
    if (at + k >= text.size()) return {Status::Truncated, 0, k};
    const uint8_t b = byte(k);
    if (b < low || b > high) return {Status::Invalid, 0, k};
    low = 0x80, high = 0xBF;
    cp = (cp << 6) | (b & 0x3F);
  }
  return {Status::Ok, cp, extra + 1};
}

bool Decode(std::string_view text, std::u32string& out) {
  out.clear();
  for (size_t i = 0; i < text.size();) {
    const Step s = Next(text, i);
    if (s.status != Status::Ok) return false;
    out += s.cp;
    i += s.length;
  }
  return true;
}

}  // namespace utf8
