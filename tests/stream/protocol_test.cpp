// The stream protocol's messages: page changes, keys and the framing.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/stream_protocol.h"

namespace {

platform::Page Blank() { return platform::Page{}; }

TEST(StreamProtocol, PageChangesRoundTrip) {
  struct Case {
    const char* what;
    std::vector<int> changed;  // cell indexes set to 'x' on attribute 0x1e
    size_t runs;               // runs expected in the body
  };
  const Case cases[] = {
      {"one cell", {0}, 1},
      {"last cell", {1999}, 1},
      {"gap of two joins", {10, 13}, 1},
      {"gap of three splits", {10, 14}, 2},
      {"across a row end", {79, 80}, 1},
  };
  for (const auto& c : cases) {
    platform::Page was = Blank(), now = Blank();
    for (int i : c.changed) now.cells[i / 80][i % 80] = {'x', 0x1e};
    std::string body = stream::PageBody(was, now, true);
    platform::Page model = Blank();
    ASSERT_TRUE(stream::ApplyPage(model, body)) << c.what;
    EXPECT_EQ(0, std::memcmp(model.cells, now.cells, sizeof now.cells)) << c.what;
    // Each run: a 4-byte header and 2 bytes a cell, after the 2 cursor bytes.
    size_t cells = c.changed.back() - c.changed.front() + 1;
    if (c.runs == 2) cells = c.changed.size();
    EXPECT_EQ(2 + 4 * c.runs + 2 * cells, body.size()) << c.what;
  }
}

TEST(StreamProtocol, UnchangedPageSendsNothingButACursorMove) {
  platform::Page p = Blank();
  EXPECT_TRUE(stream::PageBody(p, p, true).empty());
  platform::Page moved = p;
  moved.cursorRow = 25;
  moved.cursorCol = 80;
  EXPECT_EQ(std::string("\x19\x50", 2), stream::PageBody(p, moved, true));
  moved.cursorRow = 26;  // off the page: hidden
  EXPECT_EQ(std::string("\0\0", 2), stream::PageBody(p, moved, true));
  // Not yet valid: the whole page in one run.
  EXPECT_EQ(2u + 4 + 4000, stream::PageBody(p, p, false).size());
}

TEST(StreamProtocol, MalformedPageBodiesAreRefused) {
  const std::string bad[] = {
      std::string(""),
      std::string("\x01", 1),
      std::string("\x1a\x01", 2),                  // row 26
      std::string("\x01\x00", 2),                  // row without column
      std::string("\x01\x01\x00\x00", 4),          // short run header
      std::string("\x01\x01\xcf\x07\x02\x00xy", 8),  // 1999 + 2 cells passes the end
      std::string("\x01\x01\x00\x00\x00\x00", 6),  // empty run
      std::string("\x01\x01\x00\x00\x02\x00xyz", 9),  // too few cell bytes
  };
  for (const auto& body : bad) {
    platform::Page p = Blank();
    EXPECT_FALSE(stream::ApplyPage(p, body)) << testing::PrintToString(body);
  }
}

TEST(StreamProtocol, SplitKeepsAPartialMessage) {
  std::string bytes;
  stream::Append(bytes, stream::Kind::kBell);
  stream::Append(bytes, stream::Kind::kKeys, std::string("\x1c\x0d", 2));
  std::string whole = bytes;
  bytes.pop_back();
  std::vector<stream::Message> got;
  EXPECT_EQ(3u, stream::Split(bytes, got));
  ASSERT_EQ(1u, got.size());
  EXPECT_EQ(stream::Kind::kBell, got[0].kind);
  got.clear();
  EXPECT_EQ(whole.size(), stream::Split(whole, got));
  ASSERT_EQ(2u, got.size());
  std::vector<platform::Key> keys;
  ASSERT_TRUE(stream::ParseKeys(got[1].body, keys));
  ASSERT_EQ(1u, keys.size());
  EXPECT_EQ(28, keys[0].scan);
  EXPECT_EQ(13, keys[0].ch);
}

TEST(StreamProtocol, KeysBodiesOutsideTheLimitsAreRefused) {
  std::vector<platform::Key> keys;
  EXPECT_FALSE(stream::ParseKeys("", keys));
  EXPECT_FALSE(stream::ParseKeys("abc", keys));
  EXPECT_FALSE(stream::ParseKeys(std::string(2 * (stream::kMaxKeysPerMessage + 1), 'a'), keys));
  EXPECT_TRUE(stream::ParseKeys(std::string(2 * stream::kMaxKeysPerMessage, 'a'), keys));
}

}  // namespace
