// What the read-only operations report pages share.
#pragma once

#include <cstring>
#include <string>

#include "data/game_record.h"
#include "shell/windows/message_windows.h"
#include "ui/colours.h"
#include "ui/screen.h"

namespace report_page {

// Name of item k (0 final product, 1-2 semi-finished, 3-6 materials) as stored:
// zero-terminated within its 12 bytes.
inline std::string ItemName(int k) {
  const char* name = g_game.productNames[k];
  return std::string(name, strnlen(name, sizeof g_game.productNames[k]));
}

// The page stays until Esc.
inline void WaitReportEsc() {
  HelpLine(2, Colour(role::HelpText), Colour(role::HelpBack));
  WaitEsc();
}

}  // namespace report_page
