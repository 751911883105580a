// Terminal input bytes to PC keys (scan code and character).
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace platform {

// Decodes the whole keys at the front of `bytes` into `out` and returns the
// number of bytes used. With `final` false an incomplete escape or UTF-8
// sequence is left for later; with `final` true (the time-out passed, nothing
// more is coming) a lone ESC is the Esc key and an incomplete sequence is dropped.
size_t DecodeKeys(std::string_view bytes, bool final, std::vector<Key>& out);

// The key for a CP866 character, with the scan code of its key on a PC keyboard
// (0 for characters without an ASCII key).
Key KeyForChar(uint8_t ch);

}  // namespace platform
