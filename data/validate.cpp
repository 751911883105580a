#include "data/validate.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/cp866.h"

namespace {

constexpr int kCourseMonths = series::kLength - 1;  // 72
constexpr int kMemoKinds = sizeof(GameRecord::memoLastMonth) / sizeof(int16_t);
constexpr int kQueueLength = sizeof(GameRecord::memoQueue) / sizeof(int16_t);
constexpr int kScheduleRows = 12;

// No real number of a game goes beyond this in play: money, counts, rates and
// the environment's coefficients alike. The largest seen in every bundled
// course played with every strategy is below 1e8, and an environment file may
// set a value up to 1e12 (data/env_values.cpp); a larger one is damage or a
// hand-edited file, and the screens could not show the figures it leads to.
constexpr double kLargestValue = 1e15;

// Collects the verdict: the first repair or refusal names the reason.
class Checker {
 public:
  explicit Checker(Validation& v) : v_(v) {}

  void Repaired(const char* field) {
    if (v_.verdict == Validation::Verdict::Fine) {
      v_.verdict = Validation::Verdict::Repaired;
      v_.reason = field;
    }
  }
  void Refuse(const std::string& why) {
    if (v_.verdict != Validation::Verdict::Refused) {
      v_.verdict = Validation::Verdict::Refused;
      v_.reason = why;
    }
  }

  // A real number inside [lo, hi] (whole when asked); anything else, a NaN
  // included, is brought to the nearest end.
  double Range(double v, double lo, double hi, bool whole, const char* field) {
    double r = v;
    if (std::isnan(r)) r = lo;
    if (whole) r = std::trunc(r);
    if (r < lo) r = lo;
    if (r > hi) r = hi;
    if (!(r == v)) Repaired(field);
    return r;
  }

  int16_t Range16(int16_t v, int lo, int hi, const char* field) {
    if (v >= lo && v <= hi) return v;
    Repaired(field);
    return static_cast<int16_t>(v < lo ? lo : hi);
  }

  // Every real number of a run of doubles (or floats) is finite and within
  // the largest value play reaches. One that is not a number becomes 0; one
  // too large refuses the record, or becomes 0 where `repairLarge` says so.
  template <class T>
  void Finite(void* base, size_t from, size_t to, const char* field, bool repairLarge = false) {
    auto* bytes = static_cast<unsigned char*>(base);
    for (size_t at = from; at + sizeof(T) <= to; at += sizeof(T)) {
      T x;
      std::memcpy(&x, bytes + at, sizeof x);
      if (std::isfinite(x) && std::fabs(static_cast<double>(x)) <= kLargestValue) continue;
      if (std::isfinite(x) && !repairLarge) {
        Refuse(CP("значение вне пределов игры: ") + field);
        continue;
      }
      x = 0;
      std::memcpy(bytes + at, &x, sizeof x);
      Repaired(field);
    }
  }

  // A text field ends inside its bytes.
  void Text(char* field, size_t size, const char* name) {
    if (std::memchr(field, '\0', size) != nullptr) return;
    field[size - 1] = '\0';
    Repaired(name);
  }

