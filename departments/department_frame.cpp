/*
 * Draws a department screen, runs its menu, and supplies the printing helpers and pop-up windows
 * its dialogs use. RunDepartment turns a Department into menu entries, draws frame and panel, then
 * calls the run function of the item chosen, over and over until Esc. Dialogs open a DialogWindow,
 * whose saved cells lie in one of two static buffers shared by all such windows, so at most one
 * plain and one nested window may be open together. Labels arrive as UTF-8 and are converted to
 * CP866 just before printing, except the frame title, which must already be converted.
 */
#include "departments/department_frame.h"

#include <cstring>
#include <vector>

#include "data/arith.h"
#include "data/game_record.h"
#include "platform/cp866.h"
#include "sim/game.h"
#include "ui/colours.h"
#include "ui/fields.h"
#include "ui/menu.h"
#include "ui/picture.h"
#include "ui/screen.h"

namespace {

// Save buffers of the dialog windows: one for a dialog, one for a window
// opened inside it. Each holds a whole page (two bytes per cell).
constexpr int kPageBytes = 25 * 80 * 2;
uint8_t g_windowCells[2][kPageBytes];

constexpr uint8_t kCrossing = 206;  // "╬"

int Text() { return Colour(role::Text); }

}  // namespace

void DrawDepartmentFrame(std::string_view title, int16_t top, int16_t bottom, int16_t graphsRow,
                         int16_t reportsRow) {
  const int frame = Colour(role::Frame);
  ClearScreen(Colour(role::Background));
  DrawFrame(0, frame, top, 1, bottom, 80);
  HLine(0, top + 2, 1, 80, frame);
  VLine(0, 41, top + 2, bottom, frame);
  HLine(0, top + 4, 1, 80, frame);
  // Printed after both lines because it replaces the cell where they meet.
  PrintAt(top + 4, 41, std::string(1, static_cast<char>(kCrossing)), frame);
  HLine(0, graphsRow, 41, 80, frame);
  HLine(0, graphsRow + 2, 41, 80, frame);
  if (reportsRow != 0) {
    HLine(0, reportsRow, 41, 80, frame);
    HLine(0, reportsRow + 2, 41, 80, frame);
  }
  // The title is centred on column 41 by its byte count, so it must be CP866, one byte per
  // character: 16 characters start at column 41 - 8 = 33.
  PrintAt(top + 1, 41 - static_cast<int>(title.size()) / 2, title, Text());
  PrintAt(top + 3, 16, CP("СОСТОЯНИЕ "), Text());
  PrintAt(top + 3, 57, CP("РЕШЕНИЯ"), Text());
  PrintAt(graphsRow + 1, 57, CP("ГРАФИКИ"), Text());
  if (reportsRow != 0) PrintAt(reportsRow + 1, 58, CP("ОТЧЕТЫ "), Text());
  HelpLine(1, Colour(role::HelpText), Colour(role::HelpBack));
}

void RunDepartment(const Department& d) {
  // The extra zeroed entry marks the end of the list for ChooseFromMenu, which is given no count.
  std::vector<MenuItem> menu(static_cast<size_t>(d.count) + 1, MenuItem{0, 0, 0});
  for (int i = 0; i < d.count; ++i) menu[i] = MenuItem{d.items[i].row, d.column, 1};
  const std::string title = CP(d.title);
  for (;;) {
    ClearScreen(Colour(role::Background));
    DrawDepartmentFrame(title, d.top, d.bottom, d.graphsRow, d.reportsRow);
    d.drawPanel();
    for (int i = 0; i < d.count; ++i)
      PrintAt(menu[i].row, menu[i].col + 1, CP(d.items[i].text), Text());
    *d.position = 0;
    for (;;) {
      // Asked again before each choice, since the decision just taken may have changed what is
      // allowed.
      if (d.enabled)
        for (int i = 0; i < d.count; ++i) menu[i].enabled = d.enabled(i) ? 1 : 0;
      const MenuResult result = ChooseFromMenu(d.barWidth, menu.data(), *d.position, Text());
      *d.position = static_cast<int16_t>(result.item);
      if (result.cancelled()) return;
      const int r = result.item;
      if (r < 0 || r >= d.count) continue;
      d.items[r].run();
      // A graph or a report took the whole screen: draw the department again.
      if (!d.items[r].decision) break;
    }
  }
}

double RevenueShare(double amount) {
  double share = RealDiv(amount, CurrentGame().record.revenue) * 100;
  return share > 999.0 ? 999.0 : share;
}

void Label(int row, int col, std::string_view utf8) { PrintAt(row, col, CP(utf8), Text()); }

void ValueHere(std::string_view picture, double value) {
  FormatPicture(picture, value, Colour(role::Value));
}

void ValueAt(int row, int col, std::string_view picture, double value) {
  SetCursor(row, col);
  ValueHere(picture, value);
}

// The value starts in the cell after the label, so trailing spaces in the label text move it to
// the right.
void LabelValue(int row, int col, std::string_view utf8, std::string_view picture, double value) {
  Label(row, col, utf8);
  ValueHere(picture, value);
}

void ShareAt(int row, int col, double amount) { ValueAt(row, col, "###.#%", RevenueShare(amount)); }

DialogWindow::DialogWindow(int top, int left, int bottom, int right, bool nested)
    : top_(top),
      left_(left),
      bottom_(bottom),
      right_(right),
      buffer_(g_windowCells[nested ? 1 : 0]) {
  OpenWindow(top, left, bottom, right, buffer_, Colour(role::WindowFrame));
}

DialogWindow::~DialogWindow() { Close(); }

void DialogWindow::Close() {
  if (!open_) return;
  // Cleared first so that the destructor does nothing after an explicit Close; a second restore
  // would put old cells over newer output.
  open_ = false;
  CloseWindow(top_, left_, bottom_, right_, buffer_);
}

int DialogMenu(int width, const int16_t (*cells)[2], int count, int16_t* position) {
  std::vector<MenuItem> menu(static_cast<size_t>(count) + 1, MenuItem{0, 0, 0});
  for (int i = 0; i < count; ++i) menu[i] = MenuItem{cells[i][0], cells[i][1], 1};
  const MenuResult r = ChooseFromMenu(width, menu.data(), *position, Text());
  *position = static_cast<int16_t>(r.item);
  // The position is stored on Esc too, so callers must go by the return value.
  return r.cancelled() ? -1 : r.item;
}

bool AskAmount(int inputRow, std::string_view promptUtf8, int length, double* amount) {
  DialogWindow w(inputRow - 2, 43, inputRow + 2, 77);
  return ReadAmount(inputRow, promptUtf8, length, amount);
}

bool ReadAmount(int inputRow, std::string_view promptUtf8, int length, double* amount) {
  SetCursor(inputRow, 45);
  const NumberEntry v = NumberField(CP(promptUtf8), length, Colour(role::Value),
                                    Colour(role::FieldText), Colour(role::FieldBack));
  if (!v.entered()) return false;
  *amount = v.value;
  return true;
}
