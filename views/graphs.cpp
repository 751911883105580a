// Bar charts of the monthly series, a year at a time, and the menu that picks them.
#include "views/graphs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "data/arith.h"
#include "data/game_record.h"
#include "data/series.h"
#include "platform/cp866.h"
#include "sim/game.h"
#include "ui/colours.h"
#include "ui/keyboard.h"
#include "ui/menu.h"
#include "ui/message_windows.h"
#include "ui/picture.h"
#include "ui/screen.h"

namespace {

// The divisor turns a stored value into the shown unit: 1234 with divisor 100 is drawn as 12.34.
// The picture does more than format the axis labels: its digit places limit the levels, its length
// sets the label column, and together with the unit it decides whether two series may share a
// scale.
struct SeriesInfo {
  const char* name;  // series 6 to 9 are named after their material
  const char* unit;
  const char* picture;
  int divisor;
};

// Several names carry the Latin letter p among the Cyrillic ones, as the game shows them.
const SeriesInfo kSeries[series::kCount] = {
    {"Реальный ВНП", "Миллиарды", "$#,###", 1},
    {"Темп инфляции", "Проценты", "##.##%", 100},
    {"Базис.ставка пpоцента", "Проценты", "##.##%", 100},
    {"Спрос", "Изделий", "###,###", 1},
    {"Конкурентная цена", "Доллары", "$##,###", 1},
    {"Ср. часовая ставка", "Доллары в час", "$##.##", 100},
    {"", "Доллары", "$#,###", 1},
    {"", "Доллары", "$#,###", 1},
    {"", "Доллары", "$#,###", 1},
    {"", "Доллары", "$#,###", 1},
    {"Доход", "Тысячи", "$##,###", 1},
    {"Прибыль", "Тысячи", "$##,###", 1},
    {"Счета к получению", "Тысячи", "$##,###", 1},
    {"Счета к оплате", "Тысячи", "$##,###", 1},
    {"Цена продажи", "Доллары", "$##,###", 1},
    {"Реклама", "Тысячи", "$##,###", 1},
    {"Объем продаж", "Изделий", "###,###", 1},
    {"Доля рынка", "Проценты", "##.##%", 100},
    {"Расходы на ИР", "Тысячи", "$##,###", 1},
    {"Расходы на качество", "Тысячи", "$##,###", 1},
    {"Расходы на технологию", "Тысячи", "$##,###", 1},
    {"Денежный поток", "Тысячи", "$##,###", 1},
    {"Тpуд и материалы", "Тысячи", "$##,###", 1},
    {"Накладные расходы", "Тысячи", "$##,###", 1},
    {"Нераспред. прибыль", "Тысячи", "$####,###", 1},
    {"Процентные издеpжки", "Тысячи", "$##,###", 1},
    {"Займы", "Тысячи", "$##,###", 1},
    {"Суммарный брак", "Тысячи", "$##,###", 1},
    {"Стоимость запасов", "Тысячи", "$##,###", 1},
    {"Удельн.пpямые pасходы", "Доллары", "$##,###", 1},
    {"Обороты запасов", "Обороты", "##.##", 10},
    {"Удельная тpудоемкость", "Часов на единицу", "###.#", 10},
    {"Индекс уникальности", "Условные единицы", "###,###", 1},
    {"Индекс удовлетвор.", "Условные единицы", "###,###", 1},
    {"", "Месяцы", "##.#", 1},
    {"", "Месяцы", "##.#", 1},
    {"", "Месяцы", "##.#", 1},
    {"", "Месяцы", "##.#", 1},
    {"Удельный брак", "Доллары", "$##,###", 1},
};

// Pairs always drawn on one scale when shown together.
constexpr int kRelated[][2] = {
    {series::inflationHistory, series::primeRateHistory},
    {series::competitorPriceHistory, series::priceHistory},
    {series::marketDemandHistory, series::unitsSoldHistory},
    {series::directCostHistory, series::revenueHistory},
    {series::receivablesHistory, series::payablesHistory},
    {series::unitDirectCostHistory, series::unitScrapHistory},
};

// The order of the arguments does not matter, because each pair is tried both ways round.
bool Related(int a, int b) {
  for (const auto& p : kRelated)
    if ((p[0] == a && p[1] == b) || (p[0] == b && p[1] == a)) return true;
  return false;
}

double SeriesValue(int s, int month) {
  return double(Hist(CurrentGame().record, s, month)) / kSeries[s].divisor;
}

// The last month with data; at least month 1.
int LastFinishedMonth() {
  // The month in monthCounter is still being played, so the data end one month earlier: 14 gives
  // 13. The clamp keeps the index inside the series when no month is finished yet or the counter
  // has run past the end.
  return std::clamp(CurrentGame().record.monthCounter - 1, 1, series::kLength - 1);
}

// Ten to the number of digit places before the point: the largest value the picture holds.
double Capacity(std::string_view picture) {
  // Without a point, find returns npos and substr takes the whole picture. "$##,###" has five
  // places and gives 100000, "##.##%" has two before the point and gives 100. A value must stay
  // below this to fit.
  const auto point = picture.find('.');
  const auto whole = picture.substr(0, point);
  return std::pow(10.0, double(std::count(whole.begin(), whole.end(), '#')));
}

// Fits the whole history, not just the year shown, so turning the years keeps the axis. A centred
// series has its base midway between its extremes, others have base 0. The largest distance from
// the base takes seven steps, leaving one step spare before the outer levels. Centred values from
// 40 to 54 give half 7, step 1, base 47 and levels from 55 down to 39; an uncentred peak of 700
// gives step 100 and levels from 800 to -800.
GraphScale ScaleOf(int s) {
  const bool centred = AxisFlag(CurrentGame().record, s) != 0;
  const double first = SeriesValue(s, 1);
  double hi = first, lo = first;
  for (int m = 1; m <= LastFinishedMonth(); ++m) {
    hi = std::max(hi, SeriesValue(s, m));
    lo = std::min(lo, SeriesValue(s, m));
  }
  double half = centred ? (hi - lo) / 2 : std::max(hi, std::fabs(lo));
  GraphScale sc;
  // A series that is zero throughout has no spread to divide, so it gets a step of 1. With half at
  // 8 a centred one has its base at 8 and levels from 16 down to 0.
  if (half == 0 && first == 0) {
    sc.step = 1;
    half = 8;
  } else if (half == 0) {
    // Reached by a centred series that never changes. A fifteenth of the value is the step and the
    // value itself the base: a constant 150 gives step 10 and levels from 230 down to 70.
    sc.step = first / 15;
  } else {
    sc.step = half / 7;
  }
  sc.base = !centred ? 0 : half == 0 ? first : lo + half;

  const double cap = Capacity(kSeries[s].picture);
  for (int j = 0; j < 9; ++j) {
    double level = sc.base + (8 - 2 * j) * sc.step;
    // Keeps the label within the picture: with a capacity of 100, a level of 104 becomes 99.9.
    // Base and step stay as they are, so the bars of this scale do not move, but
    // ComputeGraphScales reads these trimmed levels when it looks for a common scale.
    if (j < 4 && level >= cap) level = cap - 0.1;
    if (j > 4) {
      if (centred && level < 0) level = 0;
      // Below the base the limit is a tenth of the capacity, which leaves a digit place for the
      // minus sign: with capacity 10000, -1200 becomes -999.9.
      if (level <= -cap / 10) level = -cap / 10 + 0.1;
    }
    sc.levels[j] = level;
  }
  return sc;
}

// The row on which the bar of value v starts: the base is row 10, one row a step.
int BarTopRow(const GraphScale& sc, double v) {
  // Rows grow downwards, so a value above the base gives a negative count: three steps above is -3
  // and row 7. The clamp comes before the conversion to int, which is undefined for a double too
  // large for it.
  const double rows = std::round(RealDiv(sc.base - v, sc.step));  // half away from zero
  return 10 + int(std::clamp(rows, -100.0, 100.0));
}

// ---- the chart view ----

class Chart {
 public:
  Chart(int a, int b) : series_{a, b}, two_(b >= 0) {
    ComputeGraphScales(a, b, scales_);
    // Exact comparison of doubles works here because a common scale assigns the same step to both
    // and computes both bases by the same expression.
    same_ = two_ && scales_[0].base == scales_[1].base && scales_[0].step == scales_[1].step;
    // Opens on the year of the last finished month. Counter 13 means twelve finished months and
    // gives 12 * (11 / 12) + 1 = 1, counter 14 gives 13. Division truncates towards zero, so
    // counter 1 also gives 1.
    first_ = 12 * ((CurrentGame().record.monthCounter - 2) / 12) + 1;
    if (first_ < 1) first_ = 1;
  }

