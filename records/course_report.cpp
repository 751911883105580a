// The player's course report.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

#include "data/statements.h"
#include "platform/cp866.h"
#include "records/html.h"
#include "records/report.h"
#include "records/teaching.h"

namespace course {
namespace {

using html::Esc;
using html::Money;

// The value goes into the cell as it stands, so the caller escapes any text with Esc first; label
// and id come as literals. The id is an HTML id and has to stay unique in the page, unlike the
// data-k keys of the monthly tables, which repeat in every row.
std::string Kv(const char* label, const std::string& value, const char* id) {
  return std::string("<tr><th>") + label + "</th><td id=\"" + id + "\">" + value + "</td></tr>\n";
}

// The "neg" class follows the sign of the number itself, so zero gets none. The key goes into
// data-k and names the figure, so the same figure keeps one key in whichever row it stands.
std::string MoneyCell(double v, const char* key) {
  return std::string("<td class=\"n") + (v < 0 ? " neg" : "") + "\" data-k=\"" + key + "\">" +
         Money(v) + "</td>";
}

// Escapes the text itself, unlike Kv: callers pass plain text, and text escaped beforehand would
// come out escaped twice.
std::string NumCell(const std::string& text, const char* key) {
  return std::string("<td class=\"n\" data-k=\"") + key + "\">" + Esc(text) + "</td>";
}

// Takes the calendar fields the month carries; the overload below works the date out from the
// header for months given only by number, such as those beyond the record.
std::string LabelOf(const Month& e) { return html::MonthLabel(e.year, e.monthOfYear); }

// The label of a record's month m.
std::string LabelOf(const Header& h, int m) {
  // Month 1 is the first month of baseYear, hence the shift by one: month 12 gives baseYear and
  // 12, month 14 gives baseYear + 1 and 2. Numbers below 1 have no date and get a dash; without
  // the test, month 0 would come out as month 0 of the year.
  return m < 1 ? "—" : html::MonthLabel(h.baseYear + (m - 1) / 12, (m - 1) % 12 + 1);
}

// A statement line: label and one or two amounts, each with the figure's id.
struct Row {
  // The rows are filled by position in Statements, so the order of these fields is part of every
  // table there. The pointer is kept without a copy, so the label must outlive the row, as a
  // literal does.
  const char* label;
  // The year amount is printed only in a table made with withYear; the other tables pass 0 to hold
  // its place.
  double month, year;
  // The stem of the data-figure value: "income.revenue" becomes "income.revenue.month" and
  // "income.revenue.year".
  const char* id;
  // Sets the row's "t" class, for sums and results.
  bool total = false;
  // Sets the "l" class of the label cell. As the fields go by position, an indented row has to
  // write out false for total first.
  bool indent = false;
};

// Builds one statement with its caption, head and a row per entry, in the order given. Labels and
// headings are escaped here, so callers pass plain text. withYear decides both the extra heading
// and the extra cell of each row; the two must go together or the columns shift.
std::string StatementTable(const std::string& title, const std::vector<Row>& rows,
                           bool withYear, const std::string& monthHead) {
  std::string s = "<table class=\"st\"><caption><b>" + Esc(title) + "</b></caption>";
  s += "<thead><tr><th>Статья</th><th class=\"n\">" + Esc(monthHead) + "</th>";
  if (withYear) s += "<th class=\"n\">С начала года</th>";
  s += "</tr></thead><tbody>\n";
  for (const Row& r : rows) {
    s += std::string("<tr") + (r.total ? " class=\"t\"" : "") + "><td" +
         (r.indent ? " class=\"l\"" : "") + ">" + Esc(r.label) + "</td>";
    // The suffix is ".month" even in the balance sheet, which has no year column: its cash is
    // "balance.cash.month".
    s += "<td class=\"n\" data-figure=\"" + std::string(r.id) + ".month\">" + Money(r.month) +
         "</td>";
    if (withYear)
      s += "<td class=\"n\" data-figure=\"" + std::string(r.id) + ".year\">" + Money(r.year) +
           "</td>";
    s += "</tr>\n";
  }
  return s + "</tbody></table>\n";
}

// Computes the three statements from the game record image, not from the recorded months, so they
// describe one month only: the one the image stands at. The date in the headings comes from the
// header's lastMonth instead, so the two have to belong together.
std::string Statements(const Course& c) {
  const GameRecord g = c.Record();
  const std::string when = LabelOf(c.header, c.header.lastMonth);
  const IncomeStatement is = ComputeIncomeStatement(g);
  // References into the statement above, not copies: `is` has to live as long as they are used.
  const IncomeStatement::Column &m = is.month, &y = is.year;
  std::string s = "<h2>Финансовые отчеты за последний месяц (" + Esc(when) + ")</h2>\n";
  // The one statement with two amount columns. The label of the operating row changes between loss
  // and profit by operatingMargin, and the one label serves both columns.
  s += StatementTable("СМЕТА ДОХОДОВ И РАСХОДОВ",
                      {{"Доход от продажи", m.revenue, y.revenue, "income.revenue"},
                       {"Материалы и зарплата", m.materialsAndWages, y.materialsAndWages,
                        "income.materials", false, true},
                       {"Производ. накладные расходы", m.productionOverheads,
                        y.productionOverheads, "income.productionOverheads", false, true},
                       {"Суммарные издержки производства", m.productionCosts, y.productionCosts,
                        "income.productionCosts"},
                       {"Валовая прибыль", m.grossProfit, y.grossProfit, "income.gross", true},
                       {"Административные расходы", m.administrative, y.administrative,
                        "income.administrative"},
                       {"Торговые расходы", m.selling, y.selling, "income.selling"},
                       {is.operatingMargin < 0 ? "Операционные убытки" : "Операционная прибыль",
                        m.operatingProfit, y.operatingProfit, "income.operating", true},
                       {"Прочие расходы", m.otherExpenses, y.otherExpenses, "income.other"},
                       {"Процентный доход", m.interestIncome, y.interestIncome, "income.interest"},
                       {"Прибыль до уплаты налогов", m.profitBeforeTax, y.profitBeforeTax,
                        "income.preTax", true}},
                      true, when);
  const BalanceSheet b = ComputeBalanceSheet(g);
  // This wrapper holds the balance sheet and the cash flow together; it is closed in the return at
  // the end, so a table added between them lands inside it.
  s += "<div class=\"statements\">";
  s += StatementTable(
      "СМЕТА КАПИТАЛА",
      {{"Денежные средства", b.cash, 0, "balance.cash", false, true},
       {"Счета к получению", b.receivables, 0, "balance.receivables", false, true},
       {"Товарно-материальные запасы", b.inventories, 0, "balance.inventories", false, true},
       {"Чистый основной капитал", b.fixedAssets, 0, "balance.fixedAssets", false, true},
       {"Всего активов", b.totalAssets, 0, "balance.totalAssets", true},
       {"Счета к оплате", b.payables, 0, "balance.payables", false, true},
       {"Займы", b.loans, 0, "balance.loans", false, true},
       {"Всего обязательств", b.totalLiabilities, 0, "balance.totalLiabilities", true},
       {"Акционерный капитал", b.shareCapital, 0, "balance.shareCapital", false, true},
       {"Нераспределенная прибыль", b.retainedEarnings, 0, "balance.retainedEarnings", false,
        true},
       {"Всего собственного капитала", b.totalEquity, 0, "balance.totalEquity", true},
       {"Всего пассивов", b.totalLiabilitiesAndEquity, 0, "balance.total", true}},
      false, when);
  const CashFlowReport f = ComputeCashFlow(g);
  s += StatementTable(
      "ОТЧЕТ О ДЕНЕЖНОМ ПОТОКЕ",
      {{"Денежные средства на начало месяца", f.openingCash, 0, "cash.opening"},
       {"Новые займы", f.newLoans, 0, "cash.newLoans", false, true},
       {"Поступления по счетам", f.collections, 0, "cash.collections", false, true},
       {"Процентный доход", f.interestIncome, 0, "cash.interest", false, true},
       {"Сумма поступлений", f.totalReceipts, 0, "cash.receipts", true},
       {"Общезаводские расходы", f.plantOverheads, 0, "cash.plantOverheads", false, true},
       {"Проценты и банковская комиссия", f.interestAndCharges, 0, "cash.interestPaid", false,
        true},
       {"Оплата материалов и оборудования", f.materialsAndEquipment, 0, "cash.materials", false,
        true},
       {"Заработная плата", f.wages, 0, "cash.wages", false, true},
       {"Возврат займов", f.loanRepayments, 0, "cash.repayments", false, true},
       {"Торговые расходы", f.selling, 0, "cash.selling", false, true},
       {"Сумма расходов", f.totalPayments, 0, "cash.payments", true},
       {"Чистый денежный поток", f.netCashFlow, 0, "cash.net", true},
       {"Денежные средства на конец месяца", f.closingCash, 0, "cash.closing", true}},
      false, when);
  return s + "</div>\n";
}

// "2026-01-05T14:30:12+03:00" as "2026-01-05 14:30 (+03:00)".
std::string Readable(const std::string& iso) {
  // The full form is 25 characters: 10 for the date, the T, 8 for the time and 6 for the offset.
  // Anything shorter, an empty time included, is passed through unchanged; this also keeps
  // substr(19) below from throwing on a short string.
  if (iso.size() < 25) return iso;
  // Characters 0 to 9 are the date, 11 to 15 hours and minutes, and the offset starts at 19. The
  // seconds at 17 and 18 are dropped.
  return iso.substr(0, 10) + " " + iso.substr(11, 5) + " (" + iso.substr(19) + ")";
}

// Mixes two sources: names, times and status come from the header, the figures from Summarise.
// Text from the record goes through Esc before Kv, which does not escape.
std::string SummaryTable(const Course& c) {
  const Header& h = c.header;
  const course::Summary s = Summarise(c);
  std::string months = LabelOf(h, h.startMonth) + " – " + LabelOf(h, h.endMonth);
  std::string played = std::to_string(s.monthsPlayed);
  // front() and back() may not be called on an empty vector, so the span of months is added only
  // when there is one; otherwise the count stands alone.
  if (!c.months.empty())
    played += " (" + LabelOf(c.months.front()) + " – " + LabelOf(c.months.back()) + ")";
  std::string t = "<h2>Итоги курса</h2>\n<table class=\"kv\">\n";
  t += Kv("Игрок", Esc(h.player), "sum-player");
  t += Kv("Номер в списке игроков", std::to_string(h.slot), "sum-slot");
  t += Kv("Компания", Esc(h.company), "sum-company");
  t += Kv("Деловая среда", Esc(h.environment.empty() ? "—" : h.environment), "sum-environment");
  t += Kv("Курс", Esc(months), "sum-course");
  t += Kv("Начат", Esc(Readable(h.started)), "sum-started");
  t += Kv("Последний раз", Esc(Readable(h.lastPlayed)), "sum-last");
  t += Kv("Сыграно месяцев", Esc(played), "sum-months");
  t += Kv("Итог", Esc(StatusNameRu(h.status)), "sum-status");
  t += Kv("Доход за курс", Money(s.cumRevenue), "sum-revenue");
  t += Kv("Прибыль за курс", Money(s.cumProfit), "sum-profit");
  // Left out when the warm-up is not known, since the two sums are then 0 and would read as real
  // results, and also when the game played no month by itself.
  if (s.warmUpKnown && s.warmUpMonths > 0)
    t += Kv("До начала курса (игра сама)",
            std::to_string(s.warmUpMonths) + " мес.: доход " + Money(s.warmUpRevenue) +
                ", прибыль " + Money(s.warmUpProfit),
            "sum-warmup");
  t += Kv("Денежные средства", Money(s.cash), "sum-cash");
  t += Kv("Нераспределенная прибыль", Money(s.retainedEarnings), "sum-retained");
  t += Kv("Доля рынка в начале", html::Percent(s.startSharePct), "sum-share-start");
  t += Kv("Доля рынка в конце", html::Percent(s.endSharePct), "sum-share-end");
  return t + "</table>\n";
}

// What the charts mark under their plots, and the row each kind goes in.
struct Marking {
  // A reference, not a copy: the course must outlive the Marking, and its months must not change
  // meanwhile, as `point` holds their positions.
  const Course& c;
  std::vector<Change> changes;
  std::vector<Event> events;
  // Holds the months of the record and no others. Mark looks them up with at(), which throws for a
  // change or an event dated outside them.
  std::map<int, size_t> point;  // month -> its point on the x axis

