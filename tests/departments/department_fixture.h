// A small company for the department screens, and a way to play one screen
// through a script of keys.
#pragma once

#include <string>

#include "data/game_record.h"
#include "sim/game.h"
#include "tests/support/screen_fixture.h"

class DepartmentTest : public ScreenTest {
 protected:
  void SetUp() override;
  // Runs the department with the keys of the script; the script must leave it
  // with its last key (the screen stays as the department left it).
  void Play(void (*department)(), const std::string& script);
  // The record as it was after SetUp and any changes made before Play.
  void Keep() { kept_ = CurrentGame().record; }
  bool RecordUnchanged() const;
  // Whether a "snap" of the script showed the text (UTF-8).
  bool Showed(const std::string& text) const { return printed.find(text) != std::string::npos; }

 private:
  GameRecord kept_{};
};
