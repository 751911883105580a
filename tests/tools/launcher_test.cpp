// The launcher as a player runs it: the data folder it makes ready from the
// bundled files, the game it starts there, and its options.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "tests/support/screen_fixture.h"

namespace fs = std::filesystem;

namespace {

using Files = std::map<std::string, std::string>;

using testkit::ReadFile;

void Write(const fs::path& dir, const Files& files) {
  fs::create_directories(dir);
  for (const auto& [name, bytes] : files) std::ofstream(dir / name, std::ios::binary) << bytes;
}

// Every file of a folder with its permissions, "name" -> "bytes|mode".
Files Contents(const fs::path& dir) {
  Files out;
  for (const auto& e : fs::directory_iterator(dir)) {
    struct stat st;
    stat(e.path().c_str(), &st);
    char mode[8];
    std::snprintf(mode, sizeof mode, "%o", static_cast<unsigned>(st.st_mode & 0777));
    out[e.path().filename().string()] = ReadFile(e.path()) + "|" + mode;
  }
  return out;
}

// The set-up record with colourWanted (bytes 56 and 57) set.
std::string SetupRecord(char colourWanted) {
  std::string s(72, '\7');
  s[56] = colourWanted;
  s[57] = 0;
  return s;
}

struct Result {
  int code;
  std::string out, err;
};

// The launcher with `args`, `env` set on top of a plain environment.
Result Launch(const std::string& work, const std::string& env, const std::string& args) {
  const std::string cmd = "env -i PATH=/usr/bin:/bin HOME='" + work +
                          "' LC_ALL=C.UTF-8 TERM=xterm " + env + " " VELMORA_LAUNCHER " " + args +
                          " >'" + work + "/out' 2>'" + work + "/err' </dev/null";
  const int status = std::system(cmd.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(work + "/out"),
          ReadFile(work + "/err")};
}

}  // namespace

TEST(Launcher, MakesTheFolderReadyAndStartsTheGameInIt) {
  umask(022);  // the permissions below are those a copy gets under it
  testkit::TempDir tmp;
  const fs::path bundle = fs::path(tmp.path()) / "bundle";
  Write(bundle, {{"setup.dat", SetupRecord(7)},
                 {"kvdata.rnd", "tables v2"},
                 {"NORMAL.ENV", "bundled environment"},
                 {"rnd.rnd", "bundled seed"},
                 {".hidden", "not part of the bundle"}});
  fs::permissions(bundle / "kvdata.rnd", fs::perms(0600));
  // The "game": notes the folder it was started in and its argument count.
  const fs::path game = fs::path(tmp.path()) / "game";
  Write(tmp.path(), {{"game", "#!/bin/sh\necho \"$(pwd) $#\" > started\n"}});
  fs::permissions(game, fs::perms(0755));

  const std::string kept = "|644";
  // A new folder: the bundle's files (not the hidden one) with the colour asked for.
  auto fresh = [](char colourWanted) {
    return Files{{"setup.dat", SetupRecord(colourWanted) + "|644"},
                 {"kvdata.rnd", "tables v2|600"},
                 {"NORMAL.ENV", "bundled environment|644"},
                 {"rnd.rnd", "bundled seed|644"}};
  };
  struct Case {
    const char* what;
    Files existing;  // empty: no folder yet
    std::string env, args;
    Files expected;  // besides "started"
  };
  const Case cases[] = {
      {"first start", {}, "", "", fresh(1)},
      {"monochrome asked for", {}, "", "--mono", fresh(0)},
      {"NO_COLOR", {{"setup.dat", SetupRecord(1)}}, "NO_COLOR=1", "", fresh(0)},
      {"a player's folder: own files kept, the game's files brought up to date",
       {{"PLAYER.DAT", "my roster"},
        {"one.sav", "my save"},
        {"rnd.rnd", "my seed"},
        {"NORMAL.ENV", "edited by the instructor"},
        {"kvdata.rnd", "tables v1"},
        {"setup.dat", "short"},
        {"notes.txt", "mine"}},
       "",
       "",
       {{"PLAYER.DAT", "my roster" + kept},
        {"one.sav", "my save" + kept},
        {"rnd.rnd", "my seed" + kept},
        {"NORMAL.ENV", "edited by the instructor" + kept},
        {"kvdata.rnd", "tables v2|600"},
        {"setup.dat", SetupRecord(1) + "|644"},
        {"notes.txt", "mine" + kept}}},
  };
  int n = 0;
  for (const Case& c : cases) {
    const fs::path dir = fs::path(tmp.path()) / ("player" + std::to_string(n++));
    if (!c.existing.empty()) Write(dir, c.existing);
    const Result run = Launch(tmp.path(),
                              c.env + " VELMORA_DIR='" + dir.string() + "' VELMORA_BUNDLED='" +
                                  bundle.string() + "' VELMORA_GAME='" + game.string() + "'",
                              c.args);
    ASSERT_EQ(run.code, 0) << c.what << ": " << run.err;
    Files got = Contents(dir);
    EXPECT_EQ(got["started"], fs::canonical(dir).string() + " 0\n|644") << c.what;
    got.erase("started");
    EXPECT_EQ(got, c.expected) << c.what;
  }
}

