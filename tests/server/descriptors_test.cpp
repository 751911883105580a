// A game gets only its standard streams and its socket: the server's
// listening socket and its browsers' connections stay the server's, so that a
// connection the server closes is closed for the browser too.
#include <signal.h>
#include <unistd.h>

#include <boost/asio.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <thread>

#include "tests/server/server_fixture.h"
#include "tests/support/screen_fixture.h"

namespace fs = std::filesystem;
namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

using namespace std::chrono_literals;
using servertest::Client;
using servertest::ServerProcess;

std::string PageRequest(unsigned short port) {
  return "GET /index.html HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
}

// Each descriptor of a process and what it is ("socket:[INODE]", a path).
std::map<int, std::string> Descriptors(pid_t pid) {
  std::map<int, std::string> fds;
  std::error_code ec;
  for (fs::directory_iterator e("/proc/" + std::to_string(pid) + "/fd", ec), end; !ec && e != end;
       e.increment(ec))
    fds[std::stoi(e->path().filename().string())] = fs::read_symlink(e->path(), ec).string();
  return fds;
}

TEST(ServerDescriptors, AGameHasOnlyItsStreamsAndItsSocket) {
  testkit::TempDir tmp;
  ServerProcess server({"--dir", tmp.path() + "/p"});
  net::io_context ioc;
  tcp::socket open(ioc);  // a browser's connection, open as the game starts
  open.connect({net::ip::make_address("127.0.0.1"), server.port()});
  net::write(open, net::buffer(PageRequest(server.port())));
  Client page(server.port());
  ASSERT_TRUE(page.UntilReady());
  const auto games = server.Games();
  ASSERT_EQ(1u, games.size());
  // The game's own descriptors besides (its stop signals' pipe, its folder's
  // lock) may be any; of sockets it has only its own, on 3, and nothing of
  // the server's.
  const auto game = Descriptors(games[0]), srv = Descriptors(server.pid());
  std::map<int, std::string> sockets;
  for (const auto& [fd, what] : game) {
    if (what.rfind("socket:", 0) == 0) sockets[fd] = what;
    for (const auto& [serverFd, serverWhat] : srv)
      EXPECT_FALSE(what == serverWhat && what.rfind("socket:", 0) == 0) << fd << " is the server's " << serverFd;
  }
  ASSERT_EQ(1u, sockets.size());
  EXPECT_EQ(3, sockets.begin()->first);
  EXPECT_EQ("/dev/null", game.at(0));
  EXPECT_EQ("/dev/null", game.at(1));
}

// A signal's bit in one of the masks of /proc/PID/status ("SigCgt:\t0000000000004003").
bool InMask(pid_t pid, const std::string& mask, int sig) {
  const std::string status = testkit::ReadFile("/proc/" + std::to_string(pid) + "/status");
  const size_t at = status.find("\n" + mask + ":");
  return at != std::string::npos &&
         ((std::stoull(status.substr(at + mask.size() + 2), nullptr, 16) >> (sig - 1)) & 1);
}

// A server started with SIGQUIT ignored (as a background job of a script is)
// still starts its games with their signals at the defaults: each game catches
// its stop signals (to save before it ends), a quit ends it, it has no signal
// blocked, and it leads its own process group (a Ctrl+C at the server's
// terminal reaches only the server, which hangs its games up).
TEST(ServerDescriptors, AGameStartsWithItsOwnGroupAndTheDefaultSignals) {
  testkit::TempDir tmp;
  struct sigaction ignore {}, quitWas;
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGQUIT, &ignore, &quitWas);
  ServerProcess server({"--dir", tmp.path() + "/p"});
  sigaction(SIGQUIT, &quitWas, nullptr);
  ASSERT_TRUE(InMask(server.pid(), "SigIgn", SIGQUIT));
  Client page(server.port());
  ASSERT_TRUE(page.UntilReady());
  const auto games = server.Games();
  ASSERT_EQ(1u, games.size());
  const pid_t game = games[0];
  EXPECT_EQ(game, getpgid(game));
  EXPECT_FALSE(InMask(game, "SigIgn", SIGQUIT));
  for (int sig : {SIGHUP, SIGINT, SIGTERM, SIGQUIT})
    EXPECT_FALSE(InMask(game, "SigBlk", sig)) << sig;
  for (int sig : {SIGHUP, SIGINT, SIGTERM}) EXPECT_TRUE(InMask(game, "SigCgt", sig)) << sig;
}

TEST(ServerDescriptors, AnIdleConnectionClosesEvenWithAGameRunning) {
  testkit::TempDir tmp;
  ServerProcess server({"--dir", tmp.path() + "/p", "--idle", "2"});
  net::io_context ioc;
  tcp::socket first(ioc);
  first.connect({net::ip::make_address("127.0.0.1"), server.port()});
  net::write(first, net::buffer(PageRequest(server.port())));
  std::string reply;
  const bool closed = servertest::ClosedWithin(first.native_handle(), 1s, &reply);
  ASSERT_EQ(200, servertest::StatusOf(reply));
  ASSERT_FALSE(closed);  // kept alive for the next request
  // A game starts while the connection waits for its next request.
  Client page(server.port());
  ASSERT_TRUE(page.UntilReady());
  // Past the idle time-out the server closes it, and the browser sees it
  // closed (a game holding a copy would keep it open, and a request sent on
  // it would wait for ever), so its next request goes on a new connection.
  EXPECT_TRUE(servertest::ClosedWithin(first.native_handle(), 5s));
  EXPECT_EQ(200, servertest::StatusOf(servertest::RawHttp(
                     server.port(), "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) +
                                        "\r\nConnection: close\r\n\r\n")));
}

}  // namespace
