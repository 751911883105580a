/*
 * Carries one connection through a loop: Run takes a place in the address's count, Read parses a
 * request, OnHeader and OnRead complete it, Handle picks who answers, and Send writes the answer
 * and returns to Read if the connection is kept. The pending operation holds a shared pointer to
 * the session, so a path that returns without starting another lets the session go and the socket
 * close. An accepted upgrade leaves the loop: Play moves the socket into a Viewer tied to the
 * player's GameHost. Counts, routes, access and workers are shared through the Server.
 */
#include "server/http_session.h"

#include <boost/beast/websocket.hpp>

#include "platform/files.h"
#include "server/game_host.h"
#include "server/log.h"
#include "server/server.h"
#include "server/viewer.h"
#include "server/web_rules.h"

namespace server {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;

namespace {

constexpr const char* kPlayPath = "/play";
// The largest page file served (the page's files are a few KiB each).
constexpr size_t kMaxServedFile = 1 << 20;

// Headers every answer carries: the page runs only its own scripts and talks
// only to this server.
template <class Message>
void Harden(Message& m) {
  m.set(http::field::server, "velmora-server");
  // With no-cache a browser may keep a copy but must ask again before using it.
  m.set(http::field::cache_control, "no-cache");
  m.set("X-Content-Type-Options", "nosniff");
  m.set("X-Frame-Options", "DENY");  // for browsers without frame-ancestors
  m.set("Referrer-Policy", "no-referrer");
  // Harden runs before a route's own headers are applied, so a Content-Security-Policy brought by
  // a route replaces this one.
  m.set("Content-Security-Policy",
        "default-src 'self'; connect-src 'self'; img-src 'self'; style-src 'self'; "
        "frame-ancestors 'none'; base-uri 'none'; form-action 'none'");
}

}  // namespace

// Adds the connection to the tally that Server::Accept checks before it takes another. A browser
// already gone makes remote_endpoint fail, which leaves peer_ empty instead of throwing.
HttpSession::HttpSession(net::ip::tcp::socket&& socket, std::shared_ptr<Server> server)
    : stream_(std::move(socket)), server_(std::move(server)) {
  ++server_->tally()->connections;
  boost::system::error_code ec;
  auto remote = stream_.socket().remote_endpoint(ec);
  if (!ec) peer_ = remote.address().to_string();
  client_ = peer_;
}

// The proxy on this machine (as the README sets it up): its connections are
// counted by the address it forwards, once their headers have come.
static bool IsProxy(const std::string& a) { return a == "127.0.0.1" || a == "::1"; }

HttpSession::~HttpSession() { --server_->tally()->connections; }

// Kept apart from the constructor because Read needs shared_from_this, which works only once a
// shared_ptr owns the session. Connections from the proxy all share its address, so their ticket
// waits for Client.
void HttpSession::Run() {
  if (!(server_->config().behindProxy && IsProxy(peer_))) {
    ticket_ = Ticket::Take(server_->requestsByAddress(), peer_);
    if (!ticket_) return;  // the address holds its share: the connection closes at once
  }
  Read();
}

// X-Real-IP is read only when the server is set behind a proxy and the connection comes from this
// machine; from elsewhere the header is ignored, so a browser cannot choose the address it is
// counted by.
bool HttpSession::Client(const Request& req, http::status& status, std::string& refusal) {
  if (!server_->config().behindProxy || !IsProxy(peer_)) return true;
  if (req.count("X-Real-IP") > 1) {
    status = http::status::bad_request;
    refusal = "One X-Real-IP header wanted\n";
    return false;
  }
  if (req.count("X-Real-IP") == 1) {
    boost::system::error_code ec;
    const auto forwarded = net::ip::make_address(std::string(req["X-Real-IP"]), ec);
    if (ec) {
      status = http::status::bad_request;
      refusal = "X-Real-IP is no address\n";
      return false;
    }
    // Written back from the parsed form, so that one IPv6 address spelled with or without its
    // zeros counts under a single key.
    client_ = forwarded.to_string();
  }
  // Taken with the proxy connection's first request; later requests on it keep the place already
  // held.
  if (!ticket_) {
    ticket_ = Ticket::Take(server_->requestsByAddress(), client_);
    if (!ticket_) {
      status = http::status::service_unavailable;
      refusal = "Too many connections from your address\n";
      return false;
    }
  }
  return true;
}

void HttpSession::Read() {
  // A Beast parser serves one message, so each round gets a new one. buffer_ stays, as it may
  // already hold the start of the next request.
  parser_.emplace();
  parser_->header_limit(kMaxRequestHeader);
  parser_->body_limit(kMaxRequestBody);
  // The headers soon, the body (when there is one) in a longer time.
  stream_.expires_after(std::min<std::chrono::seconds>(server_->config().idle, kHeaderTimeout));
  http::async_read_header(stream_, buffer_, *parser_,
                          [self = shared_from_this()](beast::error_code ec, size_t) { self->OnHeader(ec); });
}

void HttpSession::OnHeader(beast::error_code ec) {
  // A request without a body is complete with its headers and goes straight on; a failed read goes
  // the same way, so that OnRead sorts out the errors of both stages.
  if (ec || parser_->is_done()) return OnRead(ec);
  stream_.expires_after(kBodyTimeout);
  http::async_read(stream_, buffer_, *parser_,
                   [self = shared_from_this()](beast::error_code read, size_t) { self->OnRead(read); });
}

void HttpSession::OnRead(beast::error_code ec) {
  // The browser has left or run out of time, so there is nobody to answer.
  if (ec == http::error::end_of_stream || ec == beast::error::timeout ||
      ec == net::error::connection_reset || ec == net::error::eof) {
    beast::error_code ignored;
    stream_.socket().shutdown(net::ip::tcp::socket::shutdown_send, ignored);
    return;
  }
  if (ec) {
    // A request we cannot take: say why and close.
    if (ec == http::error::header_limit)
      Reply(http::status::request_header_fields_too_large, "Request header too large\n", false);
    else if (ec == http::error::body_limit)
      Reply(http::status::payload_too_large, "Request too large\n", false);
    else
      Reply(http::status::bad_request, "Bad request\n", false);
    return;
  }
  Handle(parser_->release());
}

void HttpSession::Handle(Request req) {
  // Kept for answers made after the request is gone. A request that fails to parse is answered
  // with the value from before, at first 11, which is HTTP/1.1.
  version_ = req.version();
  const std::string host(req[http::field::host]);
  // The lookup above gives just one value, so a second Host header would go unchecked; such a
  // request is refused.
  if (req.count(http::field::host) > 1) {
    Reply(http::status::bad_request, "One Host header wanted\n", false);
    return;
  }
  http::status refused = http::status::bad_request;
  if (std::string refusal; !Client(req, refused, refusal)) {
    Reply(refused, refusal, false);
    return;
  }
  if (!HostAllowed(host, server_->config().allowedHosts)) {
    Reply(http::status::misdirected_request, "Unknown Host\n", false);
    return;
  }
  const std::string path(TargetPath(req.target()));
  if (auto routes = server_->routes(); routes && path != kPlayPath) {
    // Copied now, because the answer may come after this function has returned and its request is
    // gone.
    const bool keepAlive = req.keep_alive(), head = req.method() == http::verb::head;
    // Routes are asked before the GET check further down, so they can take a POST. When they
    // return false the request goes on to the page's files.
    if (routes->Handle(req, client_, [self = shared_from_this(), keepAlive, head](::server::Reply reply) {
          self->SendReply(std::move(reply), keepAlive, head);
        }))
      return;
  }
  if (path == kPlayPath) {
    if (!beast::websocket::is_upgrade(req)) {
      Reply(http::status::upgrade_required, "WebSocket only\n", req.keep_alive());
      return;
    }
    // Browsers let a page of any site open a WebSocket here, and same-origin rules do not stop it;
    // comparing Origin with Host does.
    if (!OriginAllowed(req[http::field::origin], host)) {
      Reply(http::status::forbidden, "Origin refused\n", false);
      return;
    }
    // The access may answer later, so the request moves to shared storage that the callback keeps
    // alive.
    Play(std::make_shared<Request>(std::move(req)));
    return;
  }
  if (req.method() != http::verb::get && req.method() != http::verb::head) {
    Reply(http::status::method_not_allowed, "GET only\n", false);
    return;
  }
  ServeFile(req);
}

// The player's game, once the access has named them (the answer may take a
// database's read).
void HttpSession::Play(std::shared_ptr<Request> req) {
  server_->access()->PlayerFor(*req, [self = shared_from_this(), req](std::optional<Player> player,
                                                                      const std::string& refusal) {
    if (!player) {
      self->Reply(http::status::forbidden, refusal + "\n", false);
      return;
    }
    // A few pages a player, and a share of all pages an address.
    Ticket byPlayer = Ticket::Take(self->server_->pagesByPlayer(), player->id);
    Ticket byAddress = Ticket::Take(self->server_->pagesByAddress(), self->client_);
    // When one ticket is missing, the other gives its count back as this function returns, so a
    // refused page uses up neither share.
    if (!byPlayer || !byAddress) {
      self->Reply(http::status::service_unavailable, "Too many pages open\n", false);
      return;
    }
    // From here stream_ no longer has the connection, and the session must not read or write
    // again; it ends once this callback lets go.
    auto viewer = std::make_shared<Viewer>(self->stream_.release_socket(), self->server_->tally(),
                                           self->server_->HostFor(*player));
    // The viewer takes over both tickets before it starts, so the counts do not end with this
    // callback.
    viewer->Hold(player->session, std::move(byPlayer), std::move(byAddress));
    viewer->Start(std::move(*req));
  });
}

// A page file, read on a worker.
void HttpSession::ServeFile(const Request& req) {
  const bool keepAlive = req.keep_alive(), head = req.method() == http::verb::head;
  std::optional<std::string> file = ResolveStatic(server_->config().webRoot, req.target());
  if (!file) {
    Reply(http::status::not_found, "Not found\n", keepAlive);
    return;
  }
  // The first function has just a copy of the path and does not touch the session; the second
  // keeps the session alive and answers with what was read.
  const bool queued = server_->workers().Run(
      [path = *file] {
        ::server::Reply found;
        if (platform::ReadWholeFile(path, found.body, kMaxServedFile) != platform::ReadOutcome::Read)
          found.status = 404;
        found.contentType = ContentType(path);
        return found;
      },
      [self = shared_from_this(), keepAlive, head](::server::Reply found) {
        // Sent through Reply because SendReply closes the connection from status 400 up, while a
        // missing file need not cost the browser its connection.
        if (found.status == 404)
          self->Reply(http::status::not_found, "Not found\n", keepAlive);
        else
          self->SendReply(std::move(found), keepAlive, head);
      });
  if (!queued) {
    Log("a page file was refused", "the server's workers are busy");
    Reply(http::status::service_unavailable, "Busy, try again\n", false);
  }
}

void HttpSession::Reply(http::status status, const std::string& text, bool keepAlive) {
  auto res = std::make_shared<Response>(status, version_);
  Harden(*res);
  res->set(http::field::content_type, "text/plain; charset=utf-8");
  // HTTP requires a 405 answer to name the methods that are allowed.
  if (status == http::status::method_not_allowed) res->set(http::field::allow, "GET, HEAD");
  res->keep_alive(keepAlive);
  res->body() = text;
  // Works out Content-Length from the body, so it must come after the body is set.
  res->prepare_payload();
  Send(res);
}

void HttpSession::SendReply(::server::Reply reply, bool keepAlive, bool head) {
  auto res = std::make_shared<Response>(static_cast<http::status>(reply.status), version_);
  Harden(*res);
  res->set(http::field::content_type, reply.contentType);
  for (auto& [name, value] : reply.headers) {
    // Each cookie needs a header line of its own: insert adds a line, while set would leave just
    // the last cookie.
    if (name == "Set-Cookie")
      res->insert(name, value);
    else
      res->set(name, value);
  }
  res->keep_alive(keepAlive && reply.status < 400);
  // A HEAD answer tells the length a GET would have, without the bytes: for a file of 1200 bytes,
  // Content-Length 1200 and an empty body. prepare_payload would put 0 there.
  if (head) {
    res->content_length(reply.body.size());
  } else {
    res->body() = std::move(reply.body);
    res->prepare_payload();
  }
  Send(res);
}

void HttpSession::Send(std::shared_ptr<Response> res) {
  // The write refers to the message without copying it, so the handler holds res until the write
  // is over.
  http::async_write(stream_, *res, [self = shared_from_this(), res](beast::error_code ec, size_t) {
    if (ec || !res->keep_alive()) {
      beast::error_code ignored;
      self->stream_.socket().shutdown(net::ip::tcp::socket::shutdown_send, ignored);
      return;
    }
    // The next request is read only after this answer is out, so two answers never overlap on the
    // connection.
    self->Read();
  });
}

}  // namespace server
