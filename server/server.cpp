/*
 * Accepts connections, keeps one GameHost per player id and brings the end of a game process back
 * to its host. Listen starts two loops, Accept and WaitForChildren, whose handlers start the next
 * wait themselves; they use shared_from_this, so a shared_ptr must own the Server by then.
 * Sessions reach a player's game through HostFor, while Started and Reap match hosts with
 * processes by pid, whichever comes first. Shutdown ends accepting, hangs the games up and finally
 * stops the io_context.
 */
#include "server/server.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>

#include "server/game_host.h"
#include "server/http_session.h"
#include "server/log.h"
#include "server/web_rules.h"

namespace server {

namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {
// With a look every 50 ms, three seconds give about 60 looks before the games left are killed.
constexpr std::chrono::seconds kShutdownWait{3};
constexpr std::chrono::milliseconds kShutdownPoll{50};
// A failed accept is tried again after a pause: out of descriptors, at once
// would only spin.
constexpr std::chrono::milliseconds kAcceptRetry{100};

// No game is to inherit the server's sockets (the game's start closes them in
// the child as well).
void CloseOnExec(int fd) {
  const int flags = fcntl(fd, F_GETFD);
  if (flags >= 0) fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
}
}  // namespace

// SIGCHLD is registered here, before Listen starts waiting for it; asio queues a signal that
// arrives in between.
Server::Server(net::io_context& ioc, Config config, std::shared_ptr<Access> access)
    : ioc_(ioc),
      config_(std::move(config)),
      access_(std::move(access)),
      acceptor_(ioc),
      childSignals_(ioc, SIGCHLD),
      shutdownTimer_(ioc),
      acceptRetry_(ioc),
      workers_(ioc, kServerWorkers, kServerWorkQueue) {}

Server::~Server() = default;

// After the first step that fails, ec keeps its error and the steps behind it are skipped, so the
// message tells the first cause.
bool Server::Listen(const std::string& address, unsigned short port, std::string& error) {
  boost::system::error_code ec;
  net::ip::address ip = net::ip::make_address(address, ec);
  if (ec) {
    error = "not an IP address: " + address;
    return false;
  }
  tcp::endpoint endpoint(ip, port);
  const std::string where =
      (ip.is_v6() ? "[" + address + "]" : address) + ":" + std::to_string(port);
  acceptor_.open(endpoint.protocol(), ec);
  if (!ec) CloseOnExec(acceptor_.native_handle());
  // Lets a restarted server bind at once, while connections of the one before it are still timing
  // out.
  if (!ec) acceptor_.set_option(net::socket_base::reuse_address(true), ec);
  if (!ec) acceptor_.bind(endpoint, ec);
  if (ec == net::error::address_in_use) {
    error = "cannot listen on " + where +
            ": the port is in use (another velmora-server?); choose another with --listen " +
            (ip.is_v6() ? "[" + address + "]" : address) + ":PORT";
    return false;
  }
  if (!ec) acceptor_.listen(net::socket_base::max_listen_connections, ec);
  if (ec) {
    error = "cannot listen on " + where + ": " + ec.message();
    return false;
  }
  // The Host headers that name this server (any, on a wildcard address).
  config_.allowedHosts = HostsFor(address, Port());
  WaitForChildren();
  Accept();
  return true;
}

// Call it after Listen, which assigns the list anew and would drop names added earlier. Host names
// do not depend on case, so "School.Example:443" is kept as "school.example:443".
void Server::AllowHosts(const std::vector<std::string>& hosts) {
  for (std::string h : hosts) {
    for (char& c : h)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    config_.allowedHosts.push_back(h);
  }
}

// Sessions ask the server for both with each request, so a change also reaches connections already
// open.
void Server::Use(std::shared_ptr<Access> access, std::shared_ptr<Routes> routes) {
  access_ = std::move(access);
  routes_ = std::move(routes);
}

// Unlike HostFor this makes no host: an unknown id gives null.
std::shared_ptr<GameHost> Server::FindHost(const std::string& id) const {
  auto it = hosts_.find(id);
  return it == hosts_.end() ? nullptr : it->second;
}

void Server::EndPages(const std::function<bool(const std::string&)>& ended, const std::string& why) {
  for (auto& [id, host] : hosts_) host->EndPageIf(ended, why);
}

bool Server::AnyPage() const {
  for (auto& [id, host] : hosts_)
    if (host->Watched()) return true;
  return false;
}

void Server::SetNotice(std::string text) {
  // Kept as well as sent, because HostFor hands it to hosts made later.
  notice_ = std::move(text);
  for (auto& [id, host] : hosts_) host->Notice(notice_);
}

// Asks the socket, so after listening on port 0 it gives the port the system chose; 0 when there
// is no open socket to ask.
unsigned short Server::Port() const {
  boost::system::error_code ec;
  auto ep = acceptor_.local_endpoint(ec);
  return ec ? 0 : ep.port();
}

void Server::Accept() {
  acceptor_.async_accept([self = shared_from_this()](boost::system::error_code ec, tcp::socket socket) {
    if (ec) {
      if (self->stopping_ || ec == net::error::operation_aborted) return;
      Log("a connection could not be accepted", ec.message());
      self->acceptRetry_.expires_after(kAcceptRetry);
      self->acceptRetry_.async_wait([self](boost::system::error_code waited) {
        if (!waited && !self->stopping_) self->Accept();
      });
      return;
    }
    CloseOnExec(socket.native_handle());
    // The session's constructor raises the count. With a limit of 100, 70 connections and 30
    // viewers leave no room for another.
    if (self->tally_->connections + self->tally_->viewers < self->maxConnections_) {
      std::make_shared<HttpSession>(std::move(socket), self)->Run();
    }  // else the socket closes as it goes out of scope
    self->Accept();
  });
}

std::shared_ptr<GameHost> Server::HostFor(const Player& player) {
  // The lookup puts in an empty entry for a new id, filled just below, so all pages of a player
  // meet at the same game. The host gets a weak pointer to the server, so that the two do not keep
  // each other alive.
  auto& host = hosts_[player.id];
  if (!host)
    host = std::make_shared<GameHost>(ioc_, weak_from_this(), player, config_.launch, config_.grace,
                                      notice_);
  return host;
}

void Server::Started(pid_t pid, const std::shared_ptr<GameHost>& host) {
  // The game is started on a worker, so it may have ended and been reaped before its pid is
  // reported here. The status kept by Reap is then delivered at once, and erased because the
  // system may use the pid again.
  if (auto early = endedEarly_.find(pid); early != endedEarly_.end()) {
    const int status = early->second;
    endedEarly_.erase(early);
    host->ChildExited(status);
    return;
  }
  byPid_[pid] = host;
}

void Server::WaitForChildren() {
  childSignals_.async_wait([self = shared_from_this()](boost::system::error_code ec, int) {
    if (ec) return;
    self->Reap();
    self->WaitForChildren();
  });
}

void Server::Reap() {
  int status;
  pid_t pid;
  // Signals merge: three games ending together may raise a single SIGCHLD, so the loop collects
  // children until waitpid has no more to give.
  while ((pid = waitpid(-1, &status, WNOHANG)) > 0) {
    auto it = byPid_.find(pid);
    if (it == byPid_.end()) {
      endedEarly_[pid] = status;
      continue;
    }
    // The map holds weak pointers; if the host has gone, the process is still reaped and its entry
    // removed.
    if (auto host = it->second.lock()) host->ChildExited(status);
    byPid_.erase(it);
  }
}

void Server::Shutdown() {
  if (stopping_) return;
  // Set before the acceptor closes, so that its handlers do not start accepting again; a second
  // call returns above.
  stopping_ = true;
  boost::system::error_code ignored;
  acceptor_.close(ignored);
  acceptRetry_.cancel();
  for (auto& [id, host] : hosts_) host->HangUp();
  FinishShutdown(std::chrono::steady_clock::now() + kShutdownWait);
}

// Waits for the hung-up games to end; what is still there at `until` is killed.
void Server::FinishShutdown(std::chrono::steady_clock::time_point until) {
  // Reaps here itself, so that Running is up to date without waiting for the signal's handler.
  Reap();
  bool running = false;
  for (auto& [id, host] : hosts_) running = running || host->Running();
  if (!running || std::chrono::steady_clock::now() >= until) {
    // A game still starting counts as running but may have no pid yet. The check on Pid matters:
    // kill with -1 would signal every process the server may reach.
    for (auto& [id, host] : hosts_)
      if (host->Running() && host->Pid() > 0) kill(host->Pid(), SIGKILL);
    ioc_.stop();
    return;
  }
  shutdownTimer_.expires_after(kShutdownPoll);
  shutdownTimer_.async_wait(
      [self = shared_from_this(), until](boost::system::error_code) { self->FinishShutdown(until); });
}

}  // namespace server
