// The page and the game agree on the stream protocol's kinds, how a game
// ended, the close codes, the server's stop signals and the keys:
// index.html with its scripts runs in headless Chromium, a stand-in WebSocket
// hands it messages and keeps what it sends, and what it does is compared with
// the game's own tables. Run once more with every number of the module moved,
// the page must follow the module: no such number is written into its scripts.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/key_decoder.h"
#include "platform/spawn.h"
#include "platform/stream_protocol.h"
#include "tests/support/screen_fixture.h"

namespace {

using nlohmann::json;

constexpr const char* kChromium = "/usr/bin/chromium";
const std::string kWebDir = VELMORA_WEB_DIR;

// The kinds ({"page": 1, ...}), the GameOver's "how" ({"exited": 0, ...}), the
// close codes ({"takenOver": 4001, ...}), the stop signals ({"hangUp": 1, ...})
// and keys ({"ArrowUp": [72, 0], ...}) the page is to speak, and two kind bytes
// it must ignore.
struct Protocol {
  json kinds = json::object();
  json howEnded, close, signal;
  json keys = json::object();
  int strayNotice = 0, strayEnd = 0;
};

Protocol GameProtocol() {
  Protocol p;
  for (int b = 0; b < 256; ++b) {
    const std::string_view name = stream::KindName(static_cast<stream::Kind>(b));
    if (!name.empty()) p.kinds[std::string(name)] = b;
  }
  p.howEnded = {{"exited", static_cast<int>(stream::HowEnded::kExited)},
                {"signalled", static_cast<int>(stream::HowEnded::kSignalled)}};
  p.close = {{"takenOver", stream::kCloseTakenOver}, {"refused", stream::kCloseRefused}};
  p.signal = {{"hangUp", SIGHUP}, {"terminate", SIGTERM}};
  for (const platform::BrowserKey& k : platform::BrowserKeys()) p.keys[std::string(k.name)] = {k.key.scan, k.key.ch};
  p.strayNotice = 0x7F;  // no kind
  p.strayEnd = 0x7E;
  return p;
}

// The game's protocol with every number changed; the game's own numbers are
// then strays. The two "how" values and the two close codes trade places, so
// that a page with the game's numbers written in does the other thing.
Protocol Moved(const Protocol& game) {
  Protocol p;
  for (const auto& [name, value] : game.kinds.items()) p.kinds[name] = value.get<int>() ^ 0x40;
  p.howEnded = {{"exited", game.howEnded.at("signalled")}, {"signalled", game.howEnded.at("exited")}};
  p.close = {{"takenOver", game.close.at("refused")}, {"refused", game.close.at("takenOver")}};
  p.signal = {{"hangUp", game.signal.at("hangUp").get<int>() ^ 0x20},
              {"terminate", game.signal.at("terminate").get<int>() ^ 0x20}};
  for (const auto& [name, key] : game.keys.items()) p.keys[name] = {key[0].get<int>() ^ 0x55, key[1].get<int>() ^ 0x2A};
  p.strayNotice = game.kinds.at("notice");
  p.strayEnd = game.kinds.at("end");
  return p;
}

bool Replace(std::string& text, const std::string& what, const std::string& with) {
  const size_t at = text.find(what);
  if (at == std::string::npos) return false;
  text.replace(at, what.size(), with);
  return true;
}

// Before the page's scripts: errors are kept, and the WebSocket is a stand-in
// that keeps the bytes sent.
constexpr const char* kStandIn = R"(<script>
window.seenErrors = [];
window.addEventListener("error", (e) => seenErrors.push(String(e.message)));
window.sent = [];
window.WebSocket = class {
  static OPEN = 1;
  constructor(url) { this.readyState = 1; window.socket = this; }
  send(bytes) { sent.push(Array.from(bytes)); }
  close() {}
};
</script>
)";

