#include "views/memos.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "data/arith.h"
#include "data/game_record.h"
#include "platform/cp866.h"
#include "sim/cash_forecast.h"
#include "sim/game.h"
#include "sim/memo_subjects.h"
#include "sim/series.h"
#include "ui/colours.h"
#include "ui/menu.h"
#include "ui/message_windows.h"
#include "ui/picture.h"
#include "ui/screen.h"
#include "views/month_label.h"
#include "views/page_layout.h"
#include "views/page_print.h"
#include "views/text_files.h"

namespace {

struct MemoKind {
  int dept;
  bool urgent;
};

// By memo number; the subjects are the simulation's (sim/memo_subjects.h).
const MemoKind kKinds[memo::kCount] = {
    {2, false},  // Общий экономический обзор
    {5, false},  // Тенденции рынка товаров
    {3, false},  // Тенденции рынка матеpиалов
    {5, true},  // Потерянные заказы
    {3, false},  // Повторные заказы
    {3, false},  // Дефициты материалов
    {3, false},  // Дефициты полуфабрикатов
    {0, true},  // Предупреждение о браке
    {6, false},  // Удельные затраты раб.времени
    {1, false},  // Уникальность продукции
    {0, false},  // Удовлетворенность потребителей
    {0, true},  // Качество поставок
    {2, false},  // Прекращение поставок
    {0, true},  // Остановка линии
    {6, true},  // Поломка оборудования
    {4, false},  // Производственные мощности
    {2, true},  // Простои
    {2, true},  // Денежный кризис
    {2, false},  // Возврат займов
    {5, true},  // Снижение цены
    {6, false},  // Доля рынка
    {2, false},  // Увеличение прибыли
    {2, false},  // Использование кредита
    {3, false},  // Уменьшение запасов
    {5, false},  // Увеличение рекламы
    {5, false},  // Цена продажи
    {2, false},  // Превышение кредита
    {2, false},  // Убытки
    {3, false},  // Резервные запасы
    {3, true},  // Предупреждение о дефиците
    {2, false},  // Кредитный лимит
    {1, true},  // Научно-технический прорыв
    {5, true},  // Результаты исследования рынка
    {5, false},  // Результаты продвижения товара
    {3, false},  // Новый поставщик
    {5, true},  // Торговые служащие
    {5, true},  // Торговые агенты
    {2, false},  // Банкротство
    {2, false},  // Подведение итогов
};

// The words follow ", менеджер " on the memo page and are therefore in the genitive case.
const char* const kDepartments[7] = {
    "отдела Контроля качества", "отдела Исследований и Разработок", "Финансового отдела",
    "отдела Снабжения",         "Производственного отдела",         "отдела Сбыта и Маркетинга",
    "Технологического отдела",
};

bool KnownMemo(int memo) { return memo >= 0 && memo < memo::kCount; }

// A fixed-size text field of the record, up to its first NUL.
std::string FieldText(const char* field, size_t size) {
  // A text that fills its field has no NUL at all, so the search is bounded by the field's size.
  return std::string(field, strnlen(field, size));
}

// Element m of a monthly series; 0 outside the months of the record.
int Hist(int s, int m) {
  // Month numbers worked out by subtraction, such as the month before the last finished one, can
  // fall before the record early in a game; they count as 0 instead of reading outside the series.
  if (m < 0 || m >= series::kLength) return 0;
  return Hist(CurrentGame().record, s, m);
}

// The MemoText builder: the text of one memo as it is put together.
class MemoText {
 public:
  void Start() { text_.clear(); }
  // Takes bytes that are already CP866, such as names from the record, while AddUtf8 converts
  // source literals. Passing a literal in Cyrillic here would put UTF-8 bytes on the page.
  void Add(std::string_view cp866) { text_ += cp866; }
  void AddUtf8(const char* utf8) { text_ += CP(utf8); }
  void AddNumber(std::string_view picture, double value) { text_ += FormatPicture(picture, value); }
  // Moves the text out, so the builder must be started again before it is used for another memo.
  std::string Finish() { return std::move(text_); }

