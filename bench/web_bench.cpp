// web_bench: what the browser edition costs, measured (not asserted):
//  - bytes sent for a bar move and for a month, through the stream back end
//    (and over the WebSocket) against the terminal back end for the same keys;
//  - key-to-frame latency through velmora-server on loopback (1,000 keys);
//  - the server's memory with 1 and with 50 games running.
//   web_bench            all three
//   web_bench serve DIR  (used by the memory figure) a server whose pages
//                        /play?p=N each get a game of their own in DIR/N
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <thread>

#include "platform/cp866.h"
#include "platform/files.h"
#include "platform/headless.h"
#include "platform/spawn.h"
#include "platform/stream_protocol.h"
#include "server/server.h"
#include "server/web_rules.h"
#include "tests/server/server_fixture.h"
#include "tests/support/session_keys.h"
#include "tests/support/stream_game.h"
#include "tools/ptybench/pty_program.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// Keys that take a newly started game to its main menu, typing a name on the way; Latency checks
// for the menu's title after them. The terminal, stream and latency runs all begin with this
// script, so they measure from the same screen.
const char* kToMain = "Enter Enter \"АННА\" Enter Right Enter Enter Enter Enter";
// The keys counted as one month. The leading Home puts the bar in a fixed place whatever the moves
// before it did.
const char* kMonth = "Home Enter Esc Esc Esc Esc Esc Esc Esc Esc Home";
// An even number, since the moves alternate Down and Up: after 20 of each the bar is back where it
// began, and the month script starts from there.
constexpr int kBarMoves = 40;

std::vector<platform::Key> Keys(const char* script) { return testkit::ScriptKeys(script); }

// Makes a fresh game folder. The pid in the name keeps two runs at once apart, and a folder left
// under the same name is removed before the data is copied in. The caller removes the folder after
// its game has ended.
std::string Folder(const std::string& name) {
  std::string dir = fs::temp_directory_path() / ("velmora-bench-" + std::to_string(getpid()) + "-" + name);
  fs::remove_all(dir);
  servertest::CopyData(dir);
  return dir;
}

// The bytes a terminal gets for a key: what a terminal would send for it.
std::string TerminalBytes(const platform::Key& k) {
  // The scan code is looked at before the character, because a key such as Down carries 0 as its
  // character. Scan codes not listed here go on to the character below.
  switch (k.scan) {
    case platform::scan::kUp: return "\x1b[A";
    case platform::scan::kDown: return "\x1b[B";
    case platform::scan::kRight: return "\x1b[C";
    case platform::scan::kLeft: return "\x1b[D";
    case platform::scan::kHome: return "\x1b[H";
    case platform::scan::kEnd: return "\x1b[F";
    default: break;
  }
  if (k.ch == 13) return "\r";
  // The character is one CP866 byte while the terminal side expects UTF-8, so a Cyrillic letter
  // grows to two bytes: А is 0x80 here and is sent as D0 90.
  std::string s(1, static_cast<char>(k.ch));
  return cp866::ToUtf8(s);
}

// What one back end sends: the average for a bar move and the total for the month script. Both
// stay 0 when the game could not be started.
struct Bytes {
  double barMove = 0, month = 0;
};

