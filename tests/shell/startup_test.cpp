#include "shell/startup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/record_file.h"
#include "data/roster.h"
#include "platform/cp866.h"
#include "shell/session.h"
#include "tests/support/screen_fixture.h"
#include "ui/colours.h"

using testkit::Attr;
using testkit::Text;

namespace {

// A set-up record image: pair r = (mono r, colour 16 + r) except Background (0, 1).
std::string SetupBytes(int colourWanted, size_t size = 72) {
  std::string b(72, '\0');
  for (int r = 0; r < 14; ++r) {
    b[4 * r] = static_cast<char>(r == 0 ? 0 : 7);
    b[4 * r + 2] = static_cast<char>(r == 0 ? 1 : 15);
  }
  b[56] = static_cast<char>(colourWanted);
  return b.substr(0, size);
}

// Past the title, then "Окончание игры" in the roster menu (Esc moves the bar
// there) and "Да".
constexpr const char* kLeaveAtRoster = "wait 5 Esc Enter Enter";

}  // namespace

class Startup : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    dir.Write("kvdata.rnd", Tables());
  }
  static std::string Tables() { return testkit::ReadFile(VELMORA_DATA_DIR "/kvdata.rnd"); }
  Session session;
  testkit::TempDir dir;
};

TEST_F(Startup, MissingSetupEndsWithCodeOne) {
  hl.SetClockMs(0);
  EXPECT_EQ(RunProgram(session), 1);
  EXPECT_EQ(Text(1, 1, 44), "Не найден файл SETUP.DAT в текущем каталоге.");
  EXPECT_EQ(Attr(1, 1), 0x07);
  EXPECT_GE(hl.NowMs(), 5000);  // the five-second pause ran on the virtual clock
}

TEST_F(Startup, MissingOrShortRandomTablesEndWithCodeOne) {
  // Without the whole tables every course would have no demand at all.
  dir.Write("setup.dat", SetupBytes(1));
  for (const std::string& tables : {std::string(), Tables().substr(0, 8000), std::string("-")}) {
    if (tables == "-")
      std::filesystem::remove("kvdata.rnd");
    else
      dir.Write("kvdata.rnd", tables);
    hl.Script(kLeaveAtRoster);
    EXPECT_EQ(RunProgram(session), 1) << tables.size();
    EXPECT_EQ(Text(1, 1, 57), "Файл KVDATA.RND в текущем каталоге не найден или неполон.");
    EXPECT_FALSE(std::filesystem::exists("PLAYER.DAT"));  // nothing was begun
  }
}

TEST_F(Startup, GoodbyeFromTheRoster) {
  dir.Write("setup.dat", SetupBytes(1));
  hl.Script(kLeaveAtRoster);
  EXPECT_EQ(RunProgram(session), 0);
  EXPECT_EQ(Text(12, 35, 15), "До Свидания ...");
  EXPECT_EQ(Attr(12, 35), 0x1F);  // white on the blue background
  EXPECT_EQ(colourMode, 1);
  EXPECT_EQ(g_fillSeries1, 219);
  EXPECT_EQ(g_fillSeries2, 219);
  EXPECT_EQ(platform::VideoPage().cursorRow, 17);
}

TEST_F(Startup, DisplayChoice) {
  struct Case {
    bool colourAdapter;
    int wanted;
    int mode;
    int videoMode;
    uint8_t fill1, fill2;
  } cases[] = {
      {true, 1, 1, 3, 219, 219},
      {true, 0, 0, 2, 178, 176},
      {true, 2, 0, 2, 178, 176},
      {false, 1, 0, 2, 178, 176},
  };
  for (const auto& c : cases) {
    hl.SetColourAvailable(c.colourAdapter);
    dir.Write("setup.dat", SetupBytes(c.wanted));
    hl.Script(kLeaveAtRoster);
    EXPECT_EQ(RunProgram(session), 0);
    EXPECT_EQ(colourMode, c.mode);
    EXPECT_EQ(platform::Current().Mode(), c.videoMode);
    EXPECT_EQ(g_fillSeries1, c.fill1);
    EXPECT_EQ(g_fillSeries2, c.fill2);
  }
}

TEST_F(Startup, ShortAndEmptySetupFiles) {
  // A short file gives what it has; the rest of the record is zero.
  dir.Write("setup.dat", SetupBytes(1, 40));
  hl.Script(kLeaveAtRoster);
  EXPECT_EQ(RunProgram(session), 0);
  EXPECT_EQ(g_setup.pairs[9][1], 15);
  EXPECT_EQ(g_setup.pairs[10][1], 0);
  EXPECT_EQ(colourMode, 0);  // colourWanted was cut off
  // An empty file: the record-file message, an all-zero record, monochrome.
  dir.Write("setup.dat", "");
  hl.ClearCounters();
  hl.Script(kLeaveAtRoster);
  EXPECT_EQ(RunProgram(session), 0);
  EXPECT_EQ(hl.diagnostics(), "\nRFILE: get bad record num #1\n");
  EXPECT_EQ(g_setup.pairs[1][0], 0);
  EXPECT_EQ(colourMode, 0);
}

// In a class the server names the student's player: the first start adds that
// player and goes straight to a new game (the environment chooser), the next
// one straight to the saved game; a save that cannot be read is kept and the
// roster menu takes over.
TEST_F(Startup, ClassPlayerPlaysStraightAway) {
  dir.Write("setup.dat", SetupBytes(1));
  dir.Write("NORMAL.ENV", testkit::ReadFile(VELMORA_DATA_DIR "/NORMAL.ENV"));
  dir.Write("ACCOUNT.TXT", "Анна Петрова\n");
  constexpr const char* kSaveAndLeave = "Home Down Down Down Down Down Down Enter Enter";
  auto players = [] {
    Roster roster;
    OpenRoster(roster);
    std::vector<std::string> names;
    for (int slot = 1; slot <= kRosterSlots; ++slot)
      if (roster.savedFlag[slot] != ' ')
        names.push_back(std::string(roster.players[slot].name) + ":" + roster.savedFlag[slot]);
    RFILECloseAll();
    return names;
  };

  // New: the title, the environment file and its question, the main screen.
  hl.Script(std::string("wait 5 Enter Enter ") + kSaveAndLeave);
  ASSERT_EQ(RunProgram(session), 0);
  EXPECT_EQ(players(), std::vector<std::string>{CP("Анна Петрова") + ":Y"});

  // Returning: past the title the saved game is in play at once; a month
  // played there is in the save.
  auto savedMonth = [this] {
    const std::string b = dir.Read("one.sav");
    return b.size() < 8542 ? -1 : static_cast<uint8_t>(b[8540]) | static_cast<uint8_t>(b[8541]) << 8;
  };
  const int month = savedMonth();
  hl.Script(std::string("wait 5 Home Enter Esc Esc Esc Esc Esc Esc Esc Esc ") + kSaveAndLeave);
  ASSERT_EQ(RunProgram(session), 0);
  EXPECT_EQ(players(), std::vector<std::string>{CP("Анна Петрова") + ":Y"});
  EXPECT_EQ(savedMonth(), month + 1);

  // A damaged save: the error, then the roster menu; the file is as it was.
  dir.Write("one.sav", "damaged");
  hl.Script("wait 5 Enter Esc Enter Enter");
  ASSERT_EQ(RunProgram(session), 0);
  EXPECT_EQ(Text(12, 35, 15), "До Свидания ...");
  EXPECT_EQ(dir.Read("one.sav"), "damaged");
}
