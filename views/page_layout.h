// How a text body falls on the memo and description pages: lines of 60 columns
// broken at blanks and justified, '&' ending a paragraph with an empty row after
// it, and a new page once a line has been printed on the page's last body row
// (or a paragraph gap would push the next line onto the frame). A paragraph that
// would not end on the page starts the next one, so that pages end at paragraph
// ends; only a paragraph too long for any page is split. A page that another
// follows says so on its last row, where its text leaves that row free.
// Pure: no screen access, so the pages can be checked without drawing them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

constexpr int kPageLineWidth = 60;

struct PageGeometry {
  int firstRow;     // row of the first body line on the first page
  int fullRow;      // a line printed on this row (or below) fills the page
  int nextPageRow;  // row of the first line on a continuation page
  int lastRow;      // the last row inside the frame
};

// Where the bodies stand: memo pages below their heading, description pages
// below the title of the text.
constexpr PageGeometry kMemoPage = {9, 22, 8, 22};
constexpr PageGeometry kDescriptionPage = {6, 21, 8, 22};

struct PageLine {
  int row;
  std::string text;  // CP866, at most 59 characters
  bool justified;    // spread to the full width; paragraph ends and the last line are not
};

using LaidOutPage = std::vector<PageLine>;

// Lays out a CP866 body (a NUL ends it early). Always at least one page.
std::vector<LaidOutPage> LayOutPages(std::string_view body, const PageGeometry& geometry);

// The mark at the foot of a page that another page follows (UTF-8), set flush
// with the right edge of the body's lines.
constexpr const char* kSequelMark = "(далее - <Esc>)";

// The row for the sequel mark of a page that another follows: the geometry's
// last row when the page's text leaves it free, else 0 (no room for it).
int SequelRow(const LaidOutPage& page, const PageGeometry& geometry);
