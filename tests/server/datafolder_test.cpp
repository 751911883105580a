// The data folder made ready in C++ is the folder the launcher script makes.
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "tests/server/server_fixture.h"
#include "tests/support/screen_fixture.h"
#include "tools/datafolder/datafolder.h"

namespace fs = std::filesystem;

namespace {

using Files = std::map<std::string, std::string>;

// Creates the folder if needed and replaces files of the same name. Binary mode keeps the bytes
// exactly as given.
void Write(const fs::path& dir, const Files& files) {
  fs::create_directories(dir);
  for (const auto& [name, bytes] : files) std::ofstream(dir / name, std::ios::binary) << bytes;
}

// Every file of a folder: its bytes and permissions.
Files Contents(const fs::path& dir) {
  // The map sorts by name, so two folders compare equal whatever order the directory is read in.
  Files out;
  for (const auto& e : fs::directory_iterator(dir)) {
    struct stat st;
    stat(e.path().c_str(), &st);
    // The mask drops the file type and keeps the permission bits, so a copy with the right bytes
    // but another mode still makes the folders differ.
    out[e.path().filename().string()] =
        servertest::ReadFile(e.path()) + "|mode " + std::to_string(st.st_mode & 07777);
  }
  return out;
}

// Each case starts two folders from the same files, prepares one with the launcher script and the
// other with the library, and compares the results. The script is thus the yardstick: a change to
// one side alone fails here.
TEST(DataFolder, PreparesTheFolderAsTheLauncherDoes) {
  testkit::TempDir tmp;
  const fs::path bundle = fs::path(tmp.path()) / "bundle";
  Write(bundle, {{"setup.dat", std::string(72, '\7')},
                 {"kvdata.rnd", "tables v2"},
                 {"NORMAL.ENV", "bundled environment"},
                 {"ROST.ENV", "second environment"},
                 {"PLAYER.DAT", "bundled roster"},
                 {"rnd.rnd", "bundled seed"},
                 {"one.sav", "bundled save"},
                 {".hidden", "not copied"}});
  // An unusual mode on one bundled file shows whether both sides treat permissions alike.
  fs::permissions(bundle / "kvdata.rnd", fs::perms(0600));
  struct Case {
    const char* what;
    Files existing;  // empty: the folder does not exist yet
    bool colour;
  };
  // The existing files cover names the bundle also has, one it lacks, a setup.dat of another
  // length and a name that differs only in letter case.
  const Case cases[] = {
      {"first run", {}, true},
      {"first run, monochrome", {}, false},
      {"a player's folder",
       {{"PLAYER.DAT", "my roster"},
        {"one.sav", "my save"},
        {"rnd.rnd", "my seed"},
        {"NORMAL.ENV", "edited by the instructor"},
        {"kvdata.rnd", "tables v1"},
        {"setup.dat", "short"},
        {"notes.txt", "the player's own"}},
       true},
      {"a player's folder, monochrome", {{"kvdata.rnd", "tables v2"}, {"Rnd.RND", "mixed case"}}, false},
  };
  int n = 0;
  for (const auto& c : cases) {
    const fs::path byScript = fs::path(tmp.path()) / ("script" + std::to_string(n));
    // The number goes up only here, after both paths have used it, so the two folders of a case
    // share it.
    const fs::path byLibrary = fs::path(tmp.path()) / ("library" + std::to_string(n++));
    // Without files the folder is not made, and each side has to create its own.
    if (!c.existing.empty()) {
      Write(byScript, c.existing);
      Write(byLibrary, c.existing);
    }
    // A terminal the launcher takes, whatever the environment the tests run in.
    const std::string cmd = "TERM=xterm LC_ALL=C.UTF-8 VELMORA_BUNDLED='" + bundle.string() + "' VELMORA_DIR='" +
                            byScript.string() + "' VELMORA_GAME=true " VELMORA_BINARY_DIR "/velmora" +
                            (c.colour ? "" : " --mono");
    int status = std::system(cmd.c_str());
    // The result of system() is a wait status, so a normal exit has to be established before the
    // exit code is read.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.what;
    std::string error;
    ASSERT_TRUE(datafolder::Prepare(bundle, byLibrary, c.colour, error)) << c.what << ": " << error;
    EXPECT_EQ(Contents(byScript), Contents(byLibrary)) << c.what;
  }
}

TEST(DataFolder, FindsTheFoldersAsTheLauncherDoes) {
  struct Case {
    std::map<std::string, std::string> env;
    std::string folder;
  };
  // VELMORA_DIR wins and is used as it stands; the other two get a subfolder added. An empty value
  // counts as not set and passes the choice on, and with nothing set the result is empty.
  const Case cases[] = {
      {{{"VELMORA_DIR", "/d"}, {"XDG_DATA_HOME", "/x"}, {"HOME", "/h"}}, "/d"},
      {{{"VELMORA_DIR", ""}, {"XDG_DATA_HOME", "/x"}, {"HOME", "/h"}}, "/x/velmora"},
      {{{"XDG_DATA_HOME", ""}, {"HOME", "/h"}}, "/h/.local/share/velmora"},
      {{}, ""},
  };
  for (const auto& c : cases) {
    // Lookups go through this function, so the test does not touch the process environment. The
    // pointer leads into the case's own map and stays valid while the case is in use.
    auto env = [&](const char* name) -> const char* {
      auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(c.folder, datafolder::PlayerFolder(env));
    // No case sets VELMORA_BUNDLED or VELMORA_GAME, so both paths come from the program's folder.
    // The ".." is kept, not resolved.
    EXPECT_EQ("/opt/bin/../share/velmora", datafolder::BundledFolder("/opt/bin", env));
    EXPECT_EQ("/opt/bin/velmora-game", datafolder::GameProgram("/opt/bin", env));
  }
  // With the two variables set, their values replace the paths derived from the program's folder.
  auto bundled = [](const char* n) -> const char* {
    return std::string(n) == "VELMORA_BUNDLED" ? "/b" : std::string(n) == "VELMORA_GAME" ? "/g" : nullptr;
  };
  EXPECT_EQ("/b", datafolder::BundledFolder("/opt/bin", bundled));
  EXPECT_EQ("/g", datafolder::GameProgram("/opt/bin", bundled));
}

TEST(DataFolder, AMissingBundleIsAnError) {
  testkit::TempDir tmp;
  std::string error;
  // The folder "none" is not created anywhere, so preparing must fail and give the reason in
  // error.
  EXPECT_FALSE(datafolder::Prepare(tmp.path() + "/none", tmp.path() + "/dir", true, error));
  EXPECT_NE(std::string::npos, error.find("game files missing")) << error;
}

}  // namespace