// Plays the scripts in the terminal edition on a pseudo-terminal and counts what it writes. A
// terminal has no message saying that the game waits for a key, so silence marks the end of each
// answer.
Bytes OnTerminal() {
  std::string dir = Folder("terminal");
  ptybench::PtyProgram game;
  ptybench::Launch launch;
  launch.argv = {VELMORA_BINARY_DIR "/shell/velmora-game"};
  launch.dir = dir;
  std::string error;
  if (!game.Start(launch, error)) {
    std::fprintf(stderr, "web_bench: %s\n", error.c_str());
    fs::remove_all(dir);
    return {};
  }
  // Output bytes until the program has been quiet for `quietMs`.
  auto drain = [&](int quietMs) {
    ptybench::Until quiet;
    quiet.quietMs = quietMs;
    quiet.timeoutMs = std::numeric_limits<int>::max() / 2;  // no limit while output flows
    return game.Read(ptybench::NowMs(), quiet).bytes.size();
  };
  // Sends one key, then waits for 150 ms of silence before the next, so that the redraws of two
  // keys cannot merge and make the count too small. The 40 bar moves therefore take at least 6
  // seconds. A key that cannot be sent ends the script with the bytes counted so far.
  auto type = [&](const std::vector<platform::Key>& keys) {
    size_t total = 0;
    for (const auto& k : keys) {
      if (!game.Send(TerminalBytes(k))) break;
      total += drain(150);
    }
    return total;
  };
  // The opening screen and the way to the menu are read and dropped here; left unread, they would
  // be counted with the first bar move.
  drain(500);
  type(Keys(kToMain));
  Bytes b;
  std::vector<platform::Key> moves;
  for (int i = 0; i < kBarMoves; ++i) moves.push_back(Keys(i % 2 ? "Up" : "Down")[0]);
  b.barMove = static_cast<double>(type(moves)) / kBarMoves;
  b.month = static_cast<double>(type(Keys(kMonth)));
  kill(game.pid(), SIGKILL);
  game.Stop();
  fs::remove_all(dir);
  return b;
}

// Stream bytes (and WebSocket bytes: a 2-byte frame header under 126 bytes, else 4).
Bytes OnStream(Bytes& overWebSocket) {
  std::string dir = Folder("stream");
  int fd = -1;
  pid_t pid = testkit::StartStreamGame(dir, fd);
  // Bytes of a message that has not fully arrived. It lives outside the lambda because a read may
  // end in the middle of a message, whose rest comes with a later read.
  std::string pending;
  // Reads until the game waits; returns the protocol and WebSocket bytes.
  auto untilReady = [&](size_t& ws) {
    size_t bytes = 0;
    char buf[65536];
    for (;;) {
      struct pollfd p = {fd, POLLIN, 0};
      // Twenty seconds without data, or an error, ends the wait with the bytes counted so far, so
      // a hung game cannot hang the benchmark.
      if (poll(&p, 1, 20000) <= 0) return bytes;
      ssize_t n = read(fd, buf, sizeof buf);
      if (n <= 0) return bytes;
      pending.append(buf, static_cast<size_t>(n));
      std::vector<stream::Message> ms;
      // Split fills `ms` with the complete messages and returns how many bytes they took; only
      // those are dropped from the buffer.
      pending.erase(0, stream::Split(pending, ms));
      bool ready = false;
      for (const auto& m : ms) {
        // Each message is counted with its own header and as one WebSocket frame of its own: 100
        // bytes become 102 on the socket, 200 become 204.
        size_t s = stream::kHeaderSize + m.body.size();
        bytes += s;
        ws += s + (s < 126 ? 2 : 4);
        ready = ready || m.kind == stream::Kind::kReady;
      }
      // Tested after the whole batch, so that messages read together with the ready message are
      // counted too.
      if (ready) return bytes;
    }
  };
  // Sends each key in a message of its own and waits for the game to be ready again, which gives
  // every key its own answer as on the terminal. A failed or partial write ends the script.
  auto type = [&](const std::vector<platform::Key>& keys, size_t& ws) {
    size_t total = 0;
    for (const auto& k : keys) {
      std::string out;
      stream::Append(out, stream::Kind::kKeys, stream::KeysBody({k}));
      if (write(fd, out.data(), out.size()) != static_cast<ssize_t>(out.size())) break;
      total += untilReady(ws);
    }
    return total;
  };
  size_t ignored = 0;
  // The first wait takes in the opening screen before any key is sent; its bytes and those of the
  // way to the menu are not reported.
  untilReady(ignored);
  type(Keys(kToMain), ignored);
  std::vector<platform::Key> moves;
  for (int i = 0; i < kBarMoves; ++i) moves.push_back(Keys(i % 2 ? "Up" : "Down")[0]);
  Bytes b;
  size_t ws = 0;
  b.barMove = static_cast<double>(type(moves, ws)) / kBarMoves;
  overWebSocket.barMove = static_cast<double>(ws) / kBarMoves;
  // `untilReady` only adds to the counter, so it is cleared between the bar moves and the month.
  ws = 0;
  b.month = static_cast<double>(type(Keys(kMonth), ws));
  overWebSocket.month = static_cast<double>(ws);
  kill(pid, SIGKILL);
  // Collects the killed child, so it is gone before its folder is removed.
  waitpid(pid, nullptr, 0);
  close(fd);
  fs::remove_all(dir);
  return b;
}

