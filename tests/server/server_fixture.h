// What the server tests share: a velmora-server process of the build on a free
// loopback port, a WebSocket client that plays through it, raw HTTP requests,
// and a model of the page the game shows. Every wait is bounded.
#pragma once

#include <sys/types.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/stream_protocol.h"

namespace servertest {

// Copies the bundled data files into a new folder.
void CopyData(const std::string& to);
// The child processes of every thread of `pid`, in order.
std::vector<pid_t> ChildrenOf(pid_t pid);

class ServerProcess {
 public:
  // Starts velmora-server with these arguments (besides --listen); dies by SIGKILL when destroyed.
  explicit ServerProcess(std::vector<std::string> args);
  ~ServerProcess();
  unsigned short port() const { return port_; }
  pid_t pid() const { return pid_; }
  bool Alive() const;
  // What the server wrote to standard error so far.
  std::string Log() const;
  // The pids of its game processes.
  std::vector<pid_t> Games() const;
  // Waits until the log holds `text` (at most `limit`).
  bool WaitForLog(const std::string& text, std::chrono::milliseconds limit) const;

 private:
  pid_t pid_ = -1;
  unsigned short port_ = 0;
  std::string logPath_;
};

// One HTTP exchange on a fresh connection, raw bytes out and the reply back.
std::string RawHttp(unsigned short port, const std::string& request);
// The status code of a raw reply (0 when there is none).
int StatusOf(const std::string& reply);
// Reads from a connected socket until the server closes it or `limit` passes;
// whether it closed. What was read is added to `got`.
bool ClosedWithin(int fd, std::chrono::steady_clock::duration limit, std::string* got = nullptr);

struct Closed {
  bool closed = false;  // with a closing handshake, and this code
  int code = 0;
  bool lost = false;    // the connection broke off (e.g. reset)
};

class Client {
 public:
  // Connects to /play with this Origin (empty: none) and Cookie header (empty:
  // none). Throws on failure (a refused upgrade included).
  Client(unsigned short port, const std::string& origin = "default", const std::string& cookie = "");
  // Reads one message (a binary frame); false when the connection closed or
  // nothing came within `limit`; `closed` tells how it closed.
  bool Receive(stream::Message& m, std::chrono::milliseconds limit = std::chrono::seconds(20));
  void SendKeys(const std::vector<platform::Key>& keys);
  void SendRaw(const std::string& bytes, bool binary = true);
  // Ends the TCP connection at once, with no closing handshake.
  void Drop();
  // Types one key each time the game says it waits, applying the pages to
  // `page`, until the keys are done and `stop` holds (or the game ends).
  // Returns false when the time ran out.
  bool Play(const std::vector<platform::Key>& keys, const std::function<bool()>& stop,
            std::chrono::seconds limit = std::chrono::seconds(60));
  // Reads until the game has said it waits, applying pages.
  bool UntilReady(std::chrono::seconds limit = std::chrono::seconds(20));

  platform::Page page;
  bool waiting = false;    // the game said it waits for a key, and none was sent since
  bool ended = false;      // an End message came
  bool gameOver = false;   // a GameOver message came
  std::string gameOverBody;
  Closed closed;
  size_t bytesIn = 0;      // bytes of messages received

 private:
  boost::asio::io_context ioc_;
  boost::beast::websocket::stream<boost::asio::ip::tcp::socket> ws_;
  void Handle(const stream::Message& m);
};

// A frame the server must refuse, and the close code it refuses it with.
struct BadFrame {
  const char* what;
  std::string bytes;
  bool binary;
  int code;
};
// Sends the frame and reads until the server closes: "" when it closed with
// the frame's code, else what happened instead.
std::string ClosesWith(Client& client, const BadFrame& frame);

// The text of a page row (1-based), UTF-8.
std::string Row(const platform::Page& page, int row);
bool PageHas(const platform::Page& page, const std::string& utf8);

}  // namespace servertest
