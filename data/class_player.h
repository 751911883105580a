// In a class, the server names the student's player in the student's data
// folder (ACCOUNT.TXT: the account's name, UTF-8, one line). The game then
// plays that player's game straight away instead of asking for a player, so
// the name in the course records is the account's. Without the file the game
// on its own is unaffected.
#pragma once

#include <optional>
#include <string>

namespace classplayer {

constexpr char kFileName[] = "ACCOUNT.TXT";

// The player's name in `folder`, in code page 866 and cut to the roster's 23
// characters (characters code page 866 lacks become '?'); nothing without the
// file, or with one that names nobody.
std::optional<std::string> ReadFrom(const std::string& folder);

}  // namespace classplayer