TEST(Launcher, OptionsAndAMissingBundle) {
  testkit::TempDir tmp;
  const std::string folder = " VELMORA_DIR='" + tmp.path() + "/data' VELMORA_GAME=true";
  struct Case {
    std::string env, args;
    int code;
    std::string out, err;  // texts the output and the errors must show
  } const cases[] = {
      {folder, "--help", 0, "Usage: velmora [--mono] [--web [--listen ADDR:PORT]] [--help] [--version]",
       ""},
      {folder, "--mono -V", 0, "velmora " VELMORA_VERSION "\n", ""},
      {folder, "--mono --bogus --help", 2, "", "unknown option: --bogus"},
      {folder + " VELMORA_BUNDLED=/nowhere", "", 1, "", "game files missing: /nowhere"},
      {folder, "--web --listen", 2, "", "--listen ADDR:PORT"},
  };
  for (const Case& c : cases) {
    const Result run = Launch(tmp.path(), c.env, c.args);
    EXPECT_EQ(run.code, c.code) << c.args << ": " << run.err;
    EXPECT_NE(run.out.find(c.out), std::string::npos) << c.args << ": " << run.out;
    EXPECT_NE(run.err.find(c.err), std::string::npos) << c.args << ": " << run.err;
  }
  EXPECT_FALSE(fs::exists(tmp.path() + "/data"));  // nothing made on any of these
}

TEST(Launcher, WebStartsTheServerForTheFolderWhateverTheTerminal) {
  testkit::TempDir tmp;
  const fs::path dir = fs::path(tmp.path()) / "data";
  // The "server": notes its arguments and the game and bundle it was handed.
  Write(tmp.path(), {{"server", "#!/bin/sh\necho \"$* | $VELMORA_GAME | $VELMORA_BUNDLED\" > \"$2/served\"\n"}});
  fs::permissions(fs::path(tmp.path()) / "server", fs::perms(0755));
  const std::string env = "LC_ALL=C TERM=dumb VELMORA_DIR='" + dir.string() + "' VELMORA_BUNDLED='" +
                          VELMORA_DATA_DIR "' VELMORA_GAME=/g VELMORA_SERVER='" + tmp.path() +
                          "/server'";
  const Result run = Launch(tmp.path(), env, "--web --mono --listen '[::1]:0'");
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(ReadFile(dir / "served"),
            "--dir " + dir.string() + " --listen [::1]:0 --mono | /g | " VELMORA_DATA_DIR "\n");
  EXPECT_EQ(ReadFile(dir / "setup.dat")[56], '\0');  // the folder is ready, in monochrome
}