  // Gathers the changes and events once; Charts and Chronicle then read the same lists, so the
  // marks and the chronicle agree. The points are positions in c.months, the order in which Charts
  // fills its x axis.
  explicit Marking(const Course& course)
      : c(course), changes(DecisionChanges(course)), events(Events(course)) {
    for (size_t i = 0; i < c.months.size(); ++i) point[c.months[i].month] = i;
  }

  static const char* Colour(DecisionGroup g) {
    // Indexed by the value of the group, so the colours must stand in the order of DecisionGroup.
    // A group added to the enum needs a colour here: an array longer than its list is filled up
    // with null pointers.
    static const char* const kColours[kDecisionGroups] = {"#9467bd", "#ff7f0e", "#17becf",
                                                          "#8c564b", "#1f77b4", "#2ca02c"};
    return kColours[static_cast<int>(g)];
  }
  static const char* Colour(EventKind k) {
    // Memo falls through to the grey below, as would a kind without a case of its own. Neither
    // Mark nor Chronicle asks for the colour of a memo.
    switch (k) {
      case EventKind::Breakthrough: return "#2ca02c";
      case EventKind::StockOut: return "#d62728";
      case EventKind::Breakdown: return "#8c564b";
      case EventKind::Bank: return "#e377c2";
      case EventKind::Memo: break;
    }
    return "#999999";
  }

