// velmora-server's command line.
#pragma once

#include <string>
#include <vector>

namespace server {

struct Options {
  std::string address = "127.0.0.1";
  unsigned short port = 8866;
  std::string dir;        // the player's data folder (empty: the launcher's default)
  std::string classFolder;         // a class's folder: serve its students instead
  std::vector<std::string> hosts;  // more Host names accepted (--host)
  bool behindProxy = false;        // TLS ended by a reverse proxy on this machine
  int graceSeconds = 180;  // a dropped page's game waits this long
  int idleSeconds = 30;    // a connection waiting for its next request is closed after this
  bool colour = true;
};

enum class Parsed { kRun, kHelp, kVersion, kError };

// Reads the arguments; kError with a message in `error`.
Parsed ParseOptions(int argc, const char* const* argv, Options& options, std::string& error);

// "ADDR:PORT" or "[ADDR]:PORT" (IPv6); false when malformed.
bool ParseListen(const std::string& text, std::string& address, unsigned short& port);

std::string Usage();

}  // namespace server
