#include "tests/support/screen_fixture.h"

#include <stdlib.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "data/record_file.h"
#include "platform/cp866.h"
#include "platform/files.h"
#include "ui/colours.h"

namespace testkit {

void UseTestColours(int mode) {
  // Colour column: every role its own value, so that a cell drawn in the wrong
  // role shows. The background roles take 0..7, as attribute bytes allow.
  // Monochrome column: the bundled setup.dat's.
  static const int16_t kPairs[role::kCount][2] = {
      {0, 1},    // Background: blue
      {7, 15},   // Text: white
      {15, 14},  // Value: yellow
      {7, 11},   // Frame: light cyan
      {15, 13},  // WindowFrame: light magenta
      {7, 10},   // Series1: light green
      {7, 12},   // Series2: light red
      {8, 8},    // MenuDisabled: dark grey
      {7, 3},    // MenuBarBack: cyan
      {0, 9},    // MenuBarText: light blue
      {7, 5},    // HelpBack: magenta
      {0, 2},    // HelpText: green
      {7, 4},    // FieldBack: red
      {0, 6},    // FieldText: brown
  };
  std::memset(&g_setup, 0, sizeof g_setup);
  std::memcpy(g_setup.pairs, kPairs, sizeof kPairs);
  g_setup.colourWanted = 1;
  colourMode = mode;
}

void ResetPage() {
  platform::Page& p = platform::VideoPage();
  for (auto& row : p.cells)
    for (auto& cell : row) cell = platform::Cell{' ', 0x07};
  p.cursorRow = p.cursorCol = 1;
}

std::string Text(int row, int col, int len) {
  std::string out;
  for (int c = col; c < col + len && c <= 80; ++c)
    cp866::AppendUtf8(out, cp866::ToUnicode(platform::VideoPage().at(row, c).ch));
  return out;
}

std::string Row(int row) { return Text(row, 1, 80); }

uint8_t Attr(int row, int col) { return platform::VideoPage().at(row, col).attr; }

TempDir::TempDir() {
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd)) previous_ = cwd;
  std::string tmpl = (std::filesystem::temp_directory_path() / "velmora-test-XXXXXX").string();
  if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
  if (chdir(path_.c_str()) != 0) throw std::runtime_error("chdir failed");
}

TempDir::~TempDir() {
  RFILECloseAll();
  if (!previous_.empty() && chdir(previous_.c_str()) != 0) {
  }
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void TempDir::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(path_ + "/" + name, std::ios::binary);
  out << bytes;
}

std::string ReadFile(const std::string& path) {
  std::string bytes;
  platform::ReadWholeFile(path, bytes, size_t{1} << 30, platform::ReadFrom::Named);
  return bytes;
}

std::string TempDir::Read(const std::string& name) const { return ReadFile(path_ + "/" + name); }

}  // namespace testkit

void ScreenTest::SetUp() {
  testkit::UseTestColours();
  testkit::ResetPage();
  hl.SetOutput([this](std::string_view s) { printed += s; });
  platform::Install(&hl);
  platform::Current().SetMode(3);
}

void ScreenTest::TearDown() {
  RFILECloseAll();
  platform::Install(nullptr);
}
