/*
 * Draws the player's history: a table of up to seven past courses and, on request, a box below it
 * with the course in play, then waits for Esc. PrintCourse prints the rows of both from element k
 * of the arrays in the player record, where 0 is the current course, 1 the latest one played and 7
 * the oldest. Both tables share the dividers in kRules, so a change there must be matched by the
 * columns in PrintCourse and by the headings.
 */
#include "reports/history.h"

#include <cstring>
#include <string>

#include "data/game_record.h"
#include "platform/cp866.h"
#include "sim/game.h"
#include "ui/colours.h"
#include "ui/message_windows.h"
#include "ui/picture.h"
#include "ui/screen.h"
#include "views/month_label.h"

namespace {

// The dividers leave a narrow strip on the left for the arrow and then six columns of figures, the
// last one closed by the frame at column 74.
constexpr int kRules[6] = {10, 27, 44, 51, 58, 66};

// The six figures of one course (element k of the history arrays) on a row.
void PrintCourse(int row, int k) {
  const PlayerRecord& p = CurrentGame().record.playerRecord;
  const int value = Colour(role::Value);
  // Each picture has to fit between two dividers: the 13 characters starting at 12 end at 24,
  // before the divider at 27, and the 6 starting at 45 end at 50, before the one at 51.
  struct Column {
    int col;
    const char* picture;
    double v;
  } const columns[6] = {
      {12, "$####,###,###", p.cumRevenue[k]}, {29, "$####,###,###", p.cumProfit[k]},
      {45, "###.#%", p.startShare[k]},        {52, "###.#%", p.endShare[k]},
      {59, "###.#%", p.startReturn[k]},       {67, "###.#%", p.endReturn[k]},
  };
  for (const Column& c : columns) {
    SetCursor(row, c.col);
    FormatPicture(c.picture, c.v, value);
  }
}

// Both end columns are included, so 44 to 51 is a field of 8.
void Centred(int row, int from, int to, const char* utf8) {
  PrintCentred(row, from, to - from + 1, CP(utf8), Colour(role::Text));
}

}  // namespace

void ShowPlayerHistory(bool withCurrentCourse) {
  const int frame = Colour(role::Frame), text = Colour(role::Text);
  ClearScreen(Colour(role::Background));
  HelpLine(2, Colour(role::HelpText), Colour(role::HelpBack));
  DrawFrame(0, frame, 1, 7, 16, 74);
  HLine(0, 4, 7, 74, frame);
  HLine(2, 8, 7, 74, frame);
  for (int col : kRules) {
    VLine(2, col, 4, 16, frame);
    // Drawn after both lines, because it replaces the cell where they cross.
    PrintAt(8, col, "\xC5", frame);  // ┼
  }
  Centred(2, 8, 75, "ИСТОРИЯ ИГРОКА - ПОСЛЕДНИЕ 7 КУРСОВ");
  const PlayerRecord& p = CurrentGame().record.playerRecord;
  PrintCentred(3, 8, 66, std::string(p.name, strnlen(p.name, sizeof p.name)), Colour(role::Value));
  Centred(6, 14, 24, "Накопленный");
  Centred(7, 14, 24, "доход");
  Centred(6, 30, 40, "Накопленная");
  Centred(7, 30, 40, "прибыль");
  for (int from : {44, 51}) {
    Centred(5, from, from + 7, from == 44 ? "Начал." : "Конеч.");
    Centred(6, from, from + 7, "доля");
    Centred(7, from, from + 7, "рынка");
  }
  Centred(5, 59, 66, "Начал.");
  Centred(6, 58, 65, "норма");
  Centred(7, 58, 65, "прибыли");
  Centred(5, 67, 74, "Конеч.");
  Centred(6, 66, 73, "норма");
  Centred(7, 66, 73, "прибыли");
  const int mark = Colour(role::Series1);
  // Row 9 is the row of course 1, and the same arrow is explained under the table.
  PrintAt(9, 8, "-\x10", mark);
  PrintAt(17, 8, std::string("-\x10") + CP(" Последний сыгранный курс"), mark);
  // The most recent course always shows; a course without revenue ends the list.
  for (int k = 1; k <= 7; ++k) {
    if (k > 1 && p.cumRevenue[k] == 0) break;
    // Courses 1 to 7 fall on rows 9 to 15, between the rule at row 8 and the bottom of the frame
    // at row 16.
    PrintCourse(8 + k, k);
  }
  if (withCurrentCourse) {
    DrawFrame(0, frame, 19, 7, 23, 74);
    HLine(0, 21, 7, 74, frame);
    for (int col : kRules) VLine(2, col, 21, 23, frame);
    PrintAt(20, 28, CP("ТЕКУЩИЙ КУРС -- "), text);
    MonthLabel(-1);
    // Element 0 is the course in play, which the loop above leaves out.
    PrintCourse(22, 0);
  }
  WaitEsc();
}
