/*
 * Gathers course records from files and folders, scores them, and turns them into a ranked text
 * table or CSV. Collect sends every path through one Walker, which adds parsed courses and
 * problems to a single Collection, and then scores it by the default rule; Score can be run again
 * with another rule before ranking. Rank filters and sorts pointers into that Collection, so it
 * must stay alive and unchanged while the ranking is in use. Both writers take their columns from
 * Columns and their cells from CellText, which keeps the two outputs in step.
 */
#include "records/collection.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string_view>

#include "platform/files.h"
#include "records/recorder.h"

namespace course {
namespace {

namespace fs = std::filesystem;

// Collect starts at depth 0, so folders up to six levels below a given one are read; deeper ones
// are passed over without a problem entry.
constexpr int kMaxDepth = 6;

// The size test comes first because the subtraction after it would wrap for a string shorter than
// the tail.
bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// One Walker serves all paths of a Collect call, so the seen set also catches a file reached
// through two overlapping paths.
struct Walker {
  Collection& out;
  std::set<std::string> seen;

  // Adds either one course or one problem for a file not met before, and nothing for a repeated
  // one.
  void ReadRecord(const fs::path& p) {
    std::error_code ec;
    const std::string key = fs::weakly_canonical(p, ec).string();
    // The canonical path makes different spellings of one file equal; when it can't be resolved,
    // the path as given is the key. Inserting before reading means that a damaged file is reported
    // once too.
    if (!seen.insert(ec ? p.string() : key).second) return;
    // A path given on the command line may be a link: it is followed.
    std::string text;
    const platform::ReadOutcome read =
        platform::ReadWholeFile(p.string(), text, kMaxRecordBytes, platform::ReadFrom::Named);
    if (read == platform::ReadOutcome::TooLarge) {
      out.problems.push_back({p.string(), "слишком большой для записи курса"});
      return;
    }
    if (read != platform::ReadOutcome::Read) {
      out.problems.push_back({p.string(), "не читается"});
      return;
    }
    Found f;
    std::string error;
    if (!Parse(text, f.course, error)) {
      out.problems.push_back({p.string(), error});
      return;
    }
    f.path = p.string();
    // Kept with the course so that scoring, sorting and the cells needn't rebuild it from the
    // image each time.
    f.summary = Summarise(f.course);
    out.courses.push_back(std::move(f));
  }

  // A folder: records anywhere; in a courses folder every other file but the
  // reports is foreign.
  void Folder(const fs::path& dir, int depth) {
    std::error_code ec;
    std::vector<fs::directory_entry> entries;
    // An error on opening or on any step ends the loop. The folder is then reported as unreadable
    // and the entries gathered so far are dropped.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
      entries.push_back(*it);
    if (ec) {
      out.problems.push_back({dir.string(), "папка не читается"});
      return;
    }
    // Directory order is unspecified; sorting makes the order of courses and problems repeatable.
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.path() < b.path(); });
    const bool coursesFolder = dir.filename() == kCoursesFolder;
    for (const fs::directory_entry& e : entries) {
      const std::string name = e.path().filename().string();
      // This test must come first, because is_directory and is_regular_file follow links. Skipping
      // links here keeps a link to a parent folder from sending the walk round in circles.
      if (e.is_symlink(ec)) {
        if (coursesFolder) out.problems.push_back({e.path().string(), "символьная ссылка"});
        continue;
      }
      if (e.is_directory(ec)) {
        if (depth < kMaxDepth) Folder(e.path(), depth + 1);
        continue;
      }
      if (!e.is_regular_file(ec)) continue;
      // Records are read in whatever folder they lie; other files matter only in a courses folder,
      // where reports are accepted silently.
      if (EndsWith(name, kRecordSuffix)) {
        ReadRecord(e.path());
      } else if (coursesFolder && !EndsWith(name, kReportSuffix)) {
        out.problems.push_back({e.path().string(), name.find(".tmp") != std::string::npos
                                                       ? "оставшийся временный файл"
                                                       : "посторонний файл (не запись курса)"});
      }
    }
  }
};

