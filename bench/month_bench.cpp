// Speed of the monthly simulation: one month, and a whole course of 72 months,
// on a new game of the standard environment.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>

#include "data/environment.h"
#include "data/game_record.h"
#include "data/generation.h"
#include "data/rnd.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "sim/month.h"
#include "sim/run_state.h"

namespace {
GameRecord g_start;  // a new game at month 1, ready for its first month

void PrepareNewGame() {
  static platform::Headless headless;
  platform::Install(&headless);
  std::filesystem::current_path(VELMORA_DATA_DIR);
  RND(0, 2024);
  ReadEnvironment("NORMAL.ENV", g_game);
  GenerateNewGame();
  StartWorkingValues();
  g_game.monthCounter = 1;
  g_game.startMonth = 1;
  g_game.endMonth = 72;
  std::memcpy(&g_start, &g_game, sizeof g_start);
}

void BM_AdvanceMonth(benchmark::State& state) {
  // A month in the middle of a course: the histories are full.
  std::memcpy(&g_game, &g_start, sizeof g_game);
  ResetSimRunState();
  for (int m = 1; m < 30; ++m) AdvanceMonth();
  GameRecord mid;
  std::memcpy(&mid, &g_game, sizeof mid);
  for (auto _ : state) {
    std::memcpy(&g_game, &mid, sizeof g_game);
    AdvanceMonth();
    benchmark::DoNotOptimize(g_game.netProfit);
  }
}
BENCHMARK(BM_AdvanceMonth);

void BM_WholeCourse(benchmark::State& state) {
  for (auto _ : state) {
    std::memcpy(&g_game, &g_start, sizeof g_game);
    ResetSimRunState();
    while (g_game.monthCounter <= g_game.endMonth) AdvanceMonth();
    benchmark::DoNotOptimize(g_game.retainedEarnings);
  }
}
BENCHMARK(BM_WholeCourse)->Unit(benchmark::kMicrosecond);
}  // namespace

int main(int argc, char** argv) {
  PrepareNewGame();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
