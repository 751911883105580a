// The simulated students of velmora-classload: each logs in with its one-time
// code (choosing a password), opens the game's WebSocket with its session
// cookie and plays months through the main screen with pauses between keys,
// as a student at a browser would; optionally the instructor's dashboard is
// polled meanwhile. Everything runs on one thread and ends by itself.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace classload {

using Clock = std::chrono::steady_clock;

struct Account {
  std::string name, code;
};

struct PlayOptions {
  std::string address = "127.0.0.1";  // the server's, loopback only
  unsigned short port = 0;
  int months = 12;
  double thinkMin = 0.3, thinkMax = 3.0;  // seconds between a page and the next key
  double stagger = 0;                     // students start at random within this many seconds
  uint64_t seed = 1;
  std::chrono::seconds limit{1800};  // the whole run
  std::chrono::seconds stuck{60};    // the longest wait for an answer to a key
  double dashboardEvery = 0;         // seconds between the instructor's table polls (0: none)
  double exportEvery = 0;            // seconds between the instructor's xlsx exports (0: none)
  std::string instructorPassword;
  // The first `waiters` students keep the login page open this long on its
  // connection before they log in (on it, or on a new one once it is closed).
  int waiters = 0;
  double waitAtLogin = 0;
  // The class database locked by another connection of this program for
  // `lockFor` seconds every `lockEvery` seconds (0: never), while a page is
  // fetched and a wrong password tried.
  std::string database;
  double lockEvery = 0, lockFor = 0;
};

// What came out: times in milliseconds and the failures by kind.
struct Results {
  std::vector<double> keyMs;  // key to first page, every key but the month's
  std::vector<double> monthMs;  // Enter on "Переход к след.месяцу" to its first page
  std::vector<double> loginMs, startMs, dashboardMs, exportMs;
  std::vector<double> lockedKeyMs, lockedPageMs;  // while the database was locked
  int locks = 0, waited = 0;
  long keys = 0, keysWithoutPage = 0;
  int finished = 0, monthsPlayed = 0;
  int refused = 0, socketsLost = 0, gamesEnded = 0, stuck = 0, lostTrack = 0, timedOut = 0;
  int loginRetries = 0, dashboardFailures = 0, lockFailures = 0;
  std::vector<std::string> examples;  // the first few failures, said in words
  int Failures() const {
    return refused + socketsLost + gamesEnded + stuck + lostTrack + timedOut + dashboardFailures +
           lockFailures;
  }
};

Results Play(const PlayOptions& options, const std::vector<Account>& accounts);

}  // namespace classload
