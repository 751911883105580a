/*
 * Draws lines on the rows the layout already chose, adding the sequel mark only where SequelRow
 * finds room.
 */
#include "views/page_print.h"

#include <string>

#include "platform/cp866.h"
#include "ui/screen.h"

namespace {
constexpr int kBodyColumn = 11;
}

void PrintLaidOutPage(const LaidOutPage& page, const PageGeometry& geometry, bool sequel,
                      int valueColour, int textColour) {
  for (const PageLine& line : page) {
    if (line.justified)
      PrintJustified(line.row, kBodyColumn, line.text, kPageLineWidth, valueColour);
    else
      PrintAt(line.row, kBodyColumn, line.text, valueColour);
  }
  const int row = sequel ? SequelRow(page, geometry) : 0;
  if (row > 0) {
    const std::string mark = CP(kSequelMark);
    // CP866 uses one byte per character, so size() counts columns: the 15-character mark starts at
    // 11 + 60 - 15 = 56.
    PrintAt(row, kBodyColumn + kPageLineWidth - static_cast<int>(mark.size()), mark, textColour);
  }
}
