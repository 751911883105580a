/*
 * Turns the text of a pace file into a limit on play and applies that limit. ReadFrom loads the
 * file and hands its text to Parse, which relies on ParseLocalTime for the date; Format produces
 * text that Parse accepts again. Nothing is kept between calls, so a caller looks at the returned
 * state first and passes the pace to Allows only when it is Set.
 */
#include "data/pace.h"

#include <sstream>

#include "platform/files.h"
#include "platform/real_clock.h"

namespace pace {
namespace {

// A pace file is a few lines; anything longer is not one.
constexpr size_t kMaxFile = 4096;

// Takes exactly n digits, so signs and spaces fail and "05" gives 5. On failure `out` may hold a
// partial value.
bool Digits(const std::string& s, size_t at, size_t n, int& out) {
  if (at + n > s.size()) return false;
  out = 0;
  for (size_t i = at; i < at + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    out = out * 10 + (s[i] - '0');
  }
  return true;
}

}  // namespace

bool ParseLocalTime(const std::string& text, std::time_t& out) {
  int y, mo, d, h = 0, mi = 0;
  // The length test comes first: it keeps the fixed positions 4 and 7 inside the text.
  const bool dated = (text.size() == 10 || text.size() == 16) && Digits(text, 0, 4, y) &&
                     text[4] == '-' && Digits(text, 5, 2, mo) && text[7] == '-' && Digits(text, 8, 2, d);
  if (!dated) return false;
  if (text.size() == 16 && !(text[10] == 'T' && Digits(text, 11, 2, h) && text[13] == ':' &&
                             Digits(text, 14, 2, mi)))
    return false;
  // Ranges are tested before mktime, which would quietly carry an hour of 25 into the next day.
  if (y < 1970 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59) return false;
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  // -1 lets mktime work out whether daylight saving applies on that date; 0 would put summer times
  // an hour off.
  tm.tm_isdst = -1;
  std::time_t t = std::mktime(&tm);
  // mktime moves a day that does not exist (31 April) into the next month.
  if (t == static_cast<std::time_t>(-1) || tm.tm_mday != d || tm.tm_mon != mo - 1) return false;
  out = t;
  return true;
}

std::string LocalTimeText(std::time_t t) { return platform::LocalTimeText(t, "%Y-%m-%dT%H:%M"); }

// Settings gather in a local Pace, so `out` stays untouched when a line is refused.
bool Parse(const std::string& text, Pace& out, std::string& why) {
  Pace p;
  bool months = false;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    // Cutting the comment first lets "months 5 # spring" count as two words and a pure comment
    // line as blank.
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string key, value, extra;
    if (!(words >> key)) continue;
    if (!(words >> value) || (words >> extra)) {
      why = "a line needs one setting and one value: " + line;
      return false;
    }
    // A second "months" or "until" fails its own test here and falls through to the last branch.
    if (key == "months" && !months) {
      int n = 0;
      // The two-character cap comes before the conversion, so a long run of digits cannot overflow
      // n; it also refuses "072".
      if (value.size() > 2 || !Digits(value, 0, value.size(), n) || n < 1 || n > kMaxMonths) {
        why = "months wants a number from 1 to " + std::to_string(kMaxMonths) + ", not " + value;
        return false;
      }
      p.months = n;
      months = true;
    } else if (key == "until" && !p.until) {
      std::time_t t;
      if (!ParseLocalTime(value, t)) {
        why = "until wants YYYY-MM-DD or YYYY-MM-DDTHH:MM, not " + value;
        return false;
      }
      p.until = t;
    } else {
      why = "unknown or repeated setting: " + key;
      return false;
    }
  }
  if (!months) {
    why = "no months setting";
    return false;
  }
  out = p;
  return true;
}

std::string Format(const Pace& p) {
  std::string s = "# The class's pace, set by the instructor.\nmonths " + std::to_string(p.months) + "\n";
  if (p.until) s += "until " + LocalTimeText(*p.until) + "\n";
  return s;
}

Read ReadFrom(const std::string& folder) {
  Read r;
  std::string text;
  switch (platform::ReadWholeFile(folder + "/" + kFileName, text, kMaxFile)) {
    case platform::ReadOutcome::Missing:
      return r;
    case platform::ReadOutcome::Read:
      break;
    default:
      r.state = State::Unreadable;
      r.why = "cannot be read";
      return r;
  }
  // After a failed Parse the pace keeps its default of 0 months.
  r.state = Parse(text, r.pace, r.why) ? State::Set : State::Unreadable;
  return r;
}

// The lifting time itself already counts as lifted. With months = 3, a game with 2 played may go
// on and one with 3 may not.
bool Allows(const Pace& p, int monthsPlayed, std::time_t now) {
  if (p.until && now >= *p.until) return true;
  return monthsPlayed < p.months;
}

}  // namespace pace