// After them: messages in, keys typed, and what the page did written out.
std::string Driver(const Protocol& p) {
  std::string names = "[";
  for (const auto& [name, key] : p.keys.items()) names += "\"" + name + "\",";
  names += "\"F5\"]";  // not the game's: nothing is sent
  return "<script>\n(() => {\n  const K = " + p.kinds.dump() + ", H = " + p.howEnded.dump() +
         ", C = " + p.close.dump() + ", S = " + p.signal.dump() + ", names = " + names +
         ", strayNotice = " + std::to_string(p.strayNotice) + ", strayEnd = " + std::to_string(p.strayEnd) +
         ";\n" + R"(  const seen = {};
  const deliver = (bytes) => socket.onmessage({ data: new Uint8Array(bytes).buffer });
  const status = document.getElementById("status");
  socket.onopen();
  deliver([K.notice, 2, 0, 104, 105]);
  deliver([K.page, 8, 0, 0, 0, 0, 0, 1, 0, 65, 7]);
  seen.notice = document.getElementById("notice").textContent;
  seen.firstCell = document.getElementById("mirror").textContent.slice(0, 1);
  deliver([strayNotice, 2, 0, 120, 121]);
  deliver([strayEnd, 0, 0]);
  seen.noticeAfterStrays = document.getElementById("notice").textContent;
  seen.stateAfterStrays = status.dataset.state;
  const screen = document.getElementById("screen");
  for (const key of names)
    screen.dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true }));
  seen.sent = sent;
  // The server stopped the game (either signal): the page waits to reconnect.
  deliver([K.gameOver, 2, 0, H.signalled, S.hangUp]);
  seen.stateAfterHangUp = status.dataset.state;
  socket.onopen();
  deliver([K.gameOver, 2, 0, H.signalled, S.terminate]);
  seen.stateAfterTerminate = status.dataset.state;
  // Another tab took the game; taken back here, the server refuses the page.
  const playHere = document.getElementById("play-here");
  socket.onopen();
  socket.onclose({ code: C.takenOver, reason: "taken over" });
  seen.stateAfterTakenOver = status.dataset.state;
  playHere.click();
  socket.onopen();
  socket.onclose({ code: C.refused, reason: "no" });
  seen.refusedShown = status.dataset.state === "ended" && status.textContent.includes("refused: no");
  // A game that exited, then one that ended by itself and a signal after it.
  playHere.click();
  socket.onopen();
  deliver([K.gameOver, 2, 0, H.exited, 0]);
  seen.exitedShown = status.dataset.state === "ended" && status.textContent.includes("has ended");
  playHere.click();
  socket.onopen();
  deliver([K.end, 0, 0]);
  seen.stateAfterEnd = status.dataset.state;
  deliver([K.gameOver, 2, 0, H.signalled, 9]);
  seen.signalShown = status.textContent.includes("signal 9");
  seen.module = VELMORA_PROTOCOL;
  seen.errors = seenErrors;
  const out = document.createElement("pre");
  out.id = "velmora-result";
  out.textContent = JSON.stringify(seen);
  document.body.append(out);
})();
</script>
)";
}

