// A game played through velmora-server by a WebSocket client: the course ends
// in the player's folder with the same save as the same keys give velmora-script.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "tests/server/server_fixture.h"
#include "tests/support/screen_fixture.h"
#include "tests/support/session_keys.h"

namespace {

using servertest::Client;
using servertest::ServerProcess;

TEST(ServerSession, PlaysACourseAndSavesAsTheScriptDoes) {
  testkit::TempDir tmp;
  const std::string played = tmp.path() + "/played", scripted = tmp.path() + "/scripted";
  ServerProcess server({"--dir", played});
  Client client(server.port());
  ASSERT_TRUE(client.Play(testkit::ScriptKeys(testkit::kShortCourse), [] { return false; }));
  EXPECT_TRUE(client.ended);
  EXPECT_EQ(std::string("\0\0", 2), client.gameOverBody);  // exited with code 0
  EXPECT_TRUE(servertest::PageHas(client.page, "До Свидания . . ."));

  servertest::CopyData(scripted);
  std::ofstream(tmp.path() + "/course.txt") << testkit::kShortCourse;
  const std::string cmd = std::string(VELMORA_BINARY_DIR "/tools/velmora-script/velmora-script --dir ") +
                          scripted + " " + tmp.path() + "/course.txt >/dev/null";
  int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::string save = testkit::ReadFile(played + "/one.sav");
  EXPECT_EQ(9350u, save.size());
  EXPECT_EQ(testkit::ReadFile(scripted + "/one.sav"), save);
  EXPECT_EQ(testkit::ReadFile(scripted + "/PLAYER.DAT"), testkit::ReadFile(played + "/PLAYER.DAT"));
}

}  // namespace
