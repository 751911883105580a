// velmora: starts the game in the player's data folder, made on the first run
// from the bundled data files and brought up to date at every start. It runs
// no other program and replaces itself with the game, so that a start costs
// about what the game's own start costs. With --web it replaces itself with
// velmora-server for the folder instead.
#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/command_line.h"
#include "tools/datafolder/datafolder.h"

namespace {

const char* const kUsage =
    "velmora " VELMORA_VERSION
    " — деловая игра: вы президент производственной компании.\n"
    "velmora " VELMORA_VERSION
    " — a business game: you are the president of a manufacturing company.\n"
    "\n"
    "Использование / Usage: velmora [--mono] [--web [--listen ADDR:PORT]] [--help] [--version]\n"
    "\n"
    "  --mono      монохромный экран / monochrome screen (так же при NO_COLOR / also with "
    "NO_COLOR)\n"
    "  --web       игра в браузере: запускает velmora-server и печатает адрес /\n"
    "              play in a web browser: starts velmora-server and prints the address\n"
    "  --listen ADDR:PORT  адрес сервера / where the server listens (default 127.0.0.1:8866)\n"
    "  --help      эта справка / this help\n"
    "  --version   версия / version\n"
    "\n"
    "Нужен терминал с UTF-8 не меньше 80×25 / Needs a UTF-8 terminal of 80×25 or more.\n"
    "\n"
    "Игры хранятся в / Games are kept in: $VELMORA_DIR, $XDG_DATA_HOME/velmora\n"
    "или / or ~/.local/share/velmora. Список игроков, сохраненные игры и rnd.rnd\n"
    "никогда не перезаписываются / The roster, saved games and rnd.rnd are never "
    "overwritten.\n";

bool Set(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0';
}

// The game draws Cyrillic letters and frames in UTF-8 with cursor addressing:
// without them the screen stays nearly blank, so say why before it starts.
bool TerminalFits() {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0) {
    const std::string shown = term != nullptr && *term != '\0' ? term : "";
    std::fprintf(stderr, "velmora: терминалу нужна адресация курсора (сейчас TERM=%s)\n",
                 shown.empty() ? "<пусто>" : shown.c_str());
    std::fprintf(stderr,
                 "velmora: the terminal must address the cursor (TERM=%s now), e.g. "
                 "TERM=xterm-256color\n",
                 shown.empty() ? "<unset>" : shown.c_str());
    return false;
  }
  // The character set of the locale the game will run in.
  std::setlocale(LC_CTYPE, "");
  const std::string charset = nl_langinfo(CODESET);
  if (charset != "UTF-8") {
    std::fprintf(stderr,
                 "velmora: нужна кодировка UTF-8 (сейчас %s), например: export LANG=C.UTF-8\n",
                 charset.c_str());
    std::fprintf(stderr,
                 "velmora: the locale must use UTF-8 (%s now), for example: export LANG=C.UTF-8\n",
                 charset.c_str());
    return false;
  }
  return true;
}

// Replaces the launcher with `program` and its arguments; a name without a
// slash is looked up on PATH, as a shell's exec would. Returns only on failure.
int Exec(const std::string& program, std::vector<std::string> args) {
  args.insert(args.begin(), program);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  execvp(program.c_str(), argv.data());
  const int why = errno;
  std::fprintf(stderr, "velmora: %s: %s\n", program.c_str(), std::strerror(why));
  return why == ENOENT ? 127 : 126;
}

}  // namespace

int main(int argc, char** argv) {
  bool mono = Set("NO_COLOR");
  bool web = false;
  std::vector<std::string> listen;  // the server's --listen and its value, when given
  cli::Reader options(argc, argv, cli::Language::Both);
  while (options.Next()) {
    const std::string arg = options.Arg();
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--version" || arg == "-V") {
      std::puts("velmora " VELMORA_VERSION);
      return 0;
    }
    if (arg == "--mono") {
      mono = true;
      continue;
    }
    if (arg == "--web") {
      web = true;
      continue;
    }
    if (arg == "--listen") {
      std::string where;
      if (!options.Value(where)) {
        std::fputs("velmora: --listen ADDR:PORT\n", stderr);
        return 2;
      }
      listen = {"--listen", where};
      continue;
    }
    std::fprintf(stderr, "velmora: неизвестный параметр / unknown option: %s\n", arg.c_str());
    std::fputs("velmora --help\n", stderr);
    return 2;
  }
  // In a browser the page draws the game: the terminal does not matter.
  if (!web && !TerminalFits()) return 1;

  const std::string here = datafolder::ProgramFolder();
  const std::string bundled = datafolder::BundledFolder(here);
  const std::string game = datafolder::GameProgram(here);
  const std::string dir = datafolder::PlayerFolder();
  if (dir.empty()) {
    std::fputs("velmora: не задан HOME / HOME is not set\n", stderr);
    return 1;
  }
  std::error_code ec;
  if (!std::filesystem::is_directory(bundled, ec)) {
    std::fprintf(stderr, "velmora: нет файлов игры / game files missing: %s\n", bundled.c_str());
    return 1;
  }
  std::string error;
  if (!datafolder::Prepare(bundled, dir, !mono, error)) {
    std::fprintf(stderr, "velmora: %s\n", error.c_str());
    return 1;
  }
  if (web) {
    // The server starts the same game with the same bundle for each page.
    setenv("VELMORA_GAME", game.c_str(), 1);
    setenv("VELMORA_BUNDLED", bundled.c_str(), 1);
    std::vector<std::string> args = {"--dir", dir};
    args.insert(args.end(), listen.begin(), listen.end());
    if (mono) args.push_back("--mono");
    const char* server = std::getenv("VELMORA_SERVER");
    return Exec(server != nullptr && *server != '\0' ? server : here + "/velmora-server", args);
  }
  if (chdir(dir.c_str()) != 0) {
    std::fprintf(stderr, "velmora: %s: %s\n", dir.c_str(), std::strerror(errno));
    return 1;
  }
  return Exec(game, {});
}
