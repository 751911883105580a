// A short course in script tokens: past the title, a new player, a new game in
// the first environment, one month (its end-of-month pages closed with Esc),
// then "Сохранение и выход" and yes.
#pragma once

#include <string>
#include <vector>

#include "platform/headless.h"

namespace testkit {

inline constexpr const char* kShortCourse =
    "Enter Enter \"АННА СМИРНОВА\" Enter Right Enter Enter Enter Enter "
    "Home Enter Esc Esc Esc Esc Esc Esc Esc Esc "
    "Home Down Down Down Down Down Down Enter Enter";

// The keys of a script, in order.
inline std::vector<platform::Key> ScriptKeys(const char* script) {
  return platform::ScriptKeys(script);
}

}  // namespace testkit
