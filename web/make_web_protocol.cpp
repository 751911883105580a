// make_web_protocol: the browser page's protocol.js, made at build time from the
// game's own definitions so that the page and the game cannot disagree: the
// stream protocol's header size and message kinds by name, how a GameOver
// says the game ended, the WebSocket close codes the page does not reconnect
// after, the signals by which the server stops a game, and the keys the page
// sends by their DOM name as [scan code, character].
//   make_web_protocol OUT_FILE
#include <csignal>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>

#include "platform/key_decoder.h"
#include "platform/stream_protocol.h"

namespace {

// "\n  const NAME = Object.freeze({ a: 1, b: 2 });" for a few named numbers.
std::string Table(const char* name, std::initializer_list<std::pair<const char*, int>> entries) {
  std::string js = std::string("\n  const ") + name + " = Object.freeze({";
  const char* sep = " ";
  for (const auto& [key, value] : entries) {
    js += sep;
    js += key;
    js += ": " + std::to_string(value);
    sep = ", ";
  }
  return js + " });";
}

std::string ProtocolJs() {
  std::string js =
      "// Made by the build (make_web_protocol) from the game's stream protocol and\n"
      "// key table: do not edit.\n\"use strict\";\n"
      "const VELMORA_PROTOCOL = (() => {\n"
      "  // A message: its kind (one byte), the body's length (16 bits little-endian), the body.\n"
      "  const headerSize = ";
  js += std::to_string(stream::kHeaderSize);
  js += ";\n  const kind = {";
  for (int b = 0; b < 256; ++b) {
    const std::string_view name = stream::KindName(static_cast<stream::Kind>(b));
    if (name.empty()) continue;
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02x,", b);
    js += "\n    ";
    js.append(name);
    js += ": ";
    js += hex;
  }
  js += "\n  };\n  // A GameOver body: how the game ended (these), then its exit code or signal.";
  js += Table("howEnded", {{"exited", static_cast<int>(stream::HowEnded::kExited)},
                           {"signalled", static_cast<int>(stream::HowEnded::kSignalled)}});
  js += "\n  // WebSocket close codes after which the page does not reconnect.";
  js += Table("close", {{"takenOver", stream::kCloseTakenOver}, {"refused", stream::kCloseRefused}});
  js += "\n  // The signals by which the server stops a game (it is saved first).";
  js += Table("signal", {{"hangUp", SIGHUP}, {"terminate", SIGTERM}});
  js += "\n  // [scan code, character] of each key by its DOM name.\n  const keys = {";
  for (const platform::BrowserKey& k : platform::BrowserKeys()) {
    js += "\n    ";
    js.append(k.name);
    js += ": [" + std::to_string(k.key.scan) + ", " + std::to_string(k.key.ch) + "],";
  }
  js +=
      "\n  };\n"
      "  for (const key of Object.values(keys)) Object.freeze(key);\n"
      "  return Object.freeze({ headerSize, kind: Object.freeze(kind), howEnded, close, signal,\n"
      "                         keys: Object.freeze(keys) });\n"
      "})();\n";
  return js;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: make_web_protocol OUT_FILE\n", stderr);
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary);
  out << ProtocolJs();
  out.close();
  if (!out) {
    std::fprintf(stderr, "make_web_protocol: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
