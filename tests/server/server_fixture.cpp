/*
 * Runs the real server binary as a child process and observes it from outside, through its
 * sockets, its log file and /proc. ServerProcess learns the port from the first line of output,
 * and clients and raw requests then connect to that port. A Client does its network work on the
 * calling thread, so messages are taken in only while one of its methods runs. Receive reads one
 * message under a time limit, and UntilReady and Play pass each one to Handle, which updates the
 * page and the flags they wait on. Callers of Receive alone see only the message and the way the
 * connection closed.
 */
#include "tests/server/server_fixture.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/beast/http.hpp>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/cp866.h"
#include "platform/spawn.h"
#include "tests/support/screen_fixture.h"

namespace fs = std::filesystem;
namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;

namespace servertest {

// The data folder has to be flat: the iterator does not descend, and copy_file throws on a
// subfolder.
void CopyData(const std::string& to) {
  fs::create_directories(to);
  for (const auto& e : fs::directory_iterator(VELMORA_DATA_DIR))
    fs::copy_file(e.path(), fs::path(to) / e.path().filename(), fs::copy_options::overwrite_existing);
}

ServerProcess::ServerProcess(std::vector<std::string> args) {
  char logTemplate[] = "/tmp/velmora-server-log-XXXXXX";
  // mkostemp writes the final name over the X's, so the array must be writable and is read only
  // afterwards. O_CLOEXEC keeps the descriptor from leaking into programs started later.
  int logFd = mkostemp(logTemplate, O_CLOEXEC);
  logPath_ = logTemplate;
  int out[2];
  if (logFd < 0 || pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
  // In this process group, so that a Ctrl+C at the tests stops it too.
  platform::SpawnRequest r;
  // Port 0 makes the system choose a free port, so servers of several tests can run side by side;
  // the real number is read back below.
  r.argv = {VELMORA_BINARY_DIR "/server/velmora-server", "--listen", "127.0.0.1:0"};
  r.argv.insert(r.argv.end(), args.begin(), args.end());
  r.fds = {{1, out[1]}, {2, logFd}};
  r.ownGroup = false;
  const platform::Spawned started = platform::Spawn(r);
  // The parent's copy of the write end must go, or a server that dies early would never show as
  // end of file on the pipe.
  close(out[1]);
  close(logFd);
  if (started.pid < 0) {
    close(out[0]);
    throw std::runtime_error(started.error);
  }
  pid_ = started.pid;
  // The first line holds the address: ...http://127.0.0.1:PORT/
  std::string line;
  char c;
  // Set once, outside the loop: Linux select takes the time waited off it, so the ten seconds
  // cover the whole line and not each byte. The descriptor set is overwritten by select and is
  // therefore rebuilt every round.
  struct timeval tv = {10, 0};
  fd_set fds;
  while (line.find('\n') == std::string::npos) {
    FD_ZERO(&fds);
    FD_SET(out[0], &fds);
    if (select(out[0] + 1, &fds, nullptr, nullptr, &tv) <= 0 || read(out[0], &c, 1) != 1) break;
    line += c;
  }
  close(out[0]);
  auto at = line.find("127.0.0.1:");
  if (at == std::string::npos) throw std::runtime_error("the server did not start: " + line + Log());
  port_ = static_cast<unsigned short>(std::stoi(line.substr(at + 10)));
}

ServerProcess::~ServerProcess() {
  // The games go first, while they can still be found as children of the server; once it is dead
  // they get another parent and Games would miss them.
  for (pid_t g : Games()) kill(g, SIGKILL);
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  unlink(logPath_.c_str());
}

bool ServerProcess::Alive() const {
  int status;
  // With WNOHANG, 0 means still running. An ended server gives its pid on the first call and -1 on
  // later ones, and both count as not alive.
  return waitpid(pid_, &status, WNOHANG) == 0;
}

std::string ServerProcess::Log() const { return testkit::ReadFile(logPath_); }

std::vector<pid_t> ChildrenOf(pid_t pid) {
  std::vector<pid_t> kids;
  std::error_code ec;
  // Linux lists children under the thread that started them, so every thread has to be visited. If
  // the process is gone, `ec` is set and the result is empty. Sorting makes two results comparable
  // with ==.
  for (fs::directory_iterator t("/proc/" + std::to_string(pid) + "/task", ec), end; !ec && t != end;
       t.increment(ec)) {
    std::istringstream in(testkit::ReadFile(t->path().string() + "/children"));
    for (pid_t p; in >> p;) kids.push_back(p);
  }
  std::sort(kids.begin(), kids.end());
  return kids;
}

std::vector<pid_t> ServerProcess::Games() const { return ChildrenOf(pid_); }

// Searches the whole log every 20 ms, so text written before the call is found as well.
bool ServerProcess::WaitForLog(const std::string& text, std::chrono::milliseconds limit) const {
  auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    if (Log().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

std::string RawHttp(unsigned short port, const std::string& request) {
  net::io_context ioc;
  tcp::socket s(ioc);
  s.connect({net::ip::make_address("127.0.0.1"), port});
  boost::system::error_code ec;
  // A write error is ignored, because the server may refuse a request and close before it has read
  // all of it; whatever reply arrived still counts.
  net::write(s, net::buffer(request), ec);
  // Everything until the server closes, for at most ten seconds.
  std::string reply;
  char buf[4096];
  // The handler starts the next read itself, which is why it needs a name and is a std::function.
  // It must outlive run_for, which returns when an error or end of file leaves no read pending, or
  // when the time is up.
  std::function<void(boost::system::error_code, size_t)> more = [&](boost::system::error_code e,
                                                                    size_t n) {
    reply.append(buf, n);
    if (!e) s.async_read_some(net::buffer(buf), more);
  };
  s.async_read_some(net::buffer(buf), more);
  ioc.run_for(std::chrono::seconds(10));
  return reply;
}

int StatusOf(const std::string& reply) {
  // Nine characters of version and space plus three digits make the 12 required, so "HTTP/1.1 404"
  // gives 404.
  if (reply.compare(0, 9, "HTTP/1.1 ") != 0 || reply.size() < 12) return 0;
  return std::stoi(reply.substr(9, 3));
}

bool ClosedWithin(int fd, std::chrono::steady_clock::duration limit, std::string* got) {
  using Clock = std::chrono::steady_clock;
  const auto until = Clock::now() + limit;
  char buf[4096];
  while (Clock::now() < until) {
    pollfd p{fd, POLLIN, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    // Less than a millisecond left rounds down to 0, and a negative timeout would wait forever, so
    // at least 1 is passed. A timeout or an interrupted poll goes back to the clock check.
    if (poll(&p, 1, static_cast<int>(std::max<long long>(1, left))) <= 0) continue;
    const ssize_t n = recv(fd, buf, sizeof buf, 0);
    // End of file (0) and an error such as a reset (-1) both count as closed.
    if (n <= 0) return true;
    if (got) got->append(buf, static_cast<size_t>(n));
  }
  return false;
}

Client::Client(unsigned short port, const std::string& origin, const std::string& cookie) : ws_(ioc_) {
  ws_.next_layer().connect({net::ip::make_address("127.0.0.1"), port});
  const std::string host = "127.0.0.1:" + std::to_string(port);
  // The word "default" stands for the server's own origin, which matches the Host sent; an empty
  // string leaves the header out.
  const std::string o = origin == "default" ? "http://" + host : origin;
  // Has to be set before the handshake, since it edits the upgrade request. The strings are
  // captured by value because the stream keeps the decorator.
  ws_.set_option(websocket::stream_base::decorator([o, cookie](websocket::request_type& req) {
    if (!o.empty()) req.set(beast::http::field::origin, o);
    if (!cookie.empty()) req.set(beast::http::field::cookie, cookie);
  }));
  ws_.handshake(host, "/play");
  ws_.binary(true);
}

bool Client::Receive(stream::Message& m, std::chrono::milliseconds limit) {
  // An asynchronous read run for at most `limit`, then cancelled.
  beast::flat_buffer buf;
  boost::system::error_code ec;
  bool done = false;
  ws_.async_read(buf, [&](boost::system::error_code e, size_t) {
    ec = e;
    done = true;
  });
  // An io_context that ran out of work stays stopped, and without the restart run_for would return
  // at once on the second call.
  ioc_.restart();
  ioc_.run_for(limit);
  if (!done) {
    // The pending read refers to `buf`, `ec` and `done`, which are locals. Its cancelled handler
    // must therefore run before this method returns.
    ws_.next_layer().cancel();
    ioc_.restart();
    ioc_.run();
    return false;
  }
  if (ec) {
    if (ec == websocket::error::closed) {
      closed.closed = true;
      closed.code = ws_.reason().code;
    } else {
      closed.lost = true;
    }
    return false;
  }
  std::string data = beast::buffers_to_string(buf.data());
  std::vector<stream::Message> ms;
  // A frame has to hold exactly one whole message; otherwise the result is false with `closed`
  // left as it was.
  if (stream::Split(data, ms) != data.size() || ms.size() != 1) return false;
  m = ms[0];
  bytesIn += data.size();
  return true;
}

void Client::SendKeys(const std::vector<platform::Key>& keys) {
  std::string out;
  stream::Append(out, stream::Kind::kKeys, stream::KeysBody(keys));
  SendRaw(out);
}

void Client::SendRaw(const std::string& bytes, bool binary) {
  ws_.binary(binary);
  // The error is dropped here; a broken connection shows in the next Receive. Binary mode is then
  // restored for later sends.
  boost::system::error_code ec;
  ws_.write(net::buffer(bytes), ec);
  ws_.binary(true);
}

void Client::Drop() {
  boost::system::error_code ec;
  ws_.next_layer().shutdown(tcp::socket::shutdown_both, ec);
  ws_.next_layer().close(ec);
}

void Client::Handle(const stream::Message& m) {
  switch (m.kind) {
    case stream::Kind::kPage: stream::ApplyPage(page, m.body); break;
    case stream::Kind::kReady: waiting = true; break;
    case stream::Kind::kEnd: ended = true; break;
    case stream::Kind::kGameOver:
      gameOver = true;
      gameOverBody = m.body;
      break;
    default: break;
  }
}

bool Client::UntilReady(std::chrono::seconds limit) {
  auto until = std::chrono::steady_clock::now() + limit;
  stream::Message m;
  // When `waiting` is already set, nothing is read and the result is true at once.
  while (!waiting && std::chrono::steady_clock::now() < until) {
    if (!Receive(m, std::chrono::duration_cast<std::chrono::milliseconds>(limit))) return false;
    Handle(m);
  }
  return waiting;
}

bool Client::Play(const std::vector<platform::Key>& keys, const std::function<bool()>& stop,
                  std::chrono::seconds limit) {
  auto until = std::chrono::steady_clock::now() + limit;
  size_t next = 0;
  stream::Message m;
  while (std::chrono::steady_clock::now() < until) {
    // `stop` is asked only after the last key was sent and the game waits again, so it sees the
    // page that key led to.
    if (waiting && next == keys.size() && stop()) return true;
    if (waiting && next < keys.size()) {
      // Cleared before sending, so the next key goes out only after a new Ready message. This
      // keeps keys and pages in step.
      waiting = false;
      SendKeys({keys[next++]});
    }
    if (!Receive(m, std::chrono::seconds(20))) return gameOver;
    Handle(m);
    // Returns at the GameOver message itself, without reading on, so `closed` need not be filled
    // in yet.
    if (gameOver) return true;
  }
  return false;
}

std::string ClosesWith(Client& client, const BadFrame& frame) {
  const int code = frame.code;
  client.SendRaw(frame.bytes, frame.binary);
  stream::Message m;
  // Pages and other messages already on their way are skipped until the connection closes or five
  // seconds bring nothing.
  while (client.Receive(m, std::chrono::seconds(5))) {
  }
  const Closed& c = client.closed;
  if (c.closed) return c.code == code ? "" : "closed with " + std::to_string(c.code);
  // For a frame it stopped reading half-way the close may arrive as a reset
  // instead, the unread bytes still in flight.
  if (c.lost && code == 1009) return "";
  return c.lost ? "connection lost" : "not closed";
}

std::string Row(const platform::Page& page, int row) {
  std::string s;
  // Every column is converted, trailing blanks included, so the string has at least kCols
  // characters and more bytes wherever the text is not ASCII.
  for (int c = 1; c <= platform::kCols; ++c) cp866::AppendUtf8(s, cp866::ToUnicode(page.at(row, c).ch));
  return s;
}

// Looks at one row at a time, so text that runs over two rows is not found.
bool PageHas(const platform::Page& page, const std::string& utf8) {
  for (int r = 1; r <= platform::kRows; ++r)
    if (Row(page, r).find(utf8) != std::string::npos) return true;
  return false;
}

}  // namespace servertest
