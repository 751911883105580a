// textdb: compiles the memo or the description texts into the game's record
// file. Every text is checked before anything is written; any fault is reported
// with the file it is in, and the output is then left untouched.
//
//   textdb memo|description TABLE SOURCE_DIR OUTPUT
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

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

std::string SourceName(const Kind& kind, int number) {
  char name[32];
  std::snprintf(name, sizeof name, "%s%02d.txt", kind.filePrefix, number);
  return name;
}

// The body with every '=' replaced by a value of the given widths: the widest
// and the narrowest fillings bound how the lines can fall.
std::string Filled(const std::string& text, const std::vector<int>& widths, bool widest) {
  std::string out;
  size_t mark = 0;
  for (char c : text) {
    if (c != '=') {
      out += c;
      continue;
    }
    out.append(widest ? static_cast<size_t>(widths[mark]) : 1, '9');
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
  if (marks != entry.valueWidths.size())
    return "has " + std::to_string(marks) + " '=' placeholders, the table expects " +
           std::to_string(entry.valueWidths.size());
  if (text.size() + 1 > kind.recordSize)
    return "is " + std::to_string(text.size()) + " characters long, too long for a " +
           std::to_string(kind.recordSize) + "-byte record";
  if (text.size() < kind.minLength || text.size() > kind.maxLength)
    return "is " + std::to_string(text.size()) + " characters long; a " + kind.name +
           " must have " + std::to_string(kind.minLength) + " to " + std::to_string(kind.maxLength);
  for (bool widest : {true, false}) {
    // Laid out exactly as the game's screens lay it out.
    const auto pages = LayOutPages(Filled(text, entry.valueWidths, widest), kind.page);
    std::string problem = JustificationProblem(pages);
    if (!problem.empty()) return "cannot be laid out: " + problem;
    if (static_cast<int>(pages.size()) > entry.pages)
      return "takes " + std::to_string(pages.size()) + " pages on screen, the table allows " +
             std::to_string(entry.pages);
  }
  return "";
}

int Run(const Kind& kind, const std::string& tablePath, const std::string& sourceDir,
        const std::string& outputPath) {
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
    problem = CheckText(kind, entry, text);
    if (!problem.empty()) {
      std::fprintf(stderr, "textdb: %s: %s %d %s\n", path.c_str(), kind.name, entry.number,
                   problem.c_str());
      ++failures;
      continue;
    }
    image.replace((record - 1) * kind.recordSize, text.size(), text);
  }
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
  if (argc == 5) {
    for (const textdb::Kind& kind : textdb::kKinds)
      if (std::string(argv[1]) == kind.name) return textdb::Run(kind, argv[2], argv[3], argv[4]);
  }
  std::fprintf(stderr, "usage: textdb memo|description TABLE SOURCE_DIR OUTPUT\n");
  return 2;
}
