// textdb: compiles the memo or the description texts into the game's record
// file. Every text is checked before anything is written; any fault is reported
// with the file it is in, and the output is then left untouched. "show" prints
// the pages of the texts as the screens lay them out, for whoever writes them.
//
//   textdb memo|description TABLE SOURCE_DIR OUTPUT
//   textdb show memo|description TABLE SOURCE_DIR [NUMBER...]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/command_line.h"
#include "platform/cp866.h"
#include "platform/files.h"
#include "tools/textdb/text_source.h"
#include "views/page_layout.h"

namespace textdb {
namespace {

struct Kind {
  const char* name;
  const char* filePrefix;  // source file of text n: SOURCE_DIR/<prefix><nn>.txt
  size_t recordSize;
  size_t minLength, maxLength;
  int recordOffset;  // record number = text number + offset
  const PageGeometry& page;
};

// Memo m is record m - 2 (memos 0 to 2 are composed by the game); a
// description's number is its record.
constexpr Kind kKinds[] = {
    {"memo", "memo", 800, 250, 700, -2, kMemoPage},
    {"description", "desc", 1500, 600, 1400, 0, kDescriptionPage},
};

constexpr const char* kUsage =
    "usage: textdb memo|description TABLE SOURCE_DIR OUTPUT\n"
    "       textdb show memo|description TABLE SOURCE_DIR [NUMBER...]\n";

std::string SourceName(const Kind& kind, int number) {
  char name[32];
  std::snprintf(name, sizeof name, "%s%02d.txt", kind.filePrefix, number);
  return name;
}

// The body with every '=' replaced by a value of the given shapes: the widest
// and the narrowest fillings bound how the lines can fall.
std::string Filled(const std::string& text, const std::vector<std::vector<int>>& values,
                   bool widest) {
  std::string out;
  size_t mark = 0;
  for (char c : text) {
    if (c != '=') {
      out += c;
      continue;
    }
    if (!widest) {
      out += '9';
    } else {
      for (size_t w = 0; w < values[mark].size(); ++w) {
        if (w > 0) out += ' ';
        out.append(static_cast<size_t>(values[mark][w]), '9');
      }
    }
    ++mark;
  }
  return out;
}

// A line the screen spreads to the full width must leave it something to spread:
// PrintJustified refuses a line shorter than 0.65 of the width, and shares the
// blanks over at most 14 gaps.
std::string JustificationProblem(const std::vector<LaidOutPage>& pages) {
  int number = 0;
  for (const auto& page : pages)
    for (const auto& line : page) {
      ++number;
      if (!line.justified) continue;
      long gaps = std::count(line.text.begin(), line.text.end(), ' ');
      std::string where = "line " + std::to_string(number);
      if (gaps == 0) return where + " is a word of more than 58 characters that cannot be broken";
      if (line.text.size() < 39)
        return where + " breaks after only " + std::to_string(line.text.size()) + " characters";
      if (gaps > 14)
        return where + " has " + std::to_string(gaps) + " gaps, more than 14 can be justified";
    }
  return "";
}

// Checks one text against its kind and table entry; returns the problem or "".
std::string CheckText(const Kind& kind, const TableEntry& entry, const std::string& text) {
  size_t marks = 0;
  for (char c : text) marks += (c == '=');
  if (marks != entry.valueWords.size())
    return "has " + std::to_string(marks) + " '=' placeholders, the table expects " +
           std::to_string(entry.valueWords.size());
  if (text.size() + 1 > kind.recordSize)
    return "is " + std::to_string(text.size()) + " characters long, too long for a " +
           std::to_string(kind.recordSize) + "-byte record";
  if (text.size() < kind.minLength || text.size() > kind.maxLength)
    return "is " + std::to_string(text.size()) + " characters long; a " + kind.name +
           " must have " + std::to_string(kind.minLength) + " to " + std::to_string(kind.maxLength);
  for (bool widest : {true, false}) {
    // Laid out exactly as the game's screens lay it out.
    const auto pages = LayOutPages(Filled(text, entry.valueWords, widest), kind.page);
    std::string problem = JustificationProblem(pages);
    if (!problem.empty()) return "cannot be laid out: " + problem;
    if (static_cast<int>(pages.size()) > entry.pages)
      return "takes " + std::to_string(pages.size()) + " pages on screen, the table allows " +
             std::to_string(entry.pages);
    // Only a paragraph longer than a page can be split; a reader who turns the
    // page must not lose the thread mid-sentence.
    for (size_t p = 0; p + 1 < pages.size(); ++p)
      if (pages[p].back().justified)
        return "page " + std::to_string(p + 1) +
               " ends in the middle of a paragraph too long for one page";
  }
  return "";
}

// Prints the pages of one text with its widest values, row by row.
void ShowText(const Kind& kind, const TableEntry& entry, const std::string& text) {
  const auto pages = LayOutPages(Filled(text, entry.valueWords, true), kind.page);
  std::printf("%s %d: %zu page(s)\n", kind.name, entry.number, pages.size());
  for (size_t p = 0; p < pages.size(); ++p) {
    std::printf("-- page %zu\n", p + 1);
    int row = p == 0 ? kind.page.firstRow : kind.page.nextPageRow;
    for (const PageLine& line : pages[p]) {
      for (; row < line.row; ++row) std::printf("%2d |\n", row);
      std::printf("%2d | %s\n", line.row, cp866::ToUtf8(line.text).c_str());
      row = line.row + 1;
    }
    if (p + 1 < pages.size()) {
      const int sequel = SequelRow(pages[p], kind.page);
      if (sequel > 0) {
        for (; row < sequel; ++row) std::printf("%2d |\n", row);
        std::printf("%2d > %s\n", sequel, kSequelMark);
      } else
        std::printf("   | (no room for the sequel mark)\n");
    }
  }
}

// Compiles the texts into outputPath; with `show`, prints the listed texts
// (every text when the list is empty) instead and writes nothing.
int Run(const Kind& kind, const std::string& tablePath, const std::string& sourceDir,
        const std::string& outputPath, bool show = false, const std::vector<int>& shown = {}) {
  std::vector<TableEntry> entries;
  std::string problem;
  if (!ReadTable(tablePath, entries, problem)) {
    std::fprintf(stderr, "textdb: %s: %s\n", tablePath.c_str(), problem.c_str());
    return 1;
  }
  if (entries.empty()) {
    std::fprintf(stderr, "textdb: %s: lists no texts\n", tablePath.c_str());
    return 1;
  }

  // Records are numbered from 1 and must all be present.
  std::vector<const TableEntry*> byRecord(entries.size() + 1, nullptr);
  int failures = 0;
  for (const TableEntry& entry : entries) {
    int record = entry.number + kind.recordOffset;
    const char* fault = nullptr;
    if (record < 1 || record >= static_cast<int>(byRecord.size()))
      fault = "leaves a gap in the record numbers";
    else if (byRecord[record])
      fault = "is listed twice";
    if (fault) {
      std::fprintf(stderr, "textdb: %s: line %d: %s %d %s\n", tablePath.c_str(), entry.line,
                   kind.name, entry.number, fault);
      ++failures;
      continue;
    }
    byRecord[record] = &entry;
  }
  if (failures) return 1;

  std::string image(entries.size() * kind.recordSize, '\0');
  for (size_t record = 1; record < byRecord.size(); ++record) {
    const TableEntry& entry = *byRecord[record];
    const std::string path = sourceDir + "/" + SourceName(kind, entry.number);
    std::string text;
    if (!ReadTextSource(path, text, problem)) {
      std::fprintf(stderr, "textdb: %s: %s\n", path.c_str(), problem.c_str());
      ++failures;
      continue;
    }
    if (show) {
      if (shown.empty() || std::find(shown.begin(), shown.end(), entry.number) != shown.end())
        ShowText(kind, entry, text);
      continue;
    }
    problem = CheckText(kind, entry, text);
    if (!problem.empty()) {
      std::fprintf(stderr, "textdb: %s: %s %d %s\n", path.c_str(), kind.name, entry.number,
                   problem.c_str());
      ++failures;
      continue;
    }
    image.replace((record - 1) * kind.recordSize, text.size(), text);
  }
  if (show) return failures ? 1 : 0;
  if (failures) {
    std::fprintf(stderr, "textdb: %d text(s) rejected; %s not written\n", failures,
                 outputPath.c_str());
    return 1;
  }
  if (!platform::ReplaceFile(outputPath, image.data(), image.size())) {
    std::fprintf(stderr, "textdb: %s: cannot be written\n", outputPath.c_str());
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace textdb

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    std::printf("%s", textdb::kUsage);
    return 0;
  }
  const bool show = !args.empty() && args[0] == "show";
  const size_t first = show ? 1 : 0;
  const size_t fixed = show ? 3 : 4;  // kind, table, sources and, to compile, the output
  if (args.size() >= first + fixed) {
    for (const textdb::Kind& kind : textdb::kKinds) {
      if (args[first] != kind.name) continue;
      if (!show && args.size() == 4) return textdb::Run(kind, args[1], args[2], args[3]);
      std::vector<int> shown;
      bool numbers = show;
      for (size_t i = first + fixed; numbers && i < args.size(); ++i) {
        long long n = 0;
        numbers = cli::ParseWhole(args[i], 1, 99, n);
        shown.push_back(static_cast<int>(n));
      }
      if (numbers) return textdb::Run(kind, args[first + 1], args[first + 2], "", true, shown);
    }
  }
  if (!args.empty() && args[0].size() > 1 && args[0][0] == '-')
    std::fprintf(stderr, "textdb: unknown option %s\n", args[0].c_str());
  std::fprintf(stderr, "%s", textdb::kUsage);
  return 2;
}