// Times single keys through a real server process with one client. The clock starts before the key
// is sent and stops at the first page message that comes back, so it covers both ways over
// loopback, the server and the game.
void Latency() {
  std::string dir = fs::temp_directory_path() / ("velmora-bench-latency-" + std::to_string(getpid()));
  servertest::ServerProcess server({"--dir", dir});
  servertest::Client client(server.port());
  client.Play(Keys(kToMain), [&] { return servertest::PageHas(client.page, "ГЛАВНОЕ МЕНЮ"); });
  std::vector<double> ms;
  const auto down = Keys("Down")[0], up = Keys("Up")[0];
  for (int i = 0; i < 1000; ++i) {
    auto t0 = Clock::now();
    client.SendKeys({i % 2 ? up : down});
    client.waiting = false;
    stream::Message m;
    bool framed = false;
    while (client.Receive(m, 10s)) {
      // Only the first page after a key is timed. Reading goes on to the ready message all the
      // same, or a later page of this key would be taken for the next key's answer.
      if (m.kind == stream::Kind::kPage && !framed) {
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        framed = true;
      }
      if (m.kind == stream::Kind::kReady) break;
    }
  }
  // The percentiles are positions in the sorted list: with 1,000 samples the median is element 500
  // and the p99 element 990, the tenth largest.
  std::sort(ms.begin(), ms.end());
  if (ms.empty()) return;
  std::printf("key-to-frame latency through velmora-server (loopback, %zu keys): median %.3f ms, "
              "p99 %.3f ms, max %.3f ms\n",
              ms.size(), ms[ms.size() / 2], ms[ms.size() * 99 / 100], ms.back());
  fs::remove_all(dir);
}