 private:
  std::string text_;
};

// ---- the three composed memos ----

float Trend(int group, int point) { return CurrentGame().record.trends[3 * group + point]; }

// The three ways a figure can have moved this quarter, with the change in
// percent after the rise or fall.
void AddChange(MemoText& t, double change, double rise, double fall, const char* rose,
               const char* fell, const char* same, const char* quarter, const char* quarterBy) {
  // The thresholds are exclusive and fall is negative: with 0.1 and -0.1, a change of -0.1 still
  // counts as none. The size is printed without its sign because the word already tells the
  // direction, so -2.5 becomes a fall of 2.5%. The quarterBy words lead up to a number, the
  // quarter words end the phrase.
  if (change > rise) {
    t.AddUtf8(rose);
    t.AddUtf8(quarterBy);
    t.AddNumber("###.#%", change);
  } else if (change < fall) {
    t.AddUtf8(fell);
    t.AddUtf8(quarterBy);
    t.AddNumber("###.#%", -change);
  } else {
    t.AddUtf8(same);
    t.AddUtf8(quarter);
  }
}

// Relative change: from 200 to 210 is 5.
double PercentChange(double now, double before) { return RealDiv(now - before, before) * 100; }

// "p" in "возpос", "возpосла", "быстpое" and "pавным" is the Latin letter, as the texts have it.
constexpr const char* kQuarter = "в этом квартале";
constexpr const char* kQuarterBy = "в этом квартале на ";

// Each trend group has three points, used here as the earlier value, the present one and the
// forecast. Output and wages are compared as relative changes, inflation and the interest rate as
// differences in percentage points. An "&" stands between the topics.
std::string EconomicOverview() {
  MemoText t;
  t.Start();
  t.AddUtf8("ВНП");
  AddChange(t, PercentChange(Trend(0, 1), Trend(0, 0)), 0.1, -0.1, " возpос ", " понизился ",
            " остался неизменным ", kQuarter, kQuarterBy);
  t.AddUtf8(". Экономисты предсказывают");
  // Speed and direction are chosen separately, speed from the size of the expected change and
  // direction from its sign: 2 gives a moderate increase, -4 a fast decrease.
  double f = PercentChange(Trend(0, 2), Trend(0, 1));
  if (f > 3 || f < -3) {
    t.AddUtf8(" быстpое ");
  } else if (f > 1.5 || f < -1.5) {
    t.AddUtf8(" умеренное ");
  } else {
    t.AddUtf8(" медленное ");
  }
  t.AddUtf8(f > 0 ? "увеличение " : "понижение ");
  t.AddUtf8(" ВНП в течение двух следующих месяцев.&Инфляция");
  // Rates are held in hundredths of a percent, so the difference divided by 100 is in points: from
  // 500 to 550 is a rise of 0.5. PercentChange would call the same move 10%.
  AddChange(t, (Trend(1, 1) - Trend(1, 0)) / 100, 0.1, -0.1, " возpосла ", " понизилась ",
            " осталась неизменной ", kQuarter, kQuarterBy);
  t.AddUtf8(" и составляет ");
  t.AddNumber("###.#%", Trend(1, 1) / 100);
  t.AddUtf8(" за год.&Процентная ставка");
  // A rise must pass 0.2 points, a fall only 0.1.
  AddChange(t, (Trend(2, 1) - Trend(2, 0)) / 100, 0.2, -0.1, " возpосла ", " понизилась ",
            " осталась неизменной ", kQuarter, kQuarterBy);
  t.AddUtf8(" и составляет ");
  t.AddNumber("###.#%", Trend(2, 1) / 100);
  t.AddUtf8(" за год. Вероятность понижения процентной ставки");
  double q = (Trend(2, 2) - Trend(2, 1)) / 100;
  // The question is how likely a fall is, so an expected rise of more than 0.7 points answers
  // "small" and an expected drop of more than 0.7 answers "great".
  t.AddUtf8(q > 0.7 ? " мала" : q < -0.7 ? " велика" : " неопределенная");
  t.AddUtf8(".&Бюро статистики труда сообщает, что средняя почасовая ставка заработной платы");
  AddChange(t, PercentChange(Trend(5, 1), Trend(5, 0)), 0.1, -0.1, " возpосла ", " понизилась ",
            " осталась неизменной ", kQuarter, kQuarterBy);
  t.AddUtf8(" и составляет ");
  t.AddNumber("$##.##", Trend(5, 1) / 100);
  t.AddUtf8(".");
  return t.Finish();
}

// Demand is compared with the earlier point for the quarter's move and with the third point for
// the forecast, where anything within 1% either way is reported as no change.
std::string ProductMarket() {
  MemoText t;
  t.Start();
  t.AddUtf8("Спрос на товар ");
  t.Add(FieldText(CurrentGame().record.productName, sizeof CurrentGame().record.productName));
  AddChange(t, PercentChange(Trend(3, 1), Trend(3, 0)), 0.1, -0.1, " возpос ", " понизился ",
            " остался неизменным ", kQuarter, kQuarterBy);
  t.AddUtf8(" и составляет ");
  t.AddNumber("##,###", Trend(3, 1));
  t.AddUtf8(" штук в месяц. Специалисты предсказывают ");
  double f = PercentChange(Trend(3, 2), Trend(3, 1));
  if (f > 1) {
    t.AddUtf8(" повышение ");
    t.AddUtf8(" спроса на ");
    t.AddNumber("###.#%", f);
  } else if (f < -1) {
    t.AddUtf8(" понижение ");
    t.AddUtf8(" спроса на ");
    t.AddNumber("###.#%", -f);
  } else {
    t.AddUtf8(" отсутствие изменения");
  }
  t.AddUtf8(" в течение ближайших двух кварталов.&Цены конкурентов");
  AddChange(t, PercentChange(Trend(4, 1), Trend(4, 0)), 0.1, -0.1, " возросли ", " понизились ",
            " остались неизменными", " в этом квартале", " в этом квартале на ");
  t.AddUtf8(" и составляют в среднем ");
  t.AddNumber("$##,###,###", Trend(4, 1));
  t.AddUtf8(" за штуку.");
  return t.Finish();
}

std::string MaterialsMarket() {
  MemoText t;
  t.Start();
  for (int k = 0; k < 4; ++k) {
    if (k > 0) t.Add("&");
    t.AddUtf8("Цена на материал ");
    // Material k is item 3 + k in the record, with its price in trend group 6 + k and its delay in
    // group 11 + k. The three offsets must stay in step, or a name would be printed with another
    // material's figures.
    t.Add(ItemName(CurrentGame().record, 3 + k));
    AddChange(t, PercentChange(Trend(6 + k, 1), Trend(6 + k, 0)), 0.1, -0.1, " возpосла ",
              " понизилась ", " осталась неизменной ", kQuarter, kQuarterBy);
    t.AddUtf8(" и составляет ");
    t.AddNumber("$##,###,###", Trend(6 + k, 1));
    t.AddUtf8(" за штуку. Период задержки ");
    float before = Trend(11 + k, 0), now = Trend(11 + k, 1);
    // The delay has no threshold: any difference between the two points counts as a move, unlike
    // the price above.
    t.AddUtf8(now > before    ? " увеличился до "
              : now == before ? " остается pавным "
                              : " уменьшился до ");
    t.AddNumber("##,###", now);
    t.AddUtf8(" мес.");
  }
  return t.Finish();
}

// ---- values of the memo file's marks ----

// The name of the first item from..to whose count this month is 0, or nothing.
std::string FirstItemWithNone(int from, int to) {
  // Stops at the first item with a zero count, so one name is given even if several have run out.
  // When none has, the empty string makes the mark disappear from the text.
  for (int k = from; k <= to; ++k) {
    if (CurrentGame().record.actual[k] == 0) return ItemName(CurrentGame().record, k);
  }
  return {};
}

// The course summary: for each of its four figures, how far it moved and the
// words that agree with the figure's noun. Revenue and profit compare the
// course's last twelve months with its first twelve (the two halves of a course
// shorter than two years); the share and the retained earnings compare the end
// of the course with the month before its start.
struct SummaryLine {
  double change;
  double threshold;  // a smaller move counts as none
  const char* picture;
  const char* unit;  // UTF-8, after the number
  const char *rose, *fell, *same;  // UTF-8
};

MonthFigures& Figures() {
  static MonthFigures figures;
  return figures;
}

// Both end months belong to the course: 13 to 36 is 24 months.
int CourseMonths(const GameRecord& g) { return g.endMonth - g.startMonth + 1; }

// Whole dollars of revenue or profit over `count` months from `first`: the
// exact figures when every month has them, else the series (thousands).
double SumMonths(int s, int first, int count) {
  double exact = 0, sum = 0;
  bool known = static_cast<bool>(Figures());
  for (int m = first; m < first + count; ++m) {
    sum += Hist(s, m);
    double revenue = 0, profit = 0;
    known = known && Figures()(m, revenue, profit);
    exact += s == series::revenueHistory ? revenue : profit;
  }
  return known ? exact : 1000 * sum;
}

double LastAgainstFirst(int s, const GameRecord& g) {
  // Half the course, at most twelve months, so the two spans never overlap. A course of 30 months
  // compares 12 with 12, one of 5 compares 2 with 2 and leaves the middle month out, and one of a
  // single month compares nothing and reports no move.
  const int months = std::clamp(CourseMonths(g) / 2, 0, 12);
  // The first span ends with the course, hence the + 1: end month 36 and twelve months give 25 to
  // 36.
  return SumMonths(s, g.endMonth - months + 1, months) - SumMonths(s, g.startMonth, months);
}

double EndAgainstStart(int s, const GameRecord& g) {
  return Hist(s, g.endMonth) - Hist(s, g.startMonth - 1);
}

SummaryLine CourseLine(int even) {
  const GameRecord& g = CurrentGame().record;
  switch (even) {
    case 2:  // доля: in percentage points (a no-break space keeps the unit by its number)
      return {EndAgainstStart(series::marketShareHistory, g) / 100.0,
              0.1,
              "###.#",
              "\u00A0п.п.",
              "выросла",
              "снизилась",
              "не изменилась"};
    case 4:  // доход
      return {LastAgainstFirst(series::revenueHistory, g),
              1000,
              "$##,###,###",
              "",
              "вырос",
              "снизился",
              "не изменился"};
    case 6:  // прибыль
      return {LastAgainstFirst(series::profitHistory, g),
              1000,
              "$##,###,###",
              "",
              "выросла",
              "снизилась",
              "не изменилась"};
    default:  // нераспределенная прибыль
      return {1000.0 * EndAgainstStart(series::retainedEarningsHistory, g),
              1000,
              "$##,###,###",
              "",
              "выросла",
              "снизилась",
              "не изменилась"};
  }
}

// Mark 1 is the course's length in months; marks 2 to 9 come in pairs: the
// word of the move, then " на " and its size (nothing when it did not move);
// the share's size is followed by where it went from and to. Mark 10 says
// that halves are compared, in a course shorter than two years only.
void AddCourseSummary(MemoText& t, int mark) {
  const GameRecord& g = CurrentGame().record;
  if (mark == 1) {
    t.AddNumber("##", CourseMonths(g));
    return;
  }
  if (mark == 10) {
    if (CourseMonths(g) < 24) t.AddUtf8(" В курсе короче двух лет сравниваются его вторая и первая половины.");
    return;
  }
  if (mark > 10) return;
  const SummaryLine line = CourseLine(mark % 2 == 0 ? mark : mark - 1);
  const bool rose = line.change > line.threshold, fell = line.change < -line.threshold;
  if (mark % 2 == 0) {
    t.AddUtf8(rose ? line.rose : fell ? line.fell : line.same);
  } else if (rose || fell) {
    t.AddUtf8(" на ");
    t.AddNumber(line.picture, std::fabs(line.change));
    t.AddUtf8(line.unit);
    if (mark == 3) {
      t.AddUtf8(" (с ");
      t.AddNumber("###.#%", Hist(series::marketShareHistory, g.startMonth - 1) / 100.0);
      t.AddUtf8(" до ");
      t.AddNumber("###.#%", Hist(series::marketShareHistory, g.endMonth) / 100.0);
      t.AddUtf8(")");
    }
  }
}

// ---- advice that fits the decisions in force ----

// How far overtime is on: none for the final product, for it but not for
// both semi-finished products, or for all three.
enum class Overtime { ProductOff, SemisOff, AllOn };
Overtime OvertimeInForce(const GameRecord& g) {
  if (g.overtime[0] == 0) return Overtime::ProductOff;
  return g.overtime[1] != 0 && g.overtime[2] != 0 ? Overtime::AllOn : Overtime::SemisOff;
}

// The capacity advice of the memos on orders not met: switching overtime on
// only where it is not on yet, a plant once it is on everywhere.
void AddCapacityAdvice(MemoText& t, int memo) {
  const Overtime o = OvertimeInForce(CurrentGame().record);
  if (memo == memo::LostOrders) {  // after "если не хватает мощностей - "
    t.AddUtf8(o == Overtime::ProductOff ? "включить сверхурочную работу или открыть завод в Производственном отделе"
              : o == Overtime::SemisOff ? "включить сверхурочную работу по полуфабрикатам (по готовому изделию она "
                                          "уже включена) или открыть завод в Производственном отделе"
                                        : "открыть завод в Производственном отделе: сверхурочная работа уже включена");
  } else if (memo == memo::RepeatOrders) {  // after "... полуфабрикатов или "
    t.AddUtf8(o == Overtime::ProductOff ? "включите сверхурочную работу в Производственном отделе"
              : o == Overtime::SemisOff ? "включите сверхурочную работу по полуфабрикатам (по готовому "
                                          "изделию она уже включена)"
                                        : "откройте завод в Производственном отделе (сверхурочная работа уже "
                                          "включена)");
  } else if (memo == memo::SemiFinishedShortages) {  // in brackets after "мощность"
    t.AddUtf8(o == Overtime::AllOn ? "поможет завод: сверхурочная уже включена"
                                   : "помогает сверхурочная работа");
  } else if (memo == memo::Capacity) {  // the last paragraph
    t.AddUtf8(o == Overtime::ProductOff
                  ? "Если нехватка мощностей временная, включите сверхурочную работу в Производственном "
                    "отделе. Если спрос растет надолго, откройте завод"
                  : "Сверхурочная работа по готовому изделию уже включена, и мощностей все равно не "
                    "хватает: откройте завод в Производственном отделе");
  } else {  // memo::ShortageWarning, the start of the last paragraph
    t.AddUtf8(o == Overtime::ProductOff
                  ? "Если не хватает мощностей, включите сверхурочную работу по готовому изделию в "
                    "Производственном отделе: это подействует уже в следующем месяце."
                  : "Сверхурочная работа по готовому изделию уже включена; если мощностей не хватает "
                    "и с ней, откройте завод в Производственном отделе.");
  }
}

// A price this much above the break-even price is not what made the loss.
constexpr double kWellAboveBreakEven = 1.05;

// The loss's first advice: the price against the break-even price (as the
// sales department shows it) only when the price is not well above it;
// otherwise the volume sold, and the stock-outs when orders were not met.
void AddLossAdvice(MemoText& t) {
  Game& game = CurrentGame();
  const GameRecord& g = game.record;
  const double price = Hist(series::priceHistory, g.monthCounter - 1);
  const double breakEven = RealDiv(MonthlyFixedCosts(game, false), g.plannedSalesUnits) + g.unitCost;
  if (!(price > breakEven * kWellAboveBreakEven)) {
    t.AddUtf8("Прежде всего сравните цену продажи с ценой нулевой прибыли в отделе Сбыта и Маркетинга.");
    return;
  }
  t.AddUtf8("Цена продажи ");
  t.AddNumber("$##,###", price);
  t.AddUtf8(" заметно выше цены нулевой прибыли ");
  t.AddNumber("$##,###", breakEven);
  t.AddUtf8(g.lostOrders > 0 || g.repeatOrders > 0
                ? ": убытки дал малый объем продаж, в том числе из-за нехватки товара."
                : ": убытки дал малый объем продаж.");
}

// Appends the value of mark number `mark` (from 1) of memo m.
void AddMarkValue(MemoText& t, int memo, int mark) {
  GameRecord& g = CurrentGame().record;
  const int j = g.monthCounter - 1;  // the last finished month
  const std::string envName3 = FieldText(g.envName3, sizeof g.envName3);
  const double perOrder = RealDiv(g.envParams[envParam::salesStaffPayroll], g.orders);
  const double price = Hist(series::priceHistory, j);
  switch (memo) {
    case memo::LostOrders:
    case memo::RepeatOrders:
      // Mark 1 the orders; mark 2 the advice.
      if (mark == 1)
        t.AddNumber("###,###", memo == memo::LostOrders ? g.lostOrders : g.repeatOrders);
      else
        AddCapacityAdvice(t, memo);
      break;
    case memo::Capacity:
    case memo::SemiFinishedShortages:
      AddCapacityAdvice(t, memo);
      break;
    case memo::Losses:
      AddLossAdvice(t);
      break;
    case memo::UnitHours:
      if (mark == 1)
        t.AddNumber("###.#", Hist(series::unitHoursHistory, j) / 10.0);
      else
        t.Add(envName3);
      break;
    case memo::DeliveryQuality:
    case memo::DeliveriesStopped:
      t.Add(FirstItemWithNone(3, 6));
      break;
    case memo::LineStopped:
    case memo::Breakdown:
      t.Add(FirstItemWithNone(0, 2));
      break;
    case memo::PriceCut:
    case memo::Breakthrough:
      t.Add(envName3);
      break;
    case memo::MarketShare:
      t.AddNumber("###.#%", Hist(series::marketShareHistory, j) / 100.0);
      break;
    case memo::CreditUse:
      t.AddNumber("$##,###,###", g.newLoans);
      break;
    case memo::ReduceStocks:
      if (mark == 1)
        t.AddNumber("$##,###,###", g.inventoryValue);
      else
        t.AddNumber("##.#", Hist(series::inventoryTurnsHistory, j) / 10.0);
      break;
    case memo::SellingPrice:
      t.AddNumber("$##,###", price);
      break;
    case memo::CreditExceeded:
      t.AddNumber("$##,###,###", -0.05 * g.bookCash);
      break;
    case memo::ShortageWarning:
      // Page 2: the units the plan lets the company sell, the figure the memo
      // rule compared with the forecast.
      if (mark == 1)
        t.AddNumber("###,###", g.schedule[0][0] + g.repeatOrders);
      else if (mark == 2)
        t.AddNumber("###,###", g.plannedSalesUnits);
      else
        AddCapacityAdvice(t, memo);  // mark 3
      break;
    case memo::MarketResearchResults:
      t.Add(FieldText(g.productName, sizeof g.productName));
      break;
    case memo::NewSupplier: {
      const int n = static_cast<int>(g.newSupplierMaterial);
      if (n < 1 || n > 4) break;
      if (mark == 1) {
        t.Add(ItemName(g, n + 2));
      } else {
        const int s = series::materialPriceHistory + n - 1;
        t.AddNumber("$##,###", Hist(s, j - 1) - Hist(s, j));
      }
      break;
    }
    case memo::SalesStaff:
      if (mark == 1)
        t.AddNumber("$##,###", price);
      else if (mark == 2)
        t.AddNumber("$##,###", price * g.commissionRate);
      else
        t.AddNumber("$##,###", perOrder);
      break;
    case memo::SalesAgents:
      if (mark == 1)
        t.AddNumber("$##,###", perOrder);
      else
        t.AddNumber("$##,###", price * g.commissionRate);
      break;
    case memo::CourseSummary:
      AddCourseSummary(t, mark);
      break;
    default:
      break;  // a memo without values: its marks are simply removed
  }
}

// ---- the list ----

constexpr int kListRows = 13;   // rows 7 to 19 inside the frame
// The frame has thirteen free rows. Up to thirteen memos fill them directly; from fourteen on,
// twelve are shown and the thirteenth row is kept for turning the page.
constexpr int kPageMemos = 12;  // with more queued, row 19 turns the page

// The queue ends at the first -1 or after 20 entries, whichever comes first. The result is a copy,
// so a list built from it keeps its order and length while memos are being read.
std::vector<int> QueuedMemos() {
  std::vector<int> memos;
  for (int i = 0; i < 20 && CurrentGame().record.memoQueue[i] != -1; ++i)
    memos.push_back(CurrentGame().record.memoQueue[i]);
  return memos;
}

}  // namespace

