// The decisions that changed and the events of each month, from the months
// the record keeps.
#include <algorithm>
#include <cmath>

#include "records/html.h"
#include "records/month_fields.h"
#include "records/teaching.h"
#include "sim/memo_subjects.h"
#include "sim/memos.h"

namespace course {
namespace {

using html::Count;
using html::Money;

std::string OnOff(double v) { return v != 0 ? "вкл." : "выкл."; }
std::string Force(double v) { return v != 0 ? "торг. служащие" : "торг. агенты"; }

// Holds references to the two months and to the output list, so it must not outlive the call that
// builds it. Each helper reads one field from both months through a pointer to member and leaves
// it to Add to append the change.
struct Compare {
  const Month& was;
  const Month& now;
  std::vector<Change>& out;

  void Add(DecisionGroup g, std::string key, std::string title, std::string from, std::string to) {
    // The change is dated by the later month, the first one in which the new value was in force.
    out.push_back({now.month, g, std::move(key), std::move(title), std::move(from), std::move(to)});
  }
  // A level kept from month to month: a change when it differs.
  void Level(DecisionGroup g, const char* key, const char* title, double Month::*v,
             std::string (*text)(double)) {
    // The stored numbers are compared exactly, not their printed texts; `text` is used only to
    // show the two values.
    if (now.*v != was.*v) Add(g, key, title, text(was.*v), text(now.*v));
  }
  // Spending that runs while it is ordered: a change when it starts or stops.
  void Running(DecisionGroup g, const char* key, const char* title, double Month::*v) {
    // Only crossing zero counts. Going from 0 to 500 gives one change, from "выкл." to "вкл.";
    // going on from 500 to 800 gives none.
    if ((now.*v > 0) != (was.*v > 0)) Add(g, key, title, OnOff(was.*v), OnOff(now.*v));
  }
  // Spending of the month alone: a decision whenever it is made.
  void Once(DecisionGroup g, const char* key, const char* title, double Month::*v) {
    // The month before is not looked at: 1000 in each of two months in a row gives two changes.
    // The old value is left empty, since the spending replaces nothing.
    if (now.*v > 0) Add(g, key, title, "", Money(now.*v));
  }
};

// Appends the changes between two months; the order of the calls below is the order of the changes
// within the month.
void Changes(const Month& was, const Month& now, std::vector<Change>& out) {
  using G = DecisionGroup;
  Compare c{was, now, out};
  c.Level(G::Price, "price", "Цена", &Month::price, Money);
  c.Level(G::Advertising, "advertising", "Реклама", &Month::advertising, Money);
  c.Level(G::Budgets, "rdBudget", "НИОКР", &Month::rdBudget, Money);
  c.Level(G::Budgets, "qualityBudget", "Контроль качества", &Month::qualityBudget, Money);
  c.Level(G::Budgets, "techBudget", "Технология", &Month::techBudget, Money);
  // These two fields hold several values each, so they are taken from the field list, which has a
  // title for every value. A changed value gets its zero-based index in the key: the second
  // overtime value becomes "overtime1".
  for (const MonthField& f : MonthFields()) {
    const std::string key = f.key;
    if (key != "reserveMonths" && key != "overtime") continue;
    const double *a = f.Values(was), *b = f.Values(now);
    for (int i = 0; i < f.Count(); ++i) {
      if (a[i] == b[i]) continue;
      const bool overtime = key == "overtime";
      // The same index picks the title, so a field here needs as many titles as it has values.
      c.Add(G::Production, key + std::to_string(i), f.titles[static_cast<size_t>(i)],
            overtime ? OnOff(a[i]) : Count(a[i]), overtime ? OnOff(b[i]) : Count(b[i]));
    }
  }
  c.Level(G::Production, "plantsOpen", "Заводы", &Month::plantsOpen, Count);
  c.Level(G::Production, "plantsClosed", "Закрытые заводы", &Month::plantsClosed, Count);
  c.Once(G::Production, "plantPurchase", "Новый завод", &Month::plantPurchase);
  c.Once(G::Production, "plantReopening", "Открытие завода", &Month::plantReopening);
  c.Running(G::Production, "supplierSearch", "Поиск поставщиков", &Month::supplierSearch);
  c.Level(G::Finance, "payablesDays", "Оплата счетов, дн.", &Month::payablesDays, Count);
  c.Level(G::Finance, "discountPct", "Скидка", &Month::discountPct, html::Percent);
  c.Once(G::Finance, "loanRepaid", "Возврат займов", &Month::loanRepaid);
  c.Level(G::Sales, "salesForce", "Сбыт", &Month::salariedSalesForce, Force);
  c.Running(G::Sales, "marketResearch", "Исследование рынка", &Month::marketResearch);
  c.Running(G::Sales, "promotion", "Продвижение товара", &Month::promotion);
}

// Sorts a memo code into the kind its event is shown under. A code not listed falls to Memo, so a
// new memo about stock, breakdowns or the bank needs a case here to stand with its kind.
EventKind KindOf(int memo) {
  switch (memo) {
    case memo::Breakthrough:
      return EventKind::Breakthrough;
    case memo::MaterialShortages:
    case memo::SemiFinishedShortages:
      return EventKind::StockOut;
    case memo::Breakdown:
    case memo::LineStopped:
    case memo::DeliveryQuality:
    case memo::DeliveriesStopped:
      return EventKind::Breakdown;
    case memo::CashCrisis:
    case memo::CreditExceeded:
    case memo::CreditLimit:
    case memo::CreditUse:
      return EventKind::Bank;
    default:
      return EventKind::Memo;
  }
}

// The wording follows the count of crisis months: 1 gives the first warning, 2 the second, 3 or
// more bankruptcy. Events calls it only when the count has risen.
const char* BankWarning(double crisisMonths) {
  if (crisisMonths >= 3) return "Банкротство: банк требует возвращения займов";
  if (crisisMonths >= 2) return "Второе предупреждение банка о превышении кредита";
  return "Предупреждение банка о превышении кредита";
}

}  // namespace

const char* DecisionGroupName(DecisionGroup g) {
  switch (g) {
    case DecisionGroup::Price: return "Цена";
    case DecisionGroup::Advertising: return "Реклама";
    case DecisionGroup::Budgets: return "Бюджеты";
    case DecisionGroup::Production: return "Производ.";
    case DecisionGroup::Finance: return "Финансы";
    case DecisionGroup::Sales: return "Сбыт";
  }
  // Reached only by a value outside the enumeration; with no default above, a compiler can warn
  // when a new group lacks its name.
  return "";
}

// Compares each month with the one before it in the record, starting from the decisions held in
// `before`.
std::vector<Change> DecisionChanges(const Course& c) {
  std::vector<Change> out;
  const Month* was = c.before ? &*c.before : nullptr;
  for (const Month& now : c.months) {
    // Without `before` the first month has nothing to be compared with: it adds no change and only
    // serves as the base for the second.
    if (was) Changes(*was, now, out);
    was = &now;
  }
  return out;
}

std::vector<Event> Events(const Course& c) {
  std::vector<Event> out;
  // Crisis months already counted when the record began are not reported again; without `before`
  // the count starts at 0.
  double crisis = c.before ? c.before->crisisMonths : 0;
  for (const Month& e : c.months) {
    std::vector<Event> month;
    if (e.lostOrders > 0)
      month.push_back({e.month, EventKind::StockOut, "Потерянные заказы: " + html::Count(e.lostOrders)});
    // Only a rise is told. Counts of 1, 2, 2, 0, 1 over five months, starting from 0, give
    // warnings in the first, second and fifth.
    if (e.crisisMonths > crisis) month.push_back({e.month, EventKind::Bank, BankWarning(e.crisisMonths)});
    // Taken over on a fall too, so that a crisis starting again after a recovery is seen as a
    // rise.
    crisis = e.crisisMonths;
    if (e.newLoans > 0) month.push_back({e.month, EventKind::Bank, "Новые займы " + Money(e.newLoans)});
    for (int code : e.memos) {
      // Lost orders are told by their number above; the reviews come every
      // month in turn, and the course summary is no event.
      if (code == memo::LostOrders || code == memo::CourseSummary || code == memo::EconomicOverview ||
          code == memo::ProductMarket || code == memo::MaterialsMarket)
        continue;
      const char* subject = MemoSubjectText(code);
      // A code whose subject is empty adds no event.
      if (*subject) month.push_back({e.month, KindOf(code), std::string("Записка: ") + subject});
    }
    // The order of the EventKind enumerators is the order shown within a month. The sort must be
    // stable to keep the order of adding inside a kind: the lost orders before the shortage memos,
    // the bank's warning before new loans and memos.
    std::stable_sort(month.begin(), month.end(),
                     [](const Event& a, const Event& b) { return a.kind < b.kind; });
    out.insert(out.end(), month.begin(), month.end());
  }
  return out;
}

}  // namespace course
