// A player's running game: the process, the one page watching it, and the
// grace period after that page has gone. Messages from the game are passed on
// to the page; keys from the page are passed on to the game.
#pragma once

#include <sys/types.h>

#include <boost/asio.hpp>

#include <array>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "server/access.h"
#include "server/game_process.h"

namespace server {

class Server;
class Viewer;

// Bytes of keys queued for a game that is busy (working out a month): a few
// seconds of fast typing. Beyond it the page is not read until the game has
// taken them, so that a page cannot make the server hold more.
constexpr size_t kMaxQueuedForGame = 16 * 1024;

class GameHost : public std::enable_shared_from_this<GameHost> {
 public:
  // `server` is told the pid of every game process begun, so that its end can
  // be brought back here (ChildExited); the game starts on its workers.
  // `notice` is the message every page of the class is shown.
  GameHost(boost::asio::io_context& ioc, std::weak_ptr<Server> server, Player player,
           GameLaunch launch, std::chrono::seconds grace, std::string notice);

  // A page comes: it takes over from the page before it; the game starts if
  // none is running, or draws its whole page again for the newcomer.
  void Attach(const std::shared_ptr<Viewer>& viewer);
  // A page has gone: the game waits for the grace period, then is hung up.
  void Detach(const Viewer* viewer);
  // Passes keys on; false when the game's queue is full (the page is then
  // held until Viewer::Resume).
  bool Keys(const std::vector<platform::Key>& keys);
  void ChildExited(int status);
  // Ends the game as a closed terminal would (SIGHUP).
  void HangUp();
  bool Running() const { return running_ || starting_; }
  // Whether a page is watching the game.
  bool Watched() const { return viewer_ != nullptr; }
  // A message for the page's status line.
  void Notice(const std::string& text);
  // Closes the page when `ended` says its session is over, telling it `why`;
  // the game waits for the grace period as when a page goes.
  void EndPageIf(const std::function<bool(const std::string& session)>& ended, const std::string& why);
  pid_t Pid() const { return pid_; }
  const Player& player() const { return player_; }

 private:
  struct Begun {
    bool ok = false;
    StartedGame game;
    std::string error;
  };
  void Start();
  void OnStarted(Begun begun);
  void WaitForPage();
  void ReadGame();
  void WriteGame(std::string bytes);
  void WriteNextToGame();
  void Finish();

  Player player_;
  GameLaunch launch_;
  std::chrono::seconds grace_;
  std::weak_ptr<Server> server_;
  std::string notice_;
  boost::asio::local::stream_protocol::socket game_;
  boost::asio::steady_timer graceTimer_;
  std::shared_ptr<Viewer> viewer_;
  pid_t pid_ = -1;
  bool running_ = false, socketOpen_ = false, exited_ = false;
  bool starting_ = false, hangUpWhenStarted_ = false;
  int status_ = 0;
  std::array<char, 16384> readBuf_{};
  std::string pending_;
  std::deque<std::string> toGame_;
  size_t queuedForGame_ = 0;
  bool writingGame_ = false;
};

}  // namespace server