void SetMonthFigures(MonthFigures figures) { Figures() = std::move(figures); }

std::string MemoSubject(int memo) { return KnownMemo(memo) ? CP(MemoSubjectText(memo)) : ""; }
int MemoDepartment(int memo) { return KnownMemo(memo) ? kKinds[memo].dept : 2; }
bool MemoIsUrgent(int memo) { return KnownMemo(memo) && kKinds[memo].urgent; }
std::string DepartmentWords(int dept) {
  return dept >= 0 && dept < 7 ? CP(kDepartments[dept]) : "";
}

bool UrgentMemoQueued() {
  for (int memo : QueuedMemos()) {
    if (MemoIsUrgent(memo)) return true;
  }
  return false;
}

std::string ComposeMemo(int memo) {
  switch (memo) {
    case memo::EconomicOverview:
      return EconomicOverview();
    case memo::ProductMarket:
      return ProductMarket();
    // The default stands for the materials memo. ShowMemo comes here with numbers 0 to 2 only; any
    // other number would get the materials text.
    default:
      return MaterialsMarket();
  }
}

// Replaces each "=" with a value, numbering the marks from 1 in reading order: "a=b=c" becomes a,
// value 1, b, value 2, c. Inserted values go to the output and are not searched again, so an "="
// inside a name is not taken for a mark.
std::string FillMemo(int memo, std::string_view text) {
  MemoText t;
  t.Start();
  int mark = 0;
  for (;;) {
    size_t eq = text.find('=');
    if (eq == std::string_view::npos) break;
    t.Add(text.substr(0, eq));
    AddMarkValue(t, memo, ++mark);
    text.remove_prefix(eq + 1);
  }
  t.Add(text);
  return t.Finish();
}

