/*
 * Turns pages and key presses into message bodies and back, with Append and Split putting on and
 * taking off the three-byte header. PageBody compares two pages and writes the changed cells as
 * runs; ApplyPage lays such runs over a page, so the receiver must hold the page the sender passed
 * as `was`, unless every cell was sent. Nothing is remembered between calls: the caller keeps the
 * pages and the bytes not yet split.
 */
#include "platform/stream_protocol.h"

namespace stream {
namespace {

void PutU16(std::string& out, size_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}

// The casts through uint8_t keep a byte of 0x80 or more from turning negative: bytes 34 12 (hex)
// give 0x1234. The caller must know that at + 1 lies inside s.
size_t GetU16(std::string_view s, size_t at) {
  return static_cast<uint8_t>(s[at]) | static_cast<size_t>(static_cast<uint8_t>(s[at + 1])) << 8;
}

const platform::Cell& CellAt(const platform::Page& p, int i) {
  return p.cells[i / platform::kCols][i % platform::kCols];
}

bool Same(const platform::Cell& a, const platform::Cell& b) {
  return a.ch == b.ch && a.attr == b.attr;
}

// The cursor as sent: 0,0 when it is off the page (hidden).
void CursorOf(const platform::Page& p, uint8_t& row, uint8_t& col) {
  bool on = p.cursorRow >= 1 && p.cursorRow <= platform::kRows && p.cursorCol >= 1 &&
            p.cursorCol <= platform::kCols;
  row = on ? static_cast<uint8_t>(p.cursorRow) : 0;
  col = on ? static_cast<uint8_t>(p.cursorCol) : 0;
}

// Unchanged cells that may sit inside a run: two cost four bytes, as a run header does.
constexpr int kJoinGap = 2;

}  // namespace

void Append(std::string& out, Kind kind, std::string_view body) {
  out += static_cast<char>(kind);
  PutU16(out, body.size());
  out.append(body);
}

size_t Split(std::string_view bytes, std::vector<Message>& out) {
  size_t at = 0;
  while (bytes.size() - at >= kHeaderSize) {
    size_t len = GetU16(bytes, at + 1);
    // The body has not fully come: `at` still points to its header, so the caller can drop that
    // many bytes and split again later.
    if (bytes.size() - at - kHeaderSize < len) break;
    out.push_back({static_cast<Kind>(bytes[at]), std::string(bytes.substr(at + kHeaderSize, len))});
    at += kHeaderSize + len;
  }
  return at;
}

std::string PageBody(const platform::Page& was, const platform::Page& now, bool valid) {
  uint8_t wasRow = 0, wasCol = 0, row, col;
  CursorOf(was, wasRow, wasCol);
  CursorOf(now, row, col);
  std::string runs;
  int i = 0;
  while (i < kCells) {
    if (valid && Same(CellAt(was, i), CellAt(now, i))) {
      ++i;
      continue;
    }
    // A run from i to the last changed cell before a longer gap.
    int end = i + 1;
    // Each changed cell found moves `end`, and with it the reach of the scan. Changes at 10 and 13
    // make one run of four cells; changes at 10 and 14 make two runs, since the scan stops after
    // 13.
    for (int j = i + 1; j < kCells && j <= end + kJoinGap; ++j)
      if (!valid || !Same(CellAt(was, j), CellAt(now, j))) end = j + 1;
    PutU16(runs, static_cast<size_t>(i));
    PutU16(runs, static_cast<size_t>(end - i));
    for (int j = i; j < end; ++j) {
      runs += static_cast<char>(CellAt(now, j).ch);
      runs += static_cast<char>(CellAt(now, j).attr);
    }
    i = end;
  }
  // A cursor move alone still gives a body of two bytes, so an empty body can only mean that there
  // is nothing to send.
  if (valid && runs.empty() && row == wasRow && col == wasCol) return {};
  std::string body;
  body += static_cast<char>(row);
  body += static_cast<char>(col);
  return body + runs;
}

bool ApplyPage(platform::Page& page, std::string_view body) {
  if (body.size() < 2) return false;
  int row = static_cast<uint8_t>(body[0]), col = static_cast<uint8_t>(body[1]);
  if (row > platform::kRows || col > platform::kCols || (row == 0) != (col == 0)) return false;
  page.cursorRow = row;
  page.cursorCol = col;
  size_t at = 2;
  while (at < body.size()) {
    if (body.size() - at < 4) return false;
    size_t first = GetU16(body, at), count = GetU16(body, at + 2);
    at += 4;
    // Checked before the run's cells are written, so no index passes the page and no read passes
    // the body. The last cell is 1999: first 1999 with count 1 fits, with count 2 it fails.
    if (count == 0 || first + count > static_cast<size_t>(kCells) ||
        (body.size() - at) / 2 < count)
      return false;
    for (size_t k = 0; k < count; ++k) {
      platform::Cell& c = page.cells[(first + k) / platform::kCols][(first + k) % platform::kCols];
      c.ch = static_cast<uint8_t>(body[at + 2 * k]);
      c.attr = static_cast<uint8_t>(body[at + 2 * k + 1]);
    }
    at += 2 * count;
  }
  return true;
}

std::string KeysBody(const std::vector<platform::Key>& keys) {
  std::string body;
  for (const auto& k : keys) {
    body += static_cast<char>(k.scan);
    body += static_cast<char>(k.ch);
  }
  return body;
}

// Keys are added after those already in the vector; a refused body adds none, as the check comes
// first.
bool ParseKeys(std::string_view body, std::vector<platform::Key>& keys) {
  if (body.empty() || body.size() % 2 != 0 || body.size() / 2 > kMaxKeysPerMessage) return false;
  for (size_t i = 0; i < body.size(); i += 2)
    keys.push_back({static_cast<uint8_t>(body[i]), static_cast<uint8_t>(body[i + 1])});
  return true;
}

}  // namespace stream
