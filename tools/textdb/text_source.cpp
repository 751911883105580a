/*
 * Turns UTF-8 texts into single CP866 strings and parses the table that gives the pages and value
 * widths of each text. A source goes line by line: what is not a note is converted on its own and
 * joined to the paragraph being gathered, which moves to the result at a blank line or at the end
 * of the file. The two readers share no state. Both stop at the first fault and may leave a
 * partial result behind, so a caller has to test the return value before using it.
 */
#include "tools/textdb/text_source.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/cp866.h"
#include "platform/utf8.h"

namespace textdb {
namespace {

std::string Hex(char32_t cp) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(cp));
  return buffer;
}

// Converts one source line to CP866, folding runs of blanks into one.
bool ConvertLine(const std::string& line, int number, std::string& out, std::string& problem) {
  const std::string where = "line " + std::to_string(number) + ": ";
  size_t i = 0;
  while (i < line.size()) {
    const utf8::Step step = utf8::Next(line, i);
    if (step.status != utf8::Status::Ok) {
      problem = where + "not valid UTF-8";
      return false;
    }
    i += step.length;
    char32_t cp = step.cp;
    // The tab has to become a blank before the next test, which refuses codes below 0x20.
    if (cp == U'\t') cp = U' ';
    if (cp < 0x20 || cp == 0x7F) {
      problem = where + "control character " + Hex(cp);
      return false;
    }
    if (cp == U'&') {
      problem = where + "'&' is not written in a source; separate paragraphs by a blank line";
      return false;
    }
    uint8_t b;
    if (!cp866::FromUnicode(cp, b)) {
      std::string shown;
      cp866::AppendUtf8(shown, cp);
      problem = where + "character '" + shown + "' (" + Hex(cp) + ") has no CP866 form";
      return false;
    }
    // A blank at the start or after another blank is dropped, so "  a \t b" becomes "a b" and a
    // line of blanks alone ends up empty.
    if (b == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += static_cast<char>(b);
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return true;
}

}  // namespace

bool ReadTextSource(const std::string& path, std::string& cp866, std::string& problem) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    problem = "cannot be read";
    return false;
  }
  cp866.clear();
  std::string paragraph, line;
  auto endParagraph = [&] {
    if (paragraph.empty()) return;
    // The mark goes in front of a later paragraph, so none trails the last one: A, two blank lines
    // and B give "A&B".
    if (!cp866.empty()) cp866 += '&';
    cp866 += paragraph;
    paragraph.clear();
  };
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Notes are skipped before conversion, so they may hold '&' or any other character, and a note
    // between two text lines does not split the paragraph.
    if (line.rfind("#", 0) == 0) continue;
    std::string converted;
    if (!ConvertLine(line, number, converted, problem)) return false;
    size_t start = converted.find_first_not_of(' ');
    if (start == std::string::npos) {
      endParagraph();
      continue;
    }
    if (!paragraph.empty()) paragraph += ' ';
    paragraph += converted.substr(start);
  }
  endParagraph();
  if (cp866.empty()) {
    problem = "holds no text";
    return false;
  }
  return true;
}

bool ReadTable(const std::string& path, std::vector<TableEntry>& entries, std::string& problem) {
  std::ifstream in(path);
  if (!in) {
    problem = "cannot be read";
    return false;
  }
  entries.clear();
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream fields(line);
    std::string first;
    if (!(fields >> first) || first[0] == '#') continue;
    TableEntry entry;
    entry.line = number;
    const std::string where = "line " + std::to_string(number) + ": ";
    std::string word;
    try {
      size_t used;
      entry.number = std::stoi(first, &used);
      // stoi stops quietly at the first non-digit: "12a" gives 12 with used at 2, short of the 3
      // characters.
      if (used != first.size()) throw std::invalid_argument(first);
      if (!(fields >> word)) throw std::invalid_argument("pages");
      entry.pages = std::stoi(word, &used);
      if (used != word.size() || entry.pages < 1) throw std::invalid_argument(word);
      bool none = false;
      while (fields >> word) {
        if (word == "-" && entry.valueWords.empty() && !none) {
          none = true;
          continue;
        }
        if (none) throw std::invalid_argument(word);
        std::vector<int> words;
        std::istringstream lengths(word);
        std::string length;
        while (std::getline(lengths, length, '+')) {
          int width = std::stoi(length, &used);
          if (used != length.size() || width < 0) throw std::invalid_argument(word);
          words.push_back(width);
        }
        // getline yields no empty last piece, so "2+" would pass as {2} without this test; "2++3"
        // has already failed in stoi.
        if (words.empty() || word.back() == '+') throw std::invalid_argument(word);
        entry.valueWords.push_back(words);
      }
      if (!none && entry.valueWords.empty()) throw std::invalid_argument("widths");
    } catch (const std::exception&) {
      problem = where + "expected \"number pages widths...\" (\"-\" for no values)";
      return false;
    }
    entries.push_back(entry);
  }
  return true;
}

}  // namespace textdb
