#include "views/page_layout.h"

namespace {

struct CutLine {
  std::string text;
  bool justified;
  bool paragraphEnd;
};

// Cuts the body into screen lines: when a line reaches its 60th character it is
// broken at the last blank among its first 59 and that blank is dropped. A run of
// 59 characters without a blank is cut as it stands so that no text is lost.
std::vector<CutLine> CutLines(std::string_view body) {
  std::vector<CutLine> lines;
  std::string current;
  for (char c : body) {
    if (c == '\0') break;
    if (c == '&') {
      lines.push_back({current, false, true});
      current.clear();
      continue;
    }
    current += c;
    if (current.size() < static_cast<size_t>(kPageLineWidth)) continue;
    size_t blank = current.rfind(' ', kPageLineWidth - 2);
    if (blank == std::string::npos) {
      lines.push_back({current.substr(0, kPageLineWidth - 1), true, false});
      current.erase(0, kPageLineWidth - 1);
    } else {
      lines.push_back({current.substr(0, blank), true, false});
      current.erase(0, blank + 1);
    }
  }
  // An empty end after a closing '&' prints nothing and must not open a page.
  if (!current.empty() || lines.empty()) lines.push_back({current, false, false});
  return lines;
}

// Lines of the paragraph that starts at line `first`.
int ParagraphLength(const std::vector<CutLine>& lines, size_t first) {
  size_t last = first;
  while (last + 1 < lines.size() && !lines[last].paragraphEnd) ++last;
  return static_cast<int>(last - first + 1);
}

}  // namespace

std::vector<LaidOutPage> LayOutPages(std::string_view body, const PageGeometry& g) {
  std::vector<CutLine> lines = CutLines(body);
  std::vector<LaidOutPage> pages(1);
  int row = g.firstRow;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0 && lines[i - 1].paragraphEnd && !pages.back().empty()) {
      // Keep the paragraph whole on the next page when this one cannot hold
      // the rest of it and a fresh page can.
      const int length = ParagraphLength(lines, i);
      if (row + length - 1 > g.fullRow && g.nextPageRow + length - 1 <= g.fullRow) {
        pages.emplace_back();
        row = g.nextPageRow;
      }
    }
    pages.back().push_back({row, lines[i].text, lines[i].justified});
    if (i + 1 == lines.size()) break;
    int next = row + (lines[i].paragraphEnd ? 2 : 1);
    // A full page, or a paragraph gap that would push the next line onto the
    // frame, continues on a new page.
    if (row >= g.fullRow || next > g.lastRow) {
      pages.emplace_back();
      next = g.nextPageRow;
    }
    row = next;
  }
  return pages;
}

int SequelRow(const LaidOutPage& page, const PageGeometry& g) {
  return page.empty() || page.back().row < g.lastRow ? g.lastRow : 0;
}
