// velmora-script: runs the game on the headless back end with scripted keys.
//   velmora-script [--dir DIR] [--mono] SCRIPT
// Prints the pages the script asks for (snap, attrs), then the final page, and
// exits with the program's exit code, or 3 when the script ran out of keys while
// the program waited for one.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "platform/command_line.h"
#include "platform/headless.h"
#include "platform/stop_signals.h"
#include "shell/startup.h"

namespace {

void Usage(std::FILE* to) {
  std::fputs(
      "usage: velmora-script [--dir DIR] [--mono] SCRIPT\n"
      "Runs the game in DIR (default: the current folder) with the keys of SCRIPT\n"
      "('-' reads the script from standard input); --mono: a display without colour.\n"
      "Tokens: Up Down Left Right Home End Enter Esc Bksp Tab, \"text\" (typed),\n"
      "snap (the page as 25 lines of UTF-8, then --), attrs (attribute bytes in hex,\n"
      "then --), wait N (N seconds pass with no key); # starts a comment.\n"
      "Exit code: the program's, or 3 when the script runs out while the game waits for a key.\n",
      to);
}

// A script is a text of keys: a few megabytes are far more than any session.
constexpr size_t kScriptLimit = 16 << 20;

// The script from a regular file or, for "-", standard input; false with a
// message when it is something else, cannot be read or is too long.
bool ReadScript(const std::string& path, std::string& text) {
  std::ifstream file;
  if (path != "-") {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
      std::fprintf(stderr, "velmora-script: cannot read %s\n", path.c_str());
      return false;
    }
    if (!S_ISREG(st.st_mode)) {
      std::fprintf(stderr, "velmora-script: %s is not a file\n", path.c_str());
      return false;
    }
    file.open(path, std::ios::binary);
    if (!file) {
      std::fprintf(stderr, "velmora-script: cannot read %s\n", path.c_str());
      return false;
    }
  }
  std::istream& in = path == "-" ? std::cin : file;
  std::vector<char> buf(65536);
  text.clear();
  while (in.read(buf.data(), static_cast<std::streamsize>(buf.size())) || in.gcount() > 0) {
    text.append(buf.data(), static_cast<size_t>(in.gcount()));
    if (text.size() > kScriptLimit) {
      std::fprintf(stderr, "velmora-script: %s is longer than %zu bytes\n", path.c_str(),
                   kScriptLimit);
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir, scriptPath;
  bool mono = false;
  cli::Reader args(argc, argv, cli::Language::English);
  while (args.Next()) {
    const std::string a = args.Arg();
    if (a == "--dir") {
      if (!args.Value(dir)) {
        std::fprintf(stderr, "velmora-script: %s\n", args.Error().c_str());
        Usage(stderr);
        return 2;
      }
    } else if (a == "--mono") {
      mono = true;
    } else if (a == "--help" || a == "-h") {
      Usage(stdout);
      return 0;
    } else if (scriptPath.empty() && (a == "-" || a[0] != '-')) {
      scriptPath = a;
    } else {
      std::fprintf(stderr, "velmora-script: %s %s\n",
                   a[0] == '-' ? "unknown option" : "one script only:", a.c_str());
      Usage(stderr);
      return 2;
    }
  }
  if (scriptPath.empty()) {
    Usage(stderr);
    return 2;
  }
  std::string text;
  if (!ReadScript(scriptPath, text)) return 2;
  platform::Headless headless;
  headless.SetColourAvailable(!mono);
  if (!headless.Script(text)) {
    std::fprintf(stderr, "velmora-script: %s: %s\n", scriptPath.c_str(),
                 headless.LastError().c_str());
    return 2;
  }
  if (!dir.empty() && chdir(dir.c_str()) != 0) {
    std::fprintf(stderr, "velmora-script: cannot enter %s: %s\n", dir.c_str(),
                 std::strerror(errno));
    return 2;
  }
  platform::Install(&headless);
  // SIGHUP, SIGTERM and SIGINT end the program as they do on the terminal.
  platform::CatchStopSignals();
  int code;
  try {
    code = RunProgram();
  } catch (const platform::ScriptExhausted&) {
    code = 3;
  }
  std::fflush(stdout);
  std::string page = platform::SnapText(platform::VideoPage());
  std::fwrite(page.data(), 1, page.size(), stdout);
  std::fputs("--\n", stdout);
  std::fflush(stdout);
  platform::Install(nullptr);
  platform::RaiseStopSignal();
  return code;
}
