#include "data/environment.h"

#include <sstream>
#include <string>
#include <vector>

#include "data/env_format.h"
#include "data/env_source.h"
#include "data/game_record.h"
#include "data/generation.h"
#include "fuzz/support.h"
#include "fuzz/targets.h"
#include "platform/platform.h"
#include "sim/course.h"
#include "sim/game.h"
#include "sim/month.h"
#include "sim/run_state.h"
#include "views/environment_chooser.h"

namespace fuzz {

int Environment(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  FreshRun();
  const bool normal = (data[0] & 1) != 0;
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  // The format code: parse, check, and back to a source and a file again.
  std::istringstream in(bytes);
  const envfile::Parsed parsed = envfile::Parse(in, normal);
  envfile::Check(parsed);
  const envfile::Source source = envfile::Decompile(parsed);
  envfile::FormatSource(source, {});
  std::string compiled;
  std::vector<std::string> errors;
  envfile::CompileSource(source, normal, (data[0] & 2) != 0, compiled, errors);

  // The game's reader: a bad file ends the program, which here is an exception.
  const std::string name = normal ? "NORMAL.ENV" : "FUZZ.ENV";
  WriteFile(name, data + 1, size - 1);
  try {
    LoadEnvironment(name);
  } catch (const platform::ProgramExit&) {
    return 0;
  }
  for (int i = 0; i < 7; ++i)
    Require(CurrentGame().record.productNames[i][11] == '\0', "product name ends");
  Require(CurrentGame().record.companyName[sizeof CurrentGame().record.companyName - 1] == '\0',
          "company name ends");
  // A new game on it, as the roster menu and the session start one.
  GenerateNewGame(CurrentGame().record, CurrentGame().random);
  StartCourse(CurrentGame());
  for (int m = 0; m < 2 && CourseStatusNow(CurrentGame()) == CourseStatus::Running; ++m)
    AdvanceMonth(CurrentGame());
  return 0;
}

}  // namespace fuzz
