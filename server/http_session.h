// One HTTP connection: requests for the page's files, or the upgrade to a
// game's WebSocket, each checked against the rules of web_rules.h and the
// player's access first.
#pragma once

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <memory>
#include <optional>

#include "server/access.h"
#include "server/limits.h"
#include "server/routes.h"

namespace server {

class Server;

class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  HttpSession(boost::asio::ip::tcp::socket&& socket, std::shared_ptr<Server> server);
  ~HttpSession();
  void Run();

 private:
  using Response = boost::beast::http::response<boost::beast::http::string_body>;
  void Read();
  void OnHeader(boost::beast::error_code ec);
  void OnRead(boost::beast::error_code ec);
  // The client's address: the connection's, or behind the proxy the one it
  // forwards; false with the refusal's status and text.
  bool Client(const Request& req, boost::beast::http::status& status, std::string& refusal);
  void Handle(Request request);
  void Reply(boost::beast::http::status status, const std::string& text, bool keepAlive);
  void Send(std::shared_ptr<Response> response);
  void SendReply(::server::Reply reply, bool keepAlive, bool head);
  void Play(std::shared_ptr<Request> request);
  void ServeFile(const Request& request);

  boost::beast::tcp_stream stream_;
  boost::beast::flat_buffer buffer_;
  std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser_;
  std::shared_ptr<Server> server_;
  unsigned version_ = 11;
  std::string peer_;    // the address the connection came from
  std::string client_;  // whose request it is (see Client)
  Ticket ticket_;       // this connection's place in its address's count
};

}  // namespace server
