// A folder with the game's data files and a short test course, and a script
// runner whose "snap" tokens run checks on the live page and record.
#pragma once

#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "data/env_source.h"
#include "data/game_record.h"
#include "data/record_file.h"
#include "shell/main_screen.h"
#include "shell/session.h"
#include "sim/game.h"
#include "tests/support/screen_fixture.h"

inline std::string ReadWholeFile(const std::string& path) { return testkit::ReadFile(path); }

class SessionTest : public ScreenTest {
 protected:
  Session session;
  void SetUp() override {
    ScreenTest::SetUp();
    std::memset(static_cast<void*>(&CurrentGame().record), 0, sizeof CurrentGame().record);
    for (const char* name : {"setup.dat", "kvdata.rnd", "kvmemo.rnd", "kvdesc.rnd", "rnd.rnd"})
      dir.Write(name, ReadWholeFile(std::string(VELMORA_DATA_DIR) + "/" + name));
    hl.SetOutput([this](std::string_view text) {
      if (text == "--\n") return;
      if (next_ < checks_.size()) checks_[next_++]();
    });
  }
  void TearDown() override {
    RFILECloseAll();
    ScreenTest::TearDown();
  }

  // The standard course as TEST.ENV with the end-of-month displays off and
  // `changes` (entry number, value) applied.
  void WriteCourse(const std::vector<std::pair<int, std::string>>& changes = {}) {
    envfile::Source source;
    std::vector<std::string> errors;
    ASSERT_TRUE(envfile::ParseSource(
        ReadWholeFile(std::string(VELMORA_SOURCE_DIR) + "/content/env/NORMAL.txt"), source,
        errors));
    for (int n = 120; n <= 125; ++n) source.entries[n - 1].value = std::string(1, '0');
    for (const auto& [n, v] : changes) source.entries[n - 1].value = v;
    std::string bytes;
    ASSERT_TRUE(envfile::CompileSource(source, false, true, bytes, errors));
    dir.Write("TEST.ENV", bytes);
  }

  // Each "snap" of the script runs the next check.
  void OnSnap(std::function<void()> check) { checks_.push_back(std::move(check)); }
  size_t ChecksRun() const { return next_; }

  testkit::TempDir dir;

 private:
  std::vector<std::function<void()>> checks_;
  size_t next_ = 0;
};
