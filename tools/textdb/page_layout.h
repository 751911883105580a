// How a text body falls on the memo and description pages: lines of 60 columns
// broken at blanks and justified, '&' ending a paragraph with an empty row after
// it, and a new page when the rows of a page are used up.
#pragma once

#include <string>
#include <string_view>

namespace textdb {

struct PageGeometry {
  int firstRow;     // row of the first body line on the first page
  int fullRow;      // a line printed on this row or below fills the page
  int nextPageRow;  // row of the first line on a continuation page
  int lastRow;      // the last row inside the frame
};

struct LayoutResult {
  int pages = 1;
  std::string problem;  // empty when every line can be shown
};

// Lays out a CP866 body as the screens do. A problem is a line that cannot be
// justified: a word so long that the line breaks before column 39, or a line
// with more gaps than the justification shares spaces over.
LayoutResult LayOut(std::string_view body, const PageGeometry& page);

}  // namespace textdb
