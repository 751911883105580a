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
  double score = 0;  // by the ScoreRule the collection was scored with (Score)
  // A row for a student who has no course yet (the class's gradebook): the
  // header's player only, no months, no figures.
  bool none = false;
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

// The score an instructor gives a course: a weighted sum of its figures,
// profit, cash and retained earnings counted in millions of dollars and the
// final market share in percent, plus what a bankruptcy counts (usually a
// negative number of points).
struct ScoreRule {
  double profit = 1, share = 0, cash = 0, retained = 0, bankrupt = 0;
};
double ScoreOf(const Summary& s, Status status, const ScoreRule& rule);
// Fills every course's score.
void Score(Collection& all, const ScoreRule& rule);
// "profit=1,share=0.5,cash=0,retained=0,bankrupt=-10": any of the five names,
// each at most once, in any order; the others keep their values in `rule`.
// False with the reason (Russian and English) on anything else.
bool ParseScoreRule(const std::string& text, ScoreRule& rule, std::string& error);
std::string ScoreRuleText(const ScoreRule& rule);

// The table's columns; `key` names them on the command line and in the CSV.
enum class Column {
  Player, Environment, Started, Months, Status, Revenue, Profit, Cash, Retained, StartShare,
  EndShare, Score,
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
// go by player, then start time. By a figure of the course (revenue, profit,
// cash, retained earnings, the shares, the score) courses played to their end
// come first, bankrupt ones last, the rest between.
std::vector<const Found*> Rank(const Collection& all, const Filter& filter, Column by,
                               bool reverse);

// The ranking as a table for the terminal (UTF-8).
std::string TextTable(const std::vector<const Found*>& ranked);

// The ranking as CSV (RFC 4180: commas, CRLF, quotes doubled; English keys
// in the header), or for Russian spreadsheet settings: semicolons, decimal
// commas, Russian titles and a byte-order mark so that UTF-8 is recognised.
enum class CsvStyle { Rfc4180, RuExcel };
std::string SummaryCsv(const std::vector<const Found*>& ranked, CsvStyle style);

// How the course ended, in Russian ("не начат" for a student without one).
std::string StatusText(const Found& f);

// The cell text of a column for one course (numbers unformatted, '.' decimal).
std::string CellText(const Found& f, Column c);

}  // namespace course
