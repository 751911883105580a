#include "data/environment.h"

#include <algorithm>
#include <string_view>

#include "data/env_format.h"
#include "platform/cp866.h"
#include "shell/windows/message_windows.h"
#include "ui/colours.h"
#include "ui/files.h"
#include "ui/menu.h"
#include "ui/screen.h"

namespace {

constexpr int kMaxFiles = 10;

// A name of the 8.3 form: at most 8 characters, ".", at most 3.
bool FitsShortForm(const std::string& name) {
  size_t dot = name.find('.', 1);
  if (name.size() > 12 || dot == std::string::npos || dot > 8) return false;
  return name.size() - dot - 1 <= 3 && name.find('.', dot + 1) == std::string::npos;
}

}  // namespace

std::vector<std::string> EnvironmentFiles() {
  std::vector<std::string> names;
  for (auto name = FindFile(0, "*.ENV", 0); name && names.size() < kMaxFiles;
       name = FindFile(1, "*.ENV", 0)) {
    if (FitsShortForm(*name)) names.push_back(*name);
  }
  if (names.size() > 1 && envfile::BaseName(names[0]) != "NORMAL") {
    auto normal = std::find_if(names.begin() + 1, names.end(), [](const std::string& n) {
      return envfile::BaseName(n) == "NORMAL";
    });
    if (normal != names.end()) std::swap(names[0], *normal);
  }
  return names;
}

int ChooseEnvironment() {
  std::vector<std::string> names = EnvironmentFiles();
  if (names.empty()) {
    ShowError(CP(" Нет файла с параметрами деловой среды !!! "));
    return 1;
  }
  auto mustUse = std::find(names.begin(), names.end(), envfile::kMustUseName);
  std::string chosen;
  if (mustUse != names.end()) {
    chosen = *mustUse;
  } else if (names.size() == 1) {
    chosen = names[0];
  } else {
    const int fg = Colour(role::WindowFrame);
    uint8_t saved[14 * 16 * 2];
    OpenWindow(7, 32, 20, 47, saved, fg);
    HLine(0, 9, 32, 47, fg);
    PrintAt(8, 37, CP("ФАЙЛЫ"), Colour(role::Text));
    MenuItem items[kMaxFiles + 1] = {};
    for (size_t i = 0; i < names.size(); ++i) {
      int row = 10 + static_cast<int>(i);
      PrintAt(row, 36, envfile::BaseName(names[i]), Colour(role::Text));
      items[i] = MenuItem{static_cast<int16_t>(row), 35, 1};
    }
    ClearRows(23, 23, Colour(role::Background));
    PrintCentred(23, 1, 80, CP("Выберите файл с деловой средой ..."), Colour(role::Text));
    int choice = RunMenu(10, items, 0, 0, Colour(role::Text), Colour(role::MenuDisabled),
                         Colour(role::MenuBarText), Colour(role::MenuBarBack));
    if (choice >= 100 || choice < 0 || !AskYesNo(23, 26)) {
      CloseWindow(7, 32, 20, 47, saved);
      return 1;
    }
    chosen = names[choice];
    CloseWindow(7, 32, 20, 47, saved);
  }
  ReadEnvironment(chosen);
  return 0;
}
