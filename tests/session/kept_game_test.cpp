// A game in play survives whatever ends the program: it is the player's saved
// game after every month, and SIGHUP, SIGTERM and SIGINT keep it as it stands.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "data/game_record.h"
#include "platform/cp866.h"
#include "platform/stop_signals.h"
#include "shell/startup.h"
#include "tests/session/session_fixture.h"

using testkit::Text;

namespace {

class KeptGame : public SessionTest {
 protected:
  void TearDown() override {
    platform::ClearStop();
    SessionTest::TearDown();
  }
  // The game in the save file of slot 1 (zero when there is none).
  GameRecord Saved() const {
    GameRecord g{};
    const std::string bytes = dir.Read("one.sav");
    if (bytes.size() == sizeof g) std::memcpy(&g, bytes.data(), sizeof g);
    return g;
  }
  char FlagOnDisk() const { return dir.Read("PLAYER.DAT").at(24); }
  // Runs the program with the script; -1 when the script ran out while the
  // game waited for a key (as if the program had been killed there).
  int Run(const std::string& script) {
    hl.Script(script);
    try {
      return RunProgram(session);
    } catch (const platform::ScriptExhausted&) {
      return -1;
    }
  }
  void ExpectSavedAtTheCurrentMonth() {
    EXPECT_EQ(int{Saved().monthCounter}, int{CurrentGame().record.monthCounter});
    EXPECT_EQ(FlagOnDisk(), 'Y');
  }
};

constexpr const char* kNewGame = "wait 5 Enter \"Анна\" Enter Right Enter Enter ";
constexpr const char* kResume = "wait 5 Right Down Enter Enter ";
constexpr const char* kNextMonth = "Enter Esc Esc Esc \"!\" ";

TEST_F(KeptGame, SavedAfterEveryMonthAndNotUsedUpByResuming) {
  WriteCourse();
  // The warm-up done, the game is saved; so it is after each month.
  for (int i = 0; i < 3; ++i) OnSnap([this] { ExpectSavedAtTheCurrentMonth(); });
  EXPECT_EQ(Run(std::string(kNewGame) + "snap " + kNextMonth + "snap " + kNextMonth + "snap"), -1);
  EXPECT_EQ(ChecksRun(), 3u);
  EXPECT_EQ(int{Saved().monthCounter}, 6);

  // Resumed, the save stays where it is while the game goes on, and a game
  // ended without a word comes back at its latest month.
  std::memset(static_cast<void*>(&CurrentGame().record), 0, sizeof CurrentGame().record);
  OnSnap([this] {
    EXPECT_EQ(int{CurrentGame().record.monthCounter}, 6);
    ExpectSavedAtTheCurrentMonth();
  });
  OnSnap([this] { ExpectSavedAtTheCurrentMonth(); });
  EXPECT_EQ(Run(std::string(kResume) + "snap " + kNextMonth + "snap"), -1);
  EXPECT_EQ(int{Saved().monthCounter}, 7);

  // "Выход без сохранения" files the course and only then removes the save.
  std::memset(static_cast<void*>(&CurrentGame().record), 0, sizeof CurrentGame().record);
  EXPECT_EQ(Run(std::string(kResume) + "Esc Enter Enter Esc"), 0);
  EXPECT_FALSE(std::filesystem::exists("one.sav"));
  EXPECT_EQ(FlagOnDisk(), 'N');
  PlayerRecord player{};
  std::memcpy(&player, dir.Read("PLAYER.DAT").data(), sizeof player);
  const double filed = player.cumRevenue[1];
  EXPECT_GT(filed, 0) << "the course is the most recent in the history";
}

TEST_F(KeptGame, StopSignalsKeepTheGameAsItStands) {
  // At the main screen, and inside a number field after a decision of the
  // month was made: the advertising budget 5000 is kept, the 12 being typed
  // is not.
  struct Case {
    int signal;
    const char* where;
    const char* keys;
  };
  const Case cases[] = {
      {SIGHUP, "the main screen", "snap"},
      {SIGTERM, "the main screen", "snap"},
      {SIGINT, "a number field", "End Enter Down Enter \"5000\" Enter Down Enter \"12\" snap"},
      {SIGHUP, "a number field", "End Enter Down Enter \"5000\" Enter Down Enter \"12\" snap"},
  };
  platform::CatchStopSignals();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    std::filesystem::remove("one.sav");
    std::filesystem::remove("PLAYER.DAT");
    std::memset(static_cast<void*>(&CurrentGame().record), 0, sizeof CurrentGame().record);
    WriteCourse();
    const bool inField = std::strcmp(c.where, "a number field") == 0;
    // The signal arrives while the program waits for the next key.
    OnSnap([&] { kill(getpid(), c.signal); });
    EXPECT_EQ(Run(std::string(kNewGame) + kNextMonth + c.keys), 128 + c.signal);
    const GameRecord saved = Saved();
    EXPECT_EQ(int{saved.monthCounter}, 5) << c.signal;
    EXPECT_EQ(FlagOnDisk(), 'Y') << c.signal;
    const double budget = saved.advertisingBudget, inPlay = CurrentGame().record.advertisingBudget;
    EXPECT_EQ(budget, inField ? 5000 : inPlay);
    EXPECT_EQ(std::memcmp(&saved, &CurrentGame().record, sizeof saved), 0) << c.signal;
    platform::ClearStop();
  }
  for (int sig : {SIGHUP, SIGTERM, SIGINT}) signal(sig, SIG_DFL);
}

}  // namespace
