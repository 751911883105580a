// The instructor's page for a whole class: the ranking and the comparison
// charts of profit and market share over the months.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "records/html.h"
#include "records/report.h"
#include "records/teaching.h"

namespace course {
namespace {

using html::Esc;
using html::Money;

// Month m of the course's months as a value, NaN where it was not played.
std::vector<double> ByMonth(const Course& c, int first, int last, bool cumulativeProfit) {
  // Needs first <= last, or the size would wrap to a huge number; ClassReport calls this only
  // after checking that.
  std::vector<double> v(static_cast<size_t>(last - first + 1), std::nan(""));
  double sum = 0;
  for (const Month& e : c.months) {
    // The sum grows before the range check, so profit from months ahead of the range still counts
    // in the later cumulative values.
    sum += e.profit;
    if (e.month < first || e.month > last) continue;
    // With first at 13, month 15 lands in slot 2, the same position as its label on the chart's
    // axis.
    v[static_cast<size_t>(e.month - first)] = cumulativeProfit ? sum : e.marketSharePct;
  }
  return v;
}

std::string ScoreText(double v) {
  char s[32];
  std::snprintf(s, sizeof s, "%.2f", v);
  return s;
}

}  // namespace

// Builds the page in one string: the ranking, the class's spread, then the charts. The rows keep
// the order of the list given, and sortedBy is only printed, so the caller must sort first and
// pass a matching text. Player names, sources and environments go through Esc before they enter
// the HTML.
std::string ClassReport(const std::vector<ClassEntry>& ranked, const std::string& sortedBy) {
  std::string s = html::PageStart("Итоги группы");
  s += "<h1>Итоги группы</h1>\n<p class=\"sub\">Курсов: " + std::to_string(ranked.size()) +
       ". Порядок: " + Esc(sortedBy) + ".</p>\n";
  s += "<section class=\"wide\"><table class=\"months\" id=\"ranking\"><thead><tr><th class=\"n\">Место</th>"
       "<th>Игрок</th><th>Среда</th><th>Начат</th><th class=\"n\">Месяцев</th><th>Итог</th>"
       "<th class=\"n\">Доход за курс</th><th class=\"n\">Прибыль за курс</th>"
       "<th class=\"n\">Денежные средства</th><th class=\"n\">Нераспр. прибыль</th>"
       "<th class=\"n\">Доля в начале</th><th class=\"n\">Доля в конце</th>"
       "<th class=\"n\">Оценка</th></tr></thead>"
       "<tbody>\n";
  int place = 0;
  // The range starts inverted so that min and max can narrow it. If no course has any months,
  // first stays above last and the charts are left out.
  int first = 72, last = 1;
  std::vector<Summary> summaries;  // one a course, for the ranking and the class's spread
  for (const ClassEntry& e : ranked) {
    const Course& c = *e.course;
    // The reference is good only until the next emplace_back, which may move the vector's
    // elements; it is used within this turn of the loop alone.
    const Summary& sum = summaries.emplace_back(Summarise(c));
    for (const Month& m : c.months) {
      first = std::min(first, m.month);
      last = std::max(last, m.month);
    }
    ++place;
    // The started text is cut to 16 characters, which in ISO form ends at the minutes; shorter
    // text passes whole, since substr from 0 accepts any length. The course's source appears only
    // as the tooltip of the player's cell.
    s += "<tr data-rank=\"" + std::to_string(place) + "\"><td class=\"n\">" +
         std::to_string(place) + "</td><td data-k=\"player\" title=\"" + Esc(e.source) + "\">" +
         Esc(c.header.player) + "</td><td>" + Esc(c.header.environment) + "</td><td>" +
         Esc(c.header.started.substr(0, 16)) + "</td><td class=\"n\">" +
         std::to_string(sum.monthsPlayed) + "</td><td>" + Esc(StatusNameRu(c.header.status)) +
         "</td><td class=\"n\" data-k=\"revenue\">" + Money(sum.cumRevenue) +
         "</td><td class=\"n\" data-k=\"profit\">" + Money(sum.cumProfit) +
         "</td><td class=\"n\" data-k=\"cash\">" + Money(sum.cash) +
         "</td><td class=\"n\" data-k=\"retained\">" + Money(sum.retainedEarnings) +
         "</td><td class=\"n\">" + html::Percent(sum.startSharePct) + "</td><td class=\"n\">" +
         html::Percent(sum.endSharePct) + "</td><td class=\"n\" data-k=\"score\">" +
         ScoreText(e.score) + "</td></tr>\n";
  }
  s += "</tbody></table>\n";
  // The summaries gathered for the ranking are used again, so both tables rest on the same
  // figures. With no courses counted the spread table is skipped.
  const ClassFigures g = FiguresOf(summaries);
  if (g.courses > 0) {
    s += "<table class=\"months compare\" id=\"spread\"><caption><b>Медиана и квартили группы"
         "</b> (курсов: " + std::to_string(g.courses) + ")</caption><thead><tr><th></th>"
         "<th class=\"n\">Доход за курс</th><th class=\"n\">Прибыль за курс</th>"
         "<th class=\"n\">Денежные средства</th><th class=\"n\">Нераспр. прибыль</th>"
         "<th class=\"n\">Доля в конце</th></tr></thead><tbody>\n";
    // q.at is a pointer to member: each row picks one statistic, and the same pointer reads it
    // from the spread of every figure in the row.
    for (const SpreadRow& q : SpreadRows())
      s += "<tr data-who=\"" + std::string(q.id) + "\"><th>" + q.name +
           "</th><td class=\"n\" data-q=\"revenue\">" + Money(g.revenue.*q.at) +
           "</td><td class=\"n\" data-q=\"profit\">" + Money(g.profit.*q.at) +
           "</td><td class=\"n\" data-q=\"cash\">" + Money(g.cash.*q.at) +
           "</td><td class=\"n\" data-q=\"retained\">" + Money(g.retained.*q.at) +
           "</td><td class=\"n\" data-q=\"share\">" + html::Percent(g.endShare.*q.at) +
           "</td></tr>\n";
    s += "</tbody></table>\n";
  }
  s += "</section>\n";
  if (first <= last) {
    std::vector<std::string> x;
    // One label for each month from first to last, as many as ByMonth returns values, so labels
    // and points match by index. Both charts share this axis.
    for (int m = first; m <= last; ++m) x.push_back("мес. " + std::to_string(m));
    html::Chart profit{"Накопленная прибыль за сыгранные месяцы", "$", "", x, {}};
    html::Chart share{"Доля рынка", "%", "", x, {}};
    for (size_t i = 0; i < ranked.size(); ++i) {
      const Course& c = *ranked[i].course;
      // Colour and dashing depend on the place in the ranking, so a course looks the same in both
      // charts. Dashes begin at index 15, the sixteenth course.
      const std::string colour = html::Palette(i);
      const bool dashed = i >= 15;
      // The flag passed to ByMonth selects the running profit for the first chart and the month's
      // own market share for the second.
      profit.lines.push_back({c.header.player, colour, ByMonth(c, first, last, true), false, dashed});
      share.lines.push_back({c.header.player, colour, ByMonth(c, first, last, false), false, dashed});
    }
    s += "<h2>Сравнение по месяцам</h2>\n" + html::Svg(profit) + html::Svg(share);
  }
  return s + html::PageEnd();
}

}  // namespace course
