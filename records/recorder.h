// Writing the course record of the game in play, month by month, into the
// courses/ subfolder of the data folder. Nothing here stops the game: a
// record that cannot be written or read is left aside and play goes on.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "data/game_record.h"
#include "platform/folder.h"
#include "records/course.h"

namespace course {

// The subfolder of the data folder that holds the records and reports.
constexpr char kCoursesFolder[] = "courses";
constexpr char kRecordSuffix[] = ".jsonl";
constexpr char kReportSuffix[] = ".html";
// A record larger than this is not one of ours.
constexpr size_t kMaxRecordBytes = 4 << 20;

class Recorder {
 public:
  // Starts on the game `g` once its warm-up is done. A new game begins a new
  // record (and any other record of the same player and slot still in play is
  // marked abandoned: its save is gone). A loaded game continues the record it
  // belongs to (ContinuesCourse), or begins a new one when none is found; a
  // record ahead of the game loses the months the game will play again.
  // `origin`, for a new game, is where it began (kept so that the report can
  // play the automatic players on the same market).
  void Begin(const std::string& dataFolder, const GameRecord& g, bool newGame,
             const std::string& environment, std::time_t now,
             const std::optional<Origin>& origin = std::nullopt);
  // After every month simulated: the month is added and the record replaced.
  void MonthDone(const GameRecord& g, std::time_t now);
  // The end of the course: the record with its ending, and the HTML report
  // beside it. Returns the report's path inside the data folder
  // ("courses/NAME.html"), or "" when it could not be written.
  std::string Finish(const GameRecord& g, Status how, std::time_t now);

  bool active() const { return folder_.ok() && !name_.empty(); }
  // True once when the record stops being written (no courses/ folder, no
  // file, a write that failed), so that the player is told once, not every
  // month; a write that works again lets a later failure be told as well.
  bool TakeNewFailure();
  // "courses/NAME.jsonl", or "" when no record is being written.
  std::string path() const;
  const Course& course() const { return course_; }

 private:
  bool Write();
  void Failed() { failing_ = true; }
  void AbandonOthers(const Header& h);
  std::string Text();
  platform::Folder folder_;
  std::string name_;  // the record's file name inside courses/
  Course course_;
  std::vector<std::string> monthLines_;  // course_.months as written, kept for the next write
  std::string start_;  // the lines of course_.before and course_.origin, made once
  bool failing_ = false, told_ = false;
};

// The file name stem of a course: the player's name, the slot and the start
// time, so that a listing sorts by player and then by date.
std::string FileStem(const std::string& player, int slot, std::time_t started);

}  // namespace course
