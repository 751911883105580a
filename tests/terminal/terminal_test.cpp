// The real game on a pseudo-terminal: the bytes that reach the terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "tests/support/screen_fixture.h"
#include "tools/ptybench/pty_program.h"

namespace {

namespace fs = std::filesystem;

class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const fs::directory_entry& e : fs::directory_iterator(VELMORA_DATA_DIR))
      fs::copy_file(e.path(), fs::path(dir.path()) / e.path().filename());
    ptybench::Launch launch;
    launch.argv = {VELMORA_GAME_PROGRAM};
    launch.dir = dir.path();
    std::string error;
    ASSERT_TRUE(game.Start(launch, error)) << error;
    ASSERT_FALSE(Step("", "Русская").timedOut);  // the title page
  }

  // Types keys (velmora-script style names, or text) and returns what came back.
  ptybench::Output Step(const std::string& keys, const std::string& until = "") {
    std::string bytes;
    if (!ptybench::KeyBytes(keys, bytes)) bytes = keys;
    const double at = ptybench::NowMs();
    if (!bytes.empty()) game.Send(bytes);
    ptybench::Until u;
    u.text = until;
    return game.Read(at, u);
  }

  // From the title to the main screen of a new game in the standard course.
  void ToMainScreen() {
    for (const char* key : {"Enter", "Enter", "АННА", "Enter", "Right", "Enter", "Enter", "Enter"})
      Step(key);
    ASSERT_FALSE(Step("Enter", "ГЛАВНОЕ").timedOut);
  }

  testkit::TempDir dir;
  ptybench::PtyProgram game;
};

bool Has(const ptybench::Output& out, const std::string& text) {
  return out.bytes.find(text) != std::string::npos;
}

}  // namespace

TEST_F(TerminalTest, FullRedrawSendsTheWholeScreen) {
  ToMainScreen();
  const ptybench::Output redraw = Step("!");
  EXPECT_TRUE(Has(redraw, "\x1b[2J")) << "the terminal is cleared first";
  for (const char* text : {"ГЛАВНОЕ", "Финансовый", "Таблица", "Отчеты", "Выберите"})
    EXPECT_TRUE(Has(redraw, text)) << text;
}

TEST_F(TerminalTest, TheMessageOfTheCoursesEndIsShownWhileItsWorkRuns) {
  ToMainScreen();
  for (const char* key : {"Esc", "Enter", "Enter"}) Step(key);  // leave without saving: Да
  const ptybench::Output end = Step("Esc", "Отчет о курсе");    // the history closed
  ASSERT_FALSE(end.timedOut);
  const size_t message = end.bytes.find("Обновление");
  ASSERT_NE(message, std::string::npos);
  EXPECT_LT(message, end.bytes.find("Отчет о курсе"));
}

// Esc typed alone is taken as the key after a short wait for more bytes of a
// sequence: the screen answers it about as soon as any other key.
TEST_F(TerminalTest, ALoneEscIsAnsweredWithoutAWaitOneNotices) {
  ToMainScreen();
  double fastest = 1e9;
  for (int i = 0; i < 3; ++i) {
    Step("Right");  // the departments
    ASSERT_FALSE(Step("Enter", "ФИНАНСОВЫЙ ОТДЕЛ").timedOut);
    const ptybench::Output back = Step("Esc", "ГЛАВНОЕ");
    ASSERT_FALSE(back.timedOut) << "back on the main screen";
    fastest = std::min(fastest, back.firstMs);
  }
  EXPECT_LT(fastest, 250) << "milliseconds from Esc to the first byte of the main screen";
}
