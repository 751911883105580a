// The shipped text files and the checks of the compiler that builds them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/screen_fixture.h"

namespace {

namespace fs = std::filesystem;

using testkit::ReadFile;

// Checks the shipped text files directly, then runs the textdb compiler as a separate process on
// small made-up memos. Each compiler test passes one table line and one memo source to Run, which
// writes both into the test's own folder and starts the tool there. The tests then judge the exit
// status, the record file and the captured error text.
void WriteFile(const fs::path& path, const std::string& text) {
  // The temporary stream closes at the end of this statement, so the bytes are on file before
  // textdb is started.
  std::ofstream(path, std::ios::binary) << text;
}

TEST(TextFiles, RecordsHoldOneNulTerminatedTextEach) {
  struct Case {
    const char* file;
    size_t recordSize;
    size_t records;
  } cases[] = {{"kvmemo.rnd", 800, 36}, {"kvdesc.rnd", 1500, 17}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string image = ReadFile(fs::path(VELMORA_DATA_DIR) / c.file);
    // An unreadable file comes back as an empty string and so fails here, before any record is cut
    // out.
    ASSERT_EQ(image.size(), c.records * c.recordSize);
    for (size_t r = 0; r < c.records; ++r) {
      const std::string record = image.substr(r * c.recordSize, c.recordSize);
      const size_t end = record.find('\0');
      ASSERT_NE(end, std::string::npos) << "record " << r + 1 << " has no terminating zero";
      EXPECT_GT(end, 0u) << "record " << r + 1 << " is empty";
      EXPECT_EQ(record.find_first_not_of('\0', end), std::string::npos)
          << "record " << r + 1 << " has bytes after its text";
      // Bytes are taken as unsigned because CP866 Cyrillic lies above 0x7F and would compare as
      // negative in a signed char.
      for (unsigned char b : record.substr(0, end))
        ASSERT_TRUE(b >= 0x20 && b != 0x7F) << "record " << r + 1 << " holds byte " << int(b);
    }
  }
}

// Runs textdb on one memo source with a one-line table in a fresh folder.
class TextdbRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the folder name, so tests of this fixture running side by side do
    // not share files.
    dir_ =
        fs::path(::testing::TempDir()) /
        ("textdb_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Returns the raw status of std::system: 0 means success, but another value is not the plain
  // exit code. The source is always memo03.txt, so the table line has to start with 3.
  int Run(const std::string& tableLine, const std::string& source) {
    WriteFile(dir_ / "memos.tab", "# memo pages widths\n" + tableLine + "\n");
    WriteFile(dir_ / "memo03.txt", source);
    const std::string command = std::string(TEXTDB_PATH) + " memo " +
                                (dir_ / "memos.tab").string() + " " + dir_.string() + " " +
                                Output().string() + " 2> " + (dir_ / "errors.txt").string();
    return std::system(command.c_str());
  }
  fs::path Output() const { return dir_ / "kvmemo.rnd"; }
  std::string Errors() const { return ReadFile(dir_ / "errors.txt"); }

  fs::path dir_;
};

// Each word adds six characters, the last one a blank: Words(130) is 780 characters, or 779 once
// the trailing blank is dropped, as the "too long" case expects.
std::string Words(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "слово ";
  return text;
}

TEST_F(TextdbRun, WritesParagraphsAsCp866WithBreakMarks) {
  ASSERT_EQ(
      Run("3 1 7", "# a note for the writer\nЗаказы: = шт.\n" + Words(25) + "\n\n" + Words(25)), 0)
      << Errors();
  const std::string image = ReadFile(Output());
  ASSERT_EQ(image.size(), 800u);
  // "Заказы" in CP866, the two lines of the first paragraph joined by one blank.
  const std::string start = "\x87\xA0\xAA\xA0\xA7\xEB: = \xE8\xE2. \xE1\xAB\xAE\xA2\xAE";
  EXPECT_EQ(image.substr(0, start.size()), start);
  const size_t mark = image.find('&');
  ASSERT_NE(mark, std::string::npos);
  EXPECT_EQ(image[mark - 1], '\xAE');  // the paragraph's trailing blank is dropped
  // Two paragraphs give one mark: it separates them and does not follow the last.
  EXPECT_EQ(image.find('&', mark + 1), std::string::npos);
}

TEST_F(TextdbRun, RejectsFaultyTextsAndWritesNothing) {
  std::string paragraphs;
  // Ten paragraphs of 47 characters and nine marks make 479, within the length limits, so only the
  // page count can be refused.
  for (int i = 0; i < 10; ++i) paragraphs += Words(8) + "\n\n";
  struct Case {
    const char* what;
    const char* tableLine;
    std::string source;
    const char* message;
  } cases[] = {
      {"placeholder missing", "3 1 7", Words(60), "has 0 '=' placeholders, the table expects 1"},
      {"extra placeholder", "3 1 -", "= " + Words(60),
       "has 1 '=' placeholders, the table expects 0"},
      {"too long", "3 2 -", Words(130), "779 characters long; a memo must have 250 to 700"},
      {"too short", "3 1 -", Words(20), "119 characters long"},
      {"more pages than allowed", "3 1 -", paragraphs, "takes 2 pages on screen"},
      // A value of two words: the widest filling breaks between them.
      {"value too wide", "3 1 30+30", "= " + Words(50), "cannot be laid out"},
      {"no CP866 form", "3 1 -", Words(30) + "\xE2\x80\x94 " + Words(30), "has no CP866 form"},
      {"broken UTF-8", "3 1 -", Words(60) + "\xD0", "not valid UTF-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this, a file wrongly written by one case would also fail the later ones.
    fs::remove(Output());
    EXPECT_NE(Run(c.tableLine, c.source), 0);
    const std::string errors = Errors();
    // A non-zero status could also mean that the tool never started, so the errors must name the
    // source and give the expected reason.
    EXPECT_NE(errors.find("memo03.txt"), std::string::npos) << errors;
    EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
    EXPECT_FALSE(fs::exists(Output()));
  }
}

}  // namespace