// Played to the end first, bankrupt last; a student without a course after all.
int Tier(const Found& f) {
  // Checked before the status, because a row without a course still carries a header with some
  // status in it. Smaller tiers rank first.
  if (f.none) return 3;
  switch (f.course.header.status) {
    case Status::Over: return 0;
    case Status::Bankrupt: return 2;
    // Covers games in play, quit and abandoned.
    default: return 1;
  }
}

// Months is a numeric column but isn't listed, so ranking by it doesn't group courses by how they
// ended.
bool RanksByFigure(Column c) {
  switch (c) {
    case Column::Revenue: case Column::Profit: case Column::Cash: case Column::Retained:
    case Column::StartShare: case Column::EndShare: case Column::Score:
      return true;
    default:
      return false;
  }
}

// Gives the plain ascending order of one column, negative when a comes first; Rank turns it round
// for numbers.
int Compare(const Found& a, const Found& b, Column c) {
  const Summary &x = a.summary, &y = b.summary;
  // Compares instead of subtracting, since a difference of 0.4 cut to an int would look like a
  // tie.
  auto num = [](double p, double q) { return p < q ? -1 : p > q ? 1 : 0; };
  switch (c) {
    case Column::Player: return a.course.header.player.compare(b.course.header.player);
    case Column::Environment:
      return a.course.header.environment.compare(b.course.header.environment);
    case Column::Started: return a.course.header.started.compare(b.course.header.started);
    case Column::Months: return num(x.monthsPlayed, y.monthsPlayed);
    case Column::Status:
      // Sorts by the order of the enum's values, not by the displayed words.
      return num(static_cast<int>(a.course.header.status), static_cast<int>(b.course.header.status));
    case Column::Revenue: return num(x.cumRevenue, y.cumRevenue);
    case Column::Profit: return num(x.cumProfit, y.cumProfit);
    case Column::Cash: return num(x.cash, y.cash);
    case Column::Retained: return num(x.retainedEarnings, y.retainedEarnings);
    case Column::StartShare: return num(x.startSharePct, y.startSharePct);
    case Column::EndShare: return num(x.endSharePct, y.endSharePct);
    case Column::Score: return num(a.score, b.score);
  }
  return 0;
}

std::string Fixed(double v, int decimals) {
  // NaN and infinities are written as zero, so the text stays a number that TextTable can parse
  // back.
  if (!std::isfinite(v)) v = 0;
  char s[64];
  std::snprintf(s, sizeof s, "%.*f", decimals, v);
  return s;
}

