// The stream back end shows the same pages as the headless one: a short course
// is played once in this process on the headless back end and once by the real
// velmora-game on a socket, and the two page sequences must agree cell for cell.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "data/game_record.h"
#include "platform/headless.h"
#include "platform/stream.h"
#include "platform/stream_protocol.h"
#include "shell/startup.h"
#include "tests/support/screen_fixture.h"
#include "tests/support/session_keys.h"
#include "tests/support/stream_game.h"

namespace fs = std::filesystem;

namespace {

// A page as the protocol carries it: the cells and the cursor, 0,0 when hidden.
std::string Picture(const platform::Page& p) {
  std::string s(reinterpret_cast<const char*>(p.cells), sizeof p.cells);
  bool on = p.cursorRow >= 1 && p.cursorRow <= platform::kRows && p.cursorCol >= 1 &&
            p.cursorCol <= platform::kCols;
  s += static_cast<char>(on ? p.cursorRow : 0);
  s += static_cast<char>(on ? p.cursorCol : 0);
  return s;
}

// The headless back end keeping every page it is shown that differs from the last.
class Recording : public platform::Headless {
 public:
  void Present(const platform::Page& page) override {
    std::string pic = Picture(page);
    if (pages.empty() || pages.back() != pic) pages.push_back(pic);
  }
  std::vector<std::string> pages;
};

void CopyData(const std::string& to) {
  fs::create_directories(to);
  for (const auto& e : fs::directory_iterator(VELMORA_DATA_DIR))
    fs::copy_file(e.path(), fs::path(to) / e.path().filename());
}

using testkit::ReadFile;

struct StreamRun {
  std::vector<std::string> pages;
  bool sawEnd = false;
  int status = -1;
};

// Runs velmora-game in `dir` on a socket and types one key each time it says it
// waits; with hangUp, closes the socket when it waits after the last key.
StreamRun PlayOnStream(const std::string& dir, const std::vector<platform::Key>& keys,
                       bool hangUp = false) {
  StreamRun run;
  int fd = -1;
  pid_t pid = testkit::StartStreamGame(dir, fd);
  if (pid < 0) return run;
  platform::Page model;
  std::string bytes;
  size_t next = 0;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool hungUp = false;
  while (!hungUp && std::chrono::steady_clock::now() < until) {
    struct pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, 1000) <= 0) continue;
    char buf[8192];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    bytes.append(buf, static_cast<size_t>(n));
    std::vector<stream::Message> messages;
    bytes.erase(0, stream::Split(bytes, messages));
    for (const auto& m : messages) {
      if (m.kind == stream::Kind::kPage) {
        EXPECT_TRUE(stream::ApplyPage(model, m.body));
        run.pages.push_back(Picture(model));
      } else if (m.kind == stream::Kind::kEnd) {
        run.sawEnd = true;
      } else if (m.kind == stream::Kind::kReady && next < keys.size()) {
        std::string out;
        stream::Append(out, stream::Kind::kKeys, stream::KeysBody({keys[next++]}));
        EXPECT_EQ(static_cast<ssize_t>(out.size()), write(fd, out.data(), out.size()));
      } else if (m.kind == stream::Kind::kReady && hangUp) {
        hungUp = true;
        break;
      }
    }
  }
  close(fd);
  // The game ends by itself once it has said so or lost its socket; it is
  // killed only if it is still there after ten seconds.
  for (int i = 0; i < 200 && waitpid(pid, &run.status, WNOHANG) == 0; ++i) usleep(50000);
  if (kill(pid, 0) == 0 && waitpid(pid, &run.status, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &run.status, 0);
  }
  return run;
}

