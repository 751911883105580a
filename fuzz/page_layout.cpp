/*
 * Lays out arbitrary bytes as page text under two page geometries. Each line must lie between row
 * 1 and the geometry's last row and be shorter than the page width. Only then is it printed,
 * justified or plain, so the screen code is exercised with the same text.
 */
#include "views/page_layout.h"

#include <string_view>

#include "fuzz/support.h"
#include "fuzz/targets.h"
#include "ui/colours.h"
#include "ui/screen.h"

namespace fuzz {
namespace {

// The memo and the description pages.
constexpr PageGeometry kGeometries[] = {{9, 22, 8, 22}, {6, 21, 8, 22}};

}  // namespace

int PageLayout(const uint8_t* data, size_t size) {
  FreshRun();
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  for (const PageGeometry& g : kGeometries) {
    for (const LaidOutPage& page : LayOutPages(body, g)) {
      for (const PageLine& line : page) {
        Require(line.row >= 1 && line.row <= g.lastRow, "a line inside the frame");
        Require(line.text.size() < kPageLineWidth, "a line fits its width");
        if (line.justified)
          PrintJustified(line.row, 11, line.text, kPageLineWidth, Colour(role::Value));
        else
          PrintAt(line.row, 11, line.text, Colour(role::Value));
      }
    }
  }
  return 0;
}

}  // namespace fuzz