void ShowMemoPage(std::string_view name, std::string_view department, std::string_view subject,
                  std::string_view body) {
  const int text = Colour(role::Text), value = Colour(role::Value);
  ClearScreen(Colour(role::Background));
  DrawFrame(0, Colour(role::Frame), 2, 4, 23, 75);
  // MonthLabel prints at the cursor, so the position has to be set first.
  SetCursor(3, 7);
  MonthLabel(-1);
  PrintAt(5, 7, CP("СОСТАВИЛ: "), text);
  // The name, department and subject are expected in CP866 and are printed as they come, right
  // after the label that PrintAt has just written.
  PrintHere(std::string(name) + CP(", менеджер ") + std::string(department), value);
  PrintAt(7, 7, CP("ПРЕДМЕТ: "), text);
  PrintHere(subject, value);
  const auto pages = LayOutPages(body, kMemoPage);
  for (size_t p = 0; p < pages.size(); ++p) {
    if (p > 0) {
      HelpLine(2, Colour(role::HelpText), Colour(role::HelpBack));
      // The reader must press Esc before the next page replaces this one. Later pages repeat the
      // subject but not the author, and the clearing leaves the frame standing.
      WaitEsc();
      ZCLR(3, 5, 22, 74, Colour(role::Background));
      PrintAt(4, 7, subject, value);
      PrintAt(5, 7, CP("Продолжение..."), value);
    }
    PrintLaidOutPage(pages[p], kMemoPage, p + 1 < pages.size(), value, text);
  }
  HelpLine(2, Colour(role::HelpText), Colour(role::HelpBack));
  WaitEsc();
}

