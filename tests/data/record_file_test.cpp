/*
 * Exercises RFILE, which moves fixed-size records between a numbered slot's file and a buffer, and
 * the platform's calls for replacing, finding and measuring files. Opening with 'o' ties the
 * buffer and record size to the slot; later 'g' and 'p' name a slot and a record counted from 1,
 * and 'c' closes. The calls checked here return 0 on success and 1 on failure, with the message
 * collected in hl.diagnostics(). Tests that replace entries of platform::Files() put the saved
 * table back before they read files directly.
 */
#include "data/record_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/files.h"
#include "platform/folder.h"
#include "tests/support/screen_fixture.h"

class Files : public ScreenTest {
 protected:
  testkit::TempDir dir;
  // Tied to a slot by 'o', so a later get or put works on whatever these ten bytes hold at that
  // moment.
  char buf[10] = {};
};

TEST_F(Files, GetBadRecordNumbersFailAndKeepTheBuffer) {
  // Two whole records and five bytes of a third, so 3 is the last record number and 4 is past the
  // end.
  dir.Write("f.dat", std::string(25, 'a'));
  ASSERT_EQ(RFILE('o', 1, buf, 10, "f.dat"), 0);
  std::memset(buf, 'z', sizeof buf);
  for (int rec : {0, 4, -1}) {
    hl.ClearCounters();
    EXPECT_EQ(RFILE('g', 1, rec), 1);
    EXPECT_EQ(hl.diagnostics(), "\nRFILE: get bad record num #1\n");
    EXPECT_EQ(std::string(buf, 10), std::string(10, 'z'));
  }
  // The short last record is read; the rest of the buffer keeps its bytes.
  EXPECT_EQ(RFILE('g', 1, 3), 0);
  EXPECT_EQ(std::string(buf, 10), "aaaaazzzzz");
  EXPECT_EQ(RFILE('c', 1), 0);
}

TEST_F(Files, PutExtendsWithZeroRecords) {
  ASSERT_EQ(RFILE('o', 2, buf, 10, "new.dat"), 0);  // created when missing
  std::memset(buf, 'r', sizeof buf);
  // Record 4 of an empty file: records 1 to 3 are written as zeros first, giving 30 + 10 bytes.
  EXPECT_EQ(RFILE('p', 2, 4), 0);
  EXPECT_EQ(RFILELength(2), 40);
  EXPECT_EQ(RFILE('c', 2), 0);
  EXPECT_EQ(dir.Read("new.dat"), std::string(30, '\0') + std::string(10, 'r'));
}

TEST_F(Files, PutAppendsOrRewritesInPlace) {
  dir.Write("f.dat", std::string(10, 'a'));
  ASSERT_EQ(RFILE('o', 1, buf, 10, "f.dat"), 0);
  std::memset(buf, 'b', sizeof buf);
  EXPECT_EQ(RFILE('p', 1, 2), 0);
  EXPECT_EQ(RFILELength(1), 20);
  std::memset(buf, 'c', sizeof buf);
  EXPECT_EQ(RFILE('p', 1, 1), 0);
  EXPECT_EQ(RFILELength(1), 20);
  RFILE('c', 1);
  EXPECT_EQ(dir.Read("f.dat"), std::string(10, 'c') + std::string(10, 'b'));
}

TEST_F(Files, SlotErrors) {
  dir.Write("a.dat", "x");
  struct Case {
    int (*call)(char*);
    const char* message;
  } cases[] = {
      {[](char* b) { return RFILE('o', 7, b, 10, "a.dat"); }, "\nRFILE: bad file number #7\n"},
      {[](char* b) { return RFILE('o', 0, b, 10, "a.dat"); }, "\nRFILE: bad file number #0\n"},
      {[](char*) { return RFILE('g', 3, 1); }, "\nRFILE: can't get--not open #3\n"},
      {[](char*) { return RFILE('p', 3, 1); }, "\nRFILE: can't put--not open #3\n"},
      {[](char*) { return RFILE('c', 3); }, "\nRFILE: can't close--not open #3\n"},
      {[](char*) { return RFILE('x', 3); }, "\nRFILE: bad operation type #3\n"},
      {[](char*) { return RFILE('o', 3, 1); }, "\nRFILE: bad operation type #3\n"},
      // A record size that is not positive (a damaged caller) moves nothing.
      {[](char* b) { return RFILE('o', 4, b, -90, "a.dat") + RFILE('p', 4, 1); },
       "\nRFILE: put lseek error #4\n"},
      {[](char*) { return RFILE('g', 4, 1); }, "\nRFILE: get bad record num #4\n"},
  };
  // The order counts: the last case finds slot 4 open with size -90, left so by the case before
  // it.
  for (const auto& c : cases) {
    hl.ClearCounters();
    EXPECT_EQ(c.call(buf), 1);
    EXPECT_EQ(hl.diagnostics(), c.message);
  }
}

