// Requests a server answers beyond the page's files and the game's WebSocket
// (the class server's logins, pages and dashboard). The answer may come later,
// on the server's thread.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "server/access.h"

namespace server {

struct Reply {
  unsigned status = 200;
  std::string contentType = "text/plain; charset=utf-8";
  std::string body;
  // Set-Cookie, Location, or a Content-Security-Policy of its own.
  std::vector<std::pair<std::string, std::string>> headers;
};
using Respond = std::function<void(Reply)>;

class Routes {
 public:
  virtual ~Routes() = default;
  // True when the request is one of its own; `respond` is called once, now or later.
  // `peer` is the address the connection came from.
  virtual bool Handle(const Request& request, const std::string& peer, Respond respond) = 0;
};

}  // namespace server
