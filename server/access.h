// Who may reach which game: every request for a game passes here, and the
// answer names the player and the data folder the game runs in.
#pragma once

#include <boost/beast/http.hpp>

#include <optional>
#include <string>

namespace server {

struct Player {
  std::string id;      // the key of the player's running game
  std::string folder;  // the player's data folder
  std::string session = {};  // what the session is known by (its page ends with it), or ""
};

using Request = boost::beast::http::request<boost::beast::http::string_body>;

class Access {
 public:
  virtual ~Access() = default;
  // The player a request speaks for, or nothing with the reason in `refusal`.
  virtual std::optional<Player> PlayerFor(const Request& request, std::string& refusal) = 0;
};

// One player on their own machine: every request is theirs.
class SingleFolder : public Access {
 public:
  explicit SingleFolder(std::string folder) : player_{"player", std::move(folder)} {}
  std::optional<Player> PlayerFor(const Request&, std::string&) override { return player_; }

 private:
  Player player_;
};

}  // namespace server
