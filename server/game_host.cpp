/*
 * Runs one player's game as a child process and carries messages between its socket and the page
 * that shows it. Attach starts a game or asks a running one to redraw; a worker does the start and
 * OnStarted takes over the socket and pid. ReadGame passes output to the page, and Keys queues
 * input for the game. When the page leaves, a timer runs before the game is hung up. The end needs
 * two events in either order, the process's exit and the socket's close, and Finish acts on the
 * second.
 */
#include "server/game_host.h"

#include <signal.h>
#include <sys/wait.h>

#include <cstdio>

#include "platform/stream_protocol.h"
#include "server/log.h"
#include "server/server.h"
#include "server/viewer.h"

namespace server {

namespace net = boost::asio;

namespace {
// A line for the page's status line.
void SendNotice(Viewer& viewer, const std::string& text) {
  std::string notice;
  stream::Append(notice, stream::Kind::kNotice, text);
  viewer.Send(notice);
}
}  // namespace

GameHost::GameHost(net::io_context& ioc, std::weak_ptr<Server> server, Player player,
                   GameLaunch launch, std::chrono::seconds grace, std::string notice)
    : player_(std::move(player)),
      launch_(std::move(launch)),
      grace_(grace),
      server_(std::move(server)),
      notice_(std::move(notice)),
      game_(ioc),
      graceTimer_(ioc) {}

void GameHost::Attach(const std::shared_ptr<Viewer>& viewer) {
  graceTimer_.cancel();
  if (viewer_ && viewer_ != viewer) {
    SendNotice(*viewer_, "Игра открыта в другой вкладке · The game was opened in another tab");
    viewer_->Close(stream::kCloseTakenOver, "taken over");
  }
  viewer_ = viewer;
  if (!notice_.empty()) SendNotice(*viewer_, notice_);
  if (starting_) return;  // the new game draws its page for this one
  if (!running_) {
    Start();
    return;
  }
  std::string redraw;
  stream::Append(redraw, stream::Kind::kRedraw);
  WriteGame(redraw);
}

void GameHost::EndPageIf(const std::function<bool(const std::string&)>& ended, const std::string& why) {
  if (!viewer_ || !ended(viewer_->session())) return;
  // Keeps the page alive through this call, since Detach lets go of viewer_.
  const std::shared_ptr<Viewer> page = viewer_;
  SendNotice(*page, why);
  page->Close(stream::kCloseRefused, "the session has ended");
  Detach(page.get());
}

void GameHost::Notice(const std::string& text) {
  // Kept as well as sent, so Attach shows it to each later page.
  notice_ = text;
  if (viewer_) SendNotice(*viewer_, text);
}

// The folder's preparation and the process's start wait on the disk: they
// run on the server's workers.
void GameHost::Start() {
  auto srv = server_.lock();
  if (!srv) return;
  // Set before the work is queued, so a page that attaches meanwhile does not start a second
  // process.
  starting_ = true;
  const bool queued = srv->workers().Run(
      [launch = launch_, folder = player_.folder] {
        Begun b;
        b.ok = StartGame(launch, folder, b.game, b.error);
        return b;
      },
      [self = shared_from_this()](Begun b) { self->OnStarted(std::move(b)); });
  // A refused job takes the same path as a failed start, which clears starting_ and tells the
  // page.
  if (!queued) OnStarted({false, {}, "the server is busy starting other games; reload the page"});
}

void GameHost::OnStarted(Begun b) {
  starting_ = false;
  if (!b.ok) {
    Log("a game could not start in " + player_.folder, b.error);
    if (viewer_) {
      SendNotice(*viewer_, "Игра не запустилась · The game did not start: " + b.error);
      viewer_->Close(stream::kCloseRefused, "the game did not start");
      viewer_.reset();
    }
    return;
  }
  boost::system::error_code ec;
  game_.assign(net::local::stream_protocol(), b.game.fd, ec);
  pid_ = b.game.pid;
  // A host can start another game after one has ended, so everything left from the last one is
  // reset before reading begins.
  running_ = socketOpen_ = true;
  exited_ = false;
  pending_.clear();
  toGame_.clear();
  queuedForGame_ = 0;
  writingGame_ = false;
  Log("the game " + std::to_string(pid_) + " started in " + player_.folder);
  if (ec) {
    // Without its socket the game cannot be played, so it is hung up; with socketOpen_ false,
    // ChildExited alone is enough for Finish.
    Log("the game " + std::to_string(pid_) + "'s socket could not be taken", ec.message());
    socketOpen_ = false;
    kill(pid_, SIGHUP);
  }
  if (auto srv = server_.lock()) srv->Started(pid_, shared_from_this());
  if (!socketOpen_) return;
  ReadGame();
  // HangUp had no process to signal during the start, so its request is carried out now. A page
  // that left during the start set no timer either, because Detach does that only for a running
  // game.
  if (hangUpWhenStarted_) {
    hangUpWhenStarted_ = false;
    HangUp();
  } else if (!viewer_) {
    WaitForPage();
  }
}

void GameHost::Detach(const Viewer* viewer) {
  // A page that has already been replaced may still report its end; it must not detach the newer
  // one.
  if (viewer_.get() != viewer) return;
  viewer_.reset();
  if (running_) WaitForPage();
}

// The page has gone: the game is hung up unless one comes back in time.
void GameHost::WaitForPage() {
  graceTimer_.expires_after(grace_);
  // Cancelling the timer cannot recall a handler that is already queued, so viewer_ is tested
  // again in case a page has just come back.
  graceTimer_.async_wait([self = shared_from_this()](boost::system::error_code ec) {
    if (!ec && !self->viewer_) self->HangUp();
  });
}

// False means the queue has reached kMaxQueuedForGame and the page should wait for Resume; these
// keys are queued all the same. With no game to take them, keys are dropped and true is returned,
// so the page is not held up.
bool GameHost::Keys(const std::vector<platform::Key>& keys) {
  if (!running_ || !socketOpen_) return true;
  std::string out;
  stream::Append(out, stream::Kind::kKeys, stream::KeysBody(keys));
  WriteGame(std::move(out));
  return queuedForGame_ < kMaxQueuedForGame;
}

void GameHost::HangUp() {
  if (starting_) hangUpWhenStarted_ = true;
  // Once the child has been reaped its number may pass to another process, so no signal is sent
  // after ChildExited.
  if (running_ && !exited_ && pid_ > 0) kill(pid_, SIGHUP);
}

void GameHost::ReadGame() {
  game_.async_read_some(net::buffer(readBuf_), [self = shared_from_this()](
                                                   boost::system::error_code ec, size_t n) {
    // The end of the stream arrives here as an error too. This is the socket's half of the ending.
    if (ec) {
      self->socketOpen_ = false;
      boost::system::error_code ignored;
      self->game_.close(ignored);
      self->Finish();
      return;
    }
    self->pending_.append(self->readBuf_.data(), n);
    std::vector<stream::Message> messages;
    // Split returns how many bytes it used up; the start of an unfinished message stays in
    // pending_ until the next read completes it.
    self->pending_.erase(0, stream::Split(self->pending_, messages));
    for (const auto& m : messages) {
      // Only what the protocol lets a game say is passed on.
      bool fromGame = m.kind == stream::Kind::kPage || m.kind == stream::Kind::kBell ||
                      m.kind == stream::Kind::kReady || m.kind == stream::Kind::kEnd;
      // With no page the messages are dropped, but reading goes on so that the game does not stall
      // on a full socket. The redraw that Attach asks for makes up for what was missed.
      if (!fromGame || !self->viewer_) continue;
      std::string out;
      stream::Append(out, m.kind, m.body);
      self->viewer_->Send(std::move(out));
    }
    self->ReadGame();
  });
}

void GameHost::WriteGame(std::string bytes) {
  queuedForGame_ += bytes.size();
  toGame_.push_back(std::move(bytes));
  WriteNextToGame();
}

void GameHost::WriteNextToGame() {
  // One write runs at a time, as overlapping ones could mix their bytes on the socket. The front
  // string is the buffer being sent, so it stays in the queue until the handler runs.
  if (writingGame_ || toGame_.empty() || !socketOpen_) return;
  writingGame_ = true;
  net::async_write(game_, net::buffer(toGame_.front()),
                   [self = shared_from_this()](boost::system::error_code ec, size_t) {
                     self->writingGame_ = false;
                     if (ec) {
                       self->toGame_.clear();
                       self->queuedForGame_ = 0;
                     } else {
                       self->queuedForGame_ -= self->toGame_.front().size();
                       self->toGame_.pop_front();
                     }
                     // Also reached after an error, which empties the queue, so a page held back
                     // by Keys is released in both cases.
                     if (self->queuedForGame_ < kMaxQueuedForGame && self->viewer_) self->viewer_->Resume();
                     if (!ec) self->WriteNextToGame();
                   });
}

void GameHost::ChildExited(int status) {
  exited_ = true;
  status_ = status;
  // One line for whoever runs the server: which game ended and how.
  const std::string game = "the game " + std::to_string(pid_) + " in " + player_.folder;
  if (WIFSIGNALED(status))
    Log(game + " ended by signal " + std::to_string(WTERMSIG(status)));
  else
    Log(game + " ended with exit code " + std::to_string(WEXITSTATUS(status)));
  Finish();
}

// The game is over once its process has ended and its last words are read.
void GameHost::Finish() {
  // The first of the two events returns here and the second goes on, so the last page the game
  // drew is passed on before the game-over message. Clearing running_ then stops a repeat.
  if (!running_ || !exited_ || socketOpen_) return;
  running_ = false;
  graceTimer_.cancel();
  if (!viewer_) return;
  // Two bytes: how the game ended, then the signal number or exit code. An exit code of 3 gives
  // kExited followed by 3.
  std::string body;
  if (WIFSIGNALED(status_)) {
    body += static_cast<char>(stream::HowEnded::kSignalled);
    body += static_cast<char>(WTERMSIG(status_));
  } else {
    body += static_cast<char>(stream::HowEnded::kExited);
    body += static_cast<char>(WEXITSTATUS(status_));
  }
  std::string over;
  stream::Append(over, stream::Kind::kGameOver, body);
  viewer_->Send(over);
  viewer_->Close(1000, "the game has ended");
  viewer_.reset();
}

}  // namespace server
