// velmora-batch: plays a course without the screen through the game's own code.
//
//   velmora-batch --dir DIR --env FILE [--months N] [--strategy passive|steady|reckless]
//                 [--csv FILE] [--out FILE] [--record FOLDER [--player NAME] [--slot N]]
//
// DIR holds rnd.rnd (moved on as the game does at start-up) and kvdata.rnd. The
// course starts like a new game: environment, generation, then the session's
// start (working values and the warm-up); then N months (all by default) are
// played by the chosen strategy, stopping where the game would: course over or
// bankruptcy. --record writes the course record (and at the course's end its
// report) into FOLDER/courses/, as the game does in a player's data folder, for
// the player NAME in roster slot N (default "batch", 1).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>

#include "data/game_record.h"
#include "data/rnd.h"
#include "platform/command_line.h"
#include "platform/cp866.h"
#include "platform/files.h"
#include "records/recorder.h"
#include "sim/autoplay.h"
#include "sim/course.h"
#include "sim/game.h"
#include "sim/month.h"
#include "sim/series.h"

namespace {

// Column headings of the CSV file. WriteCsv pairs them with the series purely by position, so the
// order has to follow the series numbers passed to Hist. A name missing at the end would leave a
// null pointer in the array, which the heading loop cannot take.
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

// An empty csv, out or record means that output was not asked for. The -1 in months cannot come
// from the command line, where 0 to 1000 is accepted, so it stands clearly for "no limit"; 0 sets
// the course up and plays nothing.
struct Options {
  std::string dir, env, csv, out, record;
  std::string player = "batch";
  int slot = 1;
  int months = -1;  // all
  Strategy strategy = Strategy::Passive;
};

constexpr const char* kUsage =
    "usage: velmora-batch --dir DIR --env FILE [--months N] "
    "[--strategy passive|steady|reckless] [--csv FILE] [--out FILE]\n"
    "                     [--record FOLDER [--player NAME] [--slot N]]\n";

// Exit code 2 marks a wrong command line; failures after the arguments are parsed end with 1.
int Usage(const std::string& why) {
  std::fprintf(stderr, "velmora-batch: %s\n%s", why.c_str(), kUsage);
  return 2;
}

// Each branch leaves its outcome in ok, and the one test at the end of the loop body turns a
// failure into the reader's message. Parsing stops at the first fault, and the options may then be
// partly filled.
bool ParseArgs(int argc, char** argv, Options& o, std::string& error) {
  cli::Reader args(argc, argv, cli::Language::English);
  while (args.Next()) {
    std::string v;
    bool ok;
    if (args.Is("--dir")) {
      ok = args.Value(o.dir);
    } else if (args.Is("--env")) {
      ok = args.Value(o.env);
    } else if (args.Is("--csv")) {
      ok = args.Value(o.csv);
    } else if (args.Is("--out")) {
      ok = args.Value(o.out);
    } else if (args.Is("--record")) {
      ok = args.Value(o.record);
    } else if (args.Is("--player")) {
      // The length is measured after conversion, since CP866 takes one byte per character and
      // UTF-8 takes two for a Cyrillic letter: a name of 20 such letters is 40 bytes here but
      // passes as 20. The UTF-8 form is what is kept; NamePlayer converts it again.
      ok = args.Value(v) && ((!v.empty() && cp866::FromUtf8(v).size() <= 23) ||
                             args.Refuse("--player takes a name of 1 to 23 characters"));
      o.player = v;
    } else if (args.Is("--slot")) {
      ok = args.Whole(o.slot, 1, 9);
    } else if (args.Is("--months")) {
      ok = args.Whole(o.months, 0, 1000);
    } else if (args.Is("--strategy")) {
      ok = args.Value(v) && (ParseStrategy(v, o.strategy) || args.Refuse("unknown strategy"));
    } else {
      ok = args.Unknown();
    }
    if (!ok) {
      error = args.Error();
      return false;
    }
  }
  // Tested after the loop, so the options can come in any order.
  if (o.dir.empty() || o.env.empty()) {
    error = "--dir and --env are required";
    return false;
  }
  return true;
}

// The player the record names, as the roster menu would set it.
void NamePlayer(GameRecord& g, const std::string& utf8, int slot) {
  const std::string name = cp866::FromUtf8(utf8);
  // Zeroing the whole field first, and copying at most one byte less than its size, keeps the name
  // terminated and leaves no remains of an older name behind it.
  std::memset(g.playerRecord.name, 0, sizeof g.playerRecord.name);
  std::memcpy(g.playerRecord.name, name.data(),
              std::min(name.size(), sizeof g.playerRecord.name - 1));
  // Copies the full field with its zeros, so playerName must be at least as large as
  // playerRecord.name.
  std::memcpy(g.playerName, g.playerRecord.name, sizeof g.playerRecord.name);
  g.playerIndex = static_cast<int16_t>(slot);
}

// Only the share and units sold are looked up by m; the other figures are the record's present
// values. It therefore has to be called right after the month m was played. The share is kept in
// hundredths of a percent: 1234 prints as 12.34%.
void PrintMonth(const GameRecord& g, int m) {
  std::printf(
      "%3d revenue %12.0f profit %12.0f cash %12.0f loans %12.0f share %6.2f%% sold %6d "
      "crisis %d\n",
      m, g.revenue, g.netProfit, g.cash, g.loans, Hist(g, series::marketShareHistory, m) / 100.0,
      Hist(g, series::unitsSoldHistory, m), g.crisisMonths);
}

// Writes the stored integers unscaled, so a market share printed as 12.34% on the console is 1234
// here. Rows start at month 1 whatever the course's first month is, and a lastMonth of 0 gives the
// heading alone.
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
  // Looked for among all arguments before parsing, so help appears even when the rest of the
  // command line is wrong.
  if (std::any_of(argv + 1, argv + argc, help)) {
    std::printf(
        "velmora-batch: plays a course without the screen through the game's own code.\n%s"
        "DIR holds kvdata.rnd and rnd.rnd (the seed file is moved on, as at every start of\n"
        "the game; a class's seed file class.rnd in DIR is used in its place, as in a\n"
        "class); FILE is the environment. One line is printed per month.\n"
        "--record FOLDER writes the course record into FOLDER/courses/ (and its report when\n"
        "the course ends) for the player NAME in roster slot N (default \"batch\", 1).\n",
        kUsage);
    return 0;
  }
  std::string error;
  if (!ParseArgs(argc, argv, o, error)) return Usage(error);
  // The paths and the environment are checked before StartSeeds moves the seed file on, so a
  // mistyped name does not use up a seed.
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
  const std::string why = WhyNoCourse(o.env, (dir / "kvdata.rnd").string());
  if (!why.empty()) {
    std::fprintf(stderr, "velmora-batch: %s\n", why.c_str());
    return 1;
  }
  auto game = std::make_unique<Game>();
  StartSeeds(game->random, game->classSeed, (dir / kSeedFileName).string(),
             (dir / kClassSeedFileName).string());
  // The name must be in place before the origin image is taken and the recorder begins, as both
  // are given this record.
  if (!o.record.empty()) NamePlayer(game->record, o.player, o.slot);
  if (!MakeNewGame(*game, o.env, (dir / "kvdata.rnd").string()).ok()) {
    std::fprintf(stderr, "velmora-batch: the environment %s cannot be read\n", o.env.c_str());
    return 1;
  }
  // Taken between generation and StartCourse on purpose: it holds the record and the random state
  // from before the warm-up. One step later it would describe a course already under way.
  const course::Origin origin{course::ImageOf(game->record), game->random.State(), game->classSeed};
  StartCourse(*game);
  const GameRecord& g = game->record;
  std::printf("course %s, months %d to %d, strategy %s\n", cp866::ToUtf8(g.companyName).c_str(),
              g.startMonth, g.endMonth, StrategyName(o.strategy));

