#include "server/viewer.h"

#include "platform/stream_protocol.h"
#include "server/game_host.h"
#include "server/server.h"

namespace server {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace net = boost::asio;

Viewer::Viewer(net::ip::tcp::socket&& socket, std::shared_ptr<Tally> tally, std::shared_ptr<GameHost> host)
    : ws_(std::move(socket)), tally_(std::move(tally)), host_(std::move(host)), dropTimer_(ws_.get_executor()) {
  ++tally_->viewers;
}

void Viewer::Hold(std::string session, Ticket byPlayer, Ticket byAddress) {
  session_ = std::move(session);
  byPlayer_ = std::move(byPlayer);
  byAddress_ = std::move(byAddress);
}

void Viewer::Gone() {
  gone_ = true;
  dropTimer_.cancel();
  byPlayer_.Release();
  byAddress_.Release();
}

Viewer::~Viewer() { --tally_->viewers; }

void Viewer::Start(Request request) {
  // The WebSocket layer has timeouts of its own, set below, and the stream's timer must not run
  // beside them.
  beast::get_lowest_layer(ws_).expires_never();
  // Each key's frame goes out at once, not held back to be joined with the next.
  boost::system::error_code ignored;
  beast::get_lowest_layer(ws_).socket().set_option(net::ip::tcp::no_delay(true), ignored);
  // Pings keep a quiet connection alive and find a dead one.
  ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
  ws_.set_option(websocket::stream_base::decorator(
      [](websocket::response_type& res) { res.set(beast::http::field::server, "velmora-server"); }));
  ws_.read_message_max(kMaxFrameFromPage);
  ws_.async_accept(request, beast::bind_front_handler(&Viewer::OnAccept, shared_from_this()));
}

void Viewer::OnAccept(beast::error_code ec) {
  if (ec) return;
  // Set before Attach, since Send drops messages until then.
  open_ = true;
  ws_.binary(true);
  host_->Attach(shared_from_this());
  Read();
}

void Viewer::Read() {
  ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, size_t) {
    self->OnRead(ec);
  });
}

void Viewer::OnRead(beast::error_code ec) {
  if (ec) {
    Gone();
    host_->Detach(this);
    return;
  }
  std::string data = beast::buffers_to_string(buffer_.data());
  buffer_.consume(buffer_.size());
  if (closing_) {
    Read();
    return;
  }
  if (!ws_.got_binary()) {
    Close(websocket::close_code::unknown_data, "binary frames only");
    Read();
    return;
  }
  // A frame holds whole Keys messages and nothing else.
  std::vector<stream::Message> messages;
  bool ok = stream::Split(data, messages) == data.size() && !messages.empty();
  std::vector<platform::Key> keys;
  for (const auto& m : messages) ok = ok && m.kind == stream::Kind::kKeys && stream::ParseKeys(m.body, keys);
  if (!ok) {
    Close(websocket::close_code::protocol_error, "not a keys message");
  } else if (!host_->Keys(keys)) {
    // The game is behind: the page waits (in TCP's buffers) until it catches up.
    held_ = true;
    return;
  }
  Read();
}

void Viewer::Resume() {
  if (!held_ || gone_) return;
  held_ = false;
  Read();
}

void Viewer::Send(std::string message) {
  if (!open_ || closing_ || gone_) return;
  queued_ += message.size();
  if (queued_ > kMaxQueuedForPage) {
    // A page that reads nothing gets no more; it learns the page again when it reconnects.
    // (the frame being written stays until its write is done)
    while (queue_.size() > (writing_ ? 1u : 0u)) queue_.pop_back();
    // Only the frame being written can be left, so its size is the whole count.
    queued_ = queue_.empty() ? 0 : queue_.front().size();
    Close(websocket::close_code::policy_error, "too far behind");
    return;
  }
  queue_.push_back(std::move(message));
  WriteNext();
}

void Viewer::Close(uint16_t code, std::string reason) {
  if (closing_ || gone_) return;
  closing_ = true;
  closeReason_.code = code;
  closeReason_.reason = reason;
  WriteNext();
  // A page that does not answer the close (or reads nothing) keeps no place.
  dropTimer_.expires_after(kCloseWait);
  dropTimer_.async_wait([self = shared_from_this()](beast::error_code ec) {
    if (ec || self->gone_) return;
    self->Gone();
    beast::get_lowest_layer(self->ws_).close();
    self->host_->Detach(self.get());
  });
}

void Viewer::WriteNext() {
  if (writing_ || gone_) return;
  if (queue_.empty()) {
    if (!closing_ || closeSent_) return;
    closeSent_ = writing_ = true;
    ws_.async_close(closeReason_, [self = shared_from_this()](beast::error_code) {
      self->writing_ = false;
    });
    return;
  }
  writing_ = true;
  ws_.async_write(net::buffer(queue_.front()), [self = shared_from_this()](beast::error_code ec, size_t) {
    self->writing_ = false;
    if (ec) {
      self->Gone();
      return;
    }
    self->queued_ -= self->queue_.front().size();
    self->queue_.pop_front();
    self->WriteNext();
  });
}

}  // namespace server
