/*
 * Holds the table that ties each stored figure of a Month to its key in the record, its kind and
 * its titles. The writer and the reader of the record both loop over this table, so one entry
 * serves both directions and they cannot drift apart. The two helpers build entries for single
 * values, while arrays are spelled out with a function that returns their data. The table is built
 * on first use and then shared by all callers.
 */
#include "records/month_fields.h"

namespace course {
namespace {

// An entry for a single number, reached through a pointer to member; the null stands where array
// entries have their function, and the count is 1.
MonthField One(const char* key, FieldKind kind, double Month::*value, const char* title) {
  return {key, kind, value, nullptr, 1, {title}};
}

// Like One, but always money and with the closing flag set. MonthFrom lets such a field be absent,
// where an absent field built by One makes the whole record unreadable. A field introduced after
// records exist therefore belongs here.
MonthField Added(const char* key, double Month::*value, const char* title) {
  return {key, FieldKind::Money, value, nullptr, 1, {title}, true};
}

}  // namespace

// The order here is the order of keys in a written month line. Reading goes by key, so moving an
// entry is harmless to existing records, but renaming a key is not. For arrays the count is part
// of the format: "stock" is written as seven numbers, and a line with six is refused. Keep the
// count, the number of titles and the size of the array in Month equal.
const std::vector<MonthField>& MonthFields() {
  using K = FieldKind;
  // A local static is initialised once, on the first call, even if several threads arrive
  // together.
  static const std::vector<MonthField> kFields = {
      One("price", K::Money, &Month::price, "Цена"),
      One("rdBudget", K::Money, &Month::rdBudget, "НИОКР"),
      One("qualityBudget", K::Money, &Month::qualityBudget, "Контроль качества"),
      One("techBudget", K::Money, &Month::techBudget, "Технология"),
      One("advertising", K::Money, &Month::advertising, "Реклама"),
      One("salesForce", K::SalesForce, &Month::salariedSalesForce, "Сбыт"),
      One("salesSalaries", K::Money, &Month::salesSalaries, "Зарплата торг. служ."),
      One("payablesDays", K::Number, &Month::payablesDays, "Оплата счетов, дн."),
      One("discountPct", K::Percent, &Month::discountPct, "Скидка, %"),
      {"reserveMonths", K::Number, nullptr, [](Month& m) { return m.reserveMonths.data(); }, 7,
       {"Резерв продукции, мес.", "Резерв п/ф A, мес.", "Резерв п/ф B, мес.",
        "Резерв материала 1, мес.", "Резерв материала 2, мес.", "Резерв материала 3, мес.",
        "Резерв материала 4, мес."}},
      {"overtime", K::Number, nullptr, [](Month& m) { return m.overtime.data(); }, 3,
       {"Сверхурочные: продукция", "Сверхурочные: п/ф A", "Сверхурочные: п/ф B"}},
      One("plantsOpen", K::Number, &Month::plantsOpen, "Заводы"),
      One("plantsClosed", K::Number, &Month::plantsClosed, "Закрытые заводы"),
      One("plantPurchase", K::Money, &Month::plantPurchase, "Новый завод"),
      One("plantReopening", K::Money, &Month::plantReopening, "Открытие завода"),
      One("loanRepaid", K::Money, &Month::loanRepaid, "Возврат займов"),
      One("supplierSearch", K::Money, &Month::supplierSearch, "Поиск поставщиков"),
      One("marketResearch", K::Money, &Month::marketResearch, "Исследование рынка"),
      One("promotion", K::Money, &Month::promotion, "Продвижение товара"),
      One("revenue", K::Money, &Month::revenue, "Доход"),
      One("profit", K::Money, &Month::profit, "Прибыль"),
      One("profitYtd", K::Money, &Month::profitYtd, "Прибыль с нач. года"),
      One("cash", K::Money, &Month::cash, "Денежные средства"),
      One("unusedCredit", K::Money, &Month::unusedCredit, "Неиспольз. кредит"),
      One("projectedCashFlow", K::Money, &Month::projectedCashFlow, "Прогноз ден. потока"),
      One("unitsSold", K::Number, &Month::unitsSold, "Объем продаж"),
      One("marketSharePct", K::Percent, &Month::marketSharePct, "Доля рынка, %"),
      One("orders", K::Number, &Month::orders, "Заказы"),
      One("repeatOrders", K::Number, &Month::repeatOrders, "Повторные заказы"),
      One("lostOrders", K::Number, &Month::lostOrders, "Потерянные заказы"),
      {"stock", K::Number, nullptr, [](Month& m) { return m.stock.data(); }, 7,
       {"Запас продукции", "Запас п/ф A", "Запас п/ф B", "Запас материала 1", "Запас материала 2",
        "Запас материала 3", "Запас материала 4"}},
      One("satisfaction", K::Number, &Month::satisfaction, "Удовлетворенность"),
      One("uniqueness", K::Number, &Month::uniqueness, "Уникальность"),
      One("competitorPrice", K::Money, &Month::competitorPrice, "Цена конкурента"),
      One("marketDemand", K::Number, &Month::marketDemand, "Рыночный спрос"),
      One("loans", K::Money, &Month::loans, "Займы"),
      One("receivables", K::Money, &Month::receivables, "Счета к получению"),
      One("payables", K::Money, &Month::payables, "Счета к оплате"),
      One("inventoryValue", K::Money, &Month::inventoryValue, "Товарно-материальные запасы"),
      One("retainedEarnings", K::Money, &Month::retainedEarnings, "Нераспределенная прибыль"),
      One("crisisMonths", K::Number, &Month::crisisMonths, "Месяцев кризиса"),
      Added("newLoans", &Month::newLoans, "Новые займы"),
      Added("materialsAndWages", &Month::materialsAndWages, "Материалы и зарплата"),
      Added("productionOverheads", &Month::productionOverheads, "Производ. накладные расходы"),
      Added("administrative", &Month::administrative, "Административные расходы"),
      Added("selling", &Month::selling, "Торговые расходы"),
      Added("otherExpenses", &Month::otherExpenses, "Прочие расходы"),
      Added("interestIncome", &Month::interestIncome, "Процентный доход"),
  };
  // Returned by reference to an object that lives until the program ends, so callers may keep
  // pointers to entries.
  return kFields;
}

}  // namespace course
