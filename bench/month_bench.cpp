// Speed of the monthly simulation: one month, and a whole course of 72 months,
// on a new game of the standard environment.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "records/recorder.h"
#include "sim/course.h"
#include "sim/game.h"
#include "sim/month.h"

namespace {
// A new game at month 1, ready for its first month.
const Game& Start() {
  static const std::unique_ptr<Game> start = [] {
    auto game = std::make_unique<Game>();
    game->random.Draw(0, 2024);
    const std::string data = VELMORA_DATA_DIR;
    MakeNewGame(*game, data + "/NORMAL.ENV", data + "/kvdata.rnd");
    game->record.startMonth = 1;
    game->record.endMonth = 72;
    StartCourse(*game);
    return game;
  }();
  return *start;
}

void BM_AdvanceMonth(benchmark::State& state) {
  // A month in the middle of a course: the histories are full.
  auto mid = std::make_unique<Game>(Start());
  for (int m = 1; m < 30; ++m) AdvanceMonth(*mid);
  auto game = std::make_unique<Game>();
  for (auto _ : state) {
    *game = *mid;
    AdvanceMonth(*game);
    benchmark::DoNotOptimize(game->record.netProfit);
  }
}
BENCHMARK(BM_AdvanceMonth);

void BM_WholeCourse(benchmark::State& state) {
  auto game = std::make_unique<Game>();
  for (auto _ : state) {
    *game = Start();
    while (game->record.monthCounter <= game->record.endMonth) AdvanceMonth(*game);
    benchmark::DoNotOptimize(game->record.retainedEarnings);
  }
}
BENCHMARK(BM_WholeCourse)->Unit(benchmark::kMicrosecond);

// What the course record adds to a month: the month captured and the whole
// record (36 months so far and the game's image) replaced atomically, fsync
// included, in a folder of the temporary file system.
void BM_RecordMonth(benchmark::State& state) {
  auto game = std::make_unique<Game>(Start());
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("velmora-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  course::Recorder recorder;
  recorder.Begin(dir.string(), game->record, true, "NORMAL.ENV", 0);
  for (int m = 1; m < 36; ++m) {
    AdvanceMonth(*game);
    recorder.MonthDone(game->record, 0);
  }
  for (auto _ : state) recorder.MonthDone(game->record, 0);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_RecordMonth)->Unit(benchmark::kMicrosecond);
}  // namespace

int main(int argc, char** argv) {
  Start();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
