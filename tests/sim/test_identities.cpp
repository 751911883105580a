// What the accounts of every month must satisfy, whatever the figures are:
// checked over whole courses of every bundled environment, every automatic
// player and several seed files, bankrupt courses included. A payment booked
// with the wrong sign, a unit made from nothing or a year total that misses a
// month shows here, however the step that did it computes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/rnd.h"
#include "data/statements.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "sim/autoplay.h"
#include "sim/course.h"
#include "sim/game.h"
#include "sim/month.h"
#include "sim/series.h"

namespace fs = std::filesystem;

namespace {

// Amounts agree to a cent, allowing for the rounding of sums near a hundred million.
void ExpectAmount(double got, double want, const std::string& what) {
  EXPECT_NEAR(got, want, 0.01 + 1e-9 * std::fabs(want)) << what;
}

// Units conserved along the chain: materials received and used, semi-finished
// products made and assembled, the product made and sold, the rest scrapped.
// Returns the units of each product made (0 final, 1 and 2 semi-finished).
std::vector<double> CheckUnits(const GameRecord& before, const GameRecord& g,
                               const std::string& where) {
  const int m = g.monthCounter - 1;
  std::vector<double> made(3, 0);
  // Materials: opening + received - used = closing, and both inputs of a
  // semi-finished product are used one for one.
  for (int k = 1; k <= 2; ++k) {
    const int u = 2 * k + 1, v = 2 * k + 2;
    const double usedU = before.stock[u] + g.actual[u] - g.stock[u];
    const double usedV = before.stock[v] + g.actual[v] - g.stock[v];
    EXPECT_NEAR(usedU, usedV, 1e-6) << where << " materials of product " << k;
    EXPECT_GE(usedU, -1e-9) << where << " product " << k;
    EXPECT_EQ(std::trunc(usedU + 1e-9), +g.actual[k]) << where << " product " << k << " made";
    EXPECT_LE(usedU, g.planned[k] + 1e-9) << where << " product " << k << " above its plan";
    for (int item : {u, v})
      EXPECT_TRUE(g.actual[item] == 0 || g.actual[item] == g.planned[item])
          << where << " item " << item << " received";
    made[k] = usedU;
  }
  // Semi-finished: opening + made x yield - assembled = closing, the same
  // number assembled from each.
  const double assembledA = before.stock[1] + made[1] * g.yield[1] - g.stock[1];
  const double assembledB = before.stock[2] + made[2] * g.yield[2] - g.stock[2];
  EXPECT_NEAR(assembledA, assembledB, 1e-6) << where << " assembled";
  EXPECT_EQ(std::trunc(assembledA + 1e-9), +g.actual[0]) << where << " assembled";
  EXPECT_LE(assembledA, g.planned[0] + 1e-9) << where << " assembled above the plan";
  made[0] = assembledA;
  // The product: opening + made x yield - sold = closing; a fraction of a
  // unit left when the stock runs out goes with it.
  const double sold = Hist(g, series::unitsSoldHistory, m);
  const double gone = before.stock[0] + made[0] * g.yield[0] - sold - g.stock[0];
  EXPECT_GT(gone, -1e-6) << where << " product sold from nothing";
  EXPECT_LT(gone, 1) << where << " product lost";
  if (gone > 1e-6) {
    EXPECT_EQ(g.stock[0], 0) << where << " a fraction lost with stock left";
  }
  return made;
}

// Fractions of a unit move value between the stocks and the books: a product
// made in part (the stocks hold it, the wages and the scrap count whole units)
// and the fraction written off with the last of the product's stock. What
// they add to the retained earnings beside the month's profit.
double FractionsBooked(const GameRecord& before, const GameRecord& g,
                       const std::vector<double>& made) {
  const int m = g.monthCounter - 1;
  auto price = [&](int i) { return double(Hist(g, MaterialPriceSeries(i), m)); };
  const double costs[3] = {g.unitCost, g.unitCostSemiA, g.unitCostSemiB};
  const double inputs[3] = {g.unitCostSemiA + g.unitCostSemiB, price(1) + price(2),
                            price(3) + price(4)};
  double value = 0;
  for (int k = 0; k < 3; ++k)
    value += (made[k] - g.actual[k]) * (g.yield[k] * costs[k] - inputs[k]);
  const double gone =
      before.stock[0] + made[0] * g.yield[0] - Hist(g, series::unitsSoldHistory, m) - g.stock[0];
  return value - gone * g.unitCost;
}

void CheckMonth(const GameRecord& before, const GameRecord& g, const std::string& where) {
  const int m = g.monthCounter - 1;
  const std::vector<double> made = CheckUnits(before, g, where);

  // Cash: opening + receipts - payments = closing, line by line as the
  // cash-flow report shows them.
  const CashFlowReport cf = ComputeCashFlow(g);
  ExpectAmount(cf.openingCash, before.bookCash, where + " opening cash is last month's closing");
  ExpectAmount(cf.closingCash, g.bookCash, where + " closing cash");
  const double receipts = cf.newLoans + cf.collections + cf.interestIncome;
  const double payments = cf.plantOverheads + cf.interestAndCharges + cf.materialsAndEquipment +
                          cf.wages + cf.loanRepayments + cf.selling;
  ExpectAmount(cf.openingCash + receipts - payments, cf.closingCash, where + " cash flow");
  ExpectAmount(cf.netCashFlow, cf.closingCash - cf.openingCash, where + " net cash flow");
  EXPECT_GE(cf.newLoans, 0) << where;
  EXPECT_GE(cf.interestIncome, 0) << where;  // collections may be negative: the rate is not limited

  // Loans move by the new loans less the repayments.
  ExpectAmount(g.bookLoans - before.bookLoans, cf.newLoans - cf.loanRepayments, where + " loans");

  // The balance sheet balances, and its equity is the share capital and the
  // retained earnings, which move by the month's profit.
  const BalanceSheet b = ComputeBalanceSheet(g);
  ExpectAmount(b.totalAssets, b.cash + b.receivables + b.inventories + b.fixedAssets,
               where + " assets");
  ExpectAmount(b.totalLiabilitiesAndEquity, b.totalAssets, where + " balance");
  ExpectAmount(b.totalEquity, b.shareCapital + b.retainedEarnings, where + " equity");
  ExpectAmount(b.retainedEarnings, g.retainedEarnings, where + " retained earnings booked");
  if (m == 1) {
    ExpectAmount(g.retainedEarnings, g.netProfit, where + " first month's earnings");
  } else {
    ExpectAmount(g.shareCapital, before.shareCapital, where + " share capital");
    ExpectAmount(g.retainedEarnings - before.retainedEarnings,
                 g.netProfit + FractionsBooked(before, g, made),
                 where + " earnings move by the profit");
  }

  // The income statement's profit is the month's profit; the year's column
  // adds up the months of the accounting year.
  const IncomeStatement is = ComputeIncomeStatement(g);
  ExpectAmount(is.month.profitBeforeTax, g.netProfit, where + " income statement");
  const bool newYear = (m - 1) % 12 == 0;
  ExpectAmount(g.profitYtd, (newYear ? 0 : before.profitYtd) + g.netProfit,
               where + " year's profit");
  ExpectAmount(is.year.profitBeforeTax, g.profitYtd, where + " income statement, year");
  ExpectAmount(is.year.revenue, (newYear ? 0 : before.ytd[ytdLine::revenue]) + g.revenue,
               where + " year's revenue");
}

struct CourseEnd {
  CourseStatus status;
  int lastMonth;
};

// A course as the batch runner plays it, the warm-up months included, with
// every month checked against the one before.
CourseEnd PlayChecked(const CourseSource& source, SeedFile seeds, Strategy strategy,
                      const std::string& where) {
  auto game = std::make_unique<Game>();
  AdvanceCounters(game->random, seeds);
  MakeNewGame(*game, source);
  game->run = SimRunState{};
  StartWorkingValues(*game);
  game->record.monthCounter = 1;
  auto before = std::make_unique<GameRecord>();
  CourseStatus status = CourseStatus::Running;
  while (status == CourseStatus::Running) {
    const bool played = game->record.monthCounter >= game->record.startMonth;
    *before = game->record;
    if (played) DecideMonth(*game, strategy);
    AdvanceMonth(*game);
    CheckMonth(*before, game->record,
               where + " month " + std::to_string(game->record.monthCounter - 1));
    if (::testing::Test::HasFailure()) break;  // one month's faults are enough to read
    if (played) status = CourseStatusNow(*game);
  }
  return {status, game->record.monthCounter - 1};
}

class CourseIdentities : public ::testing::Test {
 protected:
  void SetUp() override { platform::Install(&headless); }
  platform::Headless headless;
};

}  // namespace

