// velmora-server's core: the listening socket, the HTTP sessions that serve the
// page and open WebSockets, the players' running games, and the end of their
// processes.
#pragma once

#include <sys/types.h>

#include <boost/asio.hpp>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "server/access.h"
#include "server/game_process.h"
#include "server/limits.h"
#include "server/routes.h"
#include "server/workers.h"

namespace server {

class GameHost;

struct Config {
  std::string webRoot;                  // the page's files
  GameLaunch launch;                    // how games start
  std::chrono::seconds grace{180};      // a game waits this long for its page to come back
  std::chrono::seconds idle{30};        // a connection waits this long for its next request
  std::vector<std::string> allowedHosts;  // Host headers accepted (set by Listen; empty: any)
  // A reverse proxy on this machine forwards the clients' connections and
  // names each client's address in X-Real-IP.
  bool behindProxy = false;
};

// Limits of what one connection may send and keep open.
constexpr size_t kMaxRequestHeader = 8 * 1024;
constexpr size_t kMaxRequestBody = 4 * 1024;
constexpr int kMaxConnections = 512;
// Per address: requests open at once (a browser opens six), and pages (a
// whole class may come through one school's address).
constexpr int kRequestsPerAddress = 16;
constexpr int kPagesPerAddress = 64;
// A student's pages open at once (a page being taken over is dropped within a second).
constexpr int kPagesPerPlayer = 3;
// A request's headers must come within a few seconds (or the idle time, when
// shorter); a body (a few KiB at most) within the longer time.
constexpr std::chrono::seconds kHeaderTimeout{5};
constexpr std::chrono::seconds kBodyTimeout{30};
// Game starts and page files read at once off the I/O thread; more wait
// their turn (a class logging in at once starts many games in a few seconds).
constexpr int kServerWorkers = 4;
constexpr size_t kServerWorkQueue = 2048;

// Connections and pages open now: kept apart from the Server so that a
// session or page that outlives it still counts itself out safely.
struct Tally {
  int connections = 0;
  int viewers = 0;
};

// Made with std::make_shared: sessions hold it while they live.
class Server : public std::enable_shared_from_this<Server> {
 public:
  Server(boost::asio::io_context& ioc, Config config, std::shared_ptr<Access> access);
  ~Server();
  // Binds and listens; false with a message (port in use, bad address).
  bool Listen(const std::string& address, unsigned short port, std::string& error);
  unsigned short Port() const;
  // Host headers accepted besides those of the address listened on (a name
  // the server is reached by, e.g. behind a proxy).
  void AllowHosts(const std::vector<std::string>& hosts);
  // Requests and pages open at once (kMaxConnections unless set).
  void SetMaxConnections(int n) { maxConnections_ = n; }
  // Who may reach which game, and the requests answered beyond the page's files.
  void Use(std::shared_ptr<Access> access, std::shared_ptr<Routes> routes);
  std::shared_ptr<Routes> routes() const { return routes_; }
  // The running game of a player, if one was begun.
  std::shared_ptr<GameHost> FindHost(const std::string& id) const;
  // The message every page is shown on its status line ("" for none).
  void SetNotice(std::string text);
  Config& mutableConfig() { return config_; }
  // Stops taking connections, hangs up every game and stops the loop once
  // they have ended (or after a few seconds).
  void Shutdown();
  // Joins the workers; called once the loop has stopped, before the
  // io_context goes.
  void StopWorkers() { workers_.Stop(); }

  const Config& config() const { return config_; }
  std::shared_ptr<Access> access() const { return access_; }
  std::shared_ptr<GameHost> HostFor(const Player& player);
  const std::shared_ptr<Tally>& tally() const { return tally_; }
  Workers& workers() { return workers_; }
  // The counts that the caps per address and per player are kept by.
  const std::shared_ptr<Counts>& requestsByAddress() { return requestsByAddress_; }
  const std::shared_ptr<Counts>& pagesByAddress() { return pagesByAddress_; }
  const std::shared_ptr<Counts>& pagesByPlayer() { return pagesByPlayer_; }
  // Closes every page whose session `ended` says is over, telling it `why`.
  void EndPages(const std::function<bool(const std::string& session)>& ended, const std::string& why);
  // Whether a page is open on any game.
  bool AnyPage() const;
  // A game process has begun for `host`: its end is brought back there.
  void Started(pid_t pid, const std::shared_ptr<GameHost>& host);

 private:
  void Accept();
  void WaitForChildren();
  void Reap();
  void FinishShutdown(std::chrono::steady_clock::time_point until);

  boost::asio::io_context& ioc_;
  Config config_;
  std::shared_ptr<Access> access_;
  std::shared_ptr<Routes> routes_;
  std::string notice_;
  boost::asio::ip::tcp::acceptor acceptor_;
  boost::asio::signal_set childSignals_;
  boost::asio::steady_timer shutdownTimer_;
  boost::asio::steady_timer acceptRetry_;  // after a failed accept (e.g. no descriptors left)
  std::map<std::string, std::shared_ptr<GameHost>> hosts_;
  std::map<pid_t, std::weak_ptr<GameHost>> byPid_;
  // Games that ended before their start was told here (started on a worker).
  std::map<pid_t, int> endedEarly_;
  std::shared_ptr<Tally> tally_ = std::make_shared<Tally>();
  std::shared_ptr<Counts> requestsByAddress_ = std::make_shared<Counts>(kRequestsPerAddress);
  std::shared_ptr<Counts> pagesByAddress_ = std::make_shared<Counts>(kPagesPerAddress);
  std::shared_ptr<Counts> pagesByPlayer_ = std::make_shared<Counts>(kPagesPerPlayer);
  Workers workers_;
  int maxConnections_ = kMaxConnections;
  bool stopping_ = false;
};

}  // namespace server
