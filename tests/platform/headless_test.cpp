#include "platform/headless.h"

#include <gtest/gtest.h>

#include "platform/cp866.h"

using platform::Headless;
using platform::Key;

TEST(Headless, ScriptTokens) {
  Headless h;
  ASSERT_TRUE(h.Script("Up Enter # comment Esc\n\"Жa\" Tab Bksp"));
  const uint8_t expected[][2] = {{72, 0}, {28, 13}, {0, static_cast<uint8_t>(CP("Ж")[0])},
                                 {30, 'a'}, {15, 9}, {14, 8}};
  for (const auto& e : expected) {
    Key k;
    ASSERT_TRUE(h.ReadKey(k, -1));
    EXPECT_EQ(k.scan, e[0]);
    EXPECT_EQ(k.ch, e[1]);
  }
  Key k;
  EXPECT_THROW(h.ReadKey(k, -1), platform::ScriptExhausted);
}

TEST(Headless, BadScripts) {
  for (const char* bad : {"Jump", "wait", "wait x", "\"open", "wait -1"}) {
    Headless h;
    EXPECT_FALSE(h.Script(bad)) << bad;
    EXPECT_FALSE(h.LastError().empty());
  }
}

TEST(Headless, WaitsRunTheVirtualClock) {
  Headless h;
  h.SetClockMs(0);
  ASSERT_TRUE(h.Script("wait 10 Enter"));
  Key k;
  // A 4-second wait passes inside the scripted pause...
  EXPECT_FALSE(h.ReadKey(k, 4000));
  EXPECT_GE(h.NowMs(), 4000);
  // ...and a wait for ever takes the rest of it, then the key.
  ASSERT_TRUE(h.ReadKey(k, -1));
  EXPECT_EQ(k.ch, 13);
  EXPECT_GE(h.NowMs(), 10000);
  EXPECT_LT(h.NowMs(), 10010);
  // Type-ahead is always empty; with no script left a timed wait just passes.
  EXPECT_FALSE(h.ReadKey(k, 0));
  EXPECT_FALSE(h.ReadKey(k, 5000));
}

TEST(Headless, SnapPrintsWhenTheProgramNextWaits) {
  Headless h;
  std::string out;
  h.SetOutput([&](std::string_view s) { out += s; });
  ASSERT_TRUE(h.Script("snap Enter attrs"));
  platform::VideoPage().at(1, 1).ch = 'X';
  Key k;
  EXPECT_FALSE(h.ReadKey(k, 0));  // a poll is not a wait
  EXPECT_TRUE(out.empty());
  ASSERT_TRUE(h.ReadKey(k, -1));
  EXPECT_EQ(out.substr(0, 1), "X");
  EXPECT_NE(out.find("\n--\n"), std::string::npos);
  out.clear();
  EXPECT_THROW(h.ReadKey(k, -1), platform::ScriptExhausted);
  EXPECT_EQ(out.size(), 25u * 161u + 3u);  // 25 lines of 160 hex digits, then --
}
