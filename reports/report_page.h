// Pieces the report pages share: amounts at a position, the marks beside
// totals, the "no value" field and the page's ending.
#pragma once

#include <string>
#include <string_view>

// The amount laid into the picture at (row, col) in Value.
void PrintAmount(int row, int col, std::string_view picture, double value);
// The mark after a total: a blank, a left-pointing triangle and a dash, in Series1.
void PrintTotalMark();
// A field as wide as the picture showing "--": a share or margin that has no
// value (nothing to divide by).
std::string NoValueField(std::string_view picture);
// The whole part of a percentage as decimal text; values beyond the int range are held at its ends.
std::string WholePercent(double q);
// Name of item k (0 final product, 1-2 semi-finished, 3-6 materials) as stored:
// zero-terminated within its 12 bytes.
std::string ItemName(int k);
// Help line of kind 2 and the wait for Esc.
void FinishReportPage();