TEST(StreamBackEnd, ShowsTheSamePagesAsHeadless) {
  testkit::TempDir tmp;
  const std::string headlessDir = tmp.path() + "/headless", streamDir = tmp.path() + "/stream";
  CopyData(headlessDir);
  CopyData(streamDir);
  std::vector<platform::Key> keys = testkit::ScriptKeys(testkit::kShortCourse);
  ASSERT_GT(keys.size(), 20u);

  Recording rec;
  for (const auto& k : keys) rec.PushKey(k);
  ASSERT_EQ(0, chdir(headlessDir.c_str()));
  platform::Install(&rec);
  int code = -1;
  try {
    code = RunProgram();
  } catch (const platform::ScriptExhausted&) {
  }
  platform::Install(nullptr);
  ASSERT_EQ(0, chdir(tmp.path().c_str()));
  EXPECT_EQ(0, code);

  StreamRun run = PlayOnStream(streamDir, keys);
  ASSERT_TRUE(WIFEXITED(run.status)) << run.status;
  EXPECT_EQ(0, WEXITSTATUS(run.status));
  EXPECT_TRUE(run.sawEnd);
  EXPECT_GT(rec.pages.size(), 25u);
  ASSERT_EQ(rec.pages.size(), run.pages.size());
  for (size_t i = 0; i < rec.pages.size(); ++i) ASSERT_EQ(rec.pages[i], run.pages[i]) << "page " << i;
  std::string save = ReadFile(streamDir + "/one.sav");
  EXPECT_EQ(9350u, save.size());
  EXPECT_EQ(ReadFile(headlessDir + "/one.sav"), save);
}

// A closed socket stops the game as a closed terminal does: the game in play
// is kept as it stands, the month's advertising budget of 5000 included, and
// the program ends by SIGHUP without saying it ended by itself.
TEST(StreamBackEnd, AClosedSocketKeepsTheGameAndEndsAsAHangUp) {
  testkit::TempDir tmp;
  const std::string dir = tmp.path() + "/game";
  CopyData(dir);
  const std::vector<platform::Key> keys = testkit::ScriptKeys(
      "Enter Enter \"АННА\" Enter Right Enter Enter Enter Enter "
      "End Enter Down Enter \"5000\" Enter");
  const StreamRun run = PlayOnStream(dir, keys, true);
  ASSERT_TRUE(WIFSIGNALED(run.status)) << run.status;
  EXPECT_EQ(SIGHUP, WTERMSIG(run.status));
  EXPECT_FALSE(run.sawEnd);
  GameRecord saved{};
  const std::string bytes = ReadFile(dir + "/one.sav");
  ASSERT_EQ(sizeof saved, bytes.size());
  std::memcpy(static_cast<void*>(&saved), bytes.data(), sizeof saved);
  const double budget = saved.advertisingBudget;
  EXPECT_EQ(5000, budget);
}

// A repaint (the '!' key) sends every cell with the next page, as the terminal does.
TEST(StreamBackEnd, ARepaintSendsTheWholePageAgain) {
  int fds[2];
  ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, fds));
  ASSERT_EQ(0, fcntl(fds[1], F_SETFL, O_NONBLOCK));  // the host's end: read what is there
  auto backend = platform::OpenStream(fds[0], fds[0]);
  // The Page bodies the host has received since the last call.
  auto received = [&] {
    std::string bytes;
    char buf[16384];
    for (ssize_t n; (n = read(fds[1], buf, sizeof buf)) > 0;) bytes.append(buf, static_cast<size_t>(n));
    std::vector<stream::Message> messages;
    stream::Split(bytes, messages);
    std::vector<std::string> pages;
    for (const auto& m : messages)
      if (m.kind == stream::Kind::kPage) pages.push_back(m.body);
    return pages;
  };
  platform::Page page;
  page.at(3, 5).ch = 'x';
  backend->Present(page);
  const std::vector<std::string> first = received();
  ASSERT_EQ(1u, first.size());
  backend->Present(page);
  EXPECT_TRUE(received().empty());
  backend->Repaint();
  backend->Present(page);
  EXPECT_EQ(first, received());
  backend.reset();
  close(fds[0]);
  close(fds[1]);
  for (int sig : {SIGHUP, SIGTERM, SIGINT}) signal(sig, SIG_DFL);  // the back end caught them
}

}  // namespace
