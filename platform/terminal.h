// The terminal back end: the page shown through ncursesw in UTF-8 and colour,
// keys decoded from the terminal's bytes.
#pragma once

#include <memory>

#include "platform/platform.h"

namespace platform {

// Takes over the terminal; the returned back end gives it back when destroyed,
// and a fatal signal gives it back too. Returns null when standard input or
// output is not a terminal.
std::unique_ptr<Backend> OpenTerminal();

}  // namespace platform
