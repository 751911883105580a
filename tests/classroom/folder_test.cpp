// A class folder that cannot be written: the server and the commands say so
// at once and in plain words, rather than serving logins that cannot be kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "tests/classroom/class_fixture.h"
#include "tests/server/server_fixture.h"

namespace fs = std::filesystem;

namespace {

using namespace classtest;

TEST(ClassFolder, AReadOnlyClassFolderIsRefusedWithAClearMessage) {
  testkit::TempDir tmp;
  const std::string disk = tmp.path() + "/disk";
  fs::create_directory(disk);
  // Root writes past permission bits, so only a read-only mount really stops it. Declared after
  // tmp, the disk is unmounted before the temporary folder is destroyed.
  Tmpfs mount(disk, 4 << 20);
  if (!mount.mounted()) GTEST_SKIP() << "cannot mount a disk to make read-only (" << mount.why() << ")";
  const std::string root = disk + "/class";
  // Everything that has to be written is made before the disk turns read-only.
  ASSERT_EQ(0, Command({"init", root}).exit);
  ASSERT_EQ(0, Command({"add-student", root, "Анна"}).exit);
  ASSERT_EQ(0, Command({"set-instructor-password", root}, std::string(kInstructorPassword) + "\n").exit);
  ASSERT_TRUE(mount.ReadOnly());

  std::string said;
  try {
    servertest::ServerProcess server({"--class", root});
    // Reached only if the server started. `said` then stays empty and the checks below fail as
    // well.
    ADD_FAILURE() << "the server serves a class it cannot write";
  } catch (const std::runtime_error& e) {
    said = e.what();
  }
  EXPECT_NE(std::string::npos, said.find(root)) << said;
  EXPECT_NE(std::string::npos, said.find("read-only")) << said;
  // Анна exists and Борис is new, so each command would succeed on a writable disk and the refusal
  // can only come from the disk.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"add-student", root, "Борис"}, {"reset-code", root, "Анна"},
        {"remove-student", root, "Анна"}}) {
    Ran r = Command(args);
    EXPECT_EQ(1, r.exit) << args[0];
    EXPECT_NE(std::string::npos, r.err.find("read-only")) << args[0] << ": " << r.err;
  }
  // Run apart from the others because it needs a password on standard input, one of acceptable
  // length.
  Ran pw = Command({"set-instructor-password", root}, "another-password-7\n");
  EXPECT_EQ(1, pw.exit);
  EXPECT_NE(std::string::npos, pw.err.find("read-only")) << pw.err;
}

}  // namespace
