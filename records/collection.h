// A class of course records: found in folders, filtered, ranked, and put out
// as a text table or CSV. Reading never changes a file.
#pragma once

#include <string>
#include <vector>

#include "records/course.h"

namespace course {

struct Found {
  std::string path;  // as reached from the folders given
  Course course;
  Summary summary;
};

struct Problem {
  std::string path;
  std::string what;  // Russian, UTF-8
};

struct Collection {
  std::vector<Found> courses;
  std::vector<Problem> problems;
};

// Every course record under the paths: data folders (their courses/
// subfolder), parent folders holding them (searched a few levels deep,
// symlinked folders not followed), courses folders, or record files. Damaged
// records and foreign files in a courses folder are listed as problems.
Collection Collect(const std::vector<std::string>& paths);

// The table's columns; `key` names them on the command line and in the CSV.
enum class Column {
  Player, Environment, Started, Months, Status, Revenue, Profit, Cash, Retained, StartShare,
  EndShare,
};
struct ColumnInfo {
  Column column;
  const char* key;
  const char* title;  // Russian
  bool numeric;
};
const std::vector<ColumnInfo>& Columns();
bool ParseColumn(const std::string& key, Column& column);

enum class Progress { Any, InPlay, Finished };
struct Filter {
  std::string environment;  // file name, any letter case; empty: all
  Progress progress = Progress::Any;
};

// The courses that pass the filter, ranked by the column: numbers highest
// first, texts in alphabetical order (`reverse` turns either round); ties
// go by player, then start time.
std::vector<const Found*> Rank(const Collection& all, const Filter& filter, Column by,
                               bool reverse);

// The ranking as a table for the terminal (UTF-8).
std::string TextTable(const std::vector<const Found*>& ranked);

// The ranking as CSV (RFC 4180: commas, CRLF, quotes doubled; English keys
// in the header), or for Russian spreadsheet settings: semicolons, decimal
// commas, Russian titles and a byte-order mark so that UTF-8 is recognised.
enum class CsvStyle { Rfc4180, RuExcel };
std::string SummaryCsv(const std::vector<const Found*>& ranked, CsvStyle style);

// The cell text of a column for one course (numbers unformatted, '.' decimal).
std::string CellText(const Found& f, Column c);

}  // namespace course
