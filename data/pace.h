// The class's pace: how far the instructor lets students play. The class
// server writes it into each student's data folder as pace.txt; the game reads
// it before it advances a month. Without the file nothing is limited, so the
// game played on its own is unaffected.
//
// The file is text, one setting a line ('#' starts a comment):
//   months N                  the course's first N months may be played
//   until YYYY-MM-DD[THH:MM]  the limit lifts at that local time (optional)
#pragma once

#include <ctime>
#include <optional>
#include <string>

namespace pace {

// The name of the file in the data folder.
constexpr char kFileName[] = "pace.txt";
// The most months a course has.
constexpr int kMaxMonths = 72;

struct Pace {
  int months = 0;                    // 1..72: the months of the course that may be played
  std::optional<std::time_t> until;  // when the limit lifts; none: it holds until changed
};

enum class State { None, Set, Unreadable };
struct Read {
  State state = State::None;
  Pace pace;
  std::string why;  // what is wrong with an unreadable file (English)
};

// The pace of the data folder `folder`. A file that cannot be read or makes no
// sense is Unreadable: the caller holds the game rather than guess.
Read ReadFrom(const std::string& folder);

bool Parse(const std::string& text, Pace& out, std::string& why);
std::string Format(const Pace& p);

// "2026-05-12T09:00" (or a date alone, meaning 00:00) in local time.
bool ParseLocalTime(const std::string& text, std::time_t& out);
std::string LocalTimeText(std::time_t t);  // "2026-05-12T09:00"

// Whether a game that has played `monthsPlayed` months of its course may play
// one more at `now`.
bool Allows(const Pace& p, int monthsPlayed, std::time_t now);

}  // namespace pace
