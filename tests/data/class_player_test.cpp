#include "data/class_player.h"

#include <gtest/gtest.h>

#include "platform/cp866.h"
#include "tests/support/screen_fixture.h"

namespace {

// What the server may have written, and the roster name the game makes of it.
TEST(ClassPlayer, TheAccountsNameAsTheRosterTakesIt) {
  struct Case {
    const char* file;  // nullptr: no file
    const char* name;  // UTF-8; nullptr: no player named
  } cases[] = {
      {"Анна Петрова\n", "Анна Петрова"},
      {"  Борис Зуев  \r\n", "Борис Зуев"},
      {"anna", "anna"},
      {"Александра Константиновна Ш\n", "Александра Константинов"},  // cut to the roster's 23
      {"Ученик\tпервый\n", "Ученик первый"},
      {"日本 Ким\n", "?? Ким"},
      {"!Анна\n", nullptr},  // such a name adds nobody to the roster
      {"\n", nullptr},
      {"", nullptr},
      {nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file ? c.file : "(no file)");
    testkit::TempDir dir;
    if (c.file) dir.Write(classplayer::kFileName, c.file);
    const std::optional<std::string> got = classplayer::ReadFrom(dir.path());
    ASSERT_EQ(got.has_value(), c.name != nullptr);
    if (c.name) {
      EXPECT_EQ(*got, CP(c.name));
    }
  }
}

}  // namespace
