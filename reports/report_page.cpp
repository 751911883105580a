/*
 * Shared printing helpers for the report pages: PrintAmount places a number through a picture, the
 * AmountColumn methods build labelled lines on top of it, and FinishReportPage holds the finished
 * page until Esc.
 */
#include "reports/report_page.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "data/game_record.h"
#include "platform/cp866.h"
#include "sim/game.h"
#include "ui/colours.h"
#include "ui/message_windows.h"
#include "ui/picture.h"
#include "ui/screen.h"

void PrintAmount(int row, int col, std::string_view picture, double value) {
  SetCursor(row, col);
  FormatPicture(picture, value, Colour(role::Value));
}

void ReportLabel(int row, int col, const char* utf8) {
  PrintAt(row, col, CP(utf8), Colour(role::Text));
}

void AmountColumn::Line(int row, int labelCol, const char* utf8, double amount) const {
  ReportLabel(row, labelCol, utf8);
  PrintAmount(row, col, picture, amount);
}

void AmountColumn::Total(int row, int labelCol, const char* utf8, double amount) const {
  Line(row, labelCol, utf8, amount);
  PrintTotalMark();
}

void PrintTotalMark() {
  static const char kMark[] = {' ', 17, '-'};
  PrintHere(std::string_view(kMark, sizeof kMark), Colour(role::Series1));
}

std::string NoValueField(std::string_view picture) {
  // The field is never narrower than the two dashes, so the position computed below cannot wrap
  // around.
  std::string field(picture.size() < 2 ? 2 : picture.size(), ' ');
  field.replace(field.size() - 2, 2, "--");
  return field;
}

std::string WholePercent(double q) {
  if (std::isnan(q)) return "0";
  const double t = std::trunc(q);
  // The limits are tested before the cast because converting a double outside the int range is
  // undefined in C++; NaN has already left as "0".
  if (t >= double(INT_MAX)) return std::to_string(INT_MAX);
  if (t <= double(INT_MIN)) return std::to_string(INT_MIN);
  return std::to_string(static_cast<int>(t));
}

void FinishReportPage() {
  HelpLine(2, Colour(role::HelpText), Colour(role::HelpBack));
  WaitEsc();
}
