// The terminal back end: the page shown through ncursesw in UTF-8 and colour,
// keys decoded from the terminal's bytes.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"

namespace platform {

// Takes over the terminal; the returned back end gives it back when destroyed,
// and a fatal signal gives it back too. Returns null, with `why` set to a
// short message in Russian and English for standard error, when standard
// input or output is not a terminal or the terminal cannot show the game:
// without cursor addressing (TERM unset, "dumb", or a description without
// it) the page collapses onto one line, and with a character set other than
// UTF-8 every Cyrillic letter and frame shows blank.
std::unique_ptr<Backend> OpenTerminal(std::string& why);

}  // namespace platform
