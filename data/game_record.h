// The whole state of a game in one packed little-endian record of 9350 bytes.
// Its byte image is the save file, so every field sits at a fixed offset that
// is checked at compile time below. The record is packed: copy values in and
// out of its fields; never bind a reference or pointer to one of them.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

static_assert(std::endian::native == std::endian::little, "the record is a little-endian format");

#pragma pack(push, 1)

// A player's entry in PLAYER.DAT (409 bytes). The current player's copy lives
// inside the game record. In each history array element 0 is the course in play,
// elements 1 to 7 the last seven finished courses, the most recent first.
struct PlayerRecord {
  char name[24];          // code page 866, NUL-terminated, at most 23 characters
  char savedFlag;         // ' ' free slot, 'N' no saved game, 'Y' saved game on disk
  double cumRevenue[8];   // accumulated revenue of a course
  double cumProfit[8];    // accumulated profit of a course
  double startShare[8];   // market share at the start month, percent
  double endShare[8];     // market share at the latest month, percent
  double startReturn[8];  // rate of return at the start month, percent
  double endReturn[8];    // rate of return at the latest month, percent
};

// Graph numbers of the 39 monthly series. Series 6 to 9 are the prices of
// materials 1 to 4 and 34 to 37 their lead times: material i (1 to 4) has
// series materialPriceHistory + i - 1 and leadTimeHistory + i - 1.
namespace series {
constexpr int gnpHistory = 0;
constexpr int inflationHistory = 1;
constexpr int primeRateHistory = 2;
constexpr int marketDemandHistory = 3;
constexpr int competitorPriceHistory = 4;
constexpr int wageRateHistory = 5;
constexpr int materialPriceHistory = 6;  // 6..9
constexpr int revenueHistory = 10;
constexpr int profitHistory = 11;
constexpr int receivablesHistory = 12;
constexpr int payablesHistory = 13;
constexpr int priceHistory = 14;
constexpr int advertisingHistory = 15;
constexpr int unitsSoldHistory = 16;
constexpr int marketShareHistory = 17;
constexpr int rdSpendHistory = 18;
constexpr int qualitySpendHistory = 19;
constexpr int techSpendHistory = 20;
constexpr int cashFlowHistory = 21;
constexpr int directCostHistory = 22;
constexpr int overheadsHistory = 23;
constexpr int retainedEarningsHistory = 24;
constexpr int interestHistory = 25;
constexpr int loansHistory = 26;
constexpr int scrapHistory = 27;
constexpr int inventoryValueHistory = 28;
constexpr int unitDirectCostHistory = 29;
constexpr int inventoryTurnsHistory = 30;
constexpr int unitHoursHistory = 31;
constexpr int uniquenessHistory = 32;
constexpr int satisfactionHistory = 33;
constexpr int leadTimeHistory = 34;  // 34..37
constexpr int unitScrapHistory = 38;

constexpr int kCount = 39;
constexpr int kLength = 73;  // element 0 the graph's axis flag, 1..72 the months
}  // namespace series

