#include "shell/roster_menu.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "data/class_player.h"
#include "data/disk.h"
#include "data/environment.h"
#include "data/game_record.h"
#include "data/generation.h"
#include "data/rnd.h"
#include "data/roster.h"
#include "platform/cp866.h"
#include "platform/platform.h"
#include "reports/history.h"
#include "sim/game.h"
#include "ui/colours.h"
#include "ui/fields.h"
#include "ui/keyboard.h"
#include "ui/menu.h"
#include "ui/message_windows.h"
#include "ui/screen.h"
#include "views/environment_chooser.h"

namespace {

// The values are indexes into kActions and into the items of RunActions, whose choice is returned
// as an action; all three must keep the same order.
enum Action { kAdd, kRemove, kHistory, kNewGame, kLoad, kEnd };

constexpr int kActionBarWidth = 24;
constexpr int kListBarWidth = 25;

// "VELMORA" in block characters, 63 columns a line.
const char* const kBanner[5] = {
    " ██   ██  ███████  ██       ██▄ ▄██  ▄█████▄  ██████▄   ▄███▄  ",
    " ██   ██  ██       ██       ███▀███  ██   ██  ██   ██  ██   ██ ",
    " ▀██ ██▀  █████    ██       ██ ▀ ██  ██   ██  ██████▀  ███████ ",
    "  ▀███▀   ██       ██       ██   ██  ██   ██  ██  ▀█▄  ██   ██ ",
    "   ▀█▀    ███████  ███████  ██   ██  ▀█████▀  ██   ██  ██   ██ ",
};

struct ActionItem {
  int16_t row, col;
  const char* label;
};

const ActionItem kActions[6] = {
    {18, 17, "Добавление игрока"}, {19, 17, "Удаление игрока"},        {20, 17, "История игрока"},
    {18, 41, "Начало новой игры"}, {19, 41, "Вызов сохраненной игры"}, {20, 41, "Окончание игры"},
};

int Background() { return Colour(role::Background); }
int TextColour() { return Colour(role::Text); }

// The row is cleared first because a shorter prompt would leave the end of a longer one behind.
void PromptOnRow23(const char* utf8) {
  ClearRows(23, 23, Background());
  PrintCentred(23, 1, 80, CP(utf8), TextColour());
}

void DrawRosterScreen() {
  const int frame = Colour(role::Frame), text = TextColour();
  ClearScreen(Background());
  const int rule = 49;
  DrawFrame(0, frame, 1, 21, 15, 59, 1, &rule);
  PrintCentred(2, 22, 32, CP("МЕНЮ ИГРОКОВ"), text);
  PrintCentred(4, 22, 26, CP("Имя игрока"), text);
  PrintAt(4, 50, CP("Сохранено"), text);
  DrawFrame(1, frame, 17, 15, 21, 66);
  for (const ActionItem& a : kActions) PrintAt(a.row, a.col + 1, CP(a.label), text);
}

// The list of players and the menu of actions; returns the action chosen.
int RunActions(Game& game, Roster& roster) {
  // Names and saved marks are cleared separately, which leaves the rule in column 49 standing.
  // Rows 6 to 14 have room for nine players.
  ZCLR(6, 22, 14, 48, Background());
  ZCLR(6, 50, 14, 56, Background());
  const int used = roster.UsedCount();
  MenuItem items[7];
  // In the order of Action: adding needs a free slot, the next three need a player, loading needs
  // a saved game. Ending is always possible, so the menu is never without an enabled item.
  const bool enabled[6] = {used < kRosterSlots, used >= 1,         used >= 1,
                           used >= 1,           roster.AnySaved(), true};
  for (int i = 0; i < 6; ++i) items[i] = {kActions[i].row, kActions[i].col, enabled[i]};
  items[6] = {0, 0, 0};
  int row = 6;
  for (int slot = 1; slot <= kRosterSlots; ++slot) {
    // A blank flag marks a free slot, 'Y' a player with a saved game, and other values a player
    // without one. Free slots take no row: with slots 1 and 3 in use, the players stand in rows 6
    // and 7. ChoosePlayer counts rows the same way, and the two must agree.
    if (roster.savedFlag[slot] == ' ') continue;
    // Each call replaces the record's playerRecord, so after the loop it holds the last player
    // listed, not a chosen one.
    GetPlayer(roster, game.record, slot);
    const PlayerRecord& p = game.record.playerRecord;
    // strnlen stops at the end of the field, so a name that fills it without a closing zero is
    // still printed correctly.
    PrintAt(row, 24, std::string(p.name, strnlen(p.name, sizeof p.name)), TextColour());
    PrintAt(row, 53, CP(roster.savedFlag[slot] == 'Y' ? "Да " : "Нет"), Colour(role::Value));
    ++row;
  }
  PromptOnRow23("Выберите нужное действие ...");
  int start = 0;
  for (;;) {
    const MenuResult choice = ChooseFromMenu(kActionBarWidth, items, start, TextColour());
    if (choice.chosen()) return choice.item;
    // Esc does not leave the roster: the bar moves to "Окончание игры".
    const MenuItem& left = items[choice.item];
    // Takes the bar off the item it stood on, since the menu starts again on another one.
    MODSCREEN(0, left.row, left.col, left.row, left.col + kActionBarWidth, Background());
    start = kEnd;
  }
}

// A change of the roster that did not reach the disk: nothing was changed.
void RosterNotWritten() { ShowError(CP(" Не удалось записать список игроков PLAYER.DAT. ")); }

void AddNewPlayer(Game& game, Roster& roster) {
  const int count = roster.UsedCount();
  // The menu already disables adding when the roster is full; 0 from LowestFree means the same.
  if (roster.LowestFree() == 0) return;
  PromptOnRow23("Введите полное имя и нажмите <Enter>...");
  PlayerRecord& p = game.record.playerRecord;
  // The record still holds the last player listed; without clearing it the new player would
  // inherit that player's data.
  std::memset(&p, 0, sizeof p);
  // The name is typed in the first empty row of the list: with two players that is row 8.
  SetCursor(6 + count, 24);
  char name[24] = {};
  TextField("", 23, name, 2, Colour(role::Value), Colour(role::FieldText), Colour(role::FieldBack));
  // Copies the whole field, zeros included, so p.name must not be larger than the 24 bytes of
  // name.
  std::memcpy(p.name, name, sizeof p.name);
  if (AddPlayer(game.record, roster) == kRosterNotWritten) RosterNotWritten();
}

// Lets the player pick one of the roster (during loading only players with a
// saved game) and reads that record into the game. Returns the slot, or 0.
int ChoosePlayer(Game& game, const Roster& roster, int action) {
  // slots and items grow together, so an index in the menu leads back to the roster slot.
  std::vector<int> slots;
  std::vector<MenuItem> items;
  int enabledCount = 0, lastEnabled = -1;
  for (int slot = 1; slot <= kRosterSlots; ++slot) {
    if (roster.savedFlag[slot] == ' ') continue;
    const bool on = action != kLoad || roster.savedFlag[slot] == 'Y';
    if (on) {
      ++enabledCount;
      lastEnabled = static_cast<int>(items.size());
    }
    // Players who cannot be loaded stay in the list as disabled items, which keeps the rows in
    // step with the names on the screen.
    items.push_back({static_cast<int16_t>(6 + items.size()), 23, on});
    slots.push_back(slot);
  }
  if (enabledCount == 0) return 0;
  int chosen;
  // When loading with slots 1, 3 and 4 in use and only slot 3 saved, lastEnabled is 1: row 7 is
  // marked and slots[1] gives slot 3.
  if (items.size() == 1 || (action == kLoad && enabledCount == 1)) {
    // Only one to choose: mark it and ask.
    chosen = lastEnabled;
    const int row = items[chosen].row;
    MODSCREEN(0, row, 23, row, 48, Colour(role::MenuBarBack));
    MODSCREEN(1, row, 23, row, 48, Colour(role::MenuBarText));
    if (!AskYesNo(23, 26)) return 0;
  } else {
    PromptOnRow23("Выберите игрока из списка...");
    // The closing entry is added only now, because the test of items.size() above must count
    // players alone.
    items.push_back({0, 0, 0});
    const MenuResult choice = ChooseFromMenu(kListBarWidth, items.data(), 0, TextColour());
    if (!choice.chosen()) return 0;
    chosen = choice.item;
    if (!AskYesNo(23, 26)) return 0;
  }
  const int slot = slots[static_cast<size_t>(chosen)];
  // Puts the chosen player back into the record, where the listing left another one; removal,
  // history and a new game rely on it.
  GetPlayer(roster, game.record, slot);
  return slot;
}

// Reads the chosen player's saved game; true when a game is ready. The save
// stays where it is: the game in play is written over it as it goes.
bool LoadGame(Game& game, Roster& roster, int slot, int16_t keptDrive) {
  if (!FileExists(SaveFileName(slot))) {
    // The save file went away behind the game's back: the flag follows.
    LoadSavedGame(game.record, roster, slot);
    return false;
  }
  ShowWorkingMessage(25, 50, CP("Вызов сохраненной игры ..."));
  // Missing is still possible after the check above, as the file can vanish in between. It leads
  // back to the menu without a message, while a refused file is reported.
  switch (LoadSavedGame(game.record, roster, slot)) {
    case LoadResult::Loaded:
      // RunRosterMenu sets dataDrive to 0 while the menu runs; the value from before it is put
      // back here.
      game.record.dataDrive = keptDrive;
      return true;
    case LoadResult::Refused:
      ShowError(CP(" Сохраненная игра повреждена и не может быть загружена. "));
      return false;
    case LoadResult::Missing:
      break;
  }
  return false;
}

// A new game for the player of the slot; false when the roster could not be
// written (the old save and the roster are as they were).
bool NewGame(Game& game, Roster& roster, int slot) {
  ZCLR(12, 24, 12, 56, Background());
  PrintAt(12, 25, CP("Создание новой игры"), TextColour());
  // The text is 19 characters long, columns 25 to 43. The progress dots start right after it in
  // column 44.
  MODSCREEN(0, 12, 25, 12, 43, Background() + 8);
  // Brings the message to the display before the slow work starts.
  ShowPageNow();
  // Comes before the game record is touched, so that a failure can return to the menu with nothing
  // to undo.
  if (!ClearSavedGame(game.record, roster, slot)) {
    RosterNotWritten();
    return false;
  }
  game.record.playerIndex = static_cast<int16_t>(slot);
  // The field is zeroed whole because the copy fills only the length of playerRecord.name, which
  // must fit into playerName.
  std::memset(game.record.playerName, 0, sizeof game.record.playerName);
  std::memcpy(game.record.playerName, game.record.playerRecord.name,
              sizeof game.record.playerRecord.name);
  SetCursor(12, 44);
  // The callback prints one dot at the cursor each time the generator calls it.
  GenerateNewGame(game.record, game.random, "kvdata.rnd", [] { PrintHere(".", TextColour()); });
  return true;
}

// What the roster file came to when it was read, told before the menu; a
// roster the game cannot rely on ends the program without a change.
void TellAboutRoster(const RosterOpened& opened) {
  using State = RosterOpened::State;
  // Stays null only in the cases that return by themselves; the others set it and go on to the
  // test of usable() below.
  const char* text = nullptr;
  switch (opened.state) {
    case State::Fine:
      return;
    case State::Created:
      // With no player restored, as in a folder used for the first time, a new roster needs no
      // message.
      if (opened.restored.empty()) return;
      text =
          "Список игроков PLAYER.DAT не найден и создан заново. Игроки, чьи сохраненные игры "
          "остались в папке, восстановлены вместе с играми.";
      break;
    case State::Repaired:
      // Shown from here and not through text, because the message has the name of the copy in its
      // middle.
      ShowMessage(CP("*** СООБЩЕНИЕ ***"),
                  CP("Список игроков PLAYER.DAT был поврежден. Его прежнее содержимое сохранено "
                     "в файле ") +
                      opened.copy +
                      CP(". Игроки, которых удалось прочитать, и игроки с сохраненными играми "
                         "восстановлены; остальные места в списке свободны."));
      return;
    case State::Unreadable:
      text = opened.why == RosterOpened::Why::Link
                 ? "PLAYER.DAT - символическая ссылка на другой файл, а игра читает и пишет "
                   "только файлы своей папки. Замените ссылку самим файлом списка игроков и "
                   "запустите игру снова. Ни один игрок не изменен."
             : opened.why == RosterOpened::Why::Folder
                 ? "PLAYER.DAT в папке игры - не файл списка игроков, а папка или устройство. "
                   "Переименуйте или уберите его и запустите игру снова: список будет создан "
                   "заново, а игроки с сохраненными играми восстановлены. Ни один игрок не "
                   "изменен."
                 : "Список игроков PLAYER.DAT не удается прочитать: нет права на чтение или "
                   "ошибка диска. Проверьте права на файл и запустите игру снова. Ни один игрок "
                   "не изменен.";
      break;
    case State::ReadOnly:
      text =
          "Список игроков PLAYER.DAT или папка игры защищены от записи: игра не смогла бы "
          "записать ни нового игрока, ни сохраненную игру. Разрешите запись в файл и в папку "
          "и запустите игру снова. Ни один игрок не изменен.";
      break;
    case State::Unwritable:
      text =
          "Список игроков PLAYER.DAT отсутствует или поврежден, а записать новый не удалось "
          "(диск полон или папка защищена от записи). Освободите место или разрешите запись "
          "и запустите игру снова. Ни один игрок не изменен.";
      break;
  }
  // A usable roster gets its message and the menu follows. Otherwise the message is the last thing
  // shown and the program ends with code 1.
  if (opened.usable()) {
    ShowMessage(CP("*** СООБЩЕНИЕ ***"), CP(text));
    return;
  }
  ClearScreen(Background());
  ShowLastMessage(CP("*** СООБЩЕНИЕ ОБ ОШИБКЕ ***"), CP(text));
  platform::EndProgram(1);
}

// The slot of the player with this name, 0 when there is none.
int SlotNamed(Game& game, const Roster& roster, const std::string& name) {
  for (int slot = 1; slot <= kRosterSlots; ++slot) {
    if (roster.savedFlag[slot] == ' ') continue;
    GetPlayer(roster, game.record, slot);
    const PlayerRecord& p = game.record.playerRecord;
    if (std::string(p.name, strnlen(p.name, sizeof p.name)) == name) return slot;
  }
  return 0;
}

// The student's own player of a class, named by the server: their saved game
// if there is one, otherwise a new game (the player is added to the roster
// first). Returns what RunRosterMenu returns, or nothing when the roster menu
// must take over: a full roster, a save that cannot be read (it is kept), or
// an environment choice left with Esc.
std::optional<std::string> PlayClassPlayer(Game& game, Roster& roster, const std::string& name,
                                           int16_t keptDrive) {
  int slot = SlotNamed(game, roster, name);
  if (slot == 0) {
    PlayerRecord& p = game.record.playerRecord;
    std::memset(&p, 0, sizeof p);
    std::memcpy(p.name, name.data(), std::min(name.size(), sizeof p.name - 1));
    slot = AddPlayer(game.record, roster);
    if (slot == kRosterNotWritten) RosterNotWritten();
    if (slot <= 0) return std::nullopt;
  }
  GetPlayer(roster, game.record, slot);
  if (roster.savedFlag[slot] == 'Y') {
    if (LoadGame(game, roster, slot, keptDrive)) return "";
    if (roster.savedFlag[slot] == 'Y') return std::nullopt;  // refused: the save stays for the menu
    GetPlayer(roster, game.record, slot);
  }
  game.record.playerIndex = static_cast<int16_t>(slot);
  const std::optional<std::string> environment = ChooseEnvironment();
  if (!environment || !NewGame(game, roster, slot)) return std::nullopt;
  return *environment;
}

[[noreturn]] void EndGame() {
  ClearScreen(Background());
  PrintAt(12, 35, CP("До Свидания ..."), TextColour());
  SetCursor(17, 1);
  platform::EndProgram(0);
}

}  // namespace

