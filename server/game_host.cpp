#include "server/game_host.h"

#include <signal.h>
#include <sys/wait.h>

#include <cstdio>

#include "platform/stream_protocol.h"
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

GameHost::GameHost(net::io_context& ioc, Player player, GameLaunch launch,
                   std::chrono::seconds grace, std::function<void(pid_t)> started,
                   const std::string* notice)
    : player_(std::move(player)),
      launch_(std::move(launch)),
      grace_(grace),
      started_(std::move(started)),
      notice_(notice),
      game_(ioc),
      graceTimer_(ioc) {}

void GameHost::Attach(const std::shared_ptr<Viewer>& viewer) {
  graceTimer_.cancel();
  if (viewer_ && viewer_ != viewer) {
    SendNotice(*viewer_, "Игра открыта в другой вкладке · The game was opened in another tab");
    viewer_->Close(kCloseTakenOver, "taken over");
  }
  viewer_ = viewer;
  if (notice_ && !notice_->empty()) Notice(*notice_);
  if (!running_) {
    Start(viewer);
    return;
  }
  std::string redraw;
  stream::Append(redraw, stream::Kind::kRedraw);
  WriteGame(redraw);
}

void GameHost::EndPageIf(const std::function<bool(const std::string&)>& ended, const std::string& why) {
  if (!viewer_ || !ended(viewer_->session())) return;
  const std::shared_ptr<Viewer> page = viewer_;
  SendNotice(*page, why);
  page->Close(kCloseRefused, "the session has ended");
  Detach(page.get());
}

void GameHost::Notice(const std::string& text) {
  if (viewer_) SendNotice(*viewer_, text);
}

void GameHost::Start(const std::shared_ptr<Viewer>& viewer) {
  StartedGame g;
  std::string error;
  if (!StartGame(launch_, player_.folder, g, error)) {
    std::fprintf(stderr, "velmora-server: a game could not start in %s: %s\n", player_.folder.c_str(),
                 error.c_str());
    SendNotice(*viewer, "Игра не запустилась · The game did not start: " + error);
    viewer->Close(kCloseRefused, "the game did not start");
    viewer_.reset();
    return;
  }
  boost::system::error_code ec;
  game_.assign(net::local::stream_protocol(), g.fd, ec);
  pid_ = g.pid;
  running_ = socketOpen_ = true;
  exited_ = false;
  pending_.clear();
  toGame_.clear();
  writingGame_ = false;
  started_(pid_);
  std::fprintf(stderr, "velmora-server: the game %d started in %s\n", static_cast<int>(pid_),
               player_.folder.c_str());
  ReadGame();
}

void GameHost::Detach(const Viewer* viewer) {
  if (viewer_.get() != viewer) return;
  viewer_.reset();
  if (!running_) return;
  graceTimer_.expires_after(grace_);
  graceTimer_.async_wait([self = shared_from_this()](boost::system::error_code ec) {
    if (!ec && !self->viewer_) self->HangUp();
  });
}

void GameHost::Keys(const std::vector<platform::Key>& keys) {
  if (!running_ || !socketOpen_) return;
  std::string out;
  stream::Append(out, stream::Kind::kKeys, stream::KeysBody(keys));
  WriteGame(std::move(out));
}

void GameHost::HangUp() {
  if (running_ && !exited_ && pid_ > 0) kill(pid_, SIGHUP);
}

void GameHost::ReadGame() {
  game_.async_read_some(net::buffer(readBuf_), [self = shared_from_this()](
                                                   boost::system::error_code ec, size_t n) {
    if (ec) {
      self->socketOpen_ = false;
      boost::system::error_code ignored;
      self->game_.close(ignored);
      self->Finish();
      return;
    }
    self->pending_.append(self->readBuf_.data(), n);
    std::vector<stream::Message> messages;
    self->pending_.erase(0, stream::Split(self->pending_, messages));
    for (const auto& m : messages) {
      // Only what the protocol lets a game say is passed on.
      bool fromGame = m.kind == stream::Kind::kPage || m.kind == stream::Kind::kBell ||
                      m.kind == stream::Kind::kReady || m.kind == stream::Kind::kEnd;
      if (!fromGame || !self->viewer_) continue;
      std::string out;
      stream::Append(out, m.kind, m.body);
      self->viewer_->Send(std::move(out));
    }
    self->ReadGame();
  });
}

void GameHost::WriteGame(std::string bytes) {
  toGame_.push_back(std::move(bytes));
  WriteNextToGame();
}

void GameHost::WriteNextToGame() {
  if (writingGame_ || toGame_.empty() || !socketOpen_) return;
  writingGame_ = true;
  net::async_write(game_, net::buffer(toGame_.front()),
                   [self = shared_from_this()](boost::system::error_code ec, size_t) {
                     self->writingGame_ = false;
                     if (ec) {
                       self->toGame_.clear();
                       return;
                     }
                     self->toGame_.pop_front();
                     self->WriteNextToGame();
                   });
}

void GameHost::ChildExited(int status) {
  exited_ = true;
  status_ = status;
  // One line for whoever runs the server: which game ended and how.
  if (WIFSIGNALED(status))
    std::fprintf(stderr, "velmora-server: the game %d in %s ended by signal %d\n", static_cast<int>(pid_),
                 player_.folder.c_str(), WTERMSIG(status));
  else
    std::fprintf(stderr, "velmora-server: the game %d in %s ended with exit code %d\n",
                 static_cast<int>(pid_), player_.folder.c_str(), WEXITSTATUS(status));
  Finish();
}

// The game is over once its process has ended and its last words are read.
void GameHost::Finish() {
  if (!running_ || !exited_ || socketOpen_) return;
  running_ = false;
  graceTimer_.cancel();
  if (!viewer_) return;
  std::string body;
  if (WIFSIGNALED(status_)) {
    body += '\1';
    body += static_cast<char>(WTERMSIG(status_));
  } else {
    body += '\0';
    body += static_cast<char>(WEXITSTATUS(status_));
  }
  std::string over;
  stream::Append(over, stream::Kind::kGameOver, body);
  viewer_->Send(over);
  viewer_->Close(1000, "the game has ended");
  viewer_.reset();
}

}  // namespace server