  void Run();

 private:
  void DrawLegend();
  void DrawAxes();
  void DrawAxisLabels();
  void DrawBars();
  void DrawYear();
  void UpdateCommands();

  int series_[2];
  bool two_;
  bool same_ = false;
  GraphScale scales_[2];
  int first_ = 1;
  int shown_ = 0;  // the series whose scale the value axis shows
  MenuItem items_[4] = {{16, 56, 0}, {17, 56, 0}, {18, 56, 0}, {0, 0, 0}};
};

void Chart::DrawLegend() {
  DrawFrame(1, Colour(role::Frame), 3, 54, 8, 80);
  HLine(1, 5, 54, 80, Colour(role::Frame));
  PrintAt(4, 59, CP("НАЗВАНИЯ ГРАФИКОВ"), Colour(role::Text));
  const uint8_t fill[2] = {g_fillSeries1, g_fillSeries2};
  const int colour[2] = {Colour(role::Series1), Colour(role::Series2)};
  for (int s = 0; s < (two_ ? 2 : 1); ++s) {
    PrintAt(6 + s, 57, std::string(1, char(fill[s])), colour[s]);
    PrintAt(6 + s, 59, SeriesName(series_[s]), colour[s]);
  }
}

void Chart::DrawAxes() {
  const int frame = Colour(role::Frame);
  const std::string axis = CP("┤"), tick = CP("─"), junction = CP("┬"), stem = CP("│");
  for (int row = 2; row <= 18; ++row) PrintAt(row, 13, axis, frame);
  for (int row = 2; row <= 18; row += 2) PrintAt(row, 12, tick, frame);
  PrintAt(19, 13, CP("└"), frame);
  // Junctions fall on columns 15, 18 and so on to 48, the first bar column of each month; the
  // stems and the month letters below use the same columns.
  for (int col = 14; col <= 50; ++col)
    PrintAt(19, col, (col - 3) % 3 == 0 ? junction : tick, frame);
  for (int col = 15; col <= 48; col += 3) PrintAt(20, col, stem, frame);
  // M, A and O are Latin letters here.
  PrintAt(21, 15, CP("Я  Ф  M  A  M  И  И  A  С  O  Н  Д"), Colour(role::Text));
}

void Chart::DrawAxisLabels() {
  const int s = series_[shown_];
  const std::string unit = CP(kSeries[s].unit);
  // Centres the unit on row 10, the base row: eight letters start at row 6.
  PrintDown(10 - int(unit.size()) / 2, 1, unit, Colour(role::Text));
  const std::string_view picture = kSeries[s].picture;
  for (int j = 0; j < 9; ++j) {
    // Right-aligns the labels against the ticks in column 12: a six-character picture starts at
    // column 6 and ends at 11. Level j belongs on row 2 + 2j, two steps apart like the values.
    SetCursor(2 + 2 * j, 12 - int(picture.size()));
    FormatPicture(picture, scales_[shown_].levels[j], Colour(role::Value));
  }
  if (!two_) return;
  const std::string mark = {'-', 16};
  // The mark in the legend tells whose scale the axis shows; both series get it when they share
  // one.
  for (int k = 0; k < 2; ++k)
    if (same_ || k == shown_) PrintAt(6 + k, 55, mark, Colour(role::Value));
}

void Chart::DrawBars() {
  // A base of 0 means row 10 is the zero level of that scale. The line goes in first, so that the
  // bars cover it.
  if (scales_[0].base == 0 || (two_ && scales_[1].base == 0)) {
    std::string line;
    for (int i = 0; i < 35; ++i) line += CP("─");
    PrintAt(10, 14, line, Colour(role::Frame));
  }
  const uint8_t fill[2] = {g_fillSeries1, g_fillSeries2};
  const int colour[2] = {Colour(role::Series1), Colour(role::Series2)};
  for (int k = 0; k < (two_ ? 2 : 1); ++k) {
    // The month in progress is left out, so the current year may show fewer than twelve months.
    for (int i = first_;
         i < first_ + 12 && i < CurrentGame().record.monthCounter && i < series::kLength; ++i) {
      // Values beyond the top of the axis are cut at row 2.
      const int top = std::max(2, BarTopRow(scales_[k], SeriesValue(series_[k], i)));
      // Bars stand on row 18, the foot of the axis, not on the base row. A value equal to the base
      // fills rows 10 to 18, and one below the lowest level draws nothing.
      for (int row = top; row <= 18; ++row) {
        // Each month has three columns: one for each series and a blank between months. The second
        // series of the year's first month stands in column 16.
        SetCursor(row, 15 + k + 3 * (i - first_));
        PutChar(fill[k], colour[k]);
      }
    }
  }
}

void Chart::DrawYear() {
  SetCursor(22, 31);
  // As first_ is 1, 13, 25 and so on, the integer division adds 0, 1, 2 years.
  FormatPicture("####", CurrentGame().record.baseYear + first_ / 12, Colour(role::Value));
}

void Chart::UpdateCommands() {
  // Going forward needs at least one finished month in the next year: from month 1 that is month
  // 13, so the counter must be 14 or more.
  items_[0].enabled = first_ + 12 < CurrentGame().record.monthCounter;
  items_[1].enabled = first_ > 1;
  items_[2].enabled = two_ && !same_;
}

void Chart::Run() {
  ClearScreen(Colour(role::Background));
  DrawLegend();
  // From counter 14 there is a second year to turn to. With a single year and nothing to switch
  // between scales, no command could do anything, so the chart just waits for Esc.
  const bool commands = CurrentGame().record.monthCounter >= 14 || (two_ && !same_);
  if (commands) {
    HelpLine(1, Colour(role::HelpText), Colour(role::HelpBack));
    DrawFrame(0, Colour(role::Frame), 13, 54, 19, 80);
    HLine(0, 15, 54, 80, Colour(role::Frame));
    PrintAt(14, 64, CP("КОМАНДЫ"), Colour(role::Text));
    PrintAt(16, 57, CP("Вперед по времени"), Colour(role::Text));
    PrintAt(17, 57, CP("Назад по времени"), Colour(role::Text));
    PrintAt(18, 57, CP("Изменение шкалы"), Colour(role::Text));
  } else {
    HelpLine(2, Colour(role::HelpText), Colour(role::HelpBack));
  }
  DrawAxes();
  DrawYear();
  UpdateCommands();
  DrawAxisLabels();
  DrawBars();

  if (!commands) {
    SetCursor(25, 80);
    WaitEsc();
    return;
  }
  int choice = 0;
  for (;;) {
    const MenuResult result = ChooseFromMenu(23, items_, choice, Colour(role::Text));
    if (!result.chosen()) return;
    const int r = result.item;
    choice = r;
    // Changing the scale swaps the labels and the legend mark. The bars stay, since each series is
    // drawn to its own scale whichever one the axis shows. The clearing stops at column 11 to
    // spare the ticks.
    if (r == 2) {
      shown_ = 1 - shown_;
      ZCLR(2, 1, 19, 11, Colour(role::Background));
      ZCLR(6, 55, 7, 56, Colour(role::Background));
      DrawAxisLabels();
      continue;
    }
    // A whole year either way. The bounds rest on UpdateCommands, which enables a direction only
    // when that year exists, so it has to run after each move.
    first_ += r == 0 ? 12 : -12;
    ZCLR(2, 15, 18, 51, Colour(role::Background));
    DrawBars();
    DrawYear();
    UpdateCommands();
    // The first or the last year with data has been reached.
    if (!items_[0].enabled || !items_[1].enabled) Tone(30, 500, 500);
  }
}

// ---- the graphs menu ----

// Series of the menu's items, column by column: market, finance, production.
constexpr int kMenuSeries[35] = {
    series::wageRateHistory,
    series::competitorPriceHistory,
    series::inflationHistory,
    series::marketDemandHistory,
    series::marketShareHistory,
    series::primeRateHistory,
    series::gnpHistory,
    series::priceHistory,
    series::satisfactionHistory,
    series::uniquenessHistory,
    series::unitsSoldHistory,
    series::advertisingHistory,
    series::cashFlowHistory,
    series::directCostHistory,
    series::interestHistory,
    series::loansHistory,
    series::payablesHistory,
    series::profitHistory,
    series::receivablesHistory,
    series::revenueHistory,
    series::rdSpendHistory,
    series::retainedEarningsHistory,
    series::overheadsHistory,
    series::unitHoursHistory,
    series::inventoryTurnsHistory,
    series::inventoryValueHistory,
    series::unitDirectCostHistory,
    series::techSpendHistory,
    series::qualitySpendHistory,
    series::unitScrapHistory,
    series::scrapHistory,
    series::materialPriceHistory,
    series::materialPriceHistory + 1,
    series::materialPriceHistory + 2,
    series::materialPriceHistory + 3,
};

// Maps an index of kMenuSeries to its cell: 0 to 10 in the first column, 11 to 22 in the second,
// the rest in the third. Index 11 gives row 6, column 30. The cell itself holds the choice star;
// the name starts one column to the right.
void MenuPosition(int i, int& row, int& col) {
  if (i < 11) {
    row = 6 + i, col = 6;
  } else if (i < 23) {
    row = 6 + i - 11, col = 30;
  } else {
    row = 6 + i - 23, col = 54;
  }
}

void DrawGraphsMenu() {
  ClearScreen(Colour(role::Background));
  const int rules[] = {29, 53};
  DrawFrame(0, Colour(role::Frame), 1, 5, 19, 77, 2, rules);
  PrintAt(2, 35, CP("МЕНЮ ГРАФИКОВ"), Colour(role::Text));
  PrintAt(4, 15, CP("Рынок"), Colour(role::Text));
  PrintAt(4, 38, CP("Финансы "), Colour(role::Text));
  PrintAt(4, 60, CP("Производство "), Colour(role::Text));
  for (int i = 0; i < 35; ++i) {
    int row, col;
    MenuPosition(i, row, col);
    PrintAt(row, col + 1, SeriesName(kMenuSeries[i]), Colour(role::Text));
  }
  HelpLine(1, Colour(role::HelpText), Colour(role::HelpBack));
}

// True when a series was chosen; position follows the bar either way.
bool RunGraphsMenu(const MenuItem* items, int& position) {
  const MenuResult r = ChooseFromMenu(23, items, position, Colour(role::Text));
  position = r.item;
  return r.chosen();
}

}  // namespace

