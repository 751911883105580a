// The automatic players on the student's market, and the class's spread.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>

#include "data/validate.h"
#include "records/teaching.h"
#include "sim/autoplay.h"
#include "sim/course.h"
#include "sim/game.h"
#include "sim/month.h"
#include "sim/series.h"

namespace course {
namespace {

// The origin as the game would play it: the checks of a save file read from
// disk, on the record as the warm-up begins it, bring every number that bounds
// the simulation's loops and indexes into its range (a game as generated needs
// none of that but its memo queue, which every month starts afresh); a
// damaged or hand-made record that no game can be made of is not played.
std::optional<GameRecord> Playable(const Origin& origin) {
  GameRecord g;
  std::memcpy(static_cast<void*>(&g), origin.image.data(), kGameRecordSize);
  if (g.monthCounter != 0) return std::nullopt;
  const int16_t slot = g.playerIndex;
  g.monthCounter = 1;
  // A game of the tools may have no roster slot; the slot is no number the simulation uses.
  if (g.playerIndex < 1 || g.playerIndex > 9) g.playerIndex = 1;
  if (!ValidateGame(g, g.playerIndex).playable()) return std::nullopt;
  g.monthCounter = 0;
  g.playerIndex = slot;
  return g;
}

AutoCourse Play(const Course& student, const GameRecord& start, const Origin& origin, Strategy strategy,
                const char* ru) {
  auto game = std::make_unique<Game>();
  game->record = start;
  game->random.Restore(origin.random);
  game->classSeed = origin.classSeed;
  StartCourse(*game);
  AutoCourse a{StrategyName(strategy), ru, {}};
  Course& c = a.course;
  c.header = HeaderOf(game->record, student.header.environment);
  c.before = CaptureMonth(game->record);
  c.before->memos.clear();
  CourseStatus status = CourseStatusNow(*game);
  while (status == CourseStatus::Running && c.months.size() < series::kLength) {
    DecideMonth(*game, strategy);
    AdvanceMonth(*game);
    c.months.push_back(CaptureMonth(game->record));
    status = CourseStatusNow(*game);
  }
  c.header.lastMonth = std::max(0, game->record.monthCounter - 1);
  c.header.status = status == CourseStatus::Bankrupt ? Status::Bankrupt : Status::Over;
  c.image = ImageOf(game->record);
  return a;
}

// The value at fraction p of the sorted values, linear between the ranks.
double At(const std::vector<double>& sorted, double p) {
  const double at = p * static_cast<double>(sorted.size() - 1);
  const size_t lo = static_cast<size_t>(std::floor(at));
  const size_t hi = std::min(lo + 1, sorted.size() - 1);
  return sorted[lo] + (sorted[hi] - sorted[lo]) * (at - static_cast<double>(lo));
}

}  // namespace

std::vector<AutoCourse> PlayAutomatic(const Course& c) {
  if (!c.origin) return {};
  const std::optional<GameRecord> start = Playable(*c.origin);
  if (!start) return {};
  return {Play(c, *start, *c.origin, Strategy::Steady, "Автоигрок «ровный»"),
          Play(c, *start, *c.origin, Strategy::Passive, "Автоигрок «пассивный»")};
}

Spread SpreadOf(std::vector<double> values) {
  values.erase(std::remove_if(values.begin(), values.end(), [](double v) { return !std::isfinite(v); }),
               values.end());
  Spread s;
  s.count = static_cast<int>(values.size());
  if (values.empty()) return s;
  std::sort(values.begin(), values.end());
  s.q1 = At(values, 0.25);
  s.median = At(values, 0.5);
  s.q3 = At(values, 0.75);
  return s;
}

const std::vector<SpreadRow>& SpreadRows() {
  static const std::vector<SpreadRow> kRows = {{"q3", "верхний квартиль", &Spread::q3},
                                               {"median", "медиана", &Spread::median},
                                               {"q1", "нижний квартиль", &Spread::q1}};
  return kRows;
}

ClassFigures FiguresOf(const std::vector<Summary>& summaries) {
  ClassFigures f;
  f.courses = static_cast<int>(summaries.size());
  auto spread = [&](double Summary::*v) {
    std::vector<double> values;
    for (const Summary& s : summaries) values.push_back(s.*v);
    return SpreadOf(std::move(values));
  };
  f.revenue = spread(&Summary::cumRevenue);
  f.profit = spread(&Summary::cumProfit);
  f.cash = spread(&Summary::cash);
  f.retained = spread(&Summary::retainedEarnings);
  f.endShare = spread(&Summary::endSharePct);
  return f;
}

}  // namespace course