// Runs index.html (its protocol.js replaced by `inlineModule` unless empty)
// with the stand-in and the driver, and returns what the driver saw.
json RunPage(const Protocol& p, const std::string& inlineModule) {
  std::string html = testkit::ReadFile(kWebDir + "/index.html");
  const bool wired = Replace(html, "<head>", "<head>\n<base href=\"file://" + kWebDir + "/\">\n" + kStandIn) &&
                     (inlineModule.empty() ||
                      Replace(html, "<script src=\"protocol.js\"></script>", "<script>" + inlineModule + "</script>")) &&
                     Replace(html, "</body>", Driver(p) + "</body>");
  EXPECT_TRUE(wired) << "index.html has no <head>, <script src=\"protocol.js\"> or </body>";
  if (!wired) return {};

  testkit::TempDir dir;
  dir.Write("page.html", html);
  const int dom = open((dir.path() + "/dom.html").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  platform::SpawnRequest r;
  r.argv = {kChromium, "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
            "--disable-component-update", "--disable-sync", "--user-data-dir=" + dir.path() + "/profile"};
  if (geteuid() == 0) r.argv.push_back("--no-sandbox");
  r.argv.insert(r.argv.end(), {"--dump-dom", "file://" + dir.path() + "/page.html"});
  r.fds = {{0, -1}, {1, dom}, {2, -1}};
  const platform::Spawned s = platform::Spawn(r);
  close(dom);
  EXPECT_EQ(s.error, "");
  if (s.pid < 0) return {};
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (waitpid(s.pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(-s.pid, SIGKILL);
      waitpid(s.pid, &status, 0);
      ADD_FAILURE() << "Chromium did not finish in 60 s";
      return {};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const std::string out = dir.Read("dom.html");
  const std::string tag = "<pre id=\"velmora-result\">";
  const size_t from = out.find(tag), to = out.find("</pre>", from);
  EXPECT_NE(from, std::string::npos) << "the page's scripts did not finish:\n" << out.substr(0, 2000);
  if (from == std::string::npos || to == std::string::npos) return {};
  return json::parse(out.substr(from + tag.size(), to - from - tag.size()), nullptr, false);
}

// What the page must have done, speaking `p`.
void ExpectPageSpeaks(const json& seen, const Protocol& p) {
  ASSERT_TRUE(seen.is_object());
  EXPECT_EQ(seen.at("errors"), json::array());
  EXPECT_EQ(seen.at("notice"), json("hi"));
  EXPECT_EQ(seen.at("firstCell"), json("A"));
  EXPECT_EQ(seen.at("noticeAfterStrays"), json("hi"));
  EXPECT_EQ(seen.at("stateAfterStrays"), json("connected"));
  json sent = json::array();
  for (const auto& [name, key] : p.keys.items()) sent.push_back({p.kinds.at("keys"), 2, 0, key[0], key[1]});
  EXPECT_EQ(seen.at("sent"), sent);
  EXPECT_EQ(seen.at("stateAfterHangUp"), json("reconnecting"));
  EXPECT_EQ(seen.at("stateAfterTerminate"), json("reconnecting"));
  EXPECT_EQ(seen.at("stateAfterTakenOver"), json("taken"));
  EXPECT_EQ(seen.at("refusedShown"), true);
  EXPECT_EQ(seen.at("exitedShown"), true);
  EXPECT_EQ(seen.at("stateAfterEnd"), json("ended"));
  EXPECT_EQ(seen.at("signalShown"), true);
  EXPECT_EQ(seen.at("module").at("kind"), p.kinds);
  EXPECT_EQ(seen.at("module").at("howEnded"), p.howEnded);
  EXPECT_EQ(seen.at("module").at("close"), p.close);
  EXPECT_EQ(seen.at("module").at("signal"), p.signal);
  EXPECT_EQ(seen.at("module").at("keys"), p.keys);
}

bool HaveChromium() { return access(kChromium, X_OK) == 0; }

}  // namespace

TEST(PageProtocol, TheBuiltModuleIsTheGames) {
  if (!HaveChromium()) GTEST_SKIP() << "no " << kChromium;
  const Protocol game = GameProtocol();
  const json seen = RunPage(game, "");
  ExpectPageSpeaks(seen, game);
  EXPECT_EQ(seen.at("module").at("headerSize"), stream::kHeaderSize);
}

// The keys as the page sent them when its table was written by hand: the PC's codes.
TEST(PageProtocol, ThePagesKeysAreThePcs) {
  const json expected = {
      {"ArrowUp", {72, 0}},   {"ArrowDown", {80, 0}}, {"ArrowLeft", {75, 0}}, {"ArrowRight", {77, 0}},
      {"Home", {71, 0}},      {"End", {79, 0}},       {"PageUp", {73, 0}},    {"PageDown", {81, 0}},
      {"Insert", {82, 0}},    {"Delete", {83, 127}},  {"Enter", {28, 13}},    {"Escape", {1, 27}},
      {"Backspace", {14, 8}}, {"Tab", {15, 9}},       {"F1", {59, 0}},        {"F2", {60, 0}},
      {"F3", {61, 0}},        {"F4", {62, 0}},
  };
  EXPECT_EQ(GameProtocol().keys, expected);
}

// The other numbers as the page had them by hand (and pages already open have).
TEST(PageProtocol, TheCloseCodesAndHowAGameEndedAreAsBefore) {
  const Protocol game = GameProtocol();
  EXPECT_EQ(game.howEnded, json({{"exited", 0}, {"signalled", 1}}));
  EXPECT_EQ(game.close, json({{"takenOver", 4001}, {"refused", 4003}}));
  EXPECT_EQ(game.signal, json({{"hangUp", 1}, {"terminate", 15}}));
}

TEST(PageProtocol, ThePageTakesEveryNumberFromTheModule) {
  if (!HaveChromium()) GTEST_SKIP() << "no " << kChromium;
  const Protocol moved = Moved(GameProtocol());
  const std::string module = "\"use strict\";\nconst VELMORA_PROTOCOL = {headerSize: 3, kind: " + moved.kinds.dump() +
                             ", howEnded: " + moved.howEnded.dump() + ", close: " + moved.close.dump() +
                             ", signal: " + moved.signal.dump() + ", keys: " + moved.keys.dump() + "};\n";
  ExpectPageSpeaks(RunPage(moved, module), moved);
}