// The resident memory of a process in KiB, from its status file in /proc; 0 when there is no such
// line, as for a process that has ended. After the six characters of the label, stol skips the
// blanks and stops before the unit.
long RssKb(pid_t pid) {
  std::string status;
  platform::ReadWholeFile("/proc/" + std::to_string(pid) + "/status", status, size_t{1} << 20,
                          platform::ReadFrom::Named);
  std::istringstream in(status);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

// Each page names its player: /play?p=N plays in DIR/N.
class PlayerPerPage : public server::Access {
 public:
  explicit PlayerPerPage(std::string dir) : dir_(std::move(dir)) {}
  void PlayerFor(const server::Request& r, server::Answer answer) override {
    std::string t(r.target());
    // A target without the parameter plays as player 0.
    auto at = t.find("?p=");
    std::string id = at == std::string::npos ? "0" : t.substr(at + 3);
    // The id becomes a folder name under `dir_`, so only one to four digits pass: 12 plays in
    // DIR/12, while ../x or 1&a=b is refused.
    if (id.empty() || id.size() > 4 || id.find_first_not_of("0123456789") != std::string::npos)
      return answer(std::nullopt, "no such page");
    answer(server::Player{id, dir_ + "/" + id}, "");
  }

 private:
  std::string dir_;
};

// The child's side of StartServing: listens on a port the system picks (port 0), tells the parent
// the address on standard output and then serves until it is killed.
int Serve(const std::string& dir) {
  // A write to a page that has gone then returns an error instead of ending the whole server.
  signal(SIGPIPE, SIG_IGN);
  boost::asio::io_context ioc;
  server::Config config;
  config.webRoot = VELMORA_BINARY_DIR "/web-files";
  config.launch.program = VELMORA_BINARY_DIR "/shell/velmora-game";
  config.launch.bundled = VELMORA_DATA_DIR;
  auto srv = std::make_shared<server::Server>(ioc, config, std::make_unique<PlayerPerPage>(dir));
  std::string error;
  if (!srv->Listen("127.0.0.1", 0, error)) return 1;
  std::printf("http://127.0.0.1:%u/\n", srv->Port());
  // Standard output is a pipe here and so fully buffered; without the flush the parent would wait
  // for the address while this process sits in run().
  std::fflush(stdout);
  ioc.run();
  srv->StopWorkers();
  return 0;
}

// This program's server for `dir` (the pid; 0 when it did not start).
pid_t StartServing(const std::string& dir, unsigned short& port) {
  int out[2];
  // Close-on-exec keeps the pipe's original ends out of the new program, which needs only the
  // write end passed to it as descriptor 1.
  if (pipe2(out, O_CLOEXEC) != 0) return 0;
  platform::SpawnRequest r;
  // The running executable itself, found whatever the working directory or the path it was started
  // by.
  r.argv = {"/proc/self/exe", "serve", dir};
  r.fds = {{1, out[1]}};
  r.ownGroup = false;
  const platform::Spawned served = platform::Spawn(r);
  // The parent must drop its own write end, or the read below would never see the end of the pipe
  // if the child exited without printing an address.
  close(out[1]);
  if (served.pid < 0) {
    close(out[0]);
    std::fprintf(stderr, "web_bench: %s\n", served.error.c_str());
    return 0;
  }
  const pid_t pid = served.pid;
  char buf[128] = {};
  ssize_t n = read(out[0], buf, sizeof buf - 1);
  close(out[0]);
  std::string line(buf, n > 0 ? static_cast<size_t>(n) : 0);
  auto at = line.find("127.0.0.1:");
  if (at == std::string::npos) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return 0;
  }
  port = static_cast<unsigned short>(std::stoi(line.substr(at + 10)));
  return pid;
}