  course::Recorder recorder;
  if (!o.record.empty()) {
    recorder.Begin(o.record, g, true, std::filesystem::path(o.env).filename().string(),
                   std::time(nullptr), origin);
    // A record that cannot be started ends the run before any month is played.
    if (!recorder.active()) {
      std::fprintf(stderr, "velmora-batch: cannot write a course record in %s/%s\n",
                   o.record.c_str(), course::kCoursesFolder);
      return 1;
    }
  }

  int played = 0;
  CourseStatus status = CourseStatusNow(*game);
  // The status is known before the first pass, so a course that is already finished plays no
  // month. played counts the months of this run, not calendar months: with --months 3 the loop
  // runs for 0, 1 and 2.
  while (status == CourseStatus::Running && (o.months < 0 || played < o.months)) {
    // The decisions have to be in the record before AdvanceMonth computes the month from it.
    DecideMonth(*game, o.strategy);
    AdvanceMonth(*game);
    recorder.MonthDone(g, std::time(nullptr));
    ++played;
    // AdvanceMonth has moved the counter to the next month, so the month just played is one less.
    PrintMonth(g, g.monthCounter - 1);
    status = CourseStatusNow(*game);
  }
  if (status == CourseStatus::Over) std::printf("course over after month %d\n", g.endMonth);
  if (status == CourseStatus::Bankrupt)
    std::printf("bankrupt after month %d\n", g.monthCounter - 1);
  if (status == CourseStatus::Running) std::printf("stopped after %d months\n", played);

  bool ok = true;
  if (recorder.active()) {
    // A run stopped by --months leaves the course unfinished, so its record gets no report. An
    // empty string from Finish counts as a failed output.
    if (status != CourseStatus::Running) {
      const std::string report = recorder.Finish(
          g, status == CourseStatus::Over ? course::Status::Over : course::Status::Bankrupt,
          std::time(nullptr));
      ok &= !report.empty();
    }
    std::printf("course record %s/%s\n", o.record.c_str(), recorder.path().c_str());
  }
  // The table ends at month 72 at the latest: a counter of 61 gives rows 1 to 60, a counter of 80
  // gives 72 rows. The &= keeps an earlier failure while the remaining files are still written.
  if (!o.csv.empty()) ok &= WriteCsv(g, o.csv, g.monthCounter - 1 > 72 ? 72 : g.monthCounter - 1);
  // Dumps the record's bytes as they lie in memory, so the file's layout changes with GameRecord.
  if (!o.out.empty()) ok &= platform::ReplaceFile(o.out, &g, sizeof g);
  if (!ok) std::fprintf(stderr, "velmora-batch: an output file could not be written\n");
  // Bankruptcy is a normal result and still returns 0; only an output that failed gives 1 here.
  return ok ? 0 : 1;
}