  // Marks the groups given, one row each, and the events in a last row.
  // A course with few changes has them drawn through the plot as well.
  static constexpr size_t kMostGuides = 18;
  // Appends to the chart's rows and marks and sets its guides, so it has to run before the chart
  // is handed to html::Svg. The rows appear in the order of `groups`, each even when nothing
  // changed in it, and the events row comes last.
  void Mark(html::Chart& chart, std::initializer_list<DecisionGroup> groups) const {
    std::set<size_t> decided;
    for (DecisionGroup g : groups) {
      // The index is taken before the name is added, so it is the index of the new row.
      const size_t row = chart.markRows.size();
      chart.markRows.push_back(DecisionGroupName(g));
      // Changes of one group in one month are joined into one title, which gives one mark per
      // month in a row instead of several on the same spot.
      std::map<int, std::string> titles;
      for (const Change& ch : changes) {
        if (ch.group != g) continue;
        // The lookup creates an empty text for a new month, and emptiness then tells the first
        // change, which gets the month's label, from later ones, which get "; ". Two changes give
        // "label: first; second".
        std::string& t = titles[ch.month];
        t += (t.empty() ? LabelOf(c.header, ch.month) + ": " : "; ") + ChangeText(ch);
      }
      for (const auto& [month, title] : titles) {
        chart.marks.push_back({point.at(month), row, Colour(g), title});
        // A set of points: a month in which three groups changed counts once towards the limit on
        // guides.
        decided.insert(point.at(month));
      }
    }
    // 18 distinct months still get their guides; with 19 the chart gets none rather than a part of
    // them. Months with events alone add no guide.
    if (decided.size() <= kMostGuides) chart.guides.assign(decided.begin(), decided.end());
    const size_t row = chart.markRows.size();
    chart.markRows.push_back("События");
    std::map<int, std::pair<EventKind, std::string>> titles;
    for (const Event& e : events) {
      // Memos are left to the chronicle; they get no mark in the charts.
      if (e.kind == EventKind::Memo) continue;
      // Inserts only for the first event of a month, so that event also fixes the colour of the
      // mark; later ones add their text to the title and leave the kind alone.
      auto [it, first] = titles.try_emplace(e.month, e.kind, LabelOf(c.header, e.month) + ": ");
      it->second.second += (first ? "" : "; ") + e.text;
    }
    for (const auto& [month, what] : titles)
      chart.marks.push_back({point.at(month), row, Colour(what.first), what.second});
  }

