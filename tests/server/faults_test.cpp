// The server under faults: a killed game, a dropped page inside and after the
// grace period, a second page, bad frames and bad requests. The server must
// live through each and say what happened.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <thread>

#include "tests/server/server_fixture.h"
#include "tests/support/screen_fixture.h"
#include "tests/support/session_keys.h"

namespace {

using namespace std::chrono_literals;
using servertest::Client;
using servertest::ServerProcess;

// Title, a new player and a new game: the main screen of month one.
std::vector<platform::Key> ToMainScreen() {
  return testkit::ScriptKeys("Enter Enter \"АННА\" Enter Right Enter Enter Enter Enter");
}

bool OnMainScreen(const Client& c) { return servertest::PageHas(c.page, "ГЛАВНОЕ МЕНЮ"); }

// Compares the raw bytes of the cells, so a difference in anything a cell holds besides its
// character counts too, while members of Page outside `cells` do not.
bool Same(const platform::Page& a, const platform::Page& b) {
  return std::memcmp(a.cells, b.cells, sizeof a.cells) == 0;
}

// A running process alone could still be hung, so a real request has to come back with 200 as
// well. The Host must name the server's own port, since a foreign one is answered with 421, and
// "Connection: close" lets RawHttp return at once instead of after its ten seconds.
void ExpectServes(const ServerProcess& server) {
  EXPECT_TRUE(server.Alive());
  EXPECT_EQ(200, servertest::StatusOf(servertest::RawHttp(
                     server.port(), "GET / HTTP/1.1\r\nHost: 127.0.0.1:" +
                                        std::to_string(server.port()) + "\r\nConnection: close\r\n\r\n")));
}

TEST(ServerFaults, AKilledGameIsReportedAndTheServerLivesOn) {
  testkit::TempDir tmp;
  ServerProcess server({"--dir", tmp.path() + "/p"});
  Client client(server.port());
  ASSERT_TRUE(client.UntilReady());
  auto games = server.Games();
  ASSERT_EQ(1u, games.size());
  // SIGKILL cannot be caught, so the game has no chance to report its own end; the message below
  // has to come from the server.
  kill(games[0], SIGKILL);
  stream::Message m;
  // Receive does not pass messages to Handle, so the body is stored by hand here. The loop has to
  // run until Receive fails, because that is when `closed` is filled in.
  while (client.Receive(m)) {
    if (m.kind == stream::Kind::kGameOver) client.gameOverBody = m.body;
  }
  // The body is two bytes: 1 for an end by signal, then the signal's number, 9 for SIGKILL. A
  // normal exit with code 0 gives two zero bytes instead.
  EXPECT_EQ(std::string("\1\x09", 2), client.gameOverBody);
  EXPECT_TRUE(client.closed.closed);
  EXPECT_EQ(1000, client.closed.code);
  ExpectServes(server);
}

TEST(ServerFaults, APageBackInsideTheGracePeriodTakesTheSameGame) {
  testkit::TempDir tmp;
  ServerProcess server({"--dir", tmp.path() + "/p", "--grace", "30"});
  platform::Page before;
  {
    Client client(server.port());
    ASSERT_TRUE(client.Play(ToMainScreen(), [&] { return OnMainScreen(client); }));
    // Copied because the client and its page go away at the end of this block.
    before = client.page;
    client.Drop();
  }
  auto games = server.Games();
  // Leaves the server time to notice the lost connection, yet stays far inside the 30 seconds of
  // grace. Without the pause the next client could look like a second page taking over a live one.
  std::this_thread::sleep_for(300ms);
  Client again(server.port());
  ASSERT_TRUE(again.UntilReady());  // the whole page again, and the game still waits
  EXPECT_TRUE(Same(before, again.page));
  // The same pid proves that the game went on; a restarted one could draw the same page but would
  // be another process.
  EXPECT_EQ(games, server.Games());
  // It plays on: the next month.
  ASSERT_TRUE(again.Play(testkit::ScriptKeys("Home Enter Esc Esc Esc Esc Esc Esc Esc Esc Home"),
                         [&] { return OnMainScreen(again); }));
  // substr counts UTF-8 bytes, not columns. A Cyrillic letter takes two, so 40 bytes may cover as
  // few as 20 columns or less; for a plain inequality a letter cut in half does no harm.
  EXPECT_NE(servertest::Row(before, 2).substr(0, 40), servertest::Row(again.page, 2).substr(0, 40));
}

TEST(ServerFaults, AfterTheGracePeriodTheGameIsHungUp) {
  testkit::TempDir tmp;
  ServerProcess server({"--dir", tmp.path() + "/p", "--grace", "1"});
  {
    Client client(server.port());
    ASSERT_TRUE(client.UntilReady());
    client.Drop();
  }
  // The pid must be read within the one second of grace, while the game is still a child of the
  // server, because both log lines are looked up by it.
  auto games = server.Games();
  ASSERT_EQ(1u, games.size());
  ASSERT_TRUE(server.WaitForLog("the game " + std::to_string(games[0]) + " started", 1s));
  EXPECT_TRUE(server.WaitForLog("the game " + std::to_string(games[0]) + " in " + tmp.path() +
                                "/p ended by signal " + std::to_string(SIGHUP),
                                10s))
      << server.Log();
  // An ended child stays listed under its parent until it is waited for, so an empty list also
  // shows that the server has reaped the game.
  EXPECT_TRUE(server.Games().empty());
  // A page that comes later gets a new game from the title on.
  Client later(server.port());
  ASSERT_TRUE(later.UntilReady());
  EXPECT_TRUE(servertest::PageHas(later.page, "Русская версия компьютерной деловой игры"));
}

TEST(ServerFaults, ASecondPageTakesTheGameOver) {
  testkit::TempDir tmp;
  ServerProcess server({"--dir", tmp.path() + "/p"});
  Client first(server.port());
  ASSERT_TRUE(first.UntilReady());
  Client second(server.port());
  ASSERT_TRUE(second.UntilReady());
  EXPECT_TRUE(Same(first.page, second.page));
  // Drains what was already sent to the first page; the notice has to arrive before the close,
  // since nothing can be read after it.
  stream::Message m;
  bool notice = false;
  while (first.Receive(m)) notice = notice || m.kind == stream::Kind::kNotice;
  EXPECT_TRUE(notice);
  // A code of its own, different from the 1000 of a finished game, lets a page tell that it was
  // replaced.
  EXPECT_EQ(4001, first.closed.code);
  EXPECT_EQ(1u, server.Games().size());
}

TEST(ServerFaults, BadFramesCloseThePageOnly) {
  testkit::TempDir tmp;
  ServerProcess server({"--dir", tmp.path() + "/p"});
  // A message is a kind byte, a two-byte length with the low byte first, and the body. So 81 02 00
  // 1c 0d is a whole keys message with a body of two bytes, "cut message" announces four bytes but
  // brings two, and "keys then junk" has one byte left over. The explicit string lengths are
  // needed because the bytes include zeros, which would otherwise end the literal early.
  const servertest::BadFrame cases[] = {
      {"text frame", "hello", false, 1003},
      {"not a keys message", std::string("\x01\x00\x00", 3), true, 1002},
      {"odd keys body", std::string("\x81\x01\x00\x05", 4), true, 1002},
      {"cut message", std::string("\x81\x04\x00\x1c\x0d", 5), true, 1002},
      {"keys then junk", std::string("\x81\x02\x00\x1c\x0d\x00", 6), true, 1002},
      {"oversized frame", std::string(2048, '\x81'), true, 1009},
  };
  for (const auto& c : cases) {
    // Each case ends its connection, so the next needs a fresh client. All of them reach the one
    // game counted at the end: a bad frame costs the page, not the game.
    Client client(server.port());
    ASSERT_TRUE(client.UntilReady()) << c.what;
    EXPECT_EQ("", servertest::ClosesWith(client, c)) << c.what;
  }
  ExpectServes(server);
  EXPECT_EQ(1u, server.Games().size());
}

TEST(ServerFaults, BadRequestsAreRefused) {
  testkit::TempDir tmp;
  ServerProcess server({"--dir", tmp.path() + "/p"});
  const std::string host = "Host: 127.0.0.1:" + std::to_string(server.port()) + "\r\n";
  const std::string upgrade =
      "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
      "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n";
  // Leaves the header block open on purpose: cases append further headers, and the loop below adds
  // the last one and the blank line that ends the request.
  auto get = [&](const std::string& target) { return "GET " + target + " HTTP/1.1\r\n" + host; };
  struct Case {
    std::string request;
    int status;
  };
  // The 413 case sends no body at all, so the refusal must come from the declared length alone.
  // The last four cases share one path: without an upgrade it is 426, and with one a missing
  // Origin, a foreign one or one with another port is 403.
  const Case cases[] = {
      {get("/"), 200},
      {get("/page.js?v=1"), 200},
      {get("/../etc/passwd"), 404},
      {get("/%2e%2e/%2e%2e/etc/passwd"), 404},
      {get("/%2E%2E%2f%2E%2E%2fetc%2fpasswd"), 404},
      {get("/..%5c..%5cetc%5cpasswd"), 404},
      {get("/.%2e/index.html"), 404},
      {get("/./index.html"), 404},
      {get("//etc/passwd"), 404},
      {get("/index.html%00.png"), 404},
      {get("/%zz"), 404},
      {get("/missing.html"), 404},
      {get("http://127.0.0.1/../../etc/passwd"), 404},
      {"GET / HTTP/1.1\r\nHost: evil.example\r\n", 421},
      {"GET / HTTP/1.1\r\n", 421},
      {get("/") + "X-Big: " + std::string(9000, 'a') + "\r\n", 431},
      {"POST / HTTP/1.1\r\n" + host + "Content-Length: 100000\r\n", 413},
      {"POST / HTTP/1.1\r\n" + host + "Content-Length: 0\r\n", 405},
      {std::string("\x01\x02 nonsense\r\n"), 400},
      {get("/play"), 426},
      {get("/play") + upgrade, 403},
      {get("/play") + upgrade + "Origin: http://evil.example\r\n", 403},
      {get("/play") + upgrade + "Origin: http://127.0.0.1:1\r\n", 403},
  };
  for (const auto& c : cases) {
    std::string reply = servertest::RawHttp(server.port(), c.request + "Connection: close\r\n\r\n");
    EXPECT_EQ(c.status, servertest::StatusOf(reply)) << testing::PrintToString(c.request.substr(0, 80));
    // Catches the contents of the password file in a reply, whatever its status says.
    EXPECT_EQ(std::string::npos, reply.find("root:")) << c.request;
  }
  EXPECT_TRUE(server.Games().empty());  // no refused upgrade started a game
  ExpectServes(server);
}

}  // namespace