// Elements of envParams by name: the environment file's values 69..130 (value
// 109 has a field of its own, so element 35 is never filled).
namespace envParam {
// Spends are % of the expected revenue.
constexpr int techSavingLevel = 0;         // technology spend above which labour hours fall
constexpr int techBreakdownLevel = 1;      // technology spend below which machines may break down
constexpr int breakdownOdds = 2;           // a breakdown: 1 in N
constexpr int scrapRiseLevel = 3;          // technology and quality spend below which scrap rises
constexpr int scrapFallLevel = 4;          // technology and quality spend above which scrap falls
constexpr int deliveryFailureLevel = 5;    // quality spend below which deliveries may fail
constexpr int deliveryFailureOdds = 6;     // a failed delivery: 1 in N
constexpr int advertisingWeight = 7;       // weight of advertising in demand
constexpr int advertisingMonths = 8;       // months advertising is averaged over (1-6)
constexpr int advertisingFullEffect = 9;   // advertising, % of the market's value, fully felt
constexpr int satisfactionWeight = 10;     // weight of customer satisfaction in demand
constexpr int satisfactionMonths = 11;     // months satisfaction is averaged over
constexpr int satisfactionLag = 12;        // months satisfaction lags behind
constexpr int satisfactionTopSpend = 13;   // quality spend for the best rating
constexpr int uniquenessWeight = 14;       // weight of the product's uniqueness in demand
constexpr int uniquenessMonths = 15;       // months uniqueness is averaged over
constexpr int uniquenessLag = 16;          // months uniqueness lags behind
constexpr int uniquenessTopSpend = 17;     // research spend for the best rating
constexpr int priceEndingSmallBonus = 18;  // the smaller bonus of a price ending in 45-49
constexpr int priceEndingWeight = 19;      // the larger bonus of a price ending in 90-99 (a weight)
constexpr int priceEndingMonths = 20;      // months the price-ending bonus is averaged over (1-6)
constexpr int priceWeight = 21;            // weight of the price against the competitor's
constexpr int priceMonths = 22;            // months the price factor is averaged over (1-6)
constexpr int breakthroughWeight = 23;     // weight of a research breakthrough (the most it adds)
constexpr int breakthroughOdds = 24;       // a breakthrough: 1 in N
constexpr int breakthroughUniqueness = 25;  // uniqueness index above which a breakthrough can come
constexpr int marketResearchWeight = 26;    // weight of market research (the most it adds)
constexpr int marketResearchOdds = 27;      // market research succeeds: 1 in N
constexpr int marketResearchPrice = 28;     // monthly price of marketing-firm services
constexpr int promotionWeight = 29;         // weight of a promotion in demand
constexpr int promotionSteps = 30;          // steps of a promotion's result
constexpr int promotionPrice = 31;          // monthly price of a promotion campaign
constexpr int supplierSearchPrice = 32;     // monthly price of the supplier search
constexpr int supplierSearchOdds = 33;      // the supplier search succeeds: 1 in N
constexpr int salesStaffPayroll = 34;       // monthly payroll of salaried sales staff
constexpr int unfilled = 35;                // no value of the file fills it
constexpr int salesForceSalaried = 36;      // 1.0 salaried staff, 0.0 commission agents
constexpr int forecastDampingEarly = 37;  // damping of the trend in the sales forecast, months 2-6
constexpr int forecastDampingLate = 38;   // damping of the trend in the sales forecast, months 7-12
constexpr int marketResearchFromStart = 39;  // market research ordered from the start (1 yes, 0 no)
constexpr int promotionFromStart = 40;       // a promotion ordered from the start (1 yes, 0 no)
constexpr int memoUniquenessBelow = 41;      // memo: uniqueness index below which to warn
constexpr int memoSatisfactionBelow = 42;    // memo: satisfaction index below which to warn
constexpr int memoPriceAbovePercent = 43;    // memo: price above the competitor's by more than, %
constexpr int memoShareDropPercent = 44;  // memo: market share fallen over 3 months by more than, %
constexpr int memoPriceBelowPercent = 45;         // memo: price below, % of the competitor's
constexpr int memoTurnsBelow = 46;                // memo: inventory turns a year below
constexpr int memoAdvertisingBelowPercent = 47;   // memo: advertising below, % of its full effect
constexpr int memoReserveMultiplier = 48;         // memo: multiplier of the reserve-stock rule
constexpr int memoUnusedCreditBelowPercent = 49;  // memo: unused credit below, % of the limit
constexpr int competitorMoveThreshold = 50;       // competitor's price change threshold, %
constexpr int showUrgentMemos = 51;               // end of month: show the urgent memos (1/0)
constexpr int showOtherMemos = 52;                // end of month: show the other memos (1/0)
constexpr int showDemandGraph = 53;     // end of quarter: show the demand and price graph (1/0)
constexpr int showStatements = 54;      // end of quarter: show the financial statements (1/0)
constexpr int showCostReports = 55;     // end of quarter: show the cost analysis (1/0)
constexpr int showShortages = 56;       // end of month: show the shortages report (1/0)
constexpr int creditLimitPercent = 57;  // credit limit, % of equity
constexpr int priceBelowScale = 58;   // scale of the price thresholds below the competitor's price
constexpr int priceAboveScale = 59;   // scale of the price thresholds above the competitor's price
constexpr int genRevenueTarget = 60;  // monthly revenue new-game generation calibrates to
constexpr int fixedPlantOverhead = 61;  // added to the plant overhead every month
constexpr int kCount = 62;
}  // namespace envParam

