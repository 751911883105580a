/*
 * Sets up the company that the department tests start from and drives a screen with scripted keys.
 * SetUp fills a zeroed record and takes a snapshot, Play runs one department to its end, and
 * RecordUnchanged compares the record with the latest snapshot. Tests that alter the record first
 * must call Keep again before they compare.
 */
#include "tests/departments/department_fixture.h"

#include <cstring>

#include "platform/cp866.h"
#include "sim/game.h"

void DepartmentTest::SetUp() {
  ScreenTest::SetUp();
  // Clears what an earlier case left, since tests also call SetUp in the middle of a loop.
  std::memset(&CurrentGame().record, 0, sizeof CurrentGame().record);
  GameRecord& g = CurrentGame().record;
  g.monthCounter = 2;
  const char* names[7] = {"Изделие", "Узел А", "Узел Б", "Сталь", "Медь", "Пластик", "Краска"};
  for (int i = 0; i < 7; ++i) {
    std::string n = CP(names[i]);
    // No terminator is copied; the zeros from the memset end the name.
    std::memcpy(g.productNames[i], n.data(), n.size());
  }
  g.cash = 200000;
  g.creditLimit = 500000;
  g.loans = 100000;
  g.revenue = 100000;
  g.payablesDays = 30;
  g.discountOption1 = 0.02;
  g.discountOption2 = 0.05;
  g.latePenaltyRate = 0.015;
  g.collectionDays = 45;
  g.plantsOpen = 2;
  g.minPlantsOpen = 1;
  g.overheadPerPlant = 20000;
  g.closedPlantSaving = 0.5;
  g.newPlantCost = 1000000;
  g.reopenCost = 300000;
  for (int i = 0; i < 3; ++i) {
    g.capacityPerPlant[i] = 3750;
    g.yield[i] = 0.95;
  }
  g.commissionRate = 0.05;
  g.envParams[envParam::marketResearchPrice] = 12000;
  g.envParams[envParam::promotionPrice] = 20000;
  g.envParams[envParam::supplierSearchPrice] = 5000;
  g.envParams[envParam::salesStaffPayroll] = 30000;
  g.envParams[envParam::salesForceSalaried] = 1;
  g.salesStaffSalaries = 30000;
  g.monthSeries[series::competitorPriceHistory][1] = 100;
  g.monthSeries[series::priceHistory][2] = 90;
  Keep();
}

void DepartmentTest::Play(void (*department)(), const std::string& script) {
  // A failed assertion returns from Play alone, and the calling test goes on.
  ASSERT_TRUE(hl.Script(script)) << hl.LastError();
  try {
    department();
  } catch (const platform::ScriptExhausted&) {
    FAIL() << "the department still waited for a key after: " << script;
  }
  EXPECT_FALSE(hl.KeysLeft()) << "keys left over after: " << script;
}

bool DepartmentTest::RecordUnchanged() const {
  // Compares raw bytes, so a change in any field shows, even one no test names.
  return std::memcmp(&CurrentGame().record, &kept_, sizeof CurrentGame().record) == 0;
}
