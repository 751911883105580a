// The one place the server says what failed: a line on standard error with
// the time (UTC), what was being done and why it failed. Any thread may call it.
#pragma once

#include <string>

namespace server {

// "velmora-server: 2026-01-31T09:15:02Z what: why" (", why" left out when empty).
void Log(const std::string& what, const std::string& why = "");

}  // namespace server
