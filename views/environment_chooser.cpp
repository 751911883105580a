/*
 * Picks the environment file to play and reads it into the current game's record. A file named
 * envfile::kMustUseName wins outright, a sole file is taken without asking, and otherwise a menu
 * and a yes/no question decide. The pick is checked for faults before it is loaded, so an empty
 * result means that nothing was read into the record. A failed read is not reported to the caller:
 * it shows its message and ends the program with code 1.
 */
#include "views/environment_chooser.h"

#include <algorithm>
#include <vector>

#include "data/env_format.h"
#include "data/environment.h"
#include "platform/cp866.h"
#include "platform/platform.h"
#include "sim/game.h"
#include "ui/colours.h"
#include "ui/menu.h"
#include "ui/message_windows.h"
#include "ui/screen.h"

namespace {

constexpr int kMaxFiles = 10;

// A file the game could not play soundly (envtool's check finds a fault) is
// refused with its first fault named, before anything has changed. Notes do
// not refuse: the file is played as the reader reads it.
bool Playable(const std::string& fileName) {
  const std::vector<envfile::Finding> findings = envfile::CheckFile(fileName);
  const envfile::Finding* fault = envfile::FirstFault(findings);
  if (fault == nullptr) return true;
  ShowMessage(CP("*** СООБЩЕНИЕ ОБ ОШИБКЕ ***"),
              CP("Файл деловой среды " + fileName + " не годится для игры: " + fault->message +
                 ". Проверьте его командой envtool check " + fileName + " или выберите другой."));
  return false;
}

}  // namespace

void LoadEnvironment(const std::string& fileName) {
  const std::string base = envfile::BaseName(fileName);
  ClearScreen(Colour(role::Background));
  DrawFrame(0, Colour(role::Frame), 11, 23, 13, 57);
  PrintAt(12, 27, CP("Загрузка "), Colour(role::Text));
  PrintAt(12, 36, base, Colour(role::Text));
  MODSCREEN(0, 12, 27, 12, 56, Colour(role::Background) + 8);
  // The name starts at column 36, so this leaves one blank after it: a name of 5 letters ends at
  // column 40 and the progress dots, printed at the cursor, start at 42.
  SetCursor(12, 37 + static_cast<int>(base.size()));
  ShowPageNow();
  const EnvReadResult read =
      ReadEnvironment(fileName, CurrentGame().record, [] { PrintHere(".", Colour(role::Text)); });
  if (read.ok()) return;
  ClearScreen(Colour(role::Background));
  if (read.failure == EnvReadResult::Failure::Open) {
    SetCursor(1, 1);
    ConsoleWrite(read.message);
  } else {
    PrintAt(1, 1, read.message, Colour(role::Value));
  }
  platform::EndProgram(1);
}

std::optional<std::string> ChooseEnvironment() {
  std::vector<std::string> names = EnvironmentFiles();
  if (names.empty()) {
    ShowError(CP(" Нет файла с параметрами деловой среды !!! "));
    return std::nullopt;
  }
  auto mustUse = std::find(names.begin(), names.end(), envfile::kMustUseName);
  std::string chosen;
  if (mustUse != names.end()) {
    chosen = *mustUse;
  } else if (names.size() == 1) {
    chosen = names[0];
  } else {
    const int fg = Colour(role::WindowFrame);
    // Rows 7 to 20 by columns 32 to 47, two bytes per cell. Both CloseWindow calls must name the
    // same rectangle as OpenWindow.
    uint8_t saved[14 * 16 * 2];
    OpenWindow(7, 32, 20, 47, saved, fg);
    HLine(0, 9, 32, 47, fg);
    PrintAt(8, 37, CP("ФАЙЛЫ"), Colour(role::Text));
    // Zeroed, so the entry after the last file has row 0, which ends the menu's table.
    MenuItem items[kMaxFiles + 1] = {};
    for (size_t i = 0; i < names.size(); ++i) {
      int row = 10 + static_cast<int>(i);
      PrintAt(row, 36, envfile::BaseName(names[i]), Colour(role::Text));
      items[i] = MenuItem{static_cast<int16_t>(row), 35, 1};
    }
    ClearRows(23, 23, Colour(role::Background));
    PrintCentred(23, 1, 80, CP("Выберите файл с деловой средой ..."), Colour(role::Text));
    const MenuResult choice = ChooseFromMenu(10, items, 0, Colour(role::Text));
    // The question is asked only after Enter; Esc and "no" both restore the cells and give up the
    // choice.
    if (!choice.chosen() || !AskYesNo(23, 26)) {
      CloseWindow(7, 32, 20, 47, saved);
      return std::nullopt;
    }
    // Items were filled in the order of names, so the menu's index fits both.
    chosen = names[static_cast<size_t>(choice.item)];
    CloseWindow(7, 32, 20, 47, saved);
  }
  if (!Playable(chosen)) return std::nullopt;
  LoadEnvironment(chosen);
  return chosen;
}