TEST_F(CourseIdentities, HoldInEveryMonthOfEveryCourse) {
  std::vector<std::string> environments;
  for (const auto& entry : fs::directory_iterator(VELMORA_DATA_DIR))
    if (entry.path().extension() == ".ENV") environments.push_back(entry.path().string());
  std::sort(environments.begin(), environments.end());
  ASSERT_GE(environments.size(), 3u);
  const fs::path tables = fs::path(VELMORA_DATA_DIR) / "kvdata.rnd";
  const SeedFile seedFiles[] = {{1, 1}, {56, 2}, {4321, 150}};  // the bundled file first
  int ended[3] = {0, 0, 0};                                     // courses by how they ended
  for (const std::string& env : environments) {
    const auto source = LoadCourseSource(env, tables.string());
    ASSERT_TRUE(source->ok()) << env;
    for (Strategy strategy : {Strategy::Passive, Strategy::Steady, Strategy::Reckless})
      for (SeedFile seeds : seedFiles) {
        const std::string where = fs::path(env).filename().string() + " " + StrategyName(strategy) +
                                  " seeds " + std::to_string(seeds.seedCounter);
        const CourseEnd end = PlayChecked(*source, seeds, strategy, where);
        ASSERT_FALSE(HasFailure()) << where;
        ++ended[static_cast<int>(end.status)];
      }
  }
  // The table holds finished courses and bankrupt ones.
  EXPECT_GT(ended[static_cast<int>(CourseStatus::Over)], 0);
  EXPECT_GT(ended[static_cast<int>(CourseStatus::Bankrupt)], 0);
  EXPECT_EQ(ended[static_cast<int>(CourseStatus::Running)], 0);
}