void ShowTitle() {
  const int frame = Colour(role::Frame);
  ClearScreen(Background());
  DrawFrame(0, frame, 1, 2, 25, 79);
  DrawFrame(1, frame, 2, 4, 24, 77);
  DrawFrame(1, frame, 3, 6, 23, 75);
  // Rows 5 to 9, columns 10 to 72, which fits inside the innermost frame (columns 6 to 75).
  for (int i = 0; i < 5; ++i) PrintAt(5 + i, 10, CP(kBanner[i]), TextColour());
  PrintCentred(13, 1, 80, CP("Русская версия компьютерной деловой игры"), Colour(role::Value));
  PrintCentred(14, 1, 80, "VELMORA", TextColour());
  WaitSeconds(colourMode == 1 ? 3 : 5);
}

std::string RunRosterMenu(Game& game) {
  const int16_t keptDrive = game.record.dataDrive;
  game.record.dataDrive = 0;
  game.record.reservedDriveWord = 0;
  ShowTitle();
  ClearScreen(Background());
  StartSeeds(game.random, game.classSeed);
  Roster roster;
  TellAboutRoster(OpenRoster(roster));
  if (const std::optional<std::string> name = classplayer::ReadFrom("."))
    if (std::optional<std::string> environment = PlayClassPlayer(game, roster, *name, keptDrive))
      return *environment;
  for (;;) {
    DrawRosterScreen();
    HelpLine(1, Colour(role::HelpText), Colour(role::HelpBack));
    const int action = RunActions(game, roster);
    switch (action) {
      case kAdd:
        AddNewPlayer(game, roster);
        break;
      case kRemove:
        if (int slot = ChoosePlayer(game, roster, action))
          if (!RemovePlayer(game.record, roster, slot)) RosterNotWritten();
        break;
      case kHistory:
        if (ChoosePlayer(game, roster, action)) ShowPlayerHistory(false);
        break;
      case kNewGame:
        if (int slot = ChoosePlayer(game, roster, action)) {
          game.record.playerIndex = static_cast<int16_t>(slot);
          const std::optional<std::string> environment = ChooseEnvironment();
          if (!environment) break;
          if (NewGame(game, roster, slot)) return *environment;
        }
        break;
      case kLoad:
        if (int slot = ChoosePlayer(game, roster, action)) {
          if (LoadGame(game, roster, slot, keptDrive)) return "";
        }
        break;
      default:
        if (AskYesNo(23, 26)) EndGame();
        break;
    }
  }
}
