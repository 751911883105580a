// The rules every request meets before it reaches a file or a game: which
// paths are served, which Host and Origin headers are accepted.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server {

// The file under `root` that a request target names, or nothing when the
// target is malformed or leaves the folder: percent-escapes are decoded once,
// and a decoded segment that is empty or starts with '.' ("..", ".", hidden
// files), a backslash or a NUL refuses the request; symbolic links must stay
// inside. "/" is index.html. The query string is ignored.
std::optional<std::string> ResolveStatic(const std::string& root, std::string_view target);

// The Content-Type of a served file by its extension.
std::string ContentType(std::string_view path);

// The path part of a target (before '?').
std::string_view TargetPath(std::string_view target);

// Whether a Host header names this server: one of `allowed` (host:port, case
// ignored); an empty list accepts any.
bool HostAllowed(std::string_view host, const std::vector<std::string>& allowed);

// Whether a WebSocket's Origin is this server's own page: http:// or https://
// followed by exactly the Host the request was sent to.
bool OriginAllowed(std::string_view origin, std::string_view host);

// Whether a Content-Type is JSON: application/json, case ignored, with
// parameters (charset) or none, and nothing else.
bool IsJsonType(std::string_view contentType);

// The Host values that name a server listening on address:port (for a
// loopback address also localhost); empty for a wildcard address.
std::vector<std::string> HostsFor(const std::string& address, unsigned short port);

}  // namespace server
