// The class server: who may reach which game (a student's session cookie
// names their own data folder and nothing else), the logins, the pages, and
// the instructor's dashboard with its exports, the pace and the messages.
#pragma once

#include <boost/asio/io_context.hpp>

#include <memory>
#include <optional>
#include <string>

#include "classroom/class_database.h"
#include "classroom/class_folder.h"
#include "classroom/class_store.h"
#include "classroom/class_table.h"
#include "classroom/rate_limit.h"
#include "server/access.h"
#include "server/routes.h"

namespace server {
class Server;
}

namespace classroom {

// A class's pages are open all at once: room for each student's WebSocket and
// the few requests a browser keeps open beside it, over the server's own cap.
constexpr int kConnectionsPerStudent = 3;

struct ServiceOptions {
  // TLS is ended by a reverse proxy on this machine: cookies are Secure, and
  // the proxy's X-Real-IP header names the student's address.
  bool behindProxy = false;
};

class Service : public server::Access, public server::Routes {
 public:
  // `notice` is the message to the class as stored.
  Service(boost::asio::io_context& ioc, std::weak_ptr<server::Server> srv, ClassFolder folder,
          std::unique_ptr<Database> db, std::string notice, ServiceOptions options);
  ~Service() override;

  void PlayerFor(const server::Request& request, server::Answer answer) override;
  bool Handle(const server::Request& request, const std::string& peer, server::Respond respond) override;
  // Joins the worker threads; called once the loop has stopped.
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace classroom
