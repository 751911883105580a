// The stream protocol between a game and its host (the browser server, a test).
// A byte stream of messages, each a header of three bytes: the kind, then the
// body's length as 16 bits little-endian, then the body. The same bytes travel
// over the game's socket and, one message per frame, over the WebSocket, so a
// recording of either can be replayed.
//
// From the game:
//   Page   cursor row (1..25, 0 when hidden), cursor column, then runs of changed
//          cells: first cell (row * 80 + column, 0-based, 16 bits LE), count
//          (16 bits LE), count times (character byte, attribute byte).
//   Bell   no body.
//   Ready  no body: the game waits for a key (sent once until a key comes).
//   End    no body: the program has ended by itself.
// To the game:
//   Keys   one or more (scan code, character) pairs.
//   Redraw no body: send the whole page again (a new viewer has come).
// From the server to the page only:
//   Notice UTF-8 text for the status line.
//   GameOver how (HowEnded: 0 exited, 1 killed by a signal), then the exit code
//          or signal.
// The server closes the page's WebSocket with kCloseTakenOver or kCloseRefused
// when the page is not to come back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace stream {

enum class Kind : uint8_t {
  kPage = 0x01,
  kBell = 0x02,
  kReady = 0x03,
  kEnd = 0x04,
  kNotice = 0x10,
  kGameOver = 0x11,
  kKeys = 0x81,
  kRedraw = 0x82,
};

// The kind's name in the page's scripts (the build makes its protocol.js from these);
// empty for a byte that is no kind. The switch names every kind, so a kind
// added without a name does not compile.
constexpr std::string_view KindName(Kind kind) {
  switch (kind) {
    case Kind::kPage: return "page";
    case Kind::kBell: return "bell";
    case Kind::kReady: return "ready";
    case Kind::kEnd: return "end";
    case Kind::kNotice: return "notice";
    case Kind::kGameOver: return "gameOver";
    case Kind::kKeys: return "keys";
    case Kind::kRedraw: return "redraw";
  }
  return {};
}

// The first byte of a GameOver body.
enum class HowEnded : uint8_t {
  kExited = 0,
  kSignalled = 1,
};

// WebSocket close codes (the private range 4000-4999) after which the page
// does not reconnect: another page took the game over; the server refused
// the page (the session has ended, the game could not start).
constexpr uint16_t kCloseTakenOver = 4001;
constexpr uint16_t kCloseRefused = 4003;

constexpr size_t kHeaderSize = 3;
constexpr size_t kMaxBody = 0xFFFF;
constexpr int kCells = platform::kRows * platform::kCols;
// The longest Keys message a host accepts from a viewer.
constexpr size_t kMaxKeysPerMessage = 64;

struct Message {
  Kind kind;
  std::string body;
};

// Appends one message (header and body) to out. The body must fit in 16 bits.
void Append(std::string& out, Kind kind, std::string_view body = {});

// Splits the complete messages at the front of `bytes` off into `out` and
// returns how many bytes they took; a partial message at the end is left.
size_t Split(std::string_view bytes, std::vector<Message>& out);

// The Page message body that turns `was` into `now` (with valid false: every cell).
// Empty when nothing changed. Runs separated by a gap of one or two unchanged
// cells are joined, which costs fewer bytes than a new run header.
std::string PageBody(const platform::Page& was, const platform::Page& now, bool valid);

// Applies a Page body to a page; false (the page partly updated) when the body
// is malformed.
bool ApplyPage(platform::Page& page, std::string_view body);

// The Keys body for some keys, and back; ParseKeys is false for a body that is
// empty, odd or too long.
std::string KeysBody(const std::vector<platform::Key>& keys);
bool ParseKeys(std::string_view body, std::vector<platform::Key>& keys);

}  // namespace stream
