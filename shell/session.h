// The game session: the running program's game, from a game ready in its
// record to saving or the end of the course.
#pragma once

#include <string>

#include "records/recorder.h"
#include "sim/game.h"

// The one owner of the running program's game. While it lives the screens
// reach the game through CurrentGame().
class Session {
 public:
  Session() { AttachGame(&game_); }
  ~Session() { AttachGame(nullptr); }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  Game& game() { return game_; }

 private:
  Game game_;
};

// Returns only after the game has been saved; every other way out ends the process.
// `environment` names the file a new game was made from, for its course record.
void RunSession(Game& game, const std::string& environment = {});
// Closes the course record with its ending and writes its report, files the
// course in the player's history, writes the roster and ends the process.
[[noreturn]] void FinishCourse(Game& game, course::Recorder& record);
