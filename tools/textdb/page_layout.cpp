#include "tools/textdb/page_layout.h"

#include <algorithm>
#include <vector>

namespace textdb {
namespace {

constexpr size_t kWidth = 60;
constexpr size_t kMinJustified = 39;  // 0.65 of the width
constexpr long kMaxGaps = 14;

enum class LineEnd { Justified, Paragraph, Last };

struct Line {
  std::string text;
  LineEnd end;
};

// Cuts the body into screen lines: when a line reaches its 60th character it is
// broken at the last blank among its first 59, and that blank is dropped.
bool CutLines(std::string_view body, std::vector<Line>& lines, std::string& problem) {
  std::string current;
  for (char c : body) {
    if (c == '&') {
      lines.push_back({current, LineEnd::Paragraph});
      current.clear();
      continue;
    }
    current += c;
    if (current.size() < kWidth) continue;
    size_t blank = current.rfind(' ', kWidth - 2);
    if (blank == std::string::npos) {
      problem = "a word of more than 58 characters cannot be broken";
      return false;
    }
    lines.push_back({current.substr(0, blank), LineEnd::Justified});
    current.erase(0, blank + 1);
  }
  lines.push_back({current, LineEnd::Last});
  return true;
}

}  // namespace

LayoutResult LayOut(std::string_view body, const PageGeometry& page) {
  LayoutResult result;
  std::vector<Line> lines;
  if (!CutLines(body, lines, result.problem)) return result;

  int row = page.firstRow;
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    if (line.end == LineEnd::Justified) {
      long gaps = std::count(line.text.begin(), line.text.end(), ' ');
      if (line.text.size() < kMinJustified) {
        result.problem = "line " + std::to_string(i + 1) + " breaks after only " +
                         std::to_string(line.text.size()) + " characters";
        return result;
      }
      if (gaps > kMaxGaps) {
        result.problem = "line " + std::to_string(i + 1) + " has " + std::to_string(gaps) +
                         " gaps, more than " + std::to_string(kMaxGaps) + " can be justified";
        return result;
      }
    }
    if (i + 1 == lines.size()) break;
    // A paragraph leaves one row empty; a next line that would fall on the frame
    // or beyond a full page starts a new page.
    int next = row + (line.end == LineEnd::Paragraph ? 2 : 1);
    if (row >= page.fullRow || next > page.lastRow) {
      ++result.pages;
      next = page.nextPageRow;
    }
    row = next;
  }
  return result;
}

}  // namespace textdb
