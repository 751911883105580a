/*
 * Checks how numbers are laid out in pictures made of '#', commas, a point and optional signs.
 * PictureField gives the whole field with its leading blanks, one form of FormatPicture drops
 * those blanks, and another prints the field at the cursor. The value is rounded to the decimals
 * of the picture first and then fitted to its width; a '%' in the first cell marks a value that
 * does not fit. The tables compare whole strings, so width and alignment are tested together with
 * the digits.
 */
#include "ui/picture.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "tests/widgets/widget_fixture.h"

namespace {

struct FieldCase {
  const char* picture;
  double value;
  const char* field;  // the whole field, leading blanks included
};

// Takes the table as a pointer range, so tables of different lengths share one loop, and names
// picture and value in the message because the failing line is the same for all.
void ExpectFields(const FieldCase* begin, const FieldCase* end) {
  for (const FieldCase* c = begin; c != end; ++c) {
    EXPECT_EQ(PictureField(c->picture, c->value), c->field)
        << "picture \"" << c->picture << "\" value " << c->value;
  }
}

TEST(Picture, DocumentedExamples) {
  // What does not fit loses its left end: "-12,345" needs seven cells and "##,###" has six, so
  // "12,345" remains and its first character becomes '%', giving "%2,345". A leading '+' in the
  // picture shows the sign of positive values too, but zero gets none.
  const FieldCase cases[] = {
      {"$##,###,###", 1234567, " $1,234,567"},
      {"$##,###,###", 0, "         $0"},
      {"$##,###,###", 1234, "     $1,234"},
      {"+$##,###,###", -5, "         -$5"},
      {"+$##,###,###", 5, "         +$5"},
      {"+$##,###,###", 0, "          $0"},
      {"##,###", 123, "   123"},
      {"##,###", 2.5, "     3"},
      {"##,###", -2.5, "    -3"},
      {"##,###", -12345, "%2,345"},
      {"##.#%", 12.34, "12.3%"},
      {"##.#%", 0.5, " 0.5%"},
      {"##.#%", 0.97, " 1.0%"},
      {"##.##", 0.04, " 0.04"},
      {"##.##", -0.5, "-0.50"},
      {"$##.##", 5.5, " $5.50"},
      {"#.#%", 0.01, "0.0%"},
      {"#.#%", 0, "0.0%"},
  };
  ExpectFields(std::begin(cases), std::end(cases));
}

// Negative, zero, rounding-boundary, fractional and overflowing values in the
// other pictures the screens use.
TEST(Picture, GamePictures) {
  // Rounding comes before the width check: 999999.5 becomes 1,000,000, which is too wide for
  // "###,###" and shows as "%00,000". Commas appear only where the picture has them, hence
  // "$2147,483,647". The same digits with '%' in front stand for 1e+10: it is limited to
  // 2147483647, which would fit, yet it is still marked as overflowing.
  const FieldCase cases[] = {
      {"###,###", 999999.4, "999,999"},
      {"###,###", 999999.5, "%00,000"},
      {"###,###", -1000, " -1,000"},
      {"###,###", 0, "      0"},
      {"###", -99, "-99"},
      {"###", -100, "%00"},
      {"###", 12.5, " 13"},
      {"###", 0.49, "  0"},
      {"####", 9999, "9999"},
      {"####", -999, "-999"},
      {"####", 10000, "%000"},
      {"$###,###,###", -1234567, " -$1,234,567"},
      {"$###,###,###", 999999999, "$999,999,999"},
      {"$####,###,###", 2147483647, "$2147,483,647"},
      {"$####,###,###", 1e+10, "%2147,483,647"},
      {"$####,###,###", -1e+10, "%2147,483,647"},
      {"$######,###", 1234567, "  $1234,567"},
      {"$#####,###", -5, "       -$5"},
      {"$####,###", 9999999, "$9999,999"},
      {"$####,###", 10000000, "%0000,000"},
      {"$##,###", -0.5, "    -$1"},
      {"$##,###", 0.49, "     $0"},
      {"$#,###", 1234, "$1,234"},
      {"$#,###", -1234, "%1,234"},
      {"$##.##", -99.5, "%99.50"},
      {"$##.##", 99.995, "%00.00"},
      {"##.##", -9.99, "-9.99"},
      {"##.##", 99.999, "%0.00"},
      {"##.#", 0.25, " 0.3"},
      {"##.#", -0.25, "-0.3"},
      {"##.#", -0.04, " 0.0"},
      {"###.#", 999.96, "%00.0"},
      {"###.#", -99.9, "-99.9"},
      {"###.#%", 0, "  0.0%"},
      {"###.#%", 12.25, " 12.3%"},
      {"###.#%", 1000, "%00.0%"},
      {"###%", -5, " -5%"},
      {"###%", 0, "  0%"},
      {"###%", 999.5, "%00%"},
      {"##%", -10, "%0%"},
      {"##%", -9.5, "%0%"},
      {"+$##,###,###", 0.4, "          $0"},
      {"+$##,###,###", -0.4, "          $0"},
      {"+$##,###,###", 99999999, "+$99,999,999"},
      {"+$##,###,###", 100000000, "% 00,000,000"},
      {"##.#%", -0.05, "-0.1%"},
      {"#.#%", 9.96, "%.0%"},
      {"#.#%", -0.3, "%.3%"},
  };
  ExpectFields(std::begin(cases), std::end(cases));
}

// Halves are rounded away from zero from the value itself, also for fractions
// below 1 and at the edge where a fraction rounds up to a whole unit.
TEST(Picture, RoundingBoundaries) {
  // A negative value that rounds to zero loses its minus, as -0.004 does, while -0.005 keeps it as
  // -0.01. A picture ending in a point has no decimals but still prints the point, so 0.5 gives
  // "1.".
  const FieldCase cases[] = {
      {"##.##", 0.005, " 0.01"},    {"##.##", -0.005, "-0.01"},  {"##.##", 0.004, " 0.00"},
      {"##.##", -0.004, " 0.00"},   {"$##.##", 0.005, " $0.01"}, {"##.##%", 0.125, " 0.13%"},
      {"##.##%", -0.125, "-0.13%"}, {"##.#%", 0.95, " 1.0%"},    {"##.#%", -0.95, "-1.0%"},
      {"##.#%", 0.949, " 0.9%"},    {"$##.##", 0.995, " $1.00"}, {"###.", 0.5, "  1."},
      {"###.", 0.3, "  0."},
  };
  ExpectFields(std::begin(cases), std::end(cases));
}

// Values beyond what a 32-bit whole number holds are clamped and marked as
// overflowing; they never reach an undefined conversion.
TEST(Picture, ValuesBeyondTheWholeNumberRange) {
  const double inf = std::numeric_limits<double>::infinity();
  // 1e12 is limited to 2147483647; of "$2,147,483,647" the last seven characters, "483,647", fit
  // "$##,###", and the mark over the first gives "%83,647". A NaN shows as zero with the mark in
  // the first cell, so it cannot pass for a real zero.
  const FieldCase cases[] = {
      {"$##,###", 1e12, "%83,647"},
      {"$##,###", -1e300, "%83,647"},
      {"##,###", inf, "%3,647"},
      {"##,###", -inf, "%3,647"},
      {"$##.##", std::numeric_limits<double>::quiet_NaN(), "%$0.00"},
  };
  ExpectFields(std::begin(cases), std::end(cases));
}

TEST(Picture, DestinationFormDropsLeadingBlanks) {
  EXPECT_EQ(FormatPicture("$##,###,###", 1234), "$1,234");
  EXPECT_EQ(FormatPicture("+$##,###,###", -5), "-$5");
  EXPECT_EQ(FormatPicture("##.#%", 0.5), "0.5%");
  // The overflow mark is not a blank and stays, so the shortened form still tells that digits were
  // lost.
  EXPECT_EQ(FormatPicture("##,###", -12345), "%2,345");
  EXPECT_EQ(FormatPicture("", 7), "");
}

// The printing form of the picture formatter writes the whole field at the
// cursor and keeps the backgrounds under it.
using PicturePrinting = WidgetTest;

TEST_F(PicturePrinting, WholeFieldAtTheCursor) {
  // The bar covers columns 12 to 14 only, while the field takes 10 to 16. The two background
  // checks thus look at both colours under a single field.
  MODSCREEN(0, 5, 12, 5, 14, Colour(role::MenuBarBack));
  SetCursor(5, 10);
  FormatPicture("$##,###", 1234, Colour(role::Value));
  EXPECT_EQ(Text(5, 10, 7), " $1,234");
  // Column 10 holds the leading blank; it gets the foreground too, since the field is printed
  // whole.
  EXPECT_EQ(Fg(5, 10), Colour(role::Value));
  EXPECT_EQ(Fg(5, 16), Colour(role::Value));
  EXPECT_EQ(Bg(5, 12), Colour(role::MenuBarBack));
  EXPECT_EQ(Bg(5, 15), Colour(role::Background));
  // The cursor ends just past the seven cells, 10 + 7 = 17, ready for text that follows.
  EXPECT_EQ(Screen().cursorCol, 17);
}

}  // namespace
