// A headless screen in the test palette, for the widget tests.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp866.h"
#include "platform/headless.h"
#include "platform/key_decoder.h"
#include "platform/platform.h"
#include "tests/support/screen_fixture.h"
#include "ui/colours.h"
#include "ui/screen.h"

// The headless back end with two additions: a copy of the page each time the
// program is about to wait, so that a test can look at a window that is gone
// by the time the call returns; and keys typed ahead, waiting in the buffer
// before any scripted key.
class RecordingHeadless : public platform::Headless {
 public:
  void Present(const platform::Page& page) override {
    Headless::Present(page);
    shots.push_back(page);
  }
  bool ReadKey(platform::Key& key, int64_t timeoutMs) override {
    if (!typedAhead.empty()) {
      key = typedAhead.front();
      typedAhead.pop_front();
      return true;
    }
    return Headless::ReadKey(key, timeoutMs);
  }
  void TypeAhead(std::string_view text) {
    for (char c : cp866::FromUtf8(text)) typedAhead.push_back(platform::KeyForChar(c));
  }
  std::vector<platform::Page> shots;
  std::deque<platform::Key> typedAhead;
};

class WidgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testkit::UseTestColours();
    platform::Install(&hl_);
    ClearScreen(Colour(role::Background));
    hl_.ClearCounters();
  }
  void TearDown() override { platform::Install(nullptr); }

  void Keys(std::string_view script) { ASSERT_TRUE(hl_.Script(script)) << hl_.LastError(); }

  static const platform::Page& Screen() { return platform::VideoPage(); }
  static int Fg(int row, int col, const platform::Page& page = Screen()) {
    return page.at(row, col).attr & 0x0F;
  }
  static int Bg(int row, int col, const platform::Page& page = Screen()) {
    return page.at(row, col).attr >> 4;
  }
  // The characters of a row from col, as UTF-8.
  static std::string Text(int row, int col, int length, const platform::Page& page = Screen()) {
    std::string cp;
    for (int c = col; c < col + length; ++c) cp.push_back(static_cast<char>(page.at(row, c).ch));
    return cp866::ToUtf8(cp);
  }

  RecordingHeadless hl_;
};