  // A change without an old value reads "title new", any other "title old → new". The text is
  // plain, not escaped: Chronicle escapes it for its list.
  static std::string ChangeText(const Change& ch) {
    return ch.title + (ch.from.empty() ? " " + ch.to : " " + ch.from + " → " + ch.to);
  }
};

// Builds parallel series, one value per recorded month in the order of c.months, so that index i
// means the same month in each series, in the labels and in marking.point. Skipping a month in one
// of them would shift its line against the marks.
std::string Charts(const Course& c, const Marking& marking) {
  if (c.months.empty()) return "<p>Ни одного месяца не сыграно: графиков нет.</p>\n";
  std::vector<std::string> x;
  std::vector<double> revenue, profit, share, competitor, price, cash, loans, stock, sold, inv;
  for (const Month& e : c.months) {
    x.push_back(LabelOf(e));
    revenue.push_back(e.revenue);
    profit.push_back(e.profit);
    share.push_back(e.marketSharePct);
    competitor.push_back(e.competitorPrice);
    price.push_back(e.price);
    cash.push_back(e.cash);
    loans.push_back(e.loans);
    // Only the first of the seven stocks is drawn, the one the chart calls finished goods; the
    // results table shows the same one.
    stock.push_back(e.stock[0]);
    sold.push_back(e.unitsSold);
    inv.push_back(e.inventoryValue);
  }
  using G = DecisionGroup;
  std::string s = "<h2>Графики курса</h2>\n";
  s += "<p class=\"note\">Под каждым графиком отмечены месяцы, в которые менялись решения "
       "(по строкам: какие), и события месяца; подробности — при наведении и в хронике курса.</p>\n";
  html::Chart money{"Доход и прибыль", "$", "", x,
                    {{"Доход", "#1f77b4", revenue}, {"Прибыль", "#d62728", profit}}};
  // All six groups are marked here, as any decision may bear on revenue and profit; the charts
  // below mark only a selection. Mark adds the events row to each of them.
  marking.Mark(money, {G::Price, G::Advertising, G::Budgets, G::Production, G::Finance, G::Sales});
  s += html::Svg(money);
  // Two units share this chart: the market share in percent and both prices in dollars.
  html::Chart market{"Доля рынка и цена конкурента", "%", "$", x,
                     {{"Доля рынка, %", "#2ca02c", share},
                      {"Цена конкурента", "#ff7f0e", competitor, true},
                      {"Наша цена", "#9467bd", price, true, true}}};
  marking.Mark(market, {G::Price, G::Advertising, G::Budgets, G::Sales});
  s += html::Svg(market);
  html::Chart funds{"Денежные средства и займы", "$", "", x,
                    {{"Денежные средства", "#1f77b4", cash}, {"Займы", "#d62728", loans}}};
  marking.Mark(funds, {G::Finance, G::Production});
  s += html::Svg(funds);
  html::Chart goods{"Запасы и объем продаж", "шт.", "$", x,
                    {{"Объем продаж, шт.", "#2ca02c", sold},
                     {"Запас готовой продукции, шт.", "#8c564b", stock},
                     {"Товарно-материальные запасы, $", "#7f7f7f", inv, true, true}}};
  marking.Mark(goods, {G::Production, G::Price});
  s += html::Svg(goods);
  return s;
}

// The cost lines of the income statement month by month, and their sums.
std::string MoneyWent(const Course& c) {
  // A cost line is a pointer to the field of Month that holds it. The one table below drives the
  // check for missing costs, the chart lines, the rows and the total, so a cost added there
  // reaches all of them.
  struct Cost {
    const char* title;
    double Month::*value;
    const char* colour;
  };
  static const Cost kCosts[] = {
      {"Материалы и зарплата", &Month::materialsAndWages, "#1f77b4"},
      {"Производ. накладные расходы", &Month::productionOverheads, "#8c564b"},
      {"Административные расходы", &Month::administrative, "#9467bd"},
      {"Торговые расходы", &Month::selling, "#ff7f0e"},
      {"Прочие расходы", &Month::otherExpenses, "#d62728"},
  };
  // An empty text, not a message; the caller still writes the section around it.
  if (c.months.empty()) return "";
  std::string s = "<h2>Куда ушли деньги</h2>\n";
  // Months of older records have 0 in these fields. One non-zero cost in any month is enough to
  // show the section; if all are 0 a note explains it instead of a table of zeros.
  bool any = false;
  for (const Month& e : c.months)
    for (const Cost& k : kCosts) any |= e.*k.value != 0;
  if (!any)
    return s + "<p>В записи этого курса нет статей расходов по месяцам (запись более "
               "ранней версии программы).</p>\n";
  std::vector<std::string> x;
  for (const Month& e : c.months) x.push_back(LabelOf(e));
  html::Chart chart{"Расходы по месяцам", "$", "", x, {}};
  // Interest is kept apart from revenue because the shares in the table are of sales revenue
  // alone. It comes back in the last row: revenue 1000, costs 900 and interest 20 give a profit of
  // 120.
  double revenue = 0, total = 0, interest = 0;
  for (const Month& e : c.months) {
    revenue += e.revenue;
    interest += e.interestIncome;
  }
  std::string rows;
  for (const Cost& k : kCosts) {
    std::vector<double> v;
    double sum = 0;
    for (const Month& e : c.months) {
      v.push_back(e.*k.value);
      sum += e.*k.value;
    }
    total += sum;
    chart.lines.push_back({k.title, k.colour, v});
    // The share is of the revenue of the same months: a cost of 50 on a revenue of 200 prints as
    // 25 percent. Without revenue a dash stands in its place, which avoids dividing by zero.
    rows += std::string("<tr><td>") + k.title + "</td><td class=\"n\">" + Money(sum) +
            "</td><td class=\"n\">" + (revenue > 0 ? html::Percent(100 * sum / revenue) : "—") +
            "</td></tr>\n";
  }
  s += html::Svg(chart);
  s += "<table class=\"st\" id=\"costs\"><thead><tr><th>Статья расходов</th>"
       "<th class=\"n\">За сыгранные месяцы</th><th class=\"n\">Доля дохода</th></tr></thead>"
       "<tbody>\n" + rows;
  s += "<tr class=\"t\"><td>Всего расходов</td><td class=\"n\">" + Money(total) +
       "</td><td class=\"n\">" + (revenue > 0 ? html::Percent(100 * total / revenue) : "—") +
       "</td></tr>\n<tr><td>Доход от продажи</td><td class=\"n\">" + Money(revenue) +
       "</td><td></td></tr>\n<tr><td>Процентный доход</td><td class=\"n\">" + Money(interest) +
       "</td><td></td></tr>\n";
  // What the sales and the interest leave after the costs: the course's profit.
  s += "<tr class=\"t\"><td>Прибыль (доход − расходы + проценты)</td>" +
       MoneyCell(revenue - total + interest, "costsProfit") + "<td></td></tr>\n</tbody></table>\n";
  return s;
}

// The months in which anything was decided or happened, in order.
std::string Chronicle(const Course& c, const Marking& marking) {
  std::map<int, std::string> decided, happened, memos;
  for (const Change& ch : marking.changes)
    decided[ch.month] += "<li>" + Esc(Marking::ChangeText(ch)) + "</li>";
  for (const Event& e : marking.events) {
    if (e.kind == EventKind::Memo) {
      std::string& m = memos[e.month];
      // Drops the first word of the memo's text, up to the first space. Without a space find gives
      // npos, npos + 1 wraps to 0, and the whole text is kept.
      m += (m.empty() ? "" : "; ") + Esc(e.text.substr(e.text.find(' ') + 1));
    } else {
      happened[e.month] += "<li style=\"border-color:" + std::string(Marking::Colour(e.kind)) +
                           "\">" + Esc(e.text) + "</li>";
    }
  }
  std::string s = "<h2>Хроника курса</h2>\n";
  if (decided.empty() && happened.empty() && memos.empty())
    return s + "<p>Ни решений, ни событий в записанных месяцах.</p>\n";
  s += "<p class=\"note\">Месяцы, в которые менялись решения или что-то случилось; обзоры рынков, "
       "которые приходят каждый месяц по очереди, не перечислены.";
  // Without the decisions in force before the record began, the first month has nothing to be
  // compared with, so the report says so rather than let its empty cell read as no change.
  if (!c.before)
    s += " Решения первого месяца не с чем сравнить: запись начата программой более ранней версии.";
  s += "</p>\n";
  s += "<table class=\"chronicle\" id=\"chronicle\"><thead><tr><th>Месяц</th><th>Решения</th>"
       "<th>События</th><th>Записки</th></tr></thead><tbody>\n";
  for (const Month& e : c.months) {
    const int m = e.month;
    // count() looks without inserting. Once one of the three has an entry, [] in the row below
    // gives an empty text for the others, so each cell is still written.
    if (!decided.count(m) && !happened.count(m) && !memos.count(m)) continue;
    s += "<tr data-month=\"" + std::to_string(m) + "\"><td>" + Esc(LabelOf(e)) +
         "</td><td><ul>" + decided[m] + "</ul></td><td><ul class=\"ev\">" + happened[m] +
         "</ul></td><td class=\"memos\">" + memos[m] + "</td></tr>\n";
  }
  return s + "</tbody></table>\n";
}

// The figures compared: the student's, the automatic players', the class's.
struct Figures {
  // The id becomes the row's data-who; "student" is the value Comparison looks for to highlight
  // the player's own row.
  std::string who, id;
  int months = 0;
  std::string status;
  double revenue = 0, profit = 0, cash = 0, retained = 0, share = 0;
};

// Puts the student and the automatic players through the same Summarise, so their rows are
// comparable. The braces fill Figures by position and depend on the order of its fields.
Figures FiguresOfCourse(const std::string& who, const std::string& id, const Course& c) {
  const Summary s = Summarise(c);
  return {who, id, s.monthsPlayed, StatusNameRu(c.header.status), s.cumRevenue, s.cumProfit,
          s.cash, s.retainedEarnings, s.endSharePct};
}

// The running sum of profit, one slot for each month from first to last; last must not be below
// first. Slots of months the course does not have stay NaN, so they are not taken for a profit of
// 0. For months 3 to 6 and profits 10, 20 and -5 in 3, 4 and 5 the result is 10, 30, 25, NaN.
std::vector<double> CumulativeProfit(const Course& c, int first, int last) {
  std::vector<double> v(static_cast<size_t>(last - first + 1), std::nan(""));
  double sum = 0;
  for (const Month& e : c.months) {
    sum += e.profit;
    // A month outside the range still counts in the sum but has no slot to be written to.
    if (e.month >= first && e.month <= last) v[static_cast<size_t>(e.month - first)] = sum;
  }
  return v;
}

// A course that ended before its last month (bankrupt, or left) against the
// automatic players over the months it has.
std::string SameMonths(const Course& c, const std::vector<AutoCourse>& autos) {
  // A course played to its last month needs no such note, and without months there is no last
  // month to compare at.
  if (c.months.empty() || c.header.status == Status::Over) return "";
  const int last = c.months.back().month;
  // Compares by month number, not by position, so courses of different length are cut at the same
  // date.
  auto profitTo = [last](const Course& course) {
    double sum = 0;
    for (const Month& e : course.months)
      if (e.month <= last) sum += e.profit;
    return sum;
  };
  std::string parts;
  for (const AutoCourse& a : autos) {
    // Only automatic courses that went on after the student's last month are named. With 20 as
    // that month, one that ended in 20 is left out and one that reached 21 is summed up to 20.
    if (a.course.months.empty() || a.course.months.back().month <= last) continue;
    // The name is cut after its first space, as the memo text is in Chronicle; a name without a
    // space stays whole. The parts are plain text here and are escaped together below.
    parts += std::string(parts.empty() ? "" : ", ") + a.nameRu.substr(a.nameRu.find(' ') + 1) + " — " +
             Money(profitTo(a.course));
  }
  if (parts.empty()) return "";
  return "<p class=\"note\" id=\"same-months\">Ваш курс кончился в " + Esc(LabelOf(c.header, last)) +
         " (" + Esc(StatusNameRu(c.header.status)) + "). Прибыль за те же месяцы: ваша — " +
         Money(profitTo(c)) + ", " + Esc(parts) + ".</p>\n";
}

std::string Comparison(const Course& c, const std::vector<AutoCourse>& autos,
                       const ClassFigures* group) {
  std::string s = "<h2>Сравнение</h2>\n";
  // Nothing to set beside the student. An origin without automatic courses is reported as a
  // damaged start, no origin as a course continued from a save or written by an older program.
  // With class figures alone the table is still made.
  if (autos.empty() && !group)
    return s + (c.origin ? "<p>Сравнить не с чем: начало курса в записи повреждено.</p>\n"
                         : "<p>Сравнить не с чем: в записи нет начала курса (курс продолжен из "
                           "сохраненной игры или записан программой более ранней версии).</p>\n");
  // The student always comes first, then the automatic players in the order given.
  std::vector<Figures> rows{FiguresOfCourse("Вы (" + c.header.player + ")", "student", c)};
  for (const AutoCourse& a : autos) rows.push_back(FiguresOfCourse(a.nameRu, a.name, a.course));
  s += "<table class=\"months compare\" id=\"compare\"><thead><tr><th></th>"
       "<th class=\"n\">Месяцев</th><th>Итог</th><th class=\"n\">Доход за курс</th>"
       "<th class=\"n\">Прибыль за курс</th><th class=\"n\">Денежные средства</th>"
       "<th class=\"n\">Нераспр. прибыль</th><th class=\"n\">Доля в конце</th></tr></thead>"
       "<tbody>\n";
  // Shared by the single courses and the class rows, so that both keep the same five columns in
  // the order of the heading.
  auto cells = [](double revenue, double profit, double cash, double retained, double share) {
    return MoneyCell(revenue, "revenue") + MoneyCell(profit, "profit") + MoneyCell(cash, "cash") +
           MoneyCell(retained, "retained") + NumCell(html::Percent(share), "share");
  };
  for (const Figures& f : rows)
    s += "<tr data-who=\"" + f.id + "\"" + (f.id == "student" ? " class=\"t\"" : "") + "><th>" +
         Esc(f.who) + "</th><td class=\"n\" data-k=\"months\">" + std::to_string(f.months) +
         "</td><td data-k=\"status\">" + Esc(f.status) + "</td>" +
         cells(f.revenue, f.profit, f.cash, f.retained, f.share) + "</tr>\n";
  // The class may be missing (null) or have no courses; either way its rows and its note are left
  // out.
  if (group && group->courses > 0) {
    const ClassFigures& g = *group;
    const std::string n = std::to_string(g.courses);
    // Each row is one statistic of the class: q.at points to its member, and applying it to each
    // figure's spread picks the same statistic in all five columns. They are taken figure by
    // figure, so a row need not describe any one student.
    for (const SpreadRow& q : SpreadRows())
      s += "<tr data-who=\"" + std::string(q.id) + "\" class=\"group\"><th>Группа, " + q.name +
           "</th><td class=\"n\">" + n + " курс.</td><td></td>" +
           cells(g.revenue.*q.at, g.profit.*q.at, g.cash.*q.at, g.retained.*q.at,
                 g.endShare.*q.at) +
           "</tr>\n";
  }
  s += "</tbody></table>\n";
  if (!autos.empty())
    s += "<p class=\"note\">Автоигроки сыграли тот же курс — та же деловая среда, тот же рынок и "
         "те же случайные события с первого месяца — своими правилами: «ровный» держит цену у "
         "цены конкурента и тратит на бюджеты долю дохода, «пассивный» не принимает никаких "
         "решений. Они играют курс до конца (или до банкротства).</p>\n";
  s += SameMonths(c, autos);
  if (group && group->courses > 0)
    s += "<p class=\"note\">Группа: последний курс каждого ученика; квартили делят курсы группы на "
         "четыре равные части.</p>\n";
  // The class has no course of its own to draw, so the chart needs automatic players, and front()
  // below needs at least one month.
  if (autos.empty() || c.months.empty()) return s;
  // The axis is widened to hold every course shown: if the student has months 4 to 20 and an
  // automatic player 4 to 40, it runs from 4 to 40 and the student's line has no figures after 20.
  int first = c.months.front().month, last = c.months.back().month;
  for (const AutoCourse& a : autos)
    if (!a.course.months.empty()) {
      first = std::min(first, a.course.months.front().month);
      last = std::max(last, a.course.months.back().month);
    }
  std::vector<std::string> x;
  // Labels come from the header by month number, since the axis may run past the student's own
  // months.
  for (int m = first; m <= last; ++m) x.push_back(LabelOf(c.header, m));
  html::Chart chart{"Накопленная прибыль за сыгранные месяцы", "$", "", x,
                    {{"Вы", "#d62728", CumulativeProfit(c, first, last)}}};
  const char* const kColours[] = {"#1f77b4", "#7f7f7f"};
  // The colours alternate, so a third automatic player would get the first one's colour again.
  for (size_t i = 0; i < autos.size(); ++i)
    chart.lines.push_back({autos[i].nameRu, kColours[i % 2], CumulativeProfit(autos[i].course, first, last),
                           false, true});
  return s + html::Svg(chart);
}

// Any value but 0 counts as on.
std::string YesNo(double v) { return v != 0 ? "да" : "нет"; }

// Joins the seven reserves with slashes in the order of the array, the separator before each but
// the first.
std::string Reserves(const Month& e) {
  std::string s;
  for (size_t i = 0; i < e.reserveMonths.size(); ++i) {
    if (i) s += '/';
    s += html::Count(e.reserveMonths[i]);
  }
  return s;
}

std::string Tables(const Course& c) {
  // The wide tables print on landscape pages.
  std::string s = "<section class=\"wide\"><h2 class=\"pagebreak\">Решения по месяцам</h2>\n";
  // The headings here and the cells in the loop are matched by position alone; a new column has to
  // be added to both at the same place. plantPurchase and plantReopening have no column.
  s += "<table class=\"months\" id=\"decisions\"><thead><tr><th>Месяц</th>"
       "<th class=\"n\">Цена</th><th class=\"n\">Реклама</th><th class=\"n\">НИОКР</th>"
       "<th class=\"n\">Контроль качества</th><th class=\"n\">Технология</th><th>Сбыт</th>"
       "<th class=\"n\">Оплата счетов, дн.</th><th class=\"n\">Скидка, %</th>"
       "<th>Резервы, мес.</th><th>Сверхурочные</th><th class=\"n\">Заводы (закр.)</th>"
       "<th class=\"n\">Возврат займов</th><th class=\"n\">Поиск поставщиков</th>"
       "<th class=\"n\">Исслед. рынка</th><th class=\"n\">Продвижение</th></tr></thead><tbody>\n";
  for (const Month& e : c.months) {
    s += "<tr data-month=\"" + std::to_string(e.month) + "\"><td>" + Esc(LabelOf(e)) + "</td>";
    s += MoneyCell(e.price, "price") + MoneyCell(e.advertising, "advertising") +
         MoneyCell(e.rdBudget, "rdBudget") + MoneyCell(e.qualityBudget, "qualityBudget") +
         MoneyCell(e.techBudget, "techBudget");
    s += std::string("<td data-k=\"salesForce\">") +
         (e.salariedSalesForce != 0 ? "торг. служ." : "торг. агенты") + "</td>";
    s += NumCell(html::Count(e.payablesDays), "payablesDays") +
         NumCell(html::Percent(e.discountPct), "discountPct");
    s += "<td data-k=\"reserves\">" + Reserves(e) + "</td>";
    s += "<td data-k=\"overtime\">" + YesNo(e.overtime[0]) + "/" + YesNo(e.overtime[1]) + "/" +
         YesNo(e.overtime[2]) + "</td>";
    // Open plants with the closed ones in brackets, such as "3 (1)", in one cell under one key.
    s += NumCell(html::Count(e.plantsOpen) + " (" + html::Count(e.plantsClosed) + ")", "plants");
    s += MoneyCell(e.loanRepaid, "loanRepaid") + MoneyCell(e.supplierSearch, "supplierSearch") +
         MoneyCell(e.marketResearch, "marketResearch") + MoneyCell(e.promotion, "promotion");
    s += "</tr>\n";
  }
  s += "</tbody></table>\n";

  s += "<h2>Результаты по месяцам</h2>\n";
  // As above, the order of the headings has to match that of the cells in the loop below. The rows
  // carry the same data-month as the decisions table, so the two can be matched by month.
  s += "<table class=\"months\" id=\"results\"><thead><tr><th>Месяц</th>"
       "<th class=\"n\">Доход</th><th class=\"n\">Прибыль</th>"
       "<th class=\"n\">Прибыль с нач. года</th><th class=\"n\">Денежные средства</th>"
       "<th class=\"n\">Неиспольз. кредит</th><th class=\"n\">Прогноз ден. потока</th>"
       "<th class=\"n\">Объем продаж</th><th class=\"n\">Доля рынка</th>"
       "<th class=\"n\">Заказы</th><th class=\"n\">Повторные</th><th class=\"n\">Потерянные</th>"
       "<th class=\"n\">Запас продукции</th><th class=\"n\">Удовлетв.</th>"
       "<th class=\"n\">Уникальн.</th><th class=\"n\">Цена конкурента</th>"
       "<th class=\"n\">Займы</th></tr></thead><tbody>\n";
  for (const Month& e : c.months) {
    s += "<tr data-month=\"" + std::to_string(e.month) + "\"><td>" + Esc(LabelOf(e)) + "</td>";
    s += MoneyCell(e.revenue, "revenue") + MoneyCell(e.profit, "profit") +
         MoneyCell(e.profitYtd, "profitYtd") + MoneyCell(e.cash, "cash") +
         MoneyCell(e.unusedCredit, "unusedCredit") +
         MoneyCell(e.projectedCashFlow, "projectedCashFlow");
    s += NumCell(html::Count(e.unitsSold), "unitsSold") +
         NumCell(html::Percent(e.marketSharePct), "marketSharePct") +
         NumCell(html::Count(e.orders), "orders") +
         NumCell(html::Count(e.repeatOrders), "repeatOrders") +
         NumCell(html::Count(e.lostOrders), "lostOrders") +
         NumCell(html::Count(e.stock[0]), "stock0") +
         NumCell(html::Count(e.satisfaction), "satisfaction") +
         NumCell(html::Count(e.uniqueness), "uniqueness");
    s += MoneyCell(e.competitorPrice, "competitorPrice") + MoneyCell(e.loans, "loans");
    s += "</tr>\n";
  }
  return s + "</tbody></table></section>\n";
}

}  // namespace

// Makes the whole page as one text, from PageStart to PageEnd. `group` may be null: the report
// then compares with the automatic players only.
std::string CourseReport(const Course& c, const ClassFigures* group) {
  const Header& h = c.header;
  std::string s = html::PageStart("Отчет о курсе: " + h.player);
  s += "<h1>Отчет о курсе</h1>\n<p class=\"sub\">" + Esc(h.player) + " — " + Esc(h.company) +
       "</p>\n";
  // Each part a section of its own, so that a part can be shown alone.
  auto part = [&s](const char* id, const std::string& html) {
    // The content is inserted as HTML, so each part does its own escaping. The id belongs to the
    // section alone, and the tables inside use other ids.
    s += std::string("<section id=\"") + id + "\">\n" + html + "</section>\n";
  };
  part("part-summary", SummaryTable(c));
  // The automatic courses are made for this call only; no other part uses them.
  part("part-compare", Comparison(c, PlayAutomatic(c), group));
  part("part-statements", Statements(c));
  // Built once for the two parts that need it, the charts and the chronicle; it refers to c, which
  // outlives it here.
  const Marking marking(c);
  part("part-charts", Charts(c, marking));
  part("part-costs", MoneyWent(c));
  part("part-chronicle", Chronicle(c, marking));
  // Not passed through `part`: Tables writes a section of its own, with the class for wide pages.
  s += Tables(c);
  // The versions named are those this code writes, taken from the constants, not read from the
  // course at hand.
  s += "<footer>Запись курса: формат " + std::string(kFormatName) + ", версия " +
       std::to_string(kFormatVersion) + "." + std::to_string(kFormatMinor) + ". Суммы в долларах; доли рынка в процентах.</footer>\n";
  return s + html::PageEnd();
}

}  // namespace course
