// Data tests run in a scratch folder over a zeroed game record.
#pragma once

#include <cstring>

#include "data/game_record.h"
#include "sim/game.h"
#include "tests/support/screen_fixture.h"

// A field of the packed record as a plain value (the test macros take
// references, which must not bind to packed fields).
template <class T>
T Value(T v) {
  return v;
}

class DataTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    std::memset(&CurrentGame().record, 0, sizeof CurrentGame().record);
  }
  testkit::TempDir dir;
};
