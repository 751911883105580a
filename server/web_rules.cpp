/*
 * Turns a request target into a file to serve, and judges the Host, Origin and Content-Type
 * headers. A target goes through TargetPath, Decode, a check of its segments and then the file
 * system, and a failure at any of these steps yields no file. The header checks compare whole
 * strings after lowering the header's case; HostsFor builds its list in the form that HostAllowed
 * compares against. Nothing is kept between calls.
 */
#include "server/web_rules.h"

#include <climits>
#include <cstdlib>
#include <filesystem>

namespace server {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Makes one pass, so text produced by an escape is not decoded again: "%2e" gives 2 * 16 + 14 =
// 46, a dot, while "%252e" gives the text "%2e". A cut-off or non-hex escape returns false, and
// `out` may then hold the part before it.
bool Decode(std::string_view in, std::string& out) {
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '%') {
      out += in[i];
      continue;
    }
    if (i + 2 >= in.size()) return false;
    int hi = HexDigit(in[i + 1]), lo = HexDigit(in[i + 2]);
    if (hi < 0 || lo < 0) return false;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return true;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool IsLoopback(const std::string& address) {
  return address == "::1" || address.rfind("127.", 0) == 0 || address == "localhost";
}

}  // namespace

std::string_view TargetPath(std::string_view target) {
  size_t q = target.find_first_of("?#");
  return q == std::string_view::npos ? target : target.substr(0, q);
}

std::optional<std::string> ResolveStatic(const std::string& root, std::string_view target) {
  std::string_view path = TargetPath(target);
  if (path.empty() || path[0] != '/') return std::nullopt;
  std::string decoded;
  if (!Decode(path, decoded)) return std::nullopt;
  if (decoded == "/") decoded = "/index.html";
  if (decoded.find('\0') != std::string::npos || decoded.find('\\') != std::string::npos)
    return std::nullopt;
  // Every segment a plain name: no "", ".", ".." or hidden file.
  for (size_t at = 1; at <= decoded.size();) {
    size_t end = decoded.find('/', at);
    if (end == std::string::npos) end = decoded.size();
    // A trailing slash is refused too: in "/a/" the last round starts at 3, the length, so `end`
    // equals `at`. That test comes first, so decoded[at] is read only for a segment with
    // characters.
    if (end == at || decoded[at] == '.') return std::nullopt;
    at = end + 1;
  }
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path base = fs::canonical(root, ec);
  if (ec) return std::nullopt;
  fs::path file = fs::canonical(base / decoded.substr(1), ec);
  if (ec || !fs::is_regular_file(file, ec)) return std::nullopt;
  // A symbolic link inside may still point out of the folder.
  std::string b = base.string() + "/", f = file.string();
  // The slash ending `b` makes this a test of the folder rather than of how its name begins: with
  // the base /srv/web, the file /srv/web2/x does not match "/srv/web/".
  if (f.compare(0, b.size(), b) != 0) return std::nullopt;
  return f;
}

std::string ContentType(std::string_view path) {
  struct Type {
    std::string_view ext, type;
  };
  static constexpr Type kTypes[] = {
      {".html", "text/html; charset=utf-8"}, {".js", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},   {".png", "image/png"},
      {".txt", "text/plain; charset=utf-8"}, {".ico", "image/x-icon"},
  };
  for (const auto& t : kTypes)
    if (path.size() >= t.ext.size() && path.substr(path.size() - t.ext.size()) == t.ext)
      return std::string(t.type);
  return "application/octet-stream";
}

bool HostAllowed(std::string_view host, const std::vector<std::string>& allowed) {
  // An empty header is refused even when the list is empty. Below, only the header is lowered, so
  // the entries must already be in lower case, as HostsFor gives them.
  if (allowed.empty()) return !host.empty();
  std::string h = Lower(host);
  for (const auto& a : allowed)
    if (h == a) return true;
  return false;
}

bool OriginAllowed(std::string_view origin, std::string_view host) {
  if (host.empty()) return false;
  const std::string o = Lower(origin), h = Lower(host);
  for (std::string_view scheme : {"http://", "https://"})
    if (o.size() == scheme.size() + h.size() && o.compare(0, scheme.size(), scheme) == 0 &&
        o.compare(scheme.size(), std::string::npos, h) == 0)
      return true;
  return false;
}

bool IsJsonType(std::string_view contentType) {
  std::string_view type = contentType.substr(0, contentType.find(';'));
  while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) type.remove_suffix(1);
  while (!type.empty() && (type.front() == ' ' || type.front() == '\t')) type.remove_prefix(1);
  return Lower(type) == "application/json";
}

// For example, ::1 with port 8080 gives "[::1]:8080" and "localhost:8080".
std::vector<std::string> HostsFor(const std::string& address, unsigned short port) {
  if (address == "0.0.0.0" || address == "::") return {};
  std::string p = ":";
  p += std::to_string(port);
  // An IPv6 address stands in brackets in a Host header.
  std::string named = address.find(':') != std::string::npos ? "[" : "";
  named += address;
  if (address.find(':') != std::string::npos) named += ']';
  named += p;
  std::vector<std::string> hosts{Lower(named)};
  if (IsLoopback(address)) hosts.push_back("localhost" + p);
  return hosts;
}

}  // namespace server