// The lines of the year-to-date totals (GameRecord::ytd).
namespace ytdLine {
constexpr int revenue = 0;
constexpr int directCost = 1;
constexpr int depreciation = 2;
constexpr int plantOverhead = 3;
constexpr int interestAndFees = 4;
constexpr int penaltiesAndDiscounts = 5;
constexpr int productionCosts = 6;  // production overhead less depreciation
constexpr int researchSpend = 7;
constexpr int sellingCosts = 8;  // promotion, research, sales staff and commissions
constexpr int interestIncome = 9;
constexpr int productionOverhead = 10;
constexpr int adminOverhead = 11;
constexpr int sellingOverhead = 12;
constexpr int otherOverhead = 13;
constexpr int kCount = 14;
}  // namespace ytdLine

struct GameRecord;

struct GameRecord {
  // 0x0000: the month's accounts, costs, production figures and standing
  // environment values.
  double newPlantCost;
  double bookCash;
  double openingCash;
  double plantOverhead;
  double overheadPerPlant;
  double commissionRate;
  double salesSalaryExpense;
  double wagesPaid;
  double receivablesDiscount;
  double discountsGiven;
  double collections;
  double collectionDays;
  double bookLoans;
  double loanRepayment;
  double interestIncome;
  double creditLimit;
  double payablesDays;
  double materialsPaid;
  double advertisingPaid;
  double latePenalties;
  double newLoans;
  double revenue;
  double depreciation;
  double bookFixedAssets;
  double advertisingExpense;
  double receivables;
  double interestAndFees;
  double payables;
  double projectedCashFlow;
  double shareCapital;
  double idleCost;
  double overtimeCost;
  double commissions;
  double netProfit;
  double profitYtd;
  uint8_t reserved0118[8];
  double retainedEarnings;
  double reopenCost;
  double reopenSpend;
  double equipmentPaid;
  double supplierSearchCost;
  double newSupplierMaterial;
  double marketResearchExpense;
  double promotionExpense;
  uint8_t reserved0160[8];
  double ytd[ytdLine::kCount];  // the year so far, by ytdLine
  uint8_t reserved01D8[8];
  double plantsOpen;
  double overtime[3];       // final, semi-finished A, semi-finished B (0/1)
  double reserveMonths[7];  // items 0..6
  double hoursSemiA;
  double hoursSemiB;
  double yield[3];
  double capacityPerPlant[3];
  double stock[7];
  double orders;
  double repeatOrders;
  double lostOrders;
  double unitCostCopy;
  double directCost;
  double holdingRate;
  double scrapCost;
  double inventoryValue;
  double holdingCost;
  double plantsClosed;
  double hoursFinal;
  double supplierSearch;
  // deptSpend: the three department spendings of the month.
  double rdSpend;
  double qualitySpend;
  double techSpend;
  uint8_t reserved0328[8];

  // 0x0330: 39 series of 73 values; element 0 is the graph's axis flag.
  int16_t monthSeries[series::kCount][series::kLength];

  // 0x196E: working values of the month being decided.
  double techBudget;
  double cash;
  double loans;
  double qualityBudget;
  double rdBudget;
  double advertisingBudget;
  double salesStaffSalaries;
  double fixedAssets;
  double loanRepayments;
  double reopenPaid;
  double plantPurchasePaid;
  double supplierSearchBudget;
  double marketResearchSpend;
  double promotionSpend;
  uint8_t reserved19DE[16];

  // 0x19EE: environment coefficients (named elements in envParam).
  double envParams[envParam::kCount];

  // 0x1BDE: demand terms, recent-history buffers, ageing buckets, unit costs
  // and overhead totals of the simulation.
  uint8_t reserved1BDE[24];
  double advertisingTerm;
  double satisfactionTerm;
  double uniquenessTerm;
  double pricePointTerm;
  double priceTerm;
  double breakthroughTerm;
  double researchTerm;
  double promotionTerm;
  double demandIndex;
  uint8_t reserved1C3E[8];
  double overtimePay[3];
  double idlePay[3];
  int16_t overtimeFlag[3];
  int16_t reserveMonthsInt[7];
  double researchBoost;
  int16_t plantsOpenInt;
  int16_t plantsClosedInt;
  double recentPriceTerms[6];
  int16_t recentAdvertisingReady;
  double recentAdvertising[6];
  double recentPricePointBonuses[6];
  double recentPremiumFactors[4];
  uint8_t reserved1D48[2];
  int16_t crisisMonths;
  int16_t recentUniquenessRatings[12];
  int16_t recentSatisfactionRatings[12];
  double breakthrough;
  double recentRevenue[12];
  double receivableAge[4];
  double materialBillAge[4];
  double advertisingBillAge[4];
  double projectedOvertimePay;
  double projectedIdlePay;
  double unitCost;
  double unitCostSemiA;
  double unitCostSemiB;
  double projectedDiscounts;
  double projectedPenalties;
  double productionOverhead;
  double adminOverhead;
  double sellingOverhead;
  double otherOverhead;
  uint8_t reserved1E9C[32];

