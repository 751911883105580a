// velmora-balance: how the automatic players fare on the bundled environments.
//
//   velmora-balance [--data DIR] [--seeds N] [--first N] [--env NAME.ENV] [--each] [--jobs N]
//
// Plays every environment (or the one named) with the passive, steady and
// reckless players from the seed files of N consecutive program starts, the
// first being the shipped rnd.rnd (--first K starts at the seed file of the
// K-th start instead, so that a sweep can be split), and prints per player: courses survived,
// final market share and cumulative profit; then how often the expected
// ordering held: passive survives, steady beats passive in share and in profit,
// reckless goes bankrupt. --each adds one line per course. The courses are
// played on --jobs threads (all cores by default); the figures do not depend
// on how many. Each environment is read once, with the random tables, for all
// its courses.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/command_line.h"
#include "sim/course.h"
#include "tools/balance/course_outcome.h"

namespace fs = std::filesystem;

namespace {

// The bundled data files: those of the build, or, once installed, those of
// share/velmora beside the program.
std::string DefaultData() {
  std::error_code ec;
  if (fs::is_directory(VELMORA_DATA_DIR, ec)) return VELMORA_DATA_DIR;
  fs::path installed = fs::read_symlink("/proc/self/exe", ec).parent_path() / "../share/velmora";
  return fs::is_directory(installed, ec) ? installed.lexically_normal().string() : VELMORA_DATA_DIR;
}

struct Options {
  std::string data = DefaultData();
  std::vector<std::string> envs = {"NORMAL.ENV", "KRIZIS.ENV", "ROST.ENV"};
  int seeds = 20;
  int first = 0;
  bool each = false;
  int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
};

constexpr const char* kUsage =
    "usage: velmora-balance [--data DIR] [--seeds N] [--first N] [--env NAME.ENV] [--each] "
    "[--jobs N]\n";

int Usage(const std::string& why) {
  std::fprintf(stderr, "velmora-balance: %s\n%s", why.c_str(), kUsage);
  return 2;
}

struct Summary {
  int survived = 0;
  int firstBankruptMonth = 999, lastBankruptMonth = 0;
  double shareSum = 0, shareMin = 1e9, shareMax = -1e9;
  double profitSum = 0, profitMin = 1e18, profitMax = -1e18;

