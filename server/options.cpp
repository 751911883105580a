/*
 * Turns the command line into Options and holds the usage text. ParseOptions looks at NO_COLOR,
 * then walks the arguments and writes into the caller's Options as it goes, so what is not given
 * keeps its default. It stops at the first argument refused, or at a request for help or the
 * version. A program built on the server joins in through `more` and through the two texts it
 * passes to Usage.
 */
#include "server/options.h"

#include <cstdlib>

#include "platform/command_line.h"

namespace server {
namespace {

// The longest grace period: a day.
constexpr int kMaxGraceSeconds = 24 * 3600;
// An idle connection kept longer than an hour only holds a descriptor.
constexpr int kMaxIdleSeconds = 3600;

}  // namespace

// Splits at the last colon, since an IPv6 address has colons of its own: "[::1]:8866" is cut at
// index 5 into "[::1]" and "8866", and the brackets then come off. "::1:8866" is refused. The two
// results are written only on success.
bool ParseListen(const std::string& text, std::string& address, unsigned short& port) {
  size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  std::string host = text.substr(0, colon);
  if (host.front() == '[') {
    // At least three characters, so that "[]" does not pass as an address.
    if (host.size() < 3 || host.back() != ']') return false;
    host = host.substr(1, host.size() - 2);
  } else if (host.find(':') != std::string::npos) {
    return false;  // an IPv6 address needs its brackets
  }
  // The port is digits only: an address is one word, with no blanks or sign in it.
  const std::string digits = text.substr(colon + 1);
  long long p;
  if (digits.find_first_not_of("0123456789") != std::string::npos ||
      !cli::ParseWhole(digits, 0, 65535, p))
    return false;
  // Whether the host is an IP address is not checked here; Server::Listen refuses a name such as
  // "localhost".
  address = host;
  // The range check makes this cast lossless: 70000 was refused above, where the cast alone would
  // give 4464.
  port = static_cast<unsigned short>(p);
  return true;
}

// Both added texts are put in as they are, so they must end with a line break or the next line of
// the usage runs on from them.
std::string Usage(const std::string& commands, const std::string& options) {
  return "velmora-server — игра VELMORA в браузере / the VELMORA game in a web browser\n"
         "\n"
         "Использование / Usage: velmora-server [--dir DIR] [--listen ADDR:PORT] [--grace SECONDS]\n"
         "                                      [--idle SECONDS] [--mono] [--help] [--version]\n" +
         commands +
         "\n"
         "  --dir DIR          папка данных игрока / the player's data folder\n"
         "                     (default: $VELMORA_DIR, $XDG_DATA_HOME/velmora or\n"
         "                     ~/.local/share/velmora, prepared as the velmora launcher does)\n"
         "  --listen ADDR:PORT адрес сервера / where to listen (default 127.0.0.1:8866;\n"
         "                     [::1]:PORT for IPv6, port 0 for any free port)\n"
         "  --grace SECONDS    сколько игра ждет закрытую страницу / how long a game waits\n"
         "                     for its page to come back before it is hung up (default 180)\n"
         "  --idle SECONDS     сколько ждет соединение без запроса / how long a connection\n"
         "                     may wait for its next request before it is closed (default 30)\n"
         "  --mono             монохромный экран / monochrome screen (also with NO_COLOR)\n" +
         options +
         "  --host NAME[:PORT] имя сервера / a Host name the server is reached by (repeat it);\n"
         "                     with --listen 0.0.0.0:PORT only these are accepted\n"
         "  --behind-proxy     TLS ends at a reverse proxy on this machine: Secure cookies,\n"
         "                     the student's address from X-Real-IP\n"
         "  --help, --version\n"
         "\n"
         "The page is served from $VELMORA_WEB (default: ../share/velmora-web beside the program);\n"
         "games run $VELMORA_GAME (default: velmora-game beside it) with the data files of\n"
         "$VELMORA_BUNDLED (default: ../share/velmora).\n";
}

Parsed ParseOptions(int argc, const char* const* argv, Options& o, std::string& error,
                    const MoreOptions& more) {
  const char* noColor = std::getenv("NO_COLOR");
  // NO_COLOR counts only when it is set and not empty.
  if (noColor && *noColor) o.colour = false;
  cli::Reader in(argc, argv, cli::Language::Both);
  auto refused = [&] {
    error = in.Error();
    return Parsed::kError;
  };
  while (in.Next()) {
    std::string v;
    if (in.Is("--help") || in.Is("-h")) return Parsed::kHelp;
    if (in.Is("--version") || in.Is("-V")) return Parsed::kVersion;
    if (in.Is("--mono")) {
      o.colour = false;
    } else if (in.Is("--dir")) {
      if (!in.Value(o.dir)) return refused();
      // An empty folder in Options means the launcher's default, so an empty value given by hand
      // is refused rather than taken for that.
      if (o.dir.empty()) {
        error = "--dir needs a folder";
        return Parsed::kError;
      }
    } else if (in.Is("--host")) {
      if (!in.Value(v)) return refused();
      // The slash and the @ catch a whole web address pasted in place of the name.
      if (v.empty() || v.size() > 255 || v.find_first_of(" \t/@") != std::string::npos) {
        error = "--host wants a name as browsers send it, e.g. velmora.school.example:443";
        return Parsed::kError;
      }
      // Repeated --host options add up, while a repeated --listen replaces the one before.
      o.hosts.push_back(v);
    } else if (in.Is("--behind-proxy")) {
      o.behindProxy = true;
    } else if (in.Is("--listen")) {
      if (!in.Value(v)) return refused();
      if (!ParseListen(v, o.address, o.port)) {
        error = "--listen wants ADDR:PORT (e.g. 127.0.0.1:8866 or [::1]:8866), not \"" + v + "\"";
        return Parsed::kError;
      }
    } else if (in.Is("--grace")) {
      if (!in.Whole(o.graceSeconds, 0, kMaxGraceSeconds)) return refused();
    } else if (in.Is("--idle")) {
      // Unlike the grace period this may not be 0, which would leave a connection no time to send
      // a request.
      if (!in.Whole(o.idleSeconds, 1, kMaxIdleSeconds)) return refused();
    } else if (!(more ? more(in) : in.Unknown())) {
      // Added options are asked about last, so they cannot take over one of the server's own
      // names.
      return refused();
    }
  }
  return Parsed::kRun;
}

}  // namespace server
