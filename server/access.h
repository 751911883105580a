// Who may reach which game: every request for a game passes here, and the
// answer names the player and the data folder the game runs in.
#pragma once

#include <boost/beast/http.hpp>

#include <functional>
#include <optional>
#include <string>

namespace server {

struct Player {
  std::string id;      // the key of the player's running game
  std::string folder;  // the player's data folder
  std::string session = {};  // what the session is known by (its page ends with it), or ""
};

using Request = boost::beast::http::request<boost::beast::http::string_body>;

// The player, or nothing and the reason for the refusal.
using Answer = std::function<void(std::optional<Player>, const std::string& refusal)>;

class Access {
 public:
  virtual ~Access() = default;
  // The player a request speaks for: `answer` is called once, now or later
  // (on the server's thread).
  virtual void PlayerFor(const Request& request, Answer answer) = 0;
};

// One player on their own machine: every request is theirs.
class SingleFolder : public Access {
 public:
  explicit SingleFolder(std::string folder) : player_{"player", std::move(folder)} {}
  void PlayerFor(const Request&, Answer answer) override { answer(player_, ""); }

 private:
  Player player_;
};

}  // namespace server
