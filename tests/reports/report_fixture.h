// Report tests: a blank game record of a small company, and a way to run a
// screen against a key script and keep the pages it showed.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "data/game_record.h"
#include "platform/cp866.h"
#include "sim/game.h"
#include "tests/support/screen_fixture.h"
#include "ui/colours.h"

class ReportTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    std::memset(&CurrentGame().record, 0, sizeof CurrentGame().record);
    CurrentGame().record.baseYear = 1991;
    CurrentGame().record.monthCounter = 2;
    std::strcpy(CurrentGame().record.companyName, "ACME");
  }

  // Runs the screen with the script; every "snap" in it adds a page to snaps().
  template <typename F>
  void Run(const char* script, F screen) {
    printed.clear();
    ASSERT_TRUE(hl.Script(script)) << hl.LastError();
    screen();
    EXPECT_FALSE(hl.KeysLeft()) << "the screen returned before the script ended";
  }

  std::vector<std::string> Snaps() const {
    std::vector<std::string> pages;
    size_t from = 0, at;
    while ((at = printed.find("--\n", from)) != std::string::npos) {
      pages.push_back(printed.substr(from, at - from));
      from = at + 3;
    }
    return pages;
  }

};

using testkit::Fg;
using testkit::Text;
