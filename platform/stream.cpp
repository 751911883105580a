#include "platform/stream.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdlib>
#include <deque>
#include <vector>

#include "platform/real_clock.h"
#include "platform/stop_signals.h"
#include "platform/stream_protocol.h"

namespace platform {
namespace {

class Stream : public Backend {
 public:
  Stream(int fd, int outFd) : in_(fd), out_(outFd) {
    // A host that has gone shows as a failed write, handled as a hang-up.
    signal(SIGPIPE, SIG_IGN);
    // The host hangs up (SIGHUP) or stops the game (SIGTERM) through the
    // session, which keeps the game, as on a terminal.
    CatchStopSignals();
  }

  // End tells the host the program ended by itself, not when it was stopped.
  ~Stream() override {
    if (StopSignal() == 0) Send(stream::Kind::kEnd);
  }

  void Present(const Page& page) override {
    std::string body = stream::PageBody(shown_, page, valid_);
    shown_ = page;
    valid_ = true;
    if (!body.empty()) Send(stream::Kind::kPage, body);
  }

  // The next page goes out whole, as the terminal's repaint sends every cell.
  void Repaint() override { valid_ = false; }

  bool ReadKey(Key& key, int64_t timeoutMs) override {
    int64_t deadline = timeoutMs < 0 ? -1 : MonotonicMs() + timeoutMs;
    for (;;) {
      ThrowIfStopRequested();
      if (!keys_.empty()) {
        key = keys_.front();
        keys_.pop_front();
        readySent_ = false;
        return true;
      }
      int64_t left = deadline < 0 ? -1 : std::max<int64_t>(0, deadline - MonotonicMs());
      if (left != 0 && !readySent_) {
        Send(stream::Kind::kReady);
        readySent_ = true;
      }
      if (!Receive(left) && deadline >= 0 && MonotonicMs() >= deadline) return false;
    }
  }

  int64_t NowMs() override { return TimeOfDayMs(); }
  void Bell() override { Send(stream::Kind::kBell); }

  void Idle(int64_t ms) override {
    // Messages are still taken in meanwhile: keys queue, a redraw is answered.
    // A stop ends the pause: the game's next wait for a key throws.
    int64_t deadline = MonotonicMs() + ms;
    for (int64_t left = ms; left > 0 && StopSignal() == 0; left = deadline - MonotonicMs())
      Receive(left);
  }

  bool ColourAvailable() override { return true; }

 private:
  // Waits up to waitMs (negative: for ever) for bytes from the host and handles
  // the messages they complete. False when nothing came in time; true also
  // when a stop was asked for meanwhile.
  bool Receive(int64_t waitMs) {
    struct pollfd p[2] = {{in_, POLLIN, 0}, {StopWakeFd(), POLLIN, 0}};
    int got = poll(p, p[1].fd >= 0 ? 2 : 1, static_cast<int>(waitMs > 1000000 ? 1000000 : waitMs));
    if (got < 0 && errno == EINTR) return true;
    if (got <= 0) return false;
    if (p[0].revents == 0) return true;  // woken for a stop
    char buf[4096];
    ssize_t n = read(in_, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    if (n <= 0) {
      HangUp();
      return true;
    }
    bytes_.append(buf, static_cast<size_t>(n));
    std::vector<stream::Message> messages;
    bytes_.erase(0, stream::Split(bytes_, messages));
    for (const auto& m : messages) Handle(m);
    return true;
  }

  void Handle(const stream::Message& m) {
    if (m.kind == stream::Kind::kKeys) {
      std::vector<Key> keys;
      if (stream::ParseKeys(m.body, keys))
        for (const Key& k : keys)
          if (keys_.size() < kMaxKeysAhead) keys_.push_back(k);
    } else if (m.kind == stream::Kind::kRedraw && valid_) {
      // A new viewer: the whole page, and whether the game waits for a key.
      Page page = shown_;
      valid_ = false;
      Present(page);
      readySent_ = false;
    }
    // Anything else is not for the game and is ignored.
  }

  void Send(stream::Kind kind, std::string_view body = {}) {
    if (hungUp_) return;
    std::string out;
    stream::Append(out, kind, body);
    size_t at = 0;
    while (at < out.size()) {
      ssize_t n = write(out_, out.data() + at, out.size() - at);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        HangUp();
        return;
      }
      at += static_cast<size_t>(n);
    }
  }

  // The host has gone: the program stops as a closed terminal stops it (the
  // game is kept, then the process ends by SIGHUP); nothing more is sent.
  void HangUp() {
    hungUp_ = true;
    RequestStop(SIGHUP);
  }

  int in_, out_;
  Page shown_;
  bool valid_ = false;
  bool readySent_ = false;
  bool hungUp_ = false;
  std::string bytes_;
  // Keys typed ahead of the game, as a terminal's input buffer holds them:
  // far more than anyone types while a month is worked out; beyond it keys
  // are dropped, as a full terminal buffer drops them.
  static constexpr size_t kMaxKeysAhead = 4096;
  std::deque<Key> keys_;
};

}  // namespace

std::unique_ptr<Backend> OpenStream(int fd, int outFd) { return std::make_unique<Stream>(fd, outFd); }

std::unique_ptr<Backend> OpenStreamFromEnvironment(std::string& error) {
  const char* value = std::getenv(kStreamFdVariable);
  if (!value) return nullptr;
  char* end = nullptr;
  long fd = std::strtol(value, &end, 10);
  if (end == value || *end != '\0' || fd < 0 || fd > 65535 || fcntl(static_cast<int>(fd), F_GETFD) < 0) {
    error = std::string(kStreamFdVariable) + "=" + value + " names no open descriptor";
    return nullptr;
  }
  unsetenv(kStreamFdVariable);
  // The descriptor is the game's own: it does not pass to programs it might start.
  fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
  return OpenStream(static_cast<int>(fd), static_cast<int>(fd));
}

}  // namespace platform
