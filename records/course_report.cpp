// The player's course report.
#include <cstring>

#include "data/statements.h"
#include "platform/cp866.h"
#include "records/html.h"
#include "records/report.h"

namespace course {
namespace {

using html::Esc;
using html::Money;

std::string Kv(const char* label, const std::string& value, const char* id) {
  return std::string("<tr><th>") + label + "</th><td id=\"" + id + "\">" + value + "</td></tr>\n";
}

std::string MoneyCell(double v, const char* key) {
  return std::string("<td class=\"n") + (v < 0 ? " neg" : "") + "\" data-k=\"" + key + "\">" +
         Money(v) + "</td>";
}

std::string NumCell(const std::string& text, const char* key) {
  return std::string("<td class=\"n\" data-k=\"") + key + "\">" + Esc(text) + "</td>";
}

std::string LabelOf(const Month& e) { return html::MonthLabel(e.year, e.monthOfYear); }

// The label of a record's month m.
std::string LabelOf(const Header& h, int m) {
  return m < 1 ? "—" : html::MonthLabel(h.baseYear + (m - 1) / 12, (m - 1) % 12 + 1);
}

// A statement line: label and one or two amounts, each with the figure's id.
struct Row {
  const char* label;
  double month, year;
  const char* id;
  bool total = false;
  bool indent = false;
};

std::string StatementTable(const std::string& title, const std::vector<Row>& rows,
                           bool withYear, const std::string& monthHead) {
  std::string s = "<table class=\"st\"><caption><b>" + Esc(title) + "</b></caption>";
  s += "<thead><tr><th>Статья</th><th class=\"n\">" + Esc(monthHead) + "</th>";
  if (withYear) s += "<th class=\"n\">С начала года</th>";
  s += "</tr></thead><tbody>\n";
  for (const Row& r : rows) {
    s += std::string("<tr") + (r.total ? " class=\"t\"" : "") + "><td" +
         (r.indent ? " class=\"l\"" : "") + ">" + Esc(r.label) + "</td>";
    s += "<td class=\"n\" data-figure=\"" + std::string(r.id) + ".month\">" + Money(r.month) +
         "</td>";
    if (withYear)
      s += "<td class=\"n\" data-figure=\"" + std::string(r.id) + ".year\">" + Money(r.year) +
           "</td>";
    s += "</tr>\n";
  }
  return s + "</tbody></table>\n";
}

std::string Statements(const Course& c) {
  const GameRecord g = c.Record();
  const std::string when = LabelOf(c.header, c.header.lastMonth);
  const IncomeStatement is = ComputeIncomeStatement(g);
  const IncomeStatement::Column &m = is.month, &y = is.year;
  std::string s = "<h2>Финансовые отчеты за последний месяц (" + Esc(when) + ")</h2>\n";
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
  if (iso.size() < 25) return iso;
  return iso.substr(0, 10) + " " + iso.substr(11, 5) + " (" + iso.substr(19) + ")";
}

std::string SummaryTable(const Course& c) {
  const Header& h = c.header;
  const course::Summary s = Summarise(c);
  std::string months = LabelOf(h, h.startMonth) + " – " + LabelOf(h, h.endMonth);
  std::string played = std::to_string(s.monthsPlayed);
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

std::string Charts(const Course& c) {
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
    stock.push_back(e.stock[0]);
    sold.push_back(e.unitsSold);
    inv.push_back(e.inventoryValue);
  }
  std::string s = "<h2>Графики курса</h2>\n";
  s += html::Svg({"Доход и прибыль", "$", "", x,
                  {{"Доход", "#1f77b4", revenue}, {"Прибыль", "#d62728", profit}}});
  s += html::Svg({"Доля рынка и цена конкурента", "%", "$", x,
                  {{"Доля рынка, %", "#2ca02c", share},
                   {"Цена конкурента", "#ff7f0e", competitor, true},
                   {"Наша цена", "#9467bd", price, true, true}}});
  s += html::Svg({"Денежные средства и займы", "$", "", x,
                  {{"Денежные средства", "#1f77b4", cash}, {"Займы", "#d62728", loans}}});
  s += html::Svg({"Запасы и объем продаж", "шт.", "$", x,
                  {{"Объем продаж, шт.", "#2ca02c", sold},
                   {"Запас готовой продукции, шт.", "#8c564b", stock},
                   {"Товарно-материальные запасы, $", "#7f7f7f", inv, true, true}}});
  return s;
}

std::string YesNo(double v) { return v != 0 ? "да" : "нет"; }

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
    s += NumCell(html::Count(e.plantsOpen) + " (" + html::Count(e.plantsClosed) + ")", "plants");
    s += MoneyCell(e.loanRepaid, "loanRepaid") + MoneyCell(e.supplierSearch, "supplierSearch") +
         MoneyCell(e.marketResearch, "marketResearch") + MoneyCell(e.promotion, "promotion");
    s += "</tr>\n";
  }
  s += "</tbody></table>\n";

  s += "<h2>Результаты по месяцам</h2>\n";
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

std::string CourseReport(const Course& c) {
  const Header& h = c.header;
  std::string s = html::PageStart("Отчет о курсе: " + h.player);
  s += "<h1>Отчет о курсе</h1>\n<p class=\"sub\">" + Esc(h.player) + " — " + Esc(h.company) +
       "</p>\n";
  s += SummaryTable(c);
  s += Statements(c);
  s += Charts(c);
  s += Tables(c);
  s += "<footer>Запись курса: формат " + std::string(kFormatName) + ", версия " +
       std::to_string(kFormatVersion) + "." + std::to_string(kFormatMinor) + ". Суммы в долларах; доли рынка в процентах.</footer>\n";
  return s + html::PageEnd();
}

}  // namespace course
