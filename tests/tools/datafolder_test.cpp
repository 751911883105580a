// Where the programs that start games find the player's folder, the bundle and
// the game; the folder's rules are tested through the launcher that uses them.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/support/screen_fixture.h"
#include "tools/datafolder/datafolder.h"

namespace {

TEST(DataFolder, FindsTheFoldersAsTheLauncherDoes) {
  struct Case {
    std::map<std::string, std::string> env;
    std::string folder;
  };
  // The cases run down the order of preference: VELMORA_DIR as it stands, then XDG_DATA_HOME, then
  // HOME, the last two with a subfolder added. An empty variable counts as unset, and with none
  // set the result is empty.
  const Case cases[] = {
      {{{"VELMORA_DIR", "/d"}, {"XDG_DATA_HOME", "/x"}, {"HOME", "/h"}}, "/d"},
      {{{"VELMORA_DIR", ""}, {"XDG_DATA_HOME", "/x"}, {"HOME", "/h"}}, "/x/velmora"},
      {{{"XDG_DATA_HOME", ""}, {"HOME", "/h"}}, "/h/.local/share/velmora"},
      {{}, ""},
  };
  for (const auto& c : cases) {
    // Stands in for getenv: null for an unset name, but an empty string for one set to nothing.
    auto env = [&](const char* name) -> const char* {
      auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(c.folder, datafolder::PlayerFolder(env));
    // No case sets the overrides, so both paths derive from the program's folder, with the ".."
    // left unresolved.
    EXPECT_EQ("/opt/bin/../share/velmora", datafolder::BundledFolder("/opt/bin", env));
    EXPECT_EQ("/opt/bin/velmora-game", datafolder::GameProgram("/opt/bin", env));
  }
  auto bundled = [](const char* n) -> const char* {
    return std::string(n) == "VELMORA_BUNDLED" ? "/b" : std::string(n) == "VELMORA_GAME" ? "/g" : nullptr;
  };
  // An override replaces the whole path, and the program's folder plays no part.
  EXPECT_EQ("/b", datafolder::BundledFolder("/opt/bin", bundled));
  EXPECT_EQ("/g", datafolder::GameProgram("/opt/bin", bundled));
}

TEST(DataFolder, AMissingBundleIsAnError) {
  testkit::TempDir tmp;
  std::string error;
  EXPECT_FALSE(datafolder::Prepare(tmp.path() + "/none", tmp.path() + "/dir", true, error));
  EXPECT_NE(std::string::npos, error.find("game files missing")) << error;
}

}  // namespace