 private:
  Validation& v_;
};

#define VELMORA_SPAN(from, to) offsetof(GameRecord, from), offsetof(GameRecord, to), #from

// The record's runs of doubles, from the first field to the one after the last.
void CheckReals(Checker& c, GameRecord& r) {
  c.Finite<double>(&r, VELMORA_SPAN(newPlantCost, reserved0118));
  c.Finite<double>(&r, VELMORA_SPAN(retainedEarnings, reserved0160));
  c.Finite<double>(&r, VELMORA_SPAN(ytd, reserved01D8));
  c.Finite<double>(&r, VELMORA_SPAN(plantsOpen, reserved0328));
  c.Finite<double>(&r, VELMORA_SPAN(techBudget, reserved19DE));
  c.Finite<double>(&r, VELMORA_SPAN(envParams, reserved1BDE));
  c.Finite<double>(&r, VELMORA_SPAN(advertisingTerm, reserved1C3E));
  c.Finite<double>(&r, VELMORA_SPAN(overtimePay, overtimeFlag));
  c.Finite<double>(&r, VELMORA_SPAN(researchBoost, plantsOpenInt));
  c.Finite<double>(&r, VELMORA_SPAN(recentPriceTerms, recentAdvertisingReady));
  c.Finite<double>(&r, VELMORA_SPAN(recentAdvertising, reserved1D48));
  c.Finite<double>(&r, VELMORA_SPAN(breakthrough, reserved1E9C));
  c.Finite<double>(&r, VELMORA_SPAN(seriesBands, reserved2388));
  c.Finite<double>(&r, VELMORA_SPAN(demandTrend, minPlantsOpen));
  c.Finite<double>(&r, VELMORA_SPAN(closedPlantSaving, plannedSalesUnits));
  c.Finite<float>(&r, offsetof(GameRecord, trends), sizeof(GameRecord), "trends");
}

#undef VELMORA_SPAN

// Environment coefficients the simulation uses as odds of a draw, averaging
// windows or counts of months.
struct ParamRange {
  int element;
  double lo, hi;
};
constexpr ParamRange kParamRanges[] = {
    {2, 1, 9999},  {6, 1, 9999}, {24, 1, 9999}, {27, 1, 9999}, {30, 1, 9999},  // 1 in N
    {33, 1, 9999}, {8, 1, 6},    {20, 1, 6},    {22, 1, 6},                    // windows
    {11, 1, 12},   {15, 1, 12},  {12, 0, 11},   {16, 0, 11},  // rating months and delays
};

void CheckParams(Checker& c, GameRecord& r) {
  for (const ParamRange& p : kParamRanges)
    r.envParams[p.element] = c.Range(r.envParams[p.element], p.lo, p.hi, true, "envParams");
}

void CheckMemos(Checker& c, GameRecord& r) {
  // The queue keeps its known codes in order, ended by -1 within its length.
  int16_t kept[kQueueLength];
  int n = 0;
  bool changed = false;
  for (int i = 0; i < kQueueLength; ++i) {
    const int16_t code = r.memoQueue[i];
    if (code == -1) break;
    if (code >= 0 && code < kMemoKinds && n < kQueueLength - 1)
      kept[n++] = code;
    else
      changed = true;
  }
  for (int i = 0; i < kQueueLength; ++i) {
    const int16_t v = i < n ? kept[i] : int16_t(-1);
    changed |= r.memoQueue[i] != v;
    r.memoQueue[i] = v;
  }
  if (changed) c.Repaired("memoQueue");
  for (int k = 0; k < kMemoKinds; ++k)
    r.memoLastMonth[k] = c.Range16(r.memoLastMonth[k], 0, r.monthCounter, "memoLastMonth");
}

void CheckTexts(Checker& c, GameRecord& r) {
  c.Text(r.companyName, sizeof r.companyName, "companyName");
  c.Text(r.productName, sizeof r.productName, "productName");
  c.Text(r.envName3, sizeof r.envName3, "envName3");
  c.Text(r.playerName, sizeof r.playerName, "playerName");
  for (int i = 0; i < 7; ++i) {
    c.Text(r.productNames[i], sizeof r.productNames[i], "productNames");
    c.Text(r.managerNames[i], sizeof r.managerNames[i], "managerNames");
  }
}

void CheckOperations(Checker& c, GameRecord& r) {
  // Lead times count months of the schedule ahead.
  for (int i = 0; i < 4; ++i)
    for (int m = 1; m <= kCourseMonths; ++m)
      r.monthSeries[series::leadTimeHistory + i][m] = c.Range16(
          r.monthSeries[series::leadTimeHistory + i][m], 0, kScheduleRows - 1, "leadTimeHistory");
  for (int row = 0; row < kScheduleRows; ++row)
    for (int col = 0; col < 8; ++col)
      r.schedule[row][col] = c.Range16(r.schedule[row][col], 0, INT16_MAX, "schedule");
  r.plantsOpen = c.Range(r.plantsOpen, 0, 9999, true, "plantsOpen");
  r.plantsClosed = c.Range(r.plantsClosed, 0, 9999, true, "plantsClosed");
  r.minPlantsOpen = c.Range16(r.minPlantsOpen, 0, 9999, "minPlantsOpen");
  for (int i = 0; i < 7; ++i)
    r.reserveMonths[i] = c.Range(r.reserveMonths[i], 0, kScheduleRows - 1, true, "reserveMonths");
  // 30, 60 or 90 days: the Finance menu picks one of three.
  const double days = c.Range(r.payablesDays, 30, 90, false, "payablesDays");
  r.payablesDays = 30 * std::round(days / 30);
  if (r.payablesDays != days) c.Repaired("payablesDays");
  // The material of the latest new supplier (0 before the first one).
  r.newSupplierMaterial = c.Range(r.newSupplierMaterial, 0, 4, true, "newSupplierMaterial");
  r.crisisMonths = c.Range16(r.crisisMonths, 0, 3, "crisisMonths");
}

}  // namespace

Validation ValidateGame(GameRecord& r, int slot) {
  Validation v;
  Checker c(v);
  if (r.endMonth < 1 || r.endMonth > kCourseMonths)
    c.Refuse(CP("последний месяц курса"));
  else if (r.startMonth > r.endMonth)
    c.Refuse(CP("месяц начала игры"));
  else if (r.monthCounter < 1 || r.monthCounter > r.endMonth)
    c.Refuse(CP("номер месяца"));
  if (!v.playable()) return v;

  // An environment may have started the course at month 0; the course summary
  // looks one month before the start, so the start is taken as month 1.
  if (r.startMonth < 1) {
    r.startMonth = 1;
    c.Repaired("startMonth");
  }

  if (r.playerIndex != slot) {
    r.playerIndex = static_cast<int16_t>(slot);
    c.Repaired("playerIndex");
  }
  CheckReals(c, r);
  if (!v.playable()) return v;
  CheckParams(c, r);
  CheckMemos(c, r);
  CheckTexts(c, r);
  CheckOperations(c, r);
  const Validation player = ValidatePlayer(r.playerRecord);
  if (player.verdict != Validation::Verdict::Fine) c.Repaired("playerRecord");
  return v;
}

Validation ValidatePlayer(PlayerRecord& p) {
  Validation v;
  Checker c(v);
  c.Text(p.name, sizeof p.name, "name");
  if (p.savedFlag != ' ' && p.savedFlag != 'N' && p.savedFlag != 'Y') {
    p.savedFlag = ' ';
    c.Repaired("savedFlag");
  }
  c.Finite<double>(&p, offsetof(PlayerRecord, cumRevenue), sizeof(PlayerRecord), "histories", true);
  return v;
}
