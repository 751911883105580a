// What screen tests share: the headless back end installed over a fresh page,
// known colours, readers for cells, and a scratch folder to run in.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/headless.h"
#include "platform/platform.h"

namespace testkit {

// The test palette, used by every screen test: in colour mode every role has
// a colour of its own (blue screen, white text, yellow values, cyan bar and so
// on), so that a cell drawn in the wrong role fails its test.
void UseTestColours(int mode = 1);

// Resets the page to what a program sees at start: blanks in light grey on black.
void ResetPage();

// UTF-8 text of cells (row, col) .. (row, col + len - 1).
std::string Text(int row, int col, int len);
// The whole row, 80 characters.
std::string Row(int row);
uint8_t Attr(int row, int col);
inline int Fg(int row, int col) { return Attr(row, col) & 15; }
inline int Bg(int row, int col) { return (Attr(row, col) >> 4) & 15; }

// The bytes of a file (a fixture, a tool's output), read as a user's file;
// empty when it cannot be read.
std::string ReadFile(const std::string& path);

// A fresh empty folder, made the current folder while it lives.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  // Writes a file inside the folder.
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;

 private:
  std::string path_;
  std::string previous_;
};

}  // namespace testkit

// The base of screen tests: a headless back end with a fresh page and the
// standard colours; snap/attrs output is kept in `printed`.
class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  platform::Headless hl;
  std::string printed;
};