std::string SeriesName(int s) {
  if (s >= series::materialPriceHistory && s < series::materialPriceHistory + 4) {
    // Material series 6 to 9 match items 3 to 6 of the record, hence the shift by 3.
    return CP("Цена: ") + ItemName(CurrentGame().record, s - 3);
  }
  return CP(kSeries[s].name);
}

// Each series gets its own scale first. A common one is considered when pictures and units match
// and both axis flags are set; it spans from the higher top to the lower bottom in 16 steps. It is
// used if it is less than twice as coarse as either own scale, or if the pair is related. Levels
// 100 to 20 and 120 to 40 have steps of 5 and a common step of 6.25, so they share; 100 to 20 and
// 1000 to 920 would need 61.25 and stay apart.
void ComputeGraphScales(int a, int b, GraphScale scales[2]) {
  scales[0] = ScaleOf(a);
  scales[1] = b >= 0 ? ScaleOf(b) : GraphScale{};
  if (b < 0) return;
  const SeriesInfo &ia = kSeries[a], &ib = kSeries[b];
  if (std::strcmp(ia.picture, ib.picture) != 0 || std::strcmp(ia.unit, ib.unit) != 0 ||
      AxisFlag(CurrentGame().record, a) == 0 || AxisFlag(CurrentGame().record, b) == 0)
    return;
  const double top = std::max(scales[0].levels[0], scales[1].levels[0]);
  const double bottom = std::min(scales[0].levels[8], scales[1].levels[8]);
  const double step = (top - bottom) / 16;
  if ((2 * scales[0].step > step && 2 * scales[1].step > step) || Related(a, b)) {
    for (int k = 0; k < 2; ++k) {
      scales[k].step = step;
      for (int j = 0; j < 9; ++j) scales[k].levels[j] = top - 2 * j * step;
      scales[k].base = scales[k].levels[4];
    }
  }
}

