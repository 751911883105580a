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

// Returns only after the game has been saved; every other way out ends the
// process. The game is written as the player's saved game after the warm-up
// of a new game and after every month; SIGHUP, SIGTERM or SIGINT at a wait
// for a key writes it too and comes out of here as platform::Interrupted.
// `environment` names the file a new game was made from, for its course record.
void RunSession(Game& game, const std::string& environment = {});
// Files the course in the player's history (roster record with "Нет"), then
// removes its save, closes the course record with its ending, writes its
// report and ends the process.
[[noreturn]] void FinishCourse(Game& game, course::Recorder& record);
