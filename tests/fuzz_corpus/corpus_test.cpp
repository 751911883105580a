// Replays every input kept in fuzz/corpus/<target>/ through its fuzz target: an
// input that once crashed or found a new path is checked again on every build.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/targets.h"
#include "tests/support/screen_fixture.h"

namespace {

class CorpusTest : public ::testing::TestWithParam<fuzz::Target> {};

TEST_P(CorpusTest, EveryKeptInputRunsClean) {
  const fuzz::Target& target = GetParam();
  const std::filesystem::path folder =
      std::filesystem::path(VELMORA_SOURCE_DIR) / "fuzz" / "corpus" / target.name;
  ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
  std::vector<std::filesystem::path> inputs;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.is_regular_file()) inputs.push_back(entry.path());
  ASSERT_FALSE(inputs.empty()) << "no seed inputs in " << folder;
  std::sort(inputs.begin(), inputs.end());
  for (const auto& path : inputs) {
    SCOPED_TRACE(path.filename().string());
    const std::string bytes = testkit::ReadFile(path);
    EXPECT_EQ(target.run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
  }
}

std::string TargetName(const ::testing::TestParamInfo<fuzz::Target>& target) {
  return target.param.name;
}
INSTANTIATE_TEST_SUITE_P(Fuzz, CorpusTest, ::testing::ValuesIn(fuzz::kTargets), TargetName);

}  // namespace