// Display width of UTF-8 text: one column a code point.
size_t Width(const std::string& s) {
  size_t n = 0;
  // Bytes of the form 10xxxxxx continue a code point and aren't counted: "Итог" has 8 bytes and a
  // width of 4.
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// A plain number as the tables write one: a sign, digits and one decimal
// point or comma ("-12.50", "-12,50").
bool PlainNumber(const std::string& s) {
  // Reading s[0] of an empty string gives the terminator, so empty text ends with no digits and
  // returns false. In "1.2.3" the second point fails the test.
  size_t i = s[0] == '-' || s[0] == '+' ? 1 : 0, digits = 0, points = 0;
  for (; i < s.size(); ++i) {
    if (s[i] >= '0' && s[i] <= '9') ++digits;
    else if ((s[i] == '.' || s[i] == ',') && ++points == 1) continue;
    else return false;
  }
  return digits > 0;
}

std::string CsvField(std::string s, char separator) {
  // A spreadsheet runs a cell that begins like a formula (a name typed as
  // "=HYPERLINK(...)"); the leading apostrophe makes it text. Numbers stay numbers.
  if (!s.empty() && std::string_view("=+-@\t\r").find(s[0]) != std::string_view::npos && !PlainNumber(s))
    s.insert(0, 1, '\'');
  // The apostrophe goes in before this check, so it ends up inside the quotes when both are
  // needed. The separator matters: "12,50" stays bare between semicolons but is quoted between
  // commas.
  if (s.find_first_of(std::string("\"\r\n") + separator) == std::string::npos) return s;
  std::string q = "\"";
  for (char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

}  // namespace

std::string StatusText(const Found& f) {
  return f.none ? "не начат" : StatusNameRu(f.course.header.status);
}

// With weights profit=1 and share=0.5, a profit of 2,500,000 and a final share of 12 give 2.5 + 6
// = 8.5; a bankruptcy weight of -10 would make it -1.5.
double ScoreOf(const Summary& s, Status status, const ScoreRule& rule) {
  constexpr double kMillion = 1e6;
  double v = rule.profit * s.cumProfit / kMillion + rule.share * s.endSharePct +
             rule.cash * s.cash / kMillion + rule.retained * s.retainedEarnings / kMillion;
  if (status == Status::Bankrupt) v += rule.bankrupt;
  // Rounded to the two decimals that are shown, so scores that look equal also tie in Rank.
  return std::round(v * 100) / 100;
}

// Overwrites earlier scores, so it may be called again with another rule. A student without a
// course gets 0.
void Score(Collection& all, const ScoreRule& rule) {
  for (Found& f : all.courses) f.score = f.none ? 0 : ScoreOf(f.summary, f.course.header.status, rule);
}

// Works on a copy that starts from the caller's rule: names not mentioned keep their weights, and
// an error in a later item leaves the rule untouched.
bool ParseScoreRule(const std::string& text, ScoreRule& rule, std::string& error) {
  ScoreRule r = rule;
  std::set<std::string> seen;
  std::stringstream in(text);
  std::string item;
  // Empty text has no items and succeeds without a change. A doubled comma gives an empty item,
  // which is refused below as an unknown name.
  while (std::getline(in, item, ',')) {
    const size_t eq = item.find('=');
    const std::string name = item.substr(0, eq);
    double* to = name == "profit" ? &r.profit : name == "share" ? &r.share
               : name == "cash" ? &r.cash : name == "retained" ? &r.retained
               : name == "bankrupt" ? &r.bankrupt : nullptr;
    // Without an equals sign the whole item becomes the name, so a bare "profit" finds its weight
    // and is refused only by the second test.
    if (to == nullptr || eq == std::string::npos) {
      error = "неизвестная часть оценки / unknown part of the score: \"" + item +
              "\" (profit, share, cash, retained, bankrupt)";
      return false;
    }
    if (!seen.insert(name).second) {
      error = "дважды / twice: " + name;
      return false;
    }
    const std::string value = item.substr(eq + 1);
    size_t used = 0;
    double v = 0;
    // stod throws on text that isn't a number and on values out of range; used = 0 then fails the
    // length check below.
    try {
      v = std::stod(value, &used);
    } catch (const std::exception&) {
      used = 0;
    }
    // The length check refuses "1.5x", of which stod reads only a part. Empty text needs its own
    // test, since used and size are both 0. The finite test stops "nan" and "inf", which stod
    // accepts.
    if (value.empty() || used != value.size() || !std::isfinite(v) || std::fabs(v) > 1e6) {
      error = "не число / not a number: " + item;
      return false;
    }
    *to = v;
  }
  rule = r;
  return true;
}

std::string ScoreRuleText(const ScoreRule& r) {
  auto num = [](double v) {
    char s[32];
    std::snprintf(s, sizeof s, "%g", v);
    return std::string(s);
  };
  return "profit=" + num(r.profit) + ",share=" + num(r.share) + ",cash=" + num(r.cash) +
         ",retained=" + num(r.retained) + ",bankrupt=" + num(r.bankrupt);
}

Collection Collect(const std::vector<std::string>& paths) {
  Collection out;
  Walker w{out, {}};
  for (const std::string& p : paths) {
    std::error_code ec;
    // status follows links, so a link named by the caller is walked or read, unlike one met inside
    // a folder.
    const fs::file_status st = fs::status(p, ec);
    if (ec || !fs::exists(st)) {
      out.problems.push_back({p, "нет такого файла или папки"});
    } else if (fs::is_directory(st)) {
      w.Folder(p, 0);
    } else if (fs::is_regular_file(st)) {
      w.ReadRecord(p);
    } else {
      out.problems.push_back({p, "не файл и не папка"});
    }
  }
  // The default rule weighs profit alone, at 1, so until rescored the score is the course's profit
  // in millions.
  Score(out, ScoreRule{});
  return out;
}

// The order here is the order of the columns in both outputs. The numeric flag decides the sort
// direction, the alignment in the text table and the decimal commas in Russian CSV.
const std::vector<ColumnInfo>& Columns() {
  static const std::vector<ColumnInfo> kColumns = {
      {Column::Player, "player", "Игрок", false},
      {Column::Environment, "env", "Среда", false},
      {Column::Started, "started", "Начат", false},
      {Column::Months, "months", "Месяцев", true},
      {Column::Status, "status", "Итог", false},
      {Column::Revenue, "revenue", "Доход за курс", true},
      {Column::Profit, "profit", "Прибыль за курс", true},
      {Column::Cash, "cash", "Ден. средства", true},
      {Column::Retained, "retained", "Нераспр. прибыль", true},
      {Column::StartShare, "share-start", "Доля в начале, %", true},
      {Column::EndShare, "share-end", "Доля в конце, %", true},
      {Column::Score, "score", "Оценка", true},
  };
  return kColumns;
}

// The key must match exactly, letter case included; on false, column is left as it was.
bool ParseColumn(const std::string& key, Column& column) {
  for (const ColumnInfo& c : Columns())
    if (key == c.key) {
      column = c.column;
      return true;
    }
  return false;
}

std::vector<const Found*> Rank(const Collection& all, const Filter& filter, Column by,
                               bool reverse) {
  std::vector<const Found*> r;
  auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  for (const Found& f : all.courses) {
    const Status s = f.course.header.status;
    if (filter.progress == Progress::InPlay && Finished(s)) continue;
    if (filter.progress == Progress::Finished && !Finished(s)) continue;
    if (!filter.environment.empty() &&
        lower(f.course.header.environment) != lower(filter.environment))
      continue;
    r.push_back(&f);
  }
  bool numeric = false;
  for (const ColumnInfo& c : Columns())
    if (c.column == by) numeric = c.numeric;
  const bool tiers = RanksByFigure(by);
  std::stable_sort(r.begin(), r.end(), [&](const Found* a, const Found* b) {
    // The tier outweighs the figure: a bankrupt course ranks below a finished one even with a
    // higher profit.
    int c = tiers ? Tier(*a) - Tier(*b) : 0;
    if (c == 0) c = numeric ? -Compare(*a, *b, by) : Compare(*a, *b, by);
    // Turns the tiers round as well, since c already includes them. The tie-breaks below aren't
    // reversed.
    if (reverse) c = -c;
    if (c != 0) return c < 0;
    c = Compare(*a, *b, Column::Player);
    if (c != 0) return c < 0;
    c = Compare(*a, *b, Column::Started);
    if (c != 0) return c < 0;
    // The path settles what is still equal, so the order doesn't depend on how the records were
    // found.
    return a->path < b->path;
  });
  return r;
}

std::string CellText(const Found& f, Column c) {
  const Header& h = f.course.header;
  const Summary& s = f.summary;
  // Only the player, environment and status are filled; figures stay empty, so a missing course
  // can't be taken for one with zeros.
  if (f.none) {
    if (c == Column::Player) return h.player;
    if (c == Column::Environment) return h.environment;
    if (c == Column::Status) return "none";
    return {};
  }
  switch (c) {
    case Column::Player: return h.player;
    case Column::Environment: return h.environment;
    case Column::Started: return h.started;
    case Column::Months: return std::to_string(s.monthsPlayed);
    case Column::Status: return StatusName(h.status);
    case Column::Revenue: return Fixed(s.cumRevenue, 2);
    case Column::Profit: return Fixed(s.cumProfit, 2);
    case Column::Cash: return Fixed(s.cash, 2);
    case Column::Retained: return Fixed(s.retainedEarnings, 2);
    case Column::StartShare: return Fixed(s.startSharePct, 2);
    case Column::EndShare: return Fixed(s.endSharePct, 2);
    case Column::Score: return Fixed(f.score, 2);
  }
  return {};
}

// Collects all cells first, because a column's width is known only after its longest cell.
std::string TextTable(const std::vector<const Found*>& ranked) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> head = {"№"};
  for (const ColumnInfo& c : Columns()) head.push_back(c.title);
  rows.push_back(head);
  int n = 0;
  for (const Found* f : ranked) {
    std::vector<std::string> row = {std::to_string(++n)};
    for (const ColumnInfo& c : Columns()) {
      std::string t = CellText(*f, c.column);
      if (c.column == Column::Status) t = StatusText(*f);
      // In ISO text position 10 holds the "T", which becomes a space, and the five characters
      // after it are hours and minutes. Shorter text is left alone.
      if (c.column == Column::Started && t.size() >= 16) t = t.substr(0, 10) + " " + t.substr(11, 5);
      // Money is shown in whole units here: "1234.56" becomes "1235". The empty cells of a student
      // without a course must be skipped, because stod throws on them.
      if (!t.empty() && (c.column == Column::Revenue || c.column == Column::Profit ||
                         c.column == Column::Cash || c.column == Column::Retained))
        t = Fixed(std::stod(t), 0);
      row.push_back(t);
    }
    rows.push_back(row);
  }
  std::vector<size_t> width(head.size(), 0);
  for (const auto& row : rows)
    for (size_t i = 0; i < row.size(); ++i) width[i] = std::max(width[i], Width(row[i]));
  std::string out;
  for (size_t r = 0; r < rows.size(); ++r) {
    std::string line;
    for (size_t i = 0; i < rows[r].size(); ++i) {
      // Column 0 is the place, which Columns doesn't list, hence i - 1. Numbers align right, while
      // their titles in row 0 align left.
      const bool right = i == 0 || (r > 0 && Columns()[i - 1].numeric);
      const std::string pad(width[i] - Width(rows[r][i]), ' ');
      line += (i ? "  " : "") + (right ? pad + rows[r][i] : rows[r][i] + pad);
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
  }
  return out;
}

// Each row has the place, the shared columns, then slot, company, last played and path; the header
// is pushed in the same order, so a new field must be added in both places.
std::string SummaryCsv(const std::vector<const Found*>& ranked, CsvStyle style) {
  const bool ru = style == CsvStyle::RuExcel;
  const char sep = ru ? ';' : ',';
  std::string out = ru ? "\xEF\xBB\xBF" : "";
  auto row = [&](const std::vector<std::string>& cells) {
    for (size_t i = 0; i < cells.size(); ++i) out += (i ? std::string(1, sep) : "") + CsvField(cells[i], sep);
    out += "\r\n";
  };
  std::vector<std::string> head = {ru ? "Место" : "rank"};
  for (const ColumnInfo& c : Columns()) head.push_back(ru ? c.title : c.key);
  head.push_back(ru ? "Номер игрока" : "slot");
  head.push_back(ru ? "Компания" : "company");
  head.push_back(ru ? "Последний раз" : "lastPlayed");
  head.push_back(ru ? "Файл" : "file");
  row(head);
  int n = 0;
  for (const Found* f : ranked) {
    std::vector<std::string> cells = {std::to_string(++n)};
    for (const ColumnInfo& c : Columns()) {
      std::string t = CellText(*f, c.column);
      if (ru && c.column == Column::Status) t = StatusText(*f);
      // Limited to numeric columns so that dots in names stay. The decimal comma is also why this
      // style separates fields with semicolons.
      if (ru && c.numeric) std::replace(t.begin(), t.end(), '.', ',');
      cells.push_back(t);
    }
    // Left blank for a student without a course, whose header holds no real slot number.
    cells.push_back(f->none ? std::string() : std::to_string(f->course.header.slot));
    cells.push_back(f->course.header.company);
    cells.push_back(f->course.header.lastPlayed);
    cells.push_back(f->path);
    row(cells);
  }
  return out;
}

}  // namespace course
