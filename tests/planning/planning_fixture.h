// A screen test over a game record cleared for each case, with readers for
// the trimmed text of a screen area.
#pragma once

#include <string>

#include "data/game_record.h"
#include "sim/game.h"
#include "tests/support/screen_fixture.h"

class PlanningScreenTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    CurrentGame().record = GameRecord{};
    CurrentGame().record.monthCounter = 5;
    CurrentGame().record.baseYear = 1991;
  }
  // Runs a screen with the keys of the script; a screen that asks for more
  // keys than the script has fails the test.
  template <typename Screen>
  void Run(const char* script, Screen screen) {
    ASSERT_TRUE(hl.Script(script)) << hl.LastError();
    try {
      screen();
    } catch (const platform::ScriptExhausted&) {
      ADD_FAILURE() << "the screen wanted more keys than: " << script;
    }
    EXPECT_FALSE(hl.KeysLeft()) << "keys left over from: " << script;
  }
  static std::string Trimmed(int row, int col, int len) {
    std::string s = testkit::Text(row, col, len);
    const size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
  }
  static void SetName(int k, const char* utf8);
};