// Keys sent as fast as they go to a game that does not read them (stopped):
// the server's memory before and after, and how many the page could send.
void KeysForAStoppedGame() {
  std::string dir = fs::temp_directory_path() / ("velmora-bench-stopped-" + std::to_string(getpid()));
  fs::create_directories(dir);
  unsigned short port = 0;
  const pid_t pid = StartServing(dir, port);
  if (!pid) return;
  {
    boost::asio::io_context ioc;
    boost::beast::websocket::stream<boost::asio::ip::tcp::socket> ws(ioc);
    ws.next_layer().connect({boost::asio::ip::make_address("127.0.0.1"), port});
    const std::string host = "127.0.0.1:" + std::to_string(port);
    // A browser names its page's origin in the handshake but this client would not, so the header
    // is added by hand, matching the host. It has to be set before the handshake.
    ws.set_option(boost::beast::websocket::stream_base::decorator(
        [host](boost::beast::websocket::request_type& req) { req.set(boost::beast::http::field::origin, "http://" + host); }));
    ws.handshake(host, "/play?p=0");
    ws.binary(true);
    boost::beast::flat_buffer b;
    ws.read(b);  // the first page: the game runs
    std::this_thread::sleep_for(300ms);
    const auto games = servertest::ChildrenOf(pid);
    // A stopped process stays alive with its descriptors open but reads nothing, so the keys pile
    // up on the way to it.
    for (pid_t g : games) kill(g, SIGSTOP);
    const long before = RssKb(pid);
    std::string frame;
    stream::Append(frame, stream::Kind::kKeys, stream::KeysBody({platform::Key{platform::scan::kDown, 0}}));
    constexpr int kFrames = 300000;
    int sent = 0;
    // Each finished write starts the next, so only one is under way at a time, as Beast requires.
    // `frame` and `next` must outlive the run below, since the writes use them by reference. If
    // the server stops reading, a write stays unfinished and the ten seconds end the run.
    std::function<void(boost::system::error_code, size_t)> next = [&](boost::system::error_code ec, size_t) {
      if (ec || ++sent >= kFrames) return;
      ws.async_write(boost::asio::buffer(frame), next);
    };
    ws.async_write(boost::asio::buffer(frame), next);
    ioc.run_for(10s);
    std::this_thread::sleep_for(500ms);
    std::printf("keys for a stopped game: %d of %d key frames taken in 10 s; server %ld KiB before, %ld KiB after\n",
                sent, kFrames, before, RssKb(pid));
    // The games go first: a server ended by SIGKILL has no chance to end its children, and they
    // would stay behind stopped.
    for (pid_t g : games) kill(g, SIGKILL);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  fs::remove_all(dir);
}

// Starts one server, notes its memory before any page is open, then opens 50 pages with a player
// each and reports after the first and after the last.
void Memory() {
  std::string dir = fs::temp_directory_path() / ("velmora-bench-memory-" + std::to_string(getpid()));
  fs::create_directories(dir);
  unsigned short port = 0;
  const pid_t pid = StartServing(dir, port);
  if (!pid) return;
  long idle = RssKb(pid);
  boost::asio::io_context ioc;  // outlives the pages' streams
  std::vector<std::unique_ptr<boost::beast::websocket::stream<boost::asio::ip::tcp::socket>>> pages;
  auto report = [&](size_t games) {
    std::this_thread::sleep_for(500ms);
    long gamesKb = 0;
    size_t count = 0;
    // Each child of the server counts as a game, so the average is over the processes found and
    // not over the pages opened.
    for (pid_t g : servertest::ChildrenOf(pid)) {
      gamesKb += RssKb(g);
      ++count;
    }
    std::printf("memory with %zu game(s): server %ld KiB (idle %ld KiB), games %ld KiB in all "
                "(%ld KiB each), %zu processes\n",
                games, RssKb(pid), idle, gamesKb, count ? gamesKb / static_cast<long>(count) : 0, count);
  };
  for (size_t i = 0; i < 50; ++i) {
    auto ws = std::make_unique<boost::beast::websocket::stream<boost::asio::ip::tcp::socket>>(ioc);
    ws->next_layer().connect({boost::asio::ip::make_address("127.0.0.1"), port});
    const std::string host = "127.0.0.1:" + std::to_string(port);
    ws->set_option(boost::beast::websocket::stream_base::decorator(
        [host](boost::beast::websocket::request_type& req) {
          req.set(boost::beast::http::field::origin, "http://" + host);
        }));
    ws->handshake(host, "/play?p=" + std::to_string(i));
    boost::beast::flat_buffer b;
    ws->read(b);  // the first page
    // Keeps the connection open until the last report; otherwise each page would close at the end
    // of its turn in the loop.
    pages.push_back(std::move(ws));
    if (i == 0) report(1);
  }
  report(50);
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  fs::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "serve") return Serve(argv[2]);
  // Runs the stopped-game measurement alone, without the others before it.
  if (argc == 2 && std::string(argv[1]) == "stopped") return KeysForAStoppedGame(), 0;
  Bytes ws;
  // The terminal run ends before the stream run starts, so the two never compete for the
  // processor. OnStream also fills `ws`, counted from the same messages.
  Bytes term = OnTerminal(), str = OnStream(ws);
  std::printf("bytes per bar move: stream %.1f, over the WebSocket %.1f, terminal (ncursesw) %.1f\n",
              str.barMove, ws.barMove, term.barMove);
  std::printf("bytes per month advanced (%s): stream %.0f, over the WebSocket %.0f, terminal %.0f\n",
              kMonth, str.month, ws.month, term.month);
  Latency();
  Memory();
  KeysForAStoppedGame();
  return 0;
}
