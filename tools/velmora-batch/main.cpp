// velmora-batch: plays a course without the screen through the game's own code.
//
//   velmora-batch --dir DIR --env FILE [--months N] [--strategy passive|steady|reckless]
//                 [--csv FILE] [--out FILE]
//
// DIR holds rnd.rnd (moved on as the game does at start-up) and kvdata.rnd. The
// course starts like a new game: environment, generation, then the session's
// start (working values and the warm-up); then N months (all by default) are
// played by the chosen strategy, stopping where the game would: course over or
// bankruptcy.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>

#include "data/game_record.h"
#include "data/rnd.h"
#include "platform/cp866.h"
#include "platform/files.h"
#include "sim/autoplay.h"
#include "sim/course.h"
#include "sim/game.h"
#include "sim/month.h"
#include "sim/series.h"

namespace {

const char* const kSeriesNames[series::kCount] = {"gnp",
                                                  "inflation",
                                                  "primeRate",
                                                  "marketDemand",
                                                  "competitorPrice",
                                                  "wageRate",
                                                  "materialPrice1",
                                                  "materialPrice2",
                                                  "materialPrice3",
                                                  "materialPrice4",
                                                  "revenue",
                                                  "profit",
                                                  "receivables",
                                                  "payables",
                                                  "price",
                                                  "advertising",
                                                  "unitsSold",
                                                  "marketShare",
                                                  "rdSpend",
                                                  "qualitySpend",
                                                  "techSpend",
                                                  "cashFlow",
                                                  "directCost",
                                                  "overheads",
                                                  "retainedEarnings",
                                                  "interest",
                                                  "loans",
                                                  "scrap",
                                                  "inventoryValue",
                                                  "unitDirectCost",
                                                  "inventoryTurns",
                                                  "unitHours",
                                                  "uniqueness",
                                                  "satisfaction",
                                                  "leadTime1",
                                                  "leadTime2",
                                                  "leadTime3",
                                                  "leadTime4",
                                                  "unitScrap"};

struct Options {
  std::string dir, env, csv, out;
  int months = -1;  // all
  Strategy strategy = Strategy::Passive;
};

constexpr const char* kUsage =
    "usage: velmora-batch --dir DIR --env FILE [--months N] "
    "[--strategy passive|steady|reckless] [--csv FILE] [--out FILE]\n";

int Usage(const std::string& why) {
  std::fprintf(stderr, "velmora-batch: %s\n%s", why.c_str(), kUsage);
  return 2;
}

constexpr const char* kOptions[] = {"--dir", "--env", "--csv", "--out", "--months", "--strategy"};

bool ParseArgs(int argc, char** argv, Options& o, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (std::find(std::begin(kOptions), std::end(kOptions), a) == std::end(kOptions)) {
      error = "unknown option " + a;
      return false;
    }
    if (i + 1 >= argc) {
      error = a + " needs a value";
      return false;
    }
    std::string v = argv[++i];
    if (a == "--dir") {
      o.dir = v;
    } else if (a == "--env") {
      o.env = v;
    } else if (a == "--csv") {
      o.csv = v;
    } else if (a == "--out") {
      o.out = v;
    } else if (a == "--months") {
      char* end = nullptr;
      long n = std::strtol(v.c_str(), &end, 10);
      if (*end != '\0' || n < 0 || n > 1000) {
        error = "--months takes a whole number from 0";
        return false;
      }
      o.months = static_cast<int>(n);
    } else if (a == "--strategy") {
      if (!ParseStrategy(v, o.strategy)) {
        error = "unknown strategy";
        return false;
      }
    }
  }
  if (o.dir.empty() || o.env.empty()) {
    error = "--dir and --env are required";
    return false;
  }
  return true;
}

void PrintMonth(const GameRecord& g, int m) {
  std::printf(
      "%3d revenue %12.0f profit %12.0f cash %12.0f loans %12.0f share %6.2f%% sold %6d "
      "crisis %d\n",
      m, g.revenue, g.netProfit, g.cash, g.loans, Hist(g, series::marketShareHistory, m) / 100.0,
      Hist(g, series::unitsSoldHistory, m), g.crisisMonths);
}

bool WriteCsv(const GameRecord& g, const std::string& path, int lastMonth) {
  std::string text = "month";
  for (const char* name : kSeriesNames) text += std::string(",") + name;
  text += "\n";
  for (int m = 1; m <= lastMonth; ++m) {
    text += std::to_string(m);
    for (int s = 0; s < series::kCount; ++s) {
      text += ',';
      text += std::to_string(Hist(g, s, m));
    }
    text += "\n";
  }
  return platform::ReplaceFile(path, text.data(), text.size());
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  const auto help = [](const char* a) {
    return std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0;
  };
  if (std::any_of(argv + 1, argv + argc, help)) {
    std::printf(
        "velmora-batch: plays a course without the screen through the game's own code.\n%s"
        "DIR holds kvdata.rnd and rnd.rnd (the seed file is moved on, as at every start of\n"
        "the game); FILE is the environment. One line is printed per month.\n",
        kUsage);
    return 0;
  }
  std::string error;
  if (!ParseArgs(argc, argv, o, error)) return Usage(error);
  if (!std::filesystem::is_regular_file(o.env)) {
    std::fprintf(stderr, "velmora-batch: no environment file %s\n", o.env.c_str());
    return 1;
  }
  if (!std::filesystem::is_directory(o.dir)) {
    std::fprintf(stderr, "velmora-batch: no folder %s\n", o.dir.c_str());
    return 1;
  }

  // The environment is read from its own file (NORMAL.ENV has a layout of
  // its own), the seed file and the random tables from DIR.
  const std::filesystem::path dir(o.dir);
  auto game = std::make_unique<Game>();
  AdvanceSeeds(game->random, (dir / "rnd.rnd").string());
  if (!MakeNewGame(*game, o.env, (dir / "kvdata.rnd").string()).ok()) {
    std::fprintf(stderr, "velmora-batch: the environment %s cannot be read\n", o.env.c_str());
    return 1;
  }
  StartCourse(*game);
  const GameRecord& g = game->record;
  std::printf("course %s, months %d to %d, strategy %s\n", cp866::ToUtf8(g.companyName).c_str(),
              g.startMonth, g.endMonth, StrategyName(o.strategy));

  int played = 0;
  CourseStatus status = CourseStatusNow(*game);
  while (status == CourseStatus::Running && (o.months < 0 || played < o.months)) {
    DecideMonth(*game, o.strategy);
    AdvanceMonth(*game);
    ++played;
    PrintMonth(g, g.monthCounter - 1);
    status = CourseStatusNow(*game);
  }
  if (status == CourseStatus::Over) std::printf("course over after month %d\n", g.endMonth);
  if (status == CourseStatus::Bankrupt)
    std::printf("bankrupt after month %d\n", g.monthCounter - 1);
  if (status == CourseStatus::Running) std::printf("stopped after %d months\n", played);

  bool ok = true;
  if (!o.csv.empty()) ok &= WriteCsv(g, o.csv, g.monthCounter - 1 > 72 ? 72 : g.monthCounter - 1);
  if (!o.out.empty()) ok &= platform::ReplaceFile(o.out, &g, sizeof g);
  if (!ok) std::fprintf(stderr, "velmora-batch: an output file could not be written\n");
  return ok ? 0 : 1;
}
