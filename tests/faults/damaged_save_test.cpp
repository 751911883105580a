// A damaged save file met in the roster menu: refused with an error window,
// nothing on disk changes, and the menu goes on.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "data/game_record.h"
#include "shell/roster_menu.h"
#include "tests/session/session_fixture.h"

using testkit::Text;

namespace {

using DamagedSave = SessionTest;

TEST_F(DamagedSave, IsRefusedInTheRosterMenuAndKept) {
  // One player with a saved game whose course ends before it begins.
  std::string roster(9 * kPlayerRecordSize, '\0');
  for (int k = 0; k < 9; ++k) roster[k * kPlayerRecordSize + 24] = ' ';
  std::strcpy(roster.data(), "VERA");
  roster[24] = 'Y';
  dir.Write("PLAYER.DAT", roster);
  GameRecord save{};
  save.monthCounter = 20;
  save.startMonth = 13;
  save.endMonth = 99;
  save.playerIndex = 1;
  const std::string bytes(reinterpret_cast<const char*>(&save), sizeof save);
  dir.Write("one.sav", bytes);

  OnSnap([] { EXPECT_EQ(Text(21, 27, 27), "*** СООБЩЕНИЕ ОБ ОШИБКЕ ***"); });
  OnSnap([] { EXPECT_EQ(Text(6, 24, 4), "VERA"); });  // back in the menu
  // "Вызов сохраненной игры" (the only saved game: asked at once), the error
  // window, then the menu again and the end of the program.
  hl.Script("wait 5 Right Down Enter Enter snap wait 6 snap Esc Enter Enter");
  int code = -1;
  try {
    RunRosterMenu(CurrentGame());
  } catch (const platform::ProgramExit& e) {
    code = e.code;
  }
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ChecksRun(), 2u);
  EXPECT_EQ(dir.Read("one.sav"), bytes);
  EXPECT_EQ(dir.Read("PLAYER.DAT")[24], 'Y');
}

}  // namespace
