/*
 * Reads the first line of the account file and turns it into a name that fits the roster's field,
 * or into nothing when no usable name is left.
 */
#include "data/class_player.h"

#include "data/game_record.h"
#include "platform/cp866.h"
#include "platform/files.h"

namespace classplayer {
namespace {
// Much more than a name of 40 characters in UTF-8.
constexpr size_t kMaxFile = 4096;
}  // namespace

std::optional<std::string> ReadFrom(const std::string& folder) {
  std::string text;
  if (platform::ReadWholeFile(folder + "/" + kFileName, text, kMaxFile) != platform::ReadOutcome::Read)
    return std::nullopt;
  // Without a line break `end` is npos and the whole text is taken.
  const size_t end = text.find_first_of("\r\n");
  std::string name = cp866::FromUtf8(text.substr(0, end));
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  while (!name.empty() && name.back() == ' ') name.pop_back();
  const size_t first = name.find_first_not_of(' ');
  if (first == std::string::npos || name[first] == '!') return std::nullopt;  // "!" adds nobody
  // In code page 866 a character is one byte, so the cut cannot split one. It can leave a space at
  // the end, hence the second trim.
  name = name.substr(first, sizeof(PlayerRecord{}.name) - 1);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

}  // namespace classplayer
