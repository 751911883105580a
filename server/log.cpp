#include "server/log.h"

#include <cstdio>
#include <ctime>

namespace server {

void Log(const std::string& what, const std::string& why) {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char at[32];
  std::strftime(at, sizeof at, "%Y-%m-%dT%H:%M:%SZ", &utc);
  // One write a line, so that lines of several threads do not mix.
  const std::string line = std::string("velmora-server: ") + at + " " + what + (why.empty() ? "" : ": " + why) + "\n";
  std::fputs(line.c_str(), stderr);
}

}  // namespace server
