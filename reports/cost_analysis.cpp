// The cost of one unit of the final product in the month just simulated,
// against its selling price.
#include <string>

#include "data/arith.h"
#include "data/game_record.h"
#include "platform/cp866.h"
#include "reports/operations_reports.h"
#include "reports/report_page.h"
#include "sim/game.h"
#include "sim/series.h"
#include "ui/colours.h"
#include "ui/picture.h"
#include "ui/screen.h"
#include "views/month_label.h"

namespace {

// The picture takes 11 characters, columns 47 to 57, to the right of the vertical rule at column
// 45.
constexpr AmountColumn kAmounts{47, "$##,###,###"};

}  // namespace

// Spreads the month's costs over the units sold, not the units produced. For example, materials
// 20, labour 8 and overheads 12 make a unit cost of 40; at a price of 50 the result is 10.
void ShowCostAnalysis() {
  const GameRecord& g = CurrentGame().record;
  // The counter already stands on the month to be played next, so the last month with figures is
  // one before it.
  const int latest = g.monthCounter - 1;
  const double units = Hist(CurrentGame().record, series::unitsSoldHistory, latest);
  double materials = 0;
  // The four prices are added without weights, so a unit is costed with one unit of each material.
  for (int i = 1; i <= 4; ++i)
    materials += Hist(CurrentGame().record, MaterialPriceSeries(i), latest);
  // The three hour figures are added and divided by 100 before the wage applies: a rate of 8 with
  // hours of 50, 30 and 20 gives 8 * 100 / 100 = 8.
  const double labour = Hist(CurrentGame().record, series::wageRateHistory, latest) *
                        (g.hoursFinal + g.hoursSemiA + g.hoursSemiB) / 100;
  // `units` is zero in a month without sales, so these divisions go through RealDiv and not a bare
  // `/`.
  const double admin = RealDiv(g.adminOverhead, units);
  const double production = RealDiv(g.productionOverhead, units);
  const double selling = RealDiv(g.sellingOverhead, units);
  // Divided from the sum and not added up from the three shares above, so the printed shares may
  // differ from it by their rounding.
  const double overheads =
      RealDiv(g.productionOverhead + g.adminOverhead + g.sellingOverhead, units);
  const double unitCost = materials + labour + overheads;
  const double result = Hist(CurrentGame().record, series::priceHistory, latest) - unitCost;

  const int text = Colour(role::Text);
  ClearScreen(Colour(role::Background));
  static const int kRule[] = {45};
  DrawFrame(0, Colour(role::Frame), 1, 15, 21, 65, 1, kRule);
  PrintAt(2, 20, CP("АНАЛИЗ СЕБЕСТОИМОСТИ ПРОДУКЦИИ -- "), text);
  MonthLabel(-1);
  PrintAt(4, 26, CP("Статья"), text);
  PrintAt(4, 48, CP("Удельные затраты"), text);
  kAmounts.Line(7, 17, "Материалы", materials);
  kAmounts.Line(9, 17, "Заработная плата", labour);
  PrintAt(11, 17, CP("Операц. накладные расходы"), text);
  kAmounts.Line(12, 20, "Административные", admin);
  kAmounts.Line(13, 20, "Производственные", production);
  kAmounts.Line(14, 20, "Торговые", selling);
  kAmounts.Line(15, 17, "Всего операц.накл.расходов", overheads);
  kAmounts.Total(17, 17, "Себестоимость ед.продукции", unitCost);
  // Only the label follows the sign; a result of exactly zero is called a profit.
  kAmounts.Total(19, 17, result < 0 ? "Удельные операц. убытки" : "Удельная операц. прибыль",
                 result);
  FinishReportPage();
}
