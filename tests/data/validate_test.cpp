/*
 * Runs the record checks against deliberately damaged data and pins down which damage is refused,
 * which is repaired, and to what value. GoodGame builds a record the check accepts unchanged; a
 * table row spoils a fresh copy with one lambda, ValidateGame runs on it, and another lambda
 * inspects the repair. A repaired record then goes through the check a second time and must come
 * out Fine and byte for byte the same, so a repair that leaves work undone fails here.
 * ValidatePlayer gets a smaller test of the same kind.
 */
#include "data/validate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "tests/data/data_fixture.h"

namespace {

// NaN is false in every ordered comparison, so a bare range test lets it through. Cash holding it
// must come back as 0, breakthroughOdds as 1.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Infinity is repaired to 0 in trends[44], while the huge but finite 3e38 in trends[3] gets the
// whole record refused.
constexpr double kInf = std::numeric_limits<double>::infinity();

// A game in month 17 of a course from 13 to 48, as the game saves it; the
// bytes no field interprets hold a pattern that must survive.
GameRecord GoodGame() {
  GameRecord r;
  // Zeroing comes first: it gives unset fields and any padding known bytes, which the memcmp
  // checks rely on, and it would wipe the patterns if it ran after them.
  std::memset(&r, 0, sizeof r);
  std::memset(r.reserved1E9C, 0xA5, sizeof r.reserved1E9C);
  std::memset(r.reserved0118, 0xFF, sizeof r.reserved0118);  // a NaN pattern, left alone
  r.monthCounter = 17;
  r.startMonth = 13;
  r.endMonth = 48;
  r.playerIndex = 3;
  // -1 marks an empty place. Codes 38 and 0 are queued next, so 0 is a real memo and must not be
  // taken for an empty place.
  for (int i = 0; i < 20; ++i) r.memoQueue[i] = -1;
  r.memoQueue[0] = 38;
  r.memoQueue[1] = 0;
  r.memoLastMonth[5] = 16;
  std::strcpy(r.companyName, "FIRMA");
  r.payablesDays = 60;
  r.plantsOpen = 3;
  r.reserveMonths[4] = 9;
  // The unmodified record has to pass as Fine, so a change to these starting values can break the
  // "as saved" row and with it the base of the whole table.
  for (int k : {2, 6, 24, 27, 30, 33, 8, 20, 22, 11, 15}) r.envParams[k] = 3;
  r.monthSeries[series::leadTimeHistory + 2][17] = 4;
  r.newSupplierMaterial = 2;
  r.playerRecord.savedFlag = 'Y';
  return r;
}

// One row of the table. A Refused row never reaches its after function, so those rows pass the
// always-true any.
struct Case {
  const char* what;
  std::function<void(GameRecord&)> damage;
  Validation::Verdict verdict;
  std::function<bool(const GameRecord&)> after;  // what the repair must leave
};

TEST(ValidateGame, RefusesOrRepairsDamagedValues) {
  using V = Validation::Verdict;
  auto any = [](const GameRecord&) { return true; };
  // The kind and size of an error decide the outcome. A breakdownOdds of 20000 is pulled back to
  // 9999, but 1e300 is refused. A startMonth of -5 becomes 1, but 49 is refused because endMonth
  // is 48. A payment period of 77 days goes to 90, which is 13 away, not to 60, which is 17 away.
  const Case cases[] = {
      {"as saved", [](GameRecord&) {}, V::Fine, any},
      {"end month 0", [](GameRecord& r) { r.endMonth = 0; }, V::Refused, any},
      {"end month past the course", [](GameRecord& r) { r.endMonth = 73; }, V::Refused, any},
      {"start after the end", [](GameRecord& r) { r.startMonth = 49; }, V::Refused, any},
      {"start month 0", [](GameRecord& r) { r.startMonth = 0; }, V::Repaired,
       [](const GameRecord& r) { return r.startMonth == 1; }},
      {"start month negative", [](GameRecord& r) { r.startMonth = -5; }, V::Repaired,
       [](const GameRecord& r) { return r.startMonth == 1; }},
      {"month counter 0", [](GameRecord& r) { r.monthCounter = 0; }, V::Refused, any},
      {"month counter past the end", [](GameRecord& r) { r.monthCounter = 49; }, V::Refused, any},
      {"month counter negative", [](GameRecord& r) { r.monthCounter = -32768; }, V::Refused, any},
      {"foreign player slot", [](GameRecord& r) { r.playerIndex = 12; }, V::Repaired,
       [](const GameRecord& r) { return r.playerIndex == 3; }},
      {"unknown memo codes, no end mark",
       [](GameRecord& r) {
         // Code 7 goes to the even places and 39 to the odd ones, ten of each, with no -1
         // anywhere.
         for (int i = 0; i < 20; ++i) r.memoQueue[i] = static_cast<int16_t>(i % 2 ? 39 : 7);
       },
       V::Repaired,
       [](const GameRecord& r) {
         // Once the 39s are dropped, the ten sevens must close up at the front, in places 0 to 9.
         for (int i = 0; i < 10; ++i)
           if (r.memoQueue[i] != 7) return false;
         // The freed places become -1, which also supplies the missing end mark.
         for (int i = 10; i < 20; ++i)
           if (r.memoQueue[i] != -1) return false;
         return true;
       }},
      {"twenty memos",
       [](GameRecord& r) {
         // Code 4 is acceptable in itself, yet the last place has to hold -1, so the twentieth
         // memo is given up and place 18 keeps its 4.
         for (int i = 0; i < 20; ++i) r.memoQueue[i] = 4;
       },
       V::Repaired,
       [](const GameRecord& r) { return r.memoQueue[18] == 4 && r.memoQueue[19] == -1; }},
      {"memo posted in the future", [](GameRecord& r) { r.memoLastMonth[38] = 30000; }, V::Repaired,
       [](const GameRecord& r) { return r.memoLastMonth[38] == 17; }},
      {"odds not a number", [](GameRecord& r) { r.envParams[envParam::breakthroughOdds] = kNaN; },
       V::Repaired,
       [](const GameRecord& r) { return r.envParams[envParam::breakthroughOdds] == 1; }},
      {"odds past the generator",
       [](GameRecord& r) { r.envParams[envParam::breakdownOdds] = 20000; }, V::Repaired,
       [](const GameRecord& r) { return r.envParams[envParam::breakdownOdds] == 9999; }},
      {"cash beyond any course", [](GameRecord& r) { r.cash = 2e15; }, V::Refused, any},
      {"debt beyond any course", [](GameRecord& r) { r.loans = -1e16; }, V::Refused, any},
      {"a coefficient beyond any environment",
       [](GameRecord& r) { r.envParams[envParam::breakdownOdds] = 1e300; }, V::Refused, any},
      {"a trend beyond any course", [](GameRecord& r) { r.trends[3] = 3e38f; }, V::Refused, any},
      {"every real number of the accounts times 1e20",
       [](GameRecord& r) {
         // Zero times 1e20 is still zero, so the row needs a nonzero account: 125000 becomes
         // 1.25e25.
         r.bookCash = 125000;  // a real course's figure, made absurd with the others
         for (size_t at = 0; at < offsetof(GameRecord, reserved0118); at += 8) {
           double v;
           std::memcpy(&v, reinterpret_cast<char*>(&r) + at, sizeof v);
           v *= 1e20;
           std::memcpy(reinterpret_cast<char*>(&r) + at, &v, sizeof v);
         }
       },
       V::Refused, any},
      {"every real number 1e308",
       [](GameRecord& r) {
         // The doubles of the month's accounts, at their places in the record.
         for (size_t at = 0; at < offsetof(GameRecord, reserved0118); at += 8) {
           // 1e308 is still finite, so a test for infinity alone would not catch it, yet the sum
           // of two such values overflows.
           const double huge = 1e308;
           std::memcpy(reinterpret_cast<char*>(&r) + at, &huge, sizeof huge);
         }
       },
       V::Refused, any},
      {"averaging window", [](GameRecord& r) { r.envParams[envParam::priceMonths] = 40; },
       V::Repaired, [](const GameRecord& r) { return r.envParams[envParam::priceMonths] == 6; }},
      {"rating delay", [](GameRecord& r) { r.envParams[envParam::uniquenessLag] = -3.5; },
       V::Repaired, [](const GameRecord& r) { return r.envParams[envParam::uniquenessLag] == 0; }},
      {"lead time", [](GameRecord& r) { r.monthSeries[series::leadTimeHistory][30] = 500; },
       V::Repaired,
       [](const GameRecord& r) { return r.monthSeries[series::leadTimeHistory][30] == 11; }},
      {"negative plants", [](GameRecord& r) { r.plantsOpen = -3; }, V::Repaired,
       [](const GameRecord& r) { return r.plantsOpen == 0; }},
      {"half a plant", [](GameRecord& r) { r.plantsClosed = 2.5; }, V::Repaired,
       [](const GameRecord& r) { return r.plantsClosed == 2; }},
      {"reserve level", [](GameRecord& r) { r.reserveMonths[6] = 1e9; }, V::Repaired,
       [](const GameRecord& r) { return r.reserveMonths[6] == 11; }},
      {"negative schedule entry", [](GameRecord& r) { r.schedule[11][7] = -5; }, V::Repaired,
       [](const GameRecord& r) { return r.schedule[11][7] == 0; }},
      {"payment period", [](GameRecord& r) { r.payablesDays = 77; }, V::Repaired,
       [](const GameRecord& r) { return r.payablesDays == 90; }},
      {"new supplier's material", [](GameRecord& r) { r.newSupplierMaterial = 7; }, V::Repaired,
       [](const GameRecord& r) { return r.newSupplierMaterial == 4; }},
      {"crisis months", [](GameRecord& r) { r.crisisMonths = -1; }, V::Repaired,
       [](const GameRecord& r) { return r.crisisMonths == 0; }},
      {"cash not a number", [](GameRecord& r) { r.cash = kNaN; }, V::Repaired,
       [](const GameRecord& r) { return r.cash == 0; }},
      {"trend infinite", [](GameRecord& r) { r.trends[44] = static_cast<float>(kInf); },
       V::Repaired, [](const GameRecord& r) { return r.trends[44] == 0; }},
      {"text without its end",
       [](GameRecord& r) { std::memset(r.managerNames[6], 'x', sizeof r.managerNames[6]); },
       V::Repaired, [](const GameRecord& r) { return std::strlen(r.managerNames[6]) == 19; }},
      {"player's flag", [](GameRecord& r) { r.playerRecord.savedFlag = 'q'; }, V::Repaired,
       [](const GameRecord& r) { return r.playerRecord.savedFlag == ' '; }},
  };
  for (const Case& c : cases) {
    GameRecord r = GoodGame();
    c.damage(r);
    // The 3 is the slot the caller expects. GoodGame carries the same number, so the slot calls
    // for a repair just in the row that sets it to 12.
    const Validation v = ValidateGame(r, 3);
    EXPECT_EQ(v.verdict, c.verdict) << c.what << ": " << v.reason;
    // After a refusal the contents of the record are left open: a reason is required, and the
    // repair checks are skipped.
    if (v.verdict == V::Refused) {
      EXPECT_FALSE(v.reason.empty()) << c.what;
      continue;
    }
    const GameRecord good = GoodGame();
    if (v.verdict == V::Fine) {
      // Fine promises that nothing was written, so the whole record is compared, not just the
      // fields.
      EXPECT_EQ(std::memcmp(&r, &good, sizeof r), 0) << c.what;
    }
    EXPECT_TRUE(c.after(r)) << c.what;
    // A repaired record is one the check accepts as it stands, and the bytes
    // that carry no field are never touched.
    GameRecord again = r;
    // This catches a repair whose result breaks another rule, or one that would shift the values
    // again on the next load.
    EXPECT_EQ(ValidateGame(again, 3).verdict, V::Fine) << c.what;
    EXPECT_EQ(std::memcmp(&again, &r, sizeof r), 0) << c.what;
    EXPECT_EQ(std::memcmp(r.reserved0118, good.reserved0118, 8), 0) << c.what;
    EXPECT_EQ(std::memcmp(r.reserved1E9C, good.reserved1E9C, 32), 0) << c.what;
  }
}

// Filling with 'z' gives an unknown flag and a name without a terminator at once; the NaN is set
// afterwards so that the fill does not overwrite it.
TEST(ValidatePlayer, UnknownFlagIsAFreeSlotAndFiguresAreNumbers) {
  PlayerRecord p;
  std::memset(&p, 'z', sizeof p);
  p.cumProfit[4] = kNaN;
  EXPECT_EQ(ValidatePlayer(p).verdict, Validation::Verdict::Repaired);
  EXPECT_EQ(p.savedFlag, ' ');
  // The name loses just its last byte, which the terminator needs.
  EXPECT_EQ(std::strlen(p.name), sizeof p.name - 1);
  EXPECT_EQ(Value(p.cumProfit[4]), 0);
  // These three flags are accepted as they stand. The rest of the record is zero, so nothing else
  // can call for a repair.
  for (char flag : {' ', 'N', 'Y'}) {
    PlayerRecord q;
    std::memset(&q, 0, sizeof q);
    q.savedFlag = flag;
    EXPECT_EQ(ValidatePlayer(q).verdict, Validation::Verdict::Fine) << flag;
  }
}

}  // namespace
