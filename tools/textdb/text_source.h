// Readable text sources: UTF-8 files in which lines starting with '#' are notes
// for the writer, lines of a paragraph are joined with single blanks and a blank
// line separates paragraphs. The game's form is CP866 with '&' after each
// paragraph but the last.
#pragma once

#include <string>
#include <vector>

namespace textdb {

// Reads a source file into the game's CP866 form. On failure returns false and
// says why in problem (with the line number where there is one).
bool ReadTextSource(const std::string& path, std::string& cp866, std::string& problem);

// One line of a text table: the text's number, the pages its body may take and
// the widest value that fills each of its '=' marks, in order. A value is one
// or more words: their lengths in characters, blank-separated in the value (a
// word of length 0 stands for a leading or trailing blank).
struct TableEntry {
  int number = 0;
  int pages = 0;
  std::vector<std::vector<int>> valueWords;
  int line = 0;  // line of the table, for messages
};

// Reads a table: one entry per line, "number pages widths...", a width being
// a length or lengths joined by '+' ("2+10": two words and the blank between
// them), with '-' in place of the widths of a text without values; '#' starts
// a comment line.
bool ReadTable(const std::string& path, std::vector<TableEntry>& entries, std::string& problem);

}  // namespace textdb
