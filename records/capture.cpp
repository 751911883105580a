// Course records from the game record: the month just played, the header,
// the image, and the rule that finds the course a loaded game belongs to.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "data/series.h"
#include "data/statements.h"
#include "platform/cp866.h"
#include "platform/real_clock.h"
#include "records/course.h"

namespace course {
namespace {

// The length stops at the first NUL or at the field's size, so a name that fills its field without
// a terminator is still read only to the field's end.
std::string Text(const char* field, size_t size) {
  return cp866::ToUtf8(std::string_view(field, strnlen(field, size)));
}

// Series the simulation never writes after a game is generated.
constexpr int kEconomySeries[] = {series::gnpHistory, series::inflationHistory,
                                  series::primeRateHistory, series::wageRateHistory};

}  // namespace

// The return after the switch covers a value outside the enum, which then reads as a game in play.
// ParseStatus compares against these words, so changing one changes what it accepts.
const char* StatusName(Status s) {
  switch (s) {
    case Status::Playing: return "playing";
    case Status::Over: return "over";
    case Status::Bankrupt: return "bankrupt";
    case Status::Quit: return "quit";
    case Status::Abandoned: return "abandoned";
  }
  return "playing";
}

const char* StatusNameRu(Status s) {
  switch (s) {
    case Status::Playing: return "в игре";
    case Status::Over: return "курс окончен";
    case Status::Bankrupt: return "банкротство";
    case Status::Quit: return "выход без сохранения";
    case Status::Abandoned: return "брошен";
  }
  return "в игре";
}

// Tries each status against StatusName, so the spelling lives in one place. A new status must be
// added to this list as well, or its name would be written but not recognised. On false, s keeps
// its old value.
bool ParseStatus(const std::string& name, Status& s) {
  for (Status v : {Status::Playing, Status::Over, Status::Bankrupt, Status::Quit,
                   Status::Abandoned}) {
    if (name == StatusName(v)) {
      s = v;
      return true;
    }
  }
  return false;
}

// Copies the stored bytes over a zeroed record. A course without an image therefore yields all
// zeros, and Summarise then reports zero cash, shares and retained earnings.
GameRecord Course::Record() const {
  GameRecord g{};
  if (image) std::memcpy(static_cast<void*>(&g), image->data(), kGameRecordSize);
  return g;
}

namespace {
double ToCents(double v) { return std::round(v * 100) / 100; }
}  // namespace

// Draws on two sources: revenue and profit are summed from the course's months, while cash,
// retained earnings and the shares come from the image through Record.
Summary Summarise(const Course& c) {
  Summary s;
  s.monthsPlayed = static_cast<int>(c.months.size());
  const GameRecord g = c.Record();
  const PlayerRecord& p = g.playerRecord;
  // The months as the record keeps them, to the cent: the writer's sums and
  // a reader's of the file agree.
  for (const Month& e : c.months) {
    // Each month is rounded before it is added: two months of 0.004 add up to 0, where rounding
    // only the total would give 0.01.
    s.cumRevenue += ToCents(e.revenue);
    s.cumProfit += ToCents(e.profit);
  }
  // Adding cents in binary leaves tiny residues; rounding the totals again removes them.
  s.cumRevenue = ToCents(s.cumRevenue);
  s.cumProfit = ToCents(s.cumProfit);
  // A start in month 13 gives 12 warm-up months; a start month of 1 or less gives none.
  s.warmUpMonths = std::max(0, c.header.startMonth - 1);
  // The record holds every month from the start to its last: the history
  // figures less the months played are the months before the start.
  const bool whole = c.months.empty()
                         ? c.header.lastMonth < c.header.startMonth
                         : c.months.front().month == c.header.startMonth &&
                               c.months.back().month - c.months.front().month + 1 == s.monthsPlayed;
  // With a start in month 13 and months 13, 14 and 15, the span 15 - 13 + 1 equals the three
  // played. Without month 14 the span is still 3 but the count is 2, and the warm-up figures stay
  // unset. The image is needed too, because zeros from an empty record would turn the subtraction
  // into the negated sums.
  if (whole && c.image) {
    s.warmUpKnown = true;
    s.warmUpRevenue = ToCents(p.cumRevenue[0] - s.cumRevenue);
    s.warmUpProfit = ToCents(p.cumProfit[0] - s.cumProfit);
  }
  s.startSharePct = p.startShare[0];
  s.endSharePct = p.endShare[0];
  s.cash = g.bookCash;
  s.retainedEarnings = g.retainedEarnings;
  return s;
}

// Expects a record whose counter has already moved past the month to capture. Decisions, results
// and history values are all read from that one record.
Month CaptureMonth(const GameRecord& g) {
  Month e;
  // A counter of 14 captures month 13. The clamp keeps the index inside the history series, so a
  // counter of 0 or 1 still reads month 1.
  const int m = std::clamp(g.monthCounter - 1, 1, series::kLength - 1);
  e.month = m;
  // Months count from 1, hence the subtraction: month 12 is the twelfth of the base year, month 13
  // the first of the next.
  e.year = g.baseYear + (m - 1) / 12;
  e.monthOfYear = (m - 1) % 12 + 1;

  e.price = Hist(g, series::priceHistory, m);
  e.rdBudget = g.rdSpend;
  e.qualityBudget = g.qualitySpend;
  e.techBudget = g.techSpend;
  e.advertising = g.advertisingExpense;
  e.salariedSalesForce = g.salesForceSalaried() != 0 ? 1 : 0;
  e.salesSalaries = g.salesSalaryExpense;
  e.payablesDays = g.payablesDays;
  // The record holds a fraction: 0.02 becomes 2 percent.
  e.discountPct = g.receivablesDiscount * 100;
  for (int i = 0; i < 7; ++i) e.reserveMonths[i] = g.reserveMonths[i];
  for (int i = 0; i < 3; ++i) e.overtime[i] = g.overtime[i] != 0 ? 1 : 0;
  e.plantsOpen = g.plantsOpen;
  e.plantsClosed = g.plantsClosed;
  e.plantPurchase = g.equipmentPaid;
  e.plantReopening = g.reopenSpend;
  e.loanRepaid = g.loanRepayment;
  e.supplierSearch = g.supplierSearchCost;
  e.marketResearch = g.marketResearchExpense;
  e.promotion = g.promotionExpense;

  e.revenue = g.revenue;
  e.profit = g.netProfit;
  e.profitYtd = g.profitYtd;
  e.cash = g.cash;
  // Loans above the limit leave no unused credit rather than a negative amount.
  e.unusedCredit = std::max(0.0, g.creditLimit - g.loans);
  e.projectedCashFlow = g.projectedCashFlow;
  e.unitsSold = Hist(g, series::unitsSoldHistory, m);
  // The series holds hundredths of a percent: 1250 becomes 12.5.
  e.marketSharePct = Hist(g, series::marketShareHistory, m) / 100.0;
  e.orders = g.orders;
  e.repeatOrders = g.repeatOrders;
  e.lostOrders = g.lostOrders;
  for (int i = 0; i < 7; ++i) e.stock[i] = g.stock[i];
  e.satisfaction = Hist(g, series::satisfactionHistory, m);
  e.uniqueness = Hist(g, series::uniquenessHistory, m);
  e.competitorPrice = Hist(g, series::competitorPriceHistory, m);
  e.marketDemand = Hist(g, series::marketDemandHistory, m);
  e.loans = g.bookLoans;
  e.receivables = g.receivables;
  e.payables = g.payables;
  e.inventoryValue = g.inventoryValue;
  e.retainedEarnings = g.retainedEarnings;
  e.crisisMonths = g.crisisMonths;

  e.newLoans = g.newLoans;
  const IncomeStatement::Column costs = ComputeIncomeStatement(g).month;
  e.materialsAndWages = costs.materialsAndWages;
  e.productionOverheads = costs.productionOverheads;
  e.administrative = costs.administrative;
  e.selling = costs.selling;
  e.otherExpenses = costs.otherExpenses;
  e.interestIncome = costs.interestIncome;
  // The first negative code ends the queue and whatever follows it is ignored; a queue without one
  // is read to its full length.
  for (int16_t code : g.memoQueue) {
    if (code < 0) break;
    e.memos.push_back(code);
  }
  return e;
}

// Fills only what the game record and the environment name can tell; the status and the start time
// keep the header's defaults.
Header HeaderOf(const GameRecord& g, const std::string& environment) {
  Header h;
  h.player = Text(g.playerRecord.name, sizeof g.playerRecord.name);
  h.slot = g.playerIndex;
  h.environment = environment;
  h.company = Text(g.companyName, sizeof g.companyName);
  h.product = Text(g.productName, sizeof g.productName);
  h.startMonth = g.startMonth;
  h.endMonth = g.endMonth;
  h.baseYear = g.baseYear;
  // The floor is 0 here, not 1 as in CaptureMonth: a counter of 1 means that no month has been
  // played yet.
  h.lastMonth = std::max(0, g.monthCounter - 1);
  return h;
}

// The reverse of Course::Record: the bytes are copied unchanged, so a record rebuilt from the
// image equals the one given here.
std::array<uint8_t, kGameRecordSize> ImageOf(const GameRecord& g) {
  std::array<uint8_t, kGameRecordSize> bytes;
  std::memcpy(bytes.data(), &g, kGameRecordSize);
  return bytes;
}

// Compares identity first, then the histories, and one difference is enough to refuse. The names
// are compared over their whole fields, including bytes after a terminator.
bool ContinuesCourse(const GameRecord& loaded, const GameRecord& image) {
  if (loaded.playerIndex != image.playerIndex) return false;
  if (std::memcmp(loaded.playerRecord.name, image.playerRecord.name,
                  sizeof loaded.playerRecord.name) != 0)
    return false;
  if (std::memcmp(loaded.companyName, image.companyName, sizeof loaded.companyName) != 0)
    return false;
  if (loaded.startMonth != image.startMonth || loaded.endMonth != image.endMonth ||
      loaded.baseYear != image.baseYear)
    return false;
  // The months both have seen: a game behind the record (its record was
  // written after a month whose save was not) agrees with it up to its own month.
  const int seen =
      std::clamp<int>(std::min(image.monthCounter, loaded.monthCounter) - 1, 0, series::kLength - 1);
  // With counters of 10 and 12 the smaller one decides, and months 0 to 9 must agree in every
  // series.
  for (int s = 0; s < series::kCount; ++s)
    for (int m = 0; m <= seen; ++m)
      if (Hist(loaded, s, m) != Hist(image, s, m)) return false;
  // These series are compared over their full length, future months included, which tells apart
  // two games of the same player and company even when few months have been played.
  for (int s : kEconomySeries)
    for (int m = 0; m < series::kLength; ++m)
      if (Hist(loaded, s, m) != Hist(image, s, m)) return false;
  return true;
}

std::string IsoTime(std::time_t t) {
  // "+0300" becomes "+03:00".
  const std::string s = platform::LocalTimeText(t, "%Y-%m-%dT%H:%M:%S%z");
  // Text shorter than an offset such as "+0300" is returned as it is, which also keeps the substr
  // positions below from wrapping.
  if (s.size() < 5) return s;
  return s.substr(0, s.size() - 2) + ":" + s.substr(s.size() - 2);
}

}  // namespace course
