// One page's WebSocket: binary frames of the stream protocol. From the page
// only Keys messages are taken; anything else closes the connection.
#pragma once

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "server/access.h"
#include "server/limits.h"

namespace server {

class GameHost;
struct Tally;

// The largest frame a page may send, and the most output queued for a page
// that does not read it.
constexpr size_t kMaxFrameFromPage = 1024;
constexpr size_t kMaxQueuedForPage = 4 << 20;
// How long a page being closed has to answer before it is dropped.
constexpr std::chrono::seconds kCloseWait{1};

class Viewer : public std::enable_shared_from_this<Viewer> {
 public:
  Viewer(boost::asio::ip::tcp::socket&& socket, std::shared_ptr<Tally> tally,
         std::shared_ptr<GameHost> host);
  ~Viewer();
  void Start(Request request);
  // One protocol message as one binary frame.
  void Send(std::string message);
  // Closes after the frames already queued; a peer that has not closed
  // within a second is dropped.
  void Close(uint16_t code, std::string reason);
  // The session the page was opened with, and its places in the counts of pages.
  void Hold(std::string session, Ticket byPlayer, Ticket byAddress);
  const std::string& session() const { return session_; }
  // The game has room for keys again: the page is read again if it was held.
  void Resume();

 private:
  void OnAccept(boost::beast::error_code ec);
  void Read();
  void OnRead(boost::beast::error_code ec);
  void WriteNext();
  void Gone();  // the connection is over: its places are given back

  boost::beast::websocket::stream<boost::beast::tcp_stream> ws_;
  boost::beast::flat_buffer buffer_;
  std::shared_ptr<Tally> tally_;
  std::shared_ptr<GameHost> host_;
  std::deque<std::string> queue_;
  size_t queued_ = 0;
  bool open_ = false, writing_ = false, closing_ = false, closeSent_ = false, gone_ = false;
  bool held_ = false;  // not read while the game's queue of keys is full
  boost::beast::websocket::close_reason closeReason_;
  boost::asio::steady_timer dropTimer_;
  std::string session_;
  Ticket byPlayer_, byAddress_;
};

}  // namespace server