  // 0x1EBC: the current player's roster record.
  PlayerRecord playerRecord;

  // 0x2055: order history, schedule, planned and actual items.
  int16_t orderHistory[6];
  int16_t schedule[12][8];  // row 0 = coming month; cols 0 forecast, 1-3 plans, 4-7 orders
  int16_t planned[7];
  int16_t actual[7];
  char playerName[31];

  // 0x215C: month counter, player slot, memo bookkeeping, environment texts.
  int16_t monthCounter;
  int16_t playerIndex;
  int16_t memoQueue[20];
  int16_t memoLastMonth[39];
  uint8_t reserved21D6[2];
  char companyName[24];
  char productName[21];
  char envName3[21];
  int16_t baseYear;
  int16_t startMonth;
  int16_t endMonth;
  char productNames[7][12];
  char managerNames[7][20];

  // 0x2300: environment limits, rates and generation factors.
  // Upper and lower band of series 1, of series 2 and of series 5 (x 100),
  // upper and lower multiplier of series 4 (/ 100).
  double seriesBands[8];
  double influenceDivisors[8];
  double materialLabourRatio;
  uint8_t reserved2388[2];
  double demandTrend;
  int16_t minPlantsOpen;
  double closedPlantSaving;
  double latePenaltyRate;
  double discountOption1;
  double discountOption2;
  double overdraftRate;
  double genFixedCosts;
  int16_t plannedSalesUnits;
  uint8_t reserved23C6[2];

  // 0x23C8: drive selector, reserved word, projections and trend points.
  int16_t dataDrive;
  int16_t reservedDriveWord;
  int16_t projectedOutput[3];
  float trends[45];  // 15 groups: 3 months back, now, 6-7 months ahead

  // The three department spendings by index (0 R&D, 1 quality, 2 technology).
  double deptSpend(int i) const { return i == 0 ? rdSpend : i == 1 ? qualitySpend : techSpend; }
  void setDeptSpend(int i, double v) { (i == 0 ? rdSpend : i == 1 ? qualitySpend : techSpend) = v; }

  // envParams elements by name.
  double marketResearchPrice() const { return envParams[envParam::marketResearchPrice]; }
  double promotionPrice() const { return envParams[envParam::promotionPrice]; }
  double supplierSearchPrice() const { return envParams[envParam::supplierSearchPrice]; }
  double salesStaffPayroll() const { return envParams[envParam::salesStaffPayroll]; }
  double salesForceSalaried() const { return envParams[envParam::salesForceSalaried]; }
  double genRevenueTarget() const { return envParams[envParam::genRevenueTarget]; }
  double fixedPlantOverhead() const { return envParams[envParam::fixedPlantOverhead]; }
};

#pragma pack(pop)

// Name of item k (0 final product, 1-2 semi-finished, 3-6 materials) as
// stored: up to its first NUL within its 12 bytes.
inline std::string ItemName(const GameRecord& g, int k) {
  const char* name = g.productNames[k];
  return std::string(name, strnlen(name, sizeof g.productNames[k]));
}

constexpr int kPlayerRecordSize = 409;
constexpr int kGameRecordSize = 9350;
static_assert(sizeof(PlayerRecord) == kPlayerRecordSize);
static_assert(sizeof(GameRecord) == kGameRecordSize);

#define VELMORA_AT(type, field, offset) static_assert(offsetof(type, field) == (offset), #field)
VELMORA_AT(PlayerRecord, name, 0);
VELMORA_AT(PlayerRecord, savedFlag, 24);
VELMORA_AT(PlayerRecord, cumRevenue, 25);
VELMORA_AT(PlayerRecord, cumProfit, 89);
VELMORA_AT(PlayerRecord, startShare, 153);
VELMORA_AT(PlayerRecord, endShare, 217);
VELMORA_AT(PlayerRecord, startReturn, 281);
VELMORA_AT(PlayerRecord, endReturn, 345);

