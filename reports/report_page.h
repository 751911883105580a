// Pieces the report pages share: amounts at a position, the marks beside
// totals, the "no value" field and the page's ending.
#pragma once

#include <string>
#include <string_view>

// The amount laid into the picture at (row, col) in Value.
void PrintAmount(int row, int col, std::string_view picture, double value);
// A label of a report page in Text.
void ReportLabel(int row, int col, const char* utf8);
// A report's column of amounts: one picture ending in one column.
struct AmountColumn {
  int col;
  std::string_view picture;
  // The label at (row, labelCol) and its amount in the column.
  void Line(int row, int labelCol, const char* utf8, double amount) const;
  // The same with the mark of a total after the amount.
  void Total(int row, int labelCol, const char* utf8, double amount) const;
};
// The mark after a total: a blank, a left-pointing triangle and a dash, in Series1.
void PrintTotalMark();
// A field as wide as the picture showing "--": a share or margin that has no
// value (nothing to divide by).
std::string NoValueField(std::string_view picture);
// The whole part of a percentage as decimal text; values beyond the int range are held at its ends.
std::string WholePercent(double q);
// Help line of kind 2 and the wait for Esc.
void FinishReportPage();