void ShowGraph(int a, int b) { Chart(a, b).Run(); }

void ShowGraphsMenu() {
  MenuItem items[36] = {};
  for (int i = 0; i < 35; ++i) {
    int row, col;
    MenuPosition(i, row, col);
    items[i] = {int16_t(row), int16_t(col), 1};
  }
  int position = 0;
  for (;;) {
    DrawGraphsMenu();
    int a = -1, b = -1;
    // Runs until a second series is chosen. Esc at that point leaves b at -1, so the pass starts
    // over and the clearing removes the old star; Esc at the first choice leaves the menu
    // altogether.
    while (b < 0) {
      ClearRows(22, 22, Colour(role::Background));
      for (int col : {6, 30, 54}) ZCLR(6, col, 18, col, Colour(role::Background));
      PrintAt(22, 29, CP("Выберите первый график..."), Colour(role::Text));
      if (!RunGraphsMenu(items, position)) return;
      a = kMenuSeries[position];
      int row, col;
      MenuPosition(position, row, col);
      PrintAt(row, col, "*", Colour(role::Value));
      ClearRows(22, 22, Colour(role::Background));
      PrintAt(22, 29, CP("Выберите второй график..."), Colour(role::Text));
      // Esc here goes back to choosing the first series.
      if (!RunGraphsMenu(items, position)) continue;
      b = kMenuSeries[position];
    }
    // Choosing the same series twice draws it alone.
    ShowGraph(a, b == a ? -1 : b);
  }
}