TEST_F(Files, OpeningAnOpenSlotKeepsTheFirstFile) {
  dir.Write("a.dat", "aaaaaaaaaa");
  dir.Write("b.dat", "bbbbbbbbbb");
  ASSERT_EQ(RFILE('o', 1, buf, 10, "a.dat"), 0);
  EXPECT_EQ(RFILE('o', 1, buf, 10, "b.dat"), 1);
  EXPECT_EQ(hl.diagnostics(), "\nRFILE: file already open error #1\n");
  // The slot still reads a.dat into the buffer after the refused open.
  RFILE('g', 1, 1);
  EXPECT_EQ(buf[0], 'a');
}

TEST_F(Files, OpenFailureInAReadOnlyPlace) {
  EXPECT_EQ(RFILE('o', 1, buf, 10, "no/such/folder.dat"), 1);
  EXPECT_EQ(hl.diagnostics(), "\nRFILE: file open error #1\n");
  EXPECT_EQ(RFILE('o', 1, buf, 10, "x.dat"), 0);  // the slot stayed free
}

TEST_F(Files, WhatTheGameMayOnlyReadIsOpenedForReading) {
  // A write-protected file, and a symbolic link to a file elsewhere: read, never
  // written; a dangling link is not followed to make its target.
  dir.Write("outside.dat", std::string(10, 'o'));
  ASSERT_EQ(symlink("outside.dat", "link.dat"), 0);
  ASSERT_EQ(symlink("nowhere.dat", "dangling.dat"), 0);
  dir.Write("guarded.dat", std::string(10, 'g'));
  platform::FileOps saved = platform::Files();
  // Refuses writing by a fake, as mode bits would not hold back a run as root. Other opens go to
  // RealFiles(), since Files().open is now this very function.
  platform::Files().open = [](const char* p, int fl, mode_t m) {
    if (std::string(p) == "guarded.dat" && (fl & O_ACCMODE) != O_RDONLY) {
      errno = EACCES;
      return -1;
    }
    return platform::RealFiles().open(p, fl, m);
  };
  for (const char* name : {"guarded.dat", "link.dat"}) {
    hl.ClearCounters();
    ASSERT_EQ(RFILE('o', 1, buf, 10, name), 0) << name;
    EXPECT_EQ(RFILE('g', 1, 1), 0) << name;
    // The slot was opened for reading alone, so the put fails here and the target of the link
    // keeps its bytes.
    EXPECT_EQ(RFILE('p', 1, 1), 1) << name;
    EXPECT_EQ(hl.diagnostics(), "\nRFILE: put error #1\n") << name;
    EXPECT_EQ(RFILE('c', 1), 0);
  }
  EXPECT_EQ(RFILE('o', 1, buf, 10, "dangling.dat"), 1);
  platform::Files() = saved;
  EXPECT_EQ(dir.Read("outside.dat"), std::string(10, 'o'));
  EXPECT_EQ(dir.Read("guarded.dat"), std::string(10, 'g'));
  EXPECT_FALSE(std::filesystem::exists("nowhere.dat"));
}

TEST_F(Files, InjectedWriteFailure) {
  ASSERT_EQ(RFILE('o', 1, buf, 10, "w.dat"), 0);
  platform::FileOps saved = platform::Files();
  platform::Files().write = [](int, const void*, size_t) -> ssize_t { return -1; };
  EXPECT_EQ(RFILE('p', 1, 1), 1);
  EXPECT_EQ(hl.diagnostics(), "\nRFILE: put error #1\n");
  hl.ClearCounters();
  // Record 3 of an empty file needs blank records first, so the failure comes at a different step
  // and has its own message.
  EXPECT_EQ(RFILE('p', 1, 3), 1);
  EXPECT_EQ(hl.diagnostics(), "\nRFILE: put writing blank record error #1\n");
  EXPECT_FALSE(platform::ReplaceFile("keep.dat", "new", 3));
  platform::Files() = saved;
  EXPECT_TRUE(platform::ReplaceFile("keep.dat", "new", 3));
  EXPECT_EQ(dir.Read("keep.dat"), "new");
}

TEST_F(Files, FindFileMatchesWithoutCase) {
  dir.Write("NORMAL.ENV", "");
  dir.Write("boom.env", "");
  dir.Write("other.txt", "");
  std::vector<std::string> found;
  platform::FileSearch search, other;
  // A first argument of 0 starts a search and 1 continues it from the place kept in the FileSearch
  // object.
  for (auto f = search.FindFile(0, "*.ENV", 0); f; f = search.FindFile(1, "*.ENV", 0)) {
    found.push_back(*f);
    // A second search in between does not move the first one's place.
    EXPECT_TRUE(other.FindFile(0, "SETUP.DAT", 0) == std::nullopt);
  }
  // Names come back as spelled on disk, capitals before small letters.
  EXPECT_EQ(found, (std::vector<std::string>{"NORMAL.ENV", "boom.env"}));
  dir.Write("setup.dat", "");
  EXPECT_EQ(other.FindFile(0, "SETUP.DAT", 0).value_or(""), "setup.dat");
  EXPECT_FALSE(search.FindFile(0, "*.ENV", 3));  // no other drives here
}

TEST_F(Files, FreeSpaceIsClampedNotWrapped) {
  EXPECT_GT(platform::FreeSpace(0), 0);
  // -1 marks a drive that is not there, so a real amount of space must not wrap into a negative
  // number.
  EXPECT_EQ(platform::FreeSpace(1), -1);
}
