// The data folder's own guards: one copy of the game at a time, leftovers of
// interrupted writes cleared, whole files read without following links.
#include "platform/folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/folder_lock.h"

namespace fs = std::filesystem;

namespace {

// The calls of the file layer in order, the descriptors by what they opened.
std::vector<std::string> g_calls;
std::map<int, std::string> g_opened;

class Folder : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    path_ = fs::temp_directory_path() / ("velmora-folder-" + std::to_string(getpid()));
    fs::create_directories(path_);
    fs::current_path(path_);
  }
  void TearDown() override {
    fs::current_path(previous_);
    fs::remove_all(path_);
  }
  static void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  fs::path previous_, path_;
};

TEST_F(Folder, TheLockHoldsOnTheFolderWhateverHappensToItsFiles) {
  platform::FolderLock first;
  ASSERT_TRUE(first.held());
  std::remove("velmora.lck");  // what an older copy locked: nothing depends on it
  platform::FolderLock second;
  EXPECT_FALSE(second.held());
  EXPECT_FALSE(fs::exists("velmora.lck"));
}

TEST_F(Folder, StaleTemporariesOfTheGamesOwnFilesGo) {
  const std::string running = std::to_string(getppid());  // a process that runs
  const std::string names[] = {
      "one.sav.tmp999999_0",   "PLAYER.DAT.tmp999999_12", "one.sav.tmp" + running + "_0",
      "notes.txt.tmp999999_0", "one.sav.tmpx_0",          "one.sav"};
  for (const std::string& name : names) Write(name, "x");
  const platform::Folder here = platform::Folder::Open(".");
  const int removed = here.RemoveStaleTemporaries(
      [](std::string_view base) { return base == "one.sav" || base == "PLAYER.DAT"; });
  EXPECT_EQ(removed, 2);
  for (const char* gone : {"one.sav.tmp999999_0", "PLAYER.DAT.tmp999999_12"})
    EXPECT_FALSE(fs::exists(gone)) << gone;
  // Another program's file, a file of a process still running, a name of
  // another pattern and the file itself stay.
  for (const std::string& kept : {names[2], names[3], names[4], names[5]})
    EXPECT_TRUE(fs::exists(kept)) << kept;
}

// A file a user names is read as the shell would: through a link, from a pipe
// (the game's own files refuse both); a folder is still no file.
TEST_F(Folder, NamedFilesAreReadThroughLinksAndPipes) {
  using platform::ReadFrom;
  using platform::ReadOutcome;
  Write("file", "abc");
  fs::create_symlink("file", "link");
  fs::create_directory("folder");
  std::vector<int> opened;
  // A pipe holding "piped", its writing end closed; the path of its reading end.
  auto piped = [&] {
    int ends[2];
    EXPECT_EQ(pipe(ends), 0);
    EXPECT_EQ(write(ends[1], "piped", 5), 5);
    close(ends[1]);
    opened.push_back(ends[0]);
    return "/dev/fd/" + std::to_string(ends[0]);
  };
  std::string out;
  EXPECT_EQ(platform::ReadWholeFile("link", out, 10, ReadFrom::Named), ReadOutcome::Read);
  EXPECT_EQ(out, "abc");
  EXPECT_EQ(platform::ReadWholeFile(piped(), out, 10, ReadFrom::Named), ReadOutcome::Read);
  EXPECT_EQ(out, "piped");
  EXPECT_EQ(platform::ReadWholeFile(piped(), out, 4, ReadFrom::Named), ReadOutcome::TooLarge);
  EXPECT_EQ(platform::ReadWholeFile("folder", out, 10, ReadFrom::Named), ReadOutcome::NotAFile);
  EXPECT_EQ(platform::ReadWholeFile("none", out, 10, ReadFrom::Named), ReadOutcome::Missing);
  EXPECT_EQ(platform::ReadWholeFile(piped(), out, 10), ReadOutcome::Link);
  for (int fd : opened) close(fd);
}

TEST_F(Folder, WholeFilesAreReadWithoutFollowingLinks) {
  using platform::ReadOutcome;
  Write("file", "abc");
  fs::create_symlink("file", "link");
  fs::create_directory("folder");
  std::string out;
  EXPECT_EQ(platform::ReadWholeFile("file", out, 3), ReadOutcome::Read);
  EXPECT_EQ(out, "abc");
  EXPECT_EQ(platform::ReadWholeFile("file", out, 2), ReadOutcome::TooLarge);
  EXPECT_EQ(platform::ReadWholeFile("link", out, 10), ReadOutcome::Link);
  EXPECT_EQ(platform::ReadWholeFile("folder", out, 10), ReadOutcome::NotAFile);
  EXPECT_EQ(platform::ReadWholeFile("none", out, 10), ReadOutcome::Missing);
  EXPECT_TRUE(out.empty());
  // Replacing a link replaces the link: its target is left as it was.
  ASSERT_TRUE(platform::ReplaceFile("link", "new", 3));
  EXPECT_FALSE(fs::is_symlink("link"));
  EXPECT_EQ(platform::ReadWholeFile("file", out, 3), ReadOutcome::Read);
  EXPECT_EQ(out, "abc");
  // A write-protected file may not be replaced, a missing one may.
  chmod("file", 0444);
  EXPECT_FALSE(platform::MayReplace("file"));
  EXPECT_TRUE(platform::MayReplace("none"));
}

}  // namespace

// The rename is made durable: the folder that holds the file is synced after it.
TEST_F(Folder, AReplacedFileAndThenItsFolderAreSynced) {
  fs::create_directory("saves");
  const platform::FileOps real = platform::Files();
  g_calls.clear();
  g_opened.clear();
  platform::Files().open = [](const char* path, int flags, mode_t mode) {
    const int fd = platform::RealFiles().open(path, flags, mode);
    g_opened[fd] = (flags & O_DIRECTORY) ? std::string("folder ") + path : "file";
    return fd;
  };
  platform::Files().fsync = [](int fd) {
    g_calls.push_back("fsync " + g_opened[fd]);
    return platform::RealFiles().fsync(fd);
  };
  platform::Files().rename = [](const char* from, const char* to) {
    g_calls.push_back(std::string("rename to ") + to);
    return platform::RealFiles().rename(from, to);
  };
  const bool replaced = platform::ReplaceFile("saves/game.dat", "abc", 3);
  platform::Files() = real;
  EXPECT_TRUE(replaced);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"fsync file", "rename to saves/game.dat",
                                               "fsync folder saves"}));
  std::string bytes;
  EXPECT_EQ(platform::ReadWholeFile("saves/game.dat", bytes, 10), platform::ReadOutcome::Read);
  EXPECT_EQ(bytes, "abc");
}
