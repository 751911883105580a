#include "records/recorder.h"

#include <algorithm>
#include <cctype>

#include "platform/real_clock.h"
#include "platform/utf8.h"
#include "records/report.h"

namespace course {
namespace {

bool EndsWith(const std::string& s, const std::string& tail) {
  // The size test comes first, because the unsigned subtraction would wrap for a short name.
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string StemOf(const std::string& name) {
  // The name must end in kRecordSuffix, as those chosen in Begin do.
  return name.substr(0, name.size() - std::string(kRecordSuffix).size());
}

// Letters and digits of the name kept (every character past ASCII counts as
// one), every other run of characters one underscore; bytes that are not
// UTF-8 are such a run, so that the name is always UTF-8. At most 40 kept.
std::string SafeName(const std::string& text) {
  std::string out;
  bool gap = false;
  size_t kept = 0;
  for (size_t i = 0; i < text.size() && kept < 40;) {
    const utf8::Step step = utf8::Next(text, i);
    const bool letter = step.status == utf8::Status::Ok &&
                        (step.cp >= 0x80 || std::isalnum(static_cast<int>(step.cp)));
    if (letter) {
      if (gap && !out.empty()) out += '_';
      out.append(text, i, step.length);
      ++kept;
      gap = false;
    } else {
      gap = true;
    }
    i += step.length;
  }
  return out.empty() ? "player" : out;
}

// A class's environment is read from MUSTUSE.ENV; the record names it after
// the environment of the data folder it is a copy of ("KRIZIS.ENV"), when
// there is one.
std::string OwnEnvironmentName(const std::string& dataFolder, const std::string& file) {
  constexpr size_t kMaxEnvironment = 1 << 20;
  auto upper = [](std::string t) {
    for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return t;
  };
  if (upper(file) != "MUSTUSE.ENV") return file;
  const platform::Folder folder = platform::Folder::Open(dataFolder);
  std::string mine, other;
  if (!folder.ok() || !folder.Read(file, mine, kMaxEnvironment)) return file;
  for (const std::string& name : folder.Files()) {
    if (upper(name) == "MUSTUSE.ENV" || !EndsWith(upper(name), ".ENV")) continue;
    if (folder.Read(name, other, kMaxEnvironment) && other == mine) return name;
  }
  return file;
}

}  // namespace

std::string FileStem(const std::string& player, int slot, std::time_t started) {
  return SafeName(player) + "_" + std::to_string(slot) + "_" +
         platform::LocalTimeText(started, "%Y%m%d-%H%M%S");
}

std::string Recorder::path() const {
  return active() ? std::string(kCoursesFolder) + "/" + name_ : std::string();
}

void Recorder::Begin(const std::string& dataFolder, const GameRecord& g, bool newGame,
                     const std::string& environment, std::time_t now,
                     const std::optional<Origin>& origin) {
  name_.clear();
  course_ = Course{};
  monthLines_.clear();
  start_.clear();
  failing_ = told_ = false;
  folder_ = platform::Folder::Open(dataFolder).Sub(kCoursesFolder, true);
  if (!folder_.ok()) return Failed();
  const Header fresh = HeaderOf(g, OwnEnvironmentName(dataFolder, environment));

  if (!newGame) {
    // The record this game continues: the latest one whose image it grew from.
    for (const std::string& name : folder_.Files()) {
      if (!EndsWith(name, kRecordSuffix)) continue;
      std::string text, error;
      Course c;
      if (!folder_.Read(name, text, kMaxRecordBytes) || !Parse(text, c, error)) continue;
      if (c.header.status != Status::Playing) continue;
      const GameRecord image = c.Record();
      if (!ContinuesCourse(g, image)) continue;
      if (name_.empty() || c.header.lastMonth >= course_.header.lastMonth) {
        name_ = name;
        course_ = std::move(c);
      }
    }
    if (!name_.empty()) {
      // The game goes on from its own month: months recorded after it are
      // played again.
      const int next = g.monthCounter;
      if (!course_.months.empty() && course_.months.back().month >= next) {
        while (!course_.months.empty() && course_.months.back().month >= next)
          course_.months.pop_back();
        course_.header.lastMonth = std::max(0, next - 1);
        course_.image = ImageOf(g);
        Write();
      }
      return;
    }
  } else {
    AbandonOthers(fresh);
  }

  course_.header = fresh;
  course_.header.started = course_.header.lastPlayed = IsoTime(now);
  course_.before = CaptureMonth(g);
  course_.before->memos.clear();
  if (newGame) course_.origin = origin;
  course_.image = ImageOf(g);
  const std::string stem = FileStem(fresh.player, fresh.slot, now);
  for (int n = 1; n < 1000 && name_.empty(); ++n) {
    std::string name = stem;
    if (n > 1) name += '_' + std::to_string(n);
    name += kRecordSuffix;
    if (folder_.CreateNew(name)) name_ = name;
  }
  if (name_.empty()) return Failed();
  Write();
}

void Recorder::AbandonOthers(const Header& h) {
  for (const std::string& name : folder_.Files()) {
    if (!EndsWith(name, kRecordSuffix)) continue;
    std::string text, error;
    Course c;
    if (!folder_.Read(name, text, kMaxRecordBytes) || !Parse(text, c, error)) continue;
    if (c.header.status != Status::Playing || c.header.slot != h.slot ||
        c.header.player != h.player)
      continue;
    c.header.status = Status::Abandoned;
    // Uses Format, not Text, because monthLines_ belongs to course_ alone.
    folder_.Replace(name, Format(c));
  }
}

void Recorder::MonthDone(const GameRecord& g, std::time_t now) {
  if (!active()) return;
  Month e = CaptureMonth(g);
  // A month again (never in play, but a record must not hold it twice).
  while (!course_.months.empty() && course_.months.back().month >= e.month)
    course_.months.pop_back();
  // Lines must match the months by position. If month 5 comes again, its old line goes here;
  // otherwise the sizes would agree after the push and Text would keep the old line.
  if (monthLines_.size() > course_.months.size()) monthLines_.resize(course_.months.size());
  course_.months.push_back(e);
  course_.header.lastMonth = e.month;
  course_.header.lastPlayed = IsoTime(now);
  course_.image = ImageOf(g);
  Write();
}

// Returns the report's path, or an empty string if a step fails; the record may already be saved
// by then.
std::string Recorder::Finish(const GameRecord& g, Status how, std::time_t now) {
  if (!active()) return {};
  course_.header.status = how;
  course_.header.lastPlayed = IsoTime(now);
  course_.image = ImageOf(g);
  const std::string text = Text();
  if (!folder_.Replace(name_, text)) return {};
  // The report is made from the record as written, so that velmora-results
  // makes the same page from the file.
  Course written;
  std::string error;
  if (!Parse(text, written, error)) return {};
  const std::string report = StemOf(name_) + kReportSuffix;
  if (!folder_.Replace(report, CourseReport(written))) return {};
  return std::string(kCoursesFolder) + "/" + report;
}

// The record's text; a month's line is made once, when the month is added.
std::string Recorder::Text() {
  if (monthLines_.size() > course_.months.size()) monthLines_.resize(course_.months.size());
  for (size_t i = monthLines_.size(); i < course_.months.size(); ++i)
    monthLines_.push_back(FormatMonth(course_.months[i]));
  std::string out = FormatHeader(course_);
  if (start_.empty()) start_ = FormatStart(course_);
  out += start_;
  for (const std::string& line : monthLines_) out += line;
  if (course_.image) out += FormatImage(*course_.image);
  return out;
}

bool Recorder::Write() {
  if (!folder_.Replace(name_, Text())) {
    Failed();
    return false;
  }
  failing_ = told_ = false;
  return true;
}

bool Recorder::TakeNewFailure() {
  if (!failing_ || told_) return false;
  told_ = true;
  return true;
}

}  // namespace course
