// The one UTF-8 decoder: strict, as the standard defines well-formed text.
// Refused are overlong forms, surrogates (U+D800..U+DFFF), code points above
// U+10FFFF, stray continuation bytes, bytes that never start a sequence and
// sequences cut short.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace utf8 {

enum class Status {
  Ok,         // `cp` holds the code point, `length` its bytes
  Truncated,  // the text ends inside a sequence that was well-formed so far
  Invalid,    // not UTF-8; `length` bytes (at least one) make the refused part
};

struct Step {
  Status status;
  char32_t cp;  // meaningful when Ok
  size_t length;
};

// Decodes the sequence that starts at text[at] (at < text.size()). A refused
// part is the longest start of a sequence that was still well-formed, or one
// byte, so a reader that skips `length` bytes and goes on replaces each fault
// once. A Truncated part's length is the bytes left.
Step Next(std::string_view text, size_t at);

// The code points of the whole text; false (and `out` unspecified) on any fault.
bool Decode(std::string_view text, std::u32string& out);

}  // namespace utf8
