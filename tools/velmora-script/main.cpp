// velmora-script: runs the game on the headless back end with scripted keys.
//   velmora-script [--dir DIR] [--mono] SCRIPT
// Prints the pages the script asks for (snap, attrs), then the final page, and
// exits with the program's exit code, or 3 when the script ran out of keys while
// the program waited for one.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "platform/headless.h"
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

}  // namespace

int main(int argc, char** argv) {
  std::string dir, scriptPath;
  bool mono = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--dir" && i + 1 < argc) {
      dir = argv[++i];
    } else if (a == "--mono") {
      mono = true;
    } else if (a == "--help" || a == "-h") {
      Usage(stdout);
      return 0;
    } else if (scriptPath.empty() && (a == "-" || a[0] != '-')) {
      scriptPath = a;
    } else {
      std::fprintf(stderr, "velmora-script: %s %s\n",
                   a == "--dir"  ? "a value is needed after"
                   : a[0] == '-' ? "unknown option"
                                 : "one script only:",
                   a.c_str());
      Usage(stderr);
      return 2;
    }
  }
  if (scriptPath.empty()) {
    Usage(stderr);
    return 2;
  }
  std::ostringstream text;
  if (scriptPath == "-") {
    text << std::cin.rdbuf();
  } else {
    std::ifstream in(scriptPath, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "velmora-script: cannot read %s\n", scriptPath.c_str());
      return 2;
    }
    text << in.rdbuf();
  }
  platform::Headless headless;
  headless.SetColourAvailable(!mono);
  if (!headless.Script(text.str())) {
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
  platform::Install(nullptr);
  return code;
}