  void Add(const CourseOutcome& o) {
    if (o.bankrupt) {
      firstBankruptMonth = std::min(firstBankruptMonth, o.lastMonth);
      lastBankruptMonth = std::max(lastBankruptMonth, o.lastMonth);
    } else {
      ++survived;
    }
    shareSum += o.finalShare;
    shareMin = std::min(shareMin, o.finalShare);
    shareMax = std::max(shareMax, o.finalShare);
    profitSum += o.cumProfit;
    profitMin = std::min(profitMin, o.cumProfit);
    profitMax = std::max(profitMax, o.cumProfit);
  }
};

void PrintSummary(const char* name, const Summary& s, int n) {
  std::printf("  %-8s survived %2d/%-2d", name, s.survived, n);
  if (s.survived < n)
    std::printf("  bankrupt after %2d..%-2d", s.firstBankruptMonth, s.lastBankruptMonth);
  else
    std::printf("  %22s", "");
  std::printf("  share %5.2f%% (%5.2f..%5.2f)  profit %8.0fk (%8.0fk..%8.0fk)\n", s.shareSum / n,
              s.shareMin, s.shareMax, s.profitSum / n / 1000, s.profitMin / 1000,
              s.profitMax / 1000);
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  bool envGiven = false;
  cli::Reader args(argc, argv, cli::Language::English);
  while (args.Next()) {
    if (args.Is("--help") || args.Is("-h")) {
      std::printf(
          "velmora-balance: the passive, steady and reckless players on the seed files of\n"
          "N program starts; how often passive survives, steady beats passive and reckless\n"
          "goes bankrupt. The courses are played on --jobs threads (all cores by default);\n"
          "--first K begins at the seed file of the K-th start, to split a sweep.\n%s",
          kUsage);
      return 0;
    }
    std::string v;
    bool ok = true;
    if (args.Is("--each")) {
      o.each = true;
    } else if (args.Is("--data")) {
      ok = args.Value(o.data);
    } else if (args.Is("--seeds")) {
      ok = args.Whole(o.seeds, 1, 20000);
    } else if (args.Is("--first")) {
      ok = args.Whole(o.first, 0, 19999);
    } else if (args.Is("--jobs")) {
      ok = args.Whole(o.jobs, 1, 1024);
    } else if (args.Is("--env")) {
      if ((ok = args.Value(v))) {
        if (!envGiven) o.envs.clear();
        envGiven = true;
        o.envs.push_back(v);
      }
    } else {
      ok = args.Unknown();
    }
    if (!ok) return Usage(args.Error());
  }
  // The seed files repeat after 20000 program starts.
  if (o.first + o.seeds > 20000) return Usage("--first and --seeds reach beyond 20000 starts");
  o.data = fs::absolute(o.data).string();
  const std::string tables = (fs::path(o.data) / "kvdata.rnd").string();
  const Strategy strategies[3] = {Strategy::Passive, Strategy::Steady, Strategy::Reckless};
  for (const std::string& env : o.envs) {
    if (!fs::is_regular_file(fs::path(o.data) / env)) {
      std::fprintf(stderr, "velmora-balance: no environment %s in %s\n", env.c_str(),
                   o.data.c_str());
      return 1;
    }
    const std::string why = WhyNoCourse((fs::path(o.data) / env).string(), tables);
    if (!why.empty()) {
      std::fprintf(stderr, "velmora-balance: %s\n", why.c_str());
      return 1;
    }
  }
  for (const std::string& env : o.envs) {
    Summary sums[3];
    int passiveLives = 0, steadyShare = 0, steadyProfit = 0, recklessFails = 0, allHold = 0;
    bool shippedHolds = false;
    if (o.first == 0)
      std::printf("%s, %d seeds\n", env.c_str(), o.seeds);
    else
      std::printf("%s, %d seeds from program start %d\n", env.c_str(), o.seeds, o.first);
    std::fflush(stdout);
    const auto source = LoadCourseSource((fs::path(o.data) / env).string(), tables);
    if (!source->ok()) {
      std::fprintf(stderr, "velmora-balance: %s cannot be read\n",
                   source->environmentRead.ok() ? tables.c_str() : env.c_str());
      return 1;
    }
    std::vector<CourseJob> jobs;
    for (int run = 0; run < o.seeds; ++run)
      for (Strategy strategy : strategies)
        jobs.push_back({source.get(), SeedFileOfRun(o.first + run), strategy});
    const std::vector<CourseOutcome> outcomes = PlayCourses(jobs, o.jobs);
    for (int run = 0; run < o.seeds; ++run) {
      const CourseOutcome* out = &outcomes[static_cast<size_t>(run) * 3];
      for (int k = 0; k < 3; ++k) sums[k].Add(out[k]);
      const bool a = !out[0].bankrupt, b = out[1].finalShare > out[0].finalShare,
                 c = out[1].cumProfit > out[0].cumProfit, d = out[2].bankrupt;
      passiveLives += a;
      steadyShare += b;
      steadyProfit += c;
      recklessFails += d;
      allHold += a && b && c && d;
      if (o.first + run == 0) shippedHolds = a && b && c && d;
      if (o.each) {
        const SeedFile s = SeedFileOfRun(o.first + run);
        std::printf("    seed file %d/%d:", s.seedCounter, s.discardCount);
        for (int k = 0; k < 3; ++k)
          std::printf("  %s %s %2d %5.2f%% %7.0fk", StrategyName(strategies[k]),
                      out[k].bankrupt ? "bankrupt" : "lived", out[k].lastMonth, out[k].finalShare,
                      out[k].cumProfit / 1000);
        std::printf("%s\n", a && b && c && d ? "" : "  <- ordering broken");
      }
    }
    for (int k = 0; k < 3; ++k) PrintSummary(StrategyName(strategies[k]), sums[k], o.seeds);
    std::printf(
        "  passive survives %d/%d, steady share > passive %d/%d, steady profit > passive "
        "%d/%d, reckless bankrupt %d/%d; all at once %d/%d; shipped seed file: %s\n\n",
        passiveLives, o.seeds, steadyShare, o.seeds, steadyProfit, o.seeds, recklessFails, o.seeds,
        allHold, o.seeds,
        o.first > 0    ? "not in the range"
        : shippedHolds ? "holds"
                       : "BROKEN");
  }
  return 0;
}
