// The automatic players on the student's market, and the class's spread.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "records/teaching.h"
#include "sim/autoplay.h"
#include "sim/course.h"
#include "sim/game.h"
#include "sim/month.h"

namespace course {
namespace {

AutoCourse Play(const Course& student, const Origin& origin, Strategy strategy, const char* ru) {
  auto game = std::make_unique<Game>();
  std::memcpy(static_cast<void*>(&game->record), origin.image.data(), kGameRecordSize);
  game->random.Restore(origin.random);
  game->classSeed = origin.classSeed;
  StartCourse(*game);
  AutoCourse a{StrategyName(strategy), ru, {}};
  Course& c = a.course;
  c.header = HeaderOf(game->record, student.header.environment);
  c.before = CaptureMonth(game->record);
  c.before->memos.clear();
  CourseStatus status = CourseStatusNow(*game);
  while (status == CourseStatus::Running) {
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
  return {Play(c, *c.origin, Strategy::Steady, "Автоигрок «ровный»"),
          Play(c, *c.origin, Strategy::Passive, "Автоигрок «пассивный»")};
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
