// Speed of the monthly simulation: one month, and a whole course of 72 months,
// on a new game of the standard environment.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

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
}  // namespace

int main(int argc, char** argv) {
  Start();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
