// velmora-server's command line: the server's options, and those a program built on it adds.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/command_line.h"

namespace server {

struct Options {
  std::string address = "127.0.0.1";
  unsigned short port = 8866;
  std::string dir;        // the player's data folder (empty: the launcher's default)
  std::vector<std::string> hosts;  // more Host names accepted (--host)
  bool behindProxy = false;        // TLS ended by a reverse proxy on this machine
  int graceSeconds = 180;  // a dropped page's game waits this long
  int idleSeconds = 30;    // a connection waiting for its next request is closed after this
  bool colour = true;
};

enum class Parsed { kRun, kHelp, kVersion, kError };

// Options of a program built on the server (the class's): asked about each
// argument the server does not know, it reads it (with its value) and returns
// true, or returns false with the reader's error set (in.Unknown() when it
// does not know it either).
using MoreOptions = std::function<bool(cli::Reader& in)>;

// Reads the arguments; kError with a message in `error`.
Parsed ParseOptions(int argc, const char* const* argv, Options& options, std::string& error,
                    const MoreOptions& more = {});

// "ADDR:PORT" or "[ADDR]:PORT" (IPv6); false when malformed.
bool ParseListen(const std::string& text, std::string& address, unsigned short& port);

// The usage text; a program built on the server puts in its own commands
// (after the usage line) and options (after the display's).
std::string Usage(const std::string& commands = "", const std::string& options = "");

}  // namespace server
