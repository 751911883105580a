/*
 * Fills the current game's record by hand, with constants, flat history series, plants, stocks and
 * budgets, so that months can be simulated without reading a file. MakeTestCompany wipes the
 * shared game first and MakeTestCompanyAt builds on it, so a test has to make its own changes
 * after calling either. Queued then looks for memos in that same record.
 */
#include "test_company.h"

#include <cstring>

#include "data/rnd.h"
#include "sim/game.h"
#include "sim/run_state.h"

// Element 0 is left alone, because months count from 1.
void FillSeries(int s, int16_t v) {
  for (int m = 1; m <= 72; ++m) CurrentGame().record.monthSeries[s][m] = v;
}

void MakeTestCompany(int seed) {
  // Zeroing comes first because the code below sets only part of the record: parameters missing
  // from the table, such as 35 and 36, stay 0.
  std::memset(&CurrentGame().record, 0, sizeof CurrentGame().record);
  CurrentGame().run = SimRunState{};
  // Seeding again along with the fresh run state makes two companies built with the same seed
  // start from the same random stream.
  CurrentGame().random.Draw(0, seed);
  GameRecord& g = CurrentGame().record;
  const struct {
    int k;
    double v;
  } params[] = {{0, 2},      {1, 0.5},   {2, 10},  {3, 1.5},    {4, 4},     {5, 0.5},  {6, 20},
                {7, 8},      {8, 3},     {9, 5},   {10, 8},     {11, 3},    {12, 1},   {13, 3},
                {14, 8},     {15, 3},    {16, 2},  {17, 4},     {18, 2},    {19, 4},   {20, 3},
                {21, 10},    {22, 3},    {23, 4},  {24, 20},    {25, 60},   {26, 4},   {27, 10},
                {28, 12000}, {29, 4},    {30, 5},  {31, 20000}, {32, 5000}, {33, 6},   {34, 30000},
                {37, 2},     {38, 4},    {41, 30}, {42, 30},    {43, 1.15}, {44, 100}, {45, 0.9},
                {46, 40},    {47, 0.5},  {48, 1},  {49, 0.1},   {50, 0.05}, {57, 0.5}, {58, 1},
                {59, 1},     {61, 10000}};
  for (auto p : params) g.envParams[p.k] = p.v;

  FillSeries(series::gnpHistory, 1300);
  FillSeries(series::primeRateHistory, 800);
  FillSeries(series::marketDemandHistory, 30000);
  FillSeries(series::competitorPriceHistory, 500);
  FillSeries(series::wageRateHistory, 1200);
  const int16_t materialPrices[4] = {40, 30, 35, 25}, leadTimes[4] = {1, 2, 1, 3};
  for (int i = 0; i < 4; ++i) {
    FillSeries(series::materialPriceHistory + i, materialPrices[i]);
    FillSeries(series::leadTimeHistory + i, leadTimes[i]);
  }
  g.monthSeries[series::priceHistory][1] = 495;
  g.monthSeries[series::marketShareHistory][1] = 1000;
  g.monthSeries[series::uniquenessHistory][1] = 50;
  g.monthSeries[series::satisfactionHistory][1] = 50;

  g.plantsOpen = 2;
  g.newPlantCost = 1000000;
  g.reopenCost = 300000;
  g.overheadPerPlant = 20000;
  g.closedPlantSaving = 0.5;
  g.minPlantsOpen = 1;
  for (int k = 0; k < 3; ++k) g.capacityPerPlant[k] = 3750;
  g.yield[0] = 0.95;
  g.yield[1] = 0.96;
  g.yield[2] = 0.97;
  g.hoursFinal = 1.0;
  g.hoursSemiA = 0.8;
  g.hoursSemiB = 0.6;
  // The demand of 30000 times the 10% share that is stored above as 1000.
  const double units = 30000 * 0.1;
  for (int i = 0; i < 7; ++i) {
    // Products keep two months in reserve, materials their lead time but at least two. Lead times
    // 1, 2, 1, 3 give 2, 2, 2, 3 months, so the last material starts with 9000 units and the other
    // items with 6000.
    g.reserveMonths[i] = i < 3 ? 2 : (leadTimes[i - 3] > 1 ? leadTimes[i - 3] : 2);
    g.stock[i] = units * g.reserveMonths[i];
  }
  for (int r = 0; r < 12; ++r)
    for (int c = 0; c < 8; ++c) g.schedule[r][c] = static_cast<int16_t>(units);
  g.bookFixedAssets = g.plantsOpen * g.newPlantCost;
  g.bookCash = 500000;
  g.payablesDays = 30;
  g.latePenaltyRate = 0.02;
  g.discountOption1 = 0.02;
  g.discountOption2 = 0.05;
  g.overdraftRate = 0.05;
  g.holdingRate = 0.02;
  g.commissionRate = 0.05;
  g.advertisingExpense = 60000;
  g.rdSpend = 25000;
  g.qualitySpend = 20000;
  g.techSpend = 20000;
  g.startMonth = 1;
  g.endMonth = 72;
  g.monthCounter = 1;
  // Working values of the first decisions, as a session starts them.
  g.techBudget = g.techSpend;
  g.qualityBudget = g.qualitySpend;
  g.rdBudget = g.rdSpend;
  g.advertisingBudget = g.advertisingExpense;
  g.cash = g.bookCash;
  g.fixedAssets = g.bookFixedAssets;
}

void MakeTestCompanyAt(int m) {
  MakeTestCompany();
  GameRecord& g = CurrentGame().record;
  g.monthCounter = static_cast<int16_t>(m + 1);
  // Zero is itself a memo code, so the zeroed queue would read as full of memo 0.
  for (int16_t& code : g.memoQueue) code = -1;
}

// Looks at the whole queue and does not stop at a -1.
bool Queued(int code) {
  for (const int16_t queued : CurrentGame().record.memoQueue)
    if (queued == code) return true;
  return false;
}