void ShowMemo(int memo) {
  if (!KnownMemo(memo)) return;
  // File records are numbered from 1 and start with memo 3, so memo 3 reads record 1.
  std::string body = memo <= 2 ? ComposeMemo(memo) : FillMemo(memo, MemoRecord(memo - 2));
  const int dept = MemoDepartment(memo);
  ShowMemoPage(FieldText(CurrentGame().record.managerNames[dept],
                         sizeof CurrentGame().record.managerNames[0]),
               DepartmentWords(dept), MemoSubject(memo), body);
}

// Redraws the whole list on each pass, since a memo just read has covered the screen, and keeps
// the bar's place between passes.
void ShowMemoList() {
  const std::vector<int> memos = QueuedMemos();
  const int count = static_cast<int>(memos.size());
  const bool paged = count > kListRows;
  int first = 0;  // the first memo of the page shown
  int bar = 0;
  bool turned = false;  // the page has just been turned: the bar stays on the turning row
  for (;;) {
    const int text = Colour(role::Text);
    ClearScreen(Colour(role::Background));
    HelpLine(1, Colour(role::HelpText), Colour(role::HelpBack));
    DrawFrame(0, Colour(role::Frame), 2, 22, 20, 57);
    HLine(0, 5, 22, 57, Colour(role::Frame));
    PrintAt(3, 37, CP("СВОДКИ"), text);
    SetCursor(4, 37);
    MonthLabel(-1);
    PrintAt(6, 25, CP(count == 0 ? "Сегодня сводок нет" : "Просмотр всех сводок"), text);
    // Entry 0 opens all memos, entries 1 to shown are the memos of this page on rows 7 onwards,
    // and on a paged list entry shown + 1 turns the page. The choices below are decoded by these
    // positions.
    std::vector<MenuItem> items{{6, 24, 1}};
    // With 15 memos the first page shows 12 and the second the remaining 3.
    const int shown = paged ? std::min(kPageMemos, count - first) : count;
    for (int i = 1; i <= shown; ++i) {
      const int memo = memos[first + i - 1];
      PrintAt(6 + i, 25, MemoSubject(memo), text);
      if (MemoIsUrgent(memo)) {
        PrintAt(6 + i, 23, "\x10", text);
        MODSCREEN(0, 6 + i, 23, 6 + i, 23, Colour(role::Background) + 8);
      }
      items.push_back({static_cast<int16_t>(6 + i), 24, 1});
    }
    if (paged) {
      // The queue is longer than the frame: the last row turns to the next memos.
      PrintAt(19, 25, CP("Другие сводки..."), text);
      items.push_back({19, 24, 1});
    }
    // The end mark must be pushed last, after the optional turning row.
    items.push_back({0, 0, 0});
    // The turning row's index depends on how many memos the new page holds, so it is set after
    // shown is known: with 15 memos it goes from 13 to 4.
    if (turned) bar = shown + 1;
    turned = false;
    PrintAt(22, 28, CP("Выберите нужную сводку..."), text);
    const MenuResult result = ChooseFromMenu(32, items.data(), bar, text);
    if (!result.chosen()) return;
    const int choice = result.item;
    bar = choice;
    if (choice == 0) {
      // Runs through the entire queue, not just the page on the screen.
      for (int memo : memos) ShowMemo(memo);
    } else if (paged && choice == shown + 1) {
      // Steps on by a page and wraps to the first one after the last: with 15 memos, 0 leads to 12
      // and 12 back to 0.
      first = first + kPageMemos < count ? first + kPageMemos : 0;
      turned = true;
    } else {
      // Entry 1 is the first memo of the page, so entry 2 on the page starting at 12 is memos[13].
      ShowMemo(memos[first + choice - 1]);
    }
  }
}