VELMORA_AT(GameRecord, newPlantCost, 0x0000);
VELMORA_AT(GameRecord, bookCash, 0x0008);
VELMORA_AT(GameRecord, openingCash, 0x0010);
VELMORA_AT(GameRecord, plantOverhead, 0x0018);
VELMORA_AT(GameRecord, overheadPerPlant, 0x0020);
VELMORA_AT(GameRecord, commissionRate, 0x0028);
VELMORA_AT(GameRecord, salesSalaryExpense, 0x0030);
VELMORA_AT(GameRecord, wagesPaid, 0x0038);
VELMORA_AT(GameRecord, receivablesDiscount, 0x0040);
VELMORA_AT(GameRecord, discountsGiven, 0x0048);
VELMORA_AT(GameRecord, collections, 0x0050);
VELMORA_AT(GameRecord, collectionDays, 0x0058);
VELMORA_AT(GameRecord, bookLoans, 0x0060);
VELMORA_AT(GameRecord, loanRepayment, 0x0068);
VELMORA_AT(GameRecord, interestIncome, 0x0070);
VELMORA_AT(GameRecord, creditLimit, 0x0078);
VELMORA_AT(GameRecord, payablesDays, 0x0080);
VELMORA_AT(GameRecord, materialsPaid, 0x0088);
VELMORA_AT(GameRecord, advertisingPaid, 0x0090);
VELMORA_AT(GameRecord, latePenalties, 0x0098);
VELMORA_AT(GameRecord, newLoans, 0x00A0);
VELMORA_AT(GameRecord, revenue, 0x00A8);
VELMORA_AT(GameRecord, depreciation, 0x00B0);
VELMORA_AT(GameRecord, bookFixedAssets, 0x00B8);
VELMORA_AT(GameRecord, advertisingExpense, 0x00C0);
VELMORA_AT(GameRecord, receivables, 0x00C8);
VELMORA_AT(GameRecord, interestAndFees, 0x00D0);
VELMORA_AT(GameRecord, payables, 0x00D8);
VELMORA_AT(GameRecord, projectedCashFlow, 0x00E0);
VELMORA_AT(GameRecord, shareCapital, 0x00E8);
VELMORA_AT(GameRecord, idleCost, 0x00F0);
VELMORA_AT(GameRecord, overtimeCost, 0x00F8);
VELMORA_AT(GameRecord, commissions, 0x0100);
VELMORA_AT(GameRecord, netProfit, 0x0108);
VELMORA_AT(GameRecord, profitYtd, 0x0110);
VELMORA_AT(GameRecord, reserved0118, 0x0118);
VELMORA_AT(GameRecord, retainedEarnings, 0x0120);
VELMORA_AT(GameRecord, reopenCost, 0x0128);
VELMORA_AT(GameRecord, reopenSpend, 0x0130);
VELMORA_AT(GameRecord, equipmentPaid, 0x0138);
VELMORA_AT(GameRecord, supplierSearchCost, 0x0140);
VELMORA_AT(GameRecord, newSupplierMaterial, 0x0148);
VELMORA_AT(GameRecord, marketResearchExpense, 0x0150);
VELMORA_AT(GameRecord, promotionExpense, 0x0158);
VELMORA_AT(GameRecord, reserved0160, 0x0160);
VELMORA_AT(GameRecord, ytd, 0x0168);
VELMORA_AT(GameRecord, reserved01D8, 0x01D8);
VELMORA_AT(GameRecord, plantsOpen, 0x01E0);
VELMORA_AT(GameRecord, overtime, 0x01E8);
VELMORA_AT(GameRecord, reserveMonths, 0x0200);
VELMORA_AT(GameRecord, hoursSemiA, 0x0238);
VELMORA_AT(GameRecord, hoursSemiB, 0x0240);
VELMORA_AT(GameRecord, yield, 0x0248);
VELMORA_AT(GameRecord, capacityPerPlant, 0x0260);
VELMORA_AT(GameRecord, stock, 0x0278);
VELMORA_AT(GameRecord, orders, 0x02B0);
VELMORA_AT(GameRecord, repeatOrders, 0x02B8);
VELMORA_AT(GameRecord, lostOrders, 0x02C0);
VELMORA_AT(GameRecord, unitCostCopy, 0x02C8);
VELMORA_AT(GameRecord, directCost, 0x02D0);
VELMORA_AT(GameRecord, holdingRate, 0x02D8);
VELMORA_AT(GameRecord, scrapCost, 0x02E0);
VELMORA_AT(GameRecord, inventoryValue, 0x02E8);
VELMORA_AT(GameRecord, holdingCost, 0x02F0);
VELMORA_AT(GameRecord, plantsClosed, 0x02F8);
VELMORA_AT(GameRecord, hoursFinal, 0x0300);
VELMORA_AT(GameRecord, supplierSearch, 0x0308);
VELMORA_AT(GameRecord, rdSpend, 0x0310);
VELMORA_AT(GameRecord, qualitySpend, 0x0318);
VELMORA_AT(GameRecord, techSpend, 0x0320);
VELMORA_AT(GameRecord, reserved0328, 0x0328);
VELMORA_AT(GameRecord, monthSeries, 0x0330);
VELMORA_AT(GameRecord, techBudget, 0x196E);
VELMORA_AT(GameRecord, cash, 0x1976);
VELMORA_AT(GameRecord, loans, 0x197E);
VELMORA_AT(GameRecord, qualityBudget, 0x1986);
VELMORA_AT(GameRecord, rdBudget, 0x198E);
VELMORA_AT(GameRecord, advertisingBudget, 0x1996);
VELMORA_AT(GameRecord, salesStaffSalaries, 0x199E);
VELMORA_AT(GameRecord, fixedAssets, 0x19A6);
VELMORA_AT(GameRecord, loanRepayments, 0x19AE);
VELMORA_AT(GameRecord, reopenPaid, 0x19B6);
VELMORA_AT(GameRecord, plantPurchasePaid, 0x19BE);
VELMORA_AT(GameRecord, supplierSearchBudget, 0x19C6);
VELMORA_AT(GameRecord, marketResearchSpend, 0x19CE);
VELMORA_AT(GameRecord, promotionSpend, 0x19D6);
VELMORA_AT(GameRecord, reserved19DE, 0x19DE);
VELMORA_AT(GameRecord, envParams, 0x19EE);
VELMORA_AT(GameRecord, reserved1BDE, 0x1BDE);
VELMORA_AT(GameRecord, advertisingTerm, 0x1BF6);
VELMORA_AT(GameRecord, satisfactionTerm, 0x1BFE);
VELMORA_AT(GameRecord, uniquenessTerm, 0x1C06);
VELMORA_AT(GameRecord, pricePointTerm, 0x1C0E);
VELMORA_AT(GameRecord, priceTerm, 0x1C16);
VELMORA_AT(GameRecord, breakthroughTerm, 0x1C1E);
VELMORA_AT(GameRecord, researchTerm, 0x1C26);
VELMORA_AT(GameRecord, promotionTerm, 0x1C2E);
VELMORA_AT(GameRecord, demandIndex, 0x1C36);
VELMORA_AT(GameRecord, reserved1C3E, 0x1C3E);
VELMORA_AT(GameRecord, overtimePay, 0x1C46);
VELMORA_AT(GameRecord, idlePay, 0x1C5E);
VELMORA_AT(GameRecord, overtimeFlag, 0x1C76);
VELMORA_AT(GameRecord, reserveMonthsInt, 0x1C7C);
VELMORA_AT(GameRecord, researchBoost, 0x1C8A);
VELMORA_AT(GameRecord, plantsOpenInt, 0x1C92);
VELMORA_AT(GameRecord, plantsClosedInt, 0x1C94);
VELMORA_AT(GameRecord, recentPriceTerms, 0x1C96);
VELMORA_AT(GameRecord, recentAdvertisingReady, 0x1CC6);
VELMORA_AT(GameRecord, recentAdvertising, 0x1CC8);
VELMORA_AT(GameRecord, recentPricePointBonuses, 0x1CF8);
VELMORA_AT(GameRecord, recentPremiumFactors, 0x1D28);
VELMORA_AT(GameRecord, reserved1D48, 0x1D48);
VELMORA_AT(GameRecord, crisisMonths, 0x1D4A);
VELMORA_AT(GameRecord, recentUniquenessRatings, 0x1D4C);
VELMORA_AT(GameRecord, recentSatisfactionRatings, 0x1D64);
VELMORA_AT(GameRecord, breakthrough, 0x1D7C);
VELMORA_AT(GameRecord, recentRevenue, 0x1D84);
VELMORA_AT(GameRecord, receivableAge, 0x1DE4);
VELMORA_AT(GameRecord, materialBillAge, 0x1E04);
VELMORA_AT(GameRecord, advertisingBillAge, 0x1E24);
VELMORA_AT(GameRecord, projectedOvertimePay, 0x1E44);
VELMORA_AT(GameRecord, projectedIdlePay, 0x1E4C);
VELMORA_AT(GameRecord, unitCost, 0x1E54);
VELMORA_AT(GameRecord, unitCostSemiA, 0x1E5C);
VELMORA_AT(GameRecord, unitCostSemiB, 0x1E64);
VELMORA_AT(GameRecord, projectedDiscounts, 0x1E6C);
VELMORA_AT(GameRecord, projectedPenalties, 0x1E74);
VELMORA_AT(GameRecord, productionOverhead, 0x1E7C);
VELMORA_AT(GameRecord, adminOverhead, 0x1E84);
VELMORA_AT(GameRecord, sellingOverhead, 0x1E8C);
VELMORA_AT(GameRecord, otherOverhead, 0x1E94);
VELMORA_AT(GameRecord, reserved1E9C, 0x1E9C);
VELMORA_AT(GameRecord, playerRecord, 0x1EBC);
VELMORA_AT(GameRecord, orderHistory, 0x2055);
VELMORA_AT(GameRecord, schedule, 0x2061);
VELMORA_AT(GameRecord, planned, 0x2121);
VELMORA_AT(GameRecord, actual, 0x212F);
VELMORA_AT(GameRecord, playerName, 0x213D);
VELMORA_AT(GameRecord, monthCounter, 0x215C);
VELMORA_AT(GameRecord, playerIndex, 0x215E);
VELMORA_AT(GameRecord, memoQueue, 0x2160);
VELMORA_AT(GameRecord, memoLastMonth, 0x2188);
VELMORA_AT(GameRecord, reserved21D6, 0x21D6);
VELMORA_AT(GameRecord, companyName, 0x21D8);
VELMORA_AT(GameRecord, productName, 0x21F0);
VELMORA_AT(GameRecord, envName3, 0x2205);
VELMORA_AT(GameRecord, baseYear, 0x221A);
VELMORA_AT(GameRecord, startMonth, 0x221C);
VELMORA_AT(GameRecord, endMonth, 0x221E);
VELMORA_AT(GameRecord, productNames, 0x2220);
VELMORA_AT(GameRecord, managerNames, 0x2274);
VELMORA_AT(GameRecord, seriesBands, 0x2300);
VELMORA_AT(GameRecord, influenceDivisors, 0x2340);
VELMORA_AT(GameRecord, materialLabourRatio, 0x2380);
VELMORA_AT(GameRecord, reserved2388, 0x2388);
VELMORA_AT(GameRecord, demandTrend, 0x238A);
VELMORA_AT(GameRecord, minPlantsOpen, 0x2392);
VELMORA_AT(GameRecord, closedPlantSaving, 0x2394);
VELMORA_AT(GameRecord, latePenaltyRate, 0x239C);
VELMORA_AT(GameRecord, discountOption1, 0x23A4);
VELMORA_AT(GameRecord, discountOption2, 0x23AC);
VELMORA_AT(GameRecord, overdraftRate, 0x23B4);
VELMORA_AT(GameRecord, genFixedCosts, 0x23BC);
VELMORA_AT(GameRecord, plannedSalesUnits, 0x23C4);
VELMORA_AT(GameRecord, reserved23C6, 0x23C6);
VELMORA_AT(GameRecord, dataDrive, 0x23C8);
VELMORA_AT(GameRecord, reservedDriveWord, 0x23CA);
VELMORA_AT(GameRecord, projectedOutput, 0x23CC);
VELMORA_AT(GameRecord, trends, 0x23D2);
#undef VELMORA_AT

// Where series s, element m lies in the record (the graph and memo code use
// the same numbering).
constexpr size_t MonthSeriesOffset(int s, int m) {
  return offsetof(GameRecord, monthSeries) + 146 * size_t(s) + 2 * size_t(m);
}
static_assert(MonthSeriesOffset(38, 72) + 2 == offsetof(GameRecord, techBudget));
static_assert(offsetof(GameRecord, envParams) + 8 * envParam::genRevenueTarget == 0x1BCE);
