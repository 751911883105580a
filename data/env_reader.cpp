// Reading an environment file into the game record.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "data/arith.h"
#include "data/env_format.h"
#include "data/environment.h"
#include "data/game_record.h"
#include "data/series.h"
#include "data/sfin.h"
#include "platform/cp866.h"

namespace {

constexpr size_t kLineBuffer = envfile::kLineKept + 1;  // longer lines are cut safely

// A failure that ends the reading; it becomes the reader's result.
struct ReadFailed {
  EnvReadResult::Failure kind;
  std::string message;
};

// The file being read and whether it has the NORMAL layout.
struct EnvFile {
  SFStream stream;
  bool normal = false;
};

[[noreturn]] void FailRead(std::string_view message) {
  throw ReadFailed{EnvReadResult::Failure::Read, std::string(message)};
}

[[noreturn]] void FailOpen(const std::string& message) {
  throw ReadFailed{EnvReadResult::Failure::Open, message};
}

std::string ReadLineOrFail(EnvFile& f) {
  char buffer[kLineBuffer];
  if (SFIN(f.stream, "s", buffer, sizeof buffer) != 0)
    FailRead(CP(" Не могу считать файл деловой среды !!! "));
  return envfile::Unscramble(buffer);
}

// The value text of the next value.
std::string ReadNextValue(EnvFile& f) {
  if (f.normal) {
    std::string caption = ReadLineOrFail(f);
    if (caption.starts_with('&')) FailRead(CP(" Нет части параметров деловой среды !!! "));
  }
  std::string valueLine = ReadLineOrFail(f);
  if (f.normal) {
    char buffer[kLineBuffer];
    for (int i = 0; i < envfile::kIgnoredLines; ++i)
      if (SFIN(f.stream, "s", buffer, sizeof buffer) != 0)
        FailRead(CP(" Не могу считать файл деловой среды !!! "));
  }
  return std::string(envfile::ValueText(valueLine));
}

void SkipHeader(EnvFile& f, const std::string& fileName) {
  char buffer[kLineBuffer];
  for (int i = 0; i < envfile::kHeaderLines; ++i) {
    if (SFIN(f.stream, "s", buffer, sizeof buffer) != 0)
      FailOpen(CP(" Не могу считать заголовок файла ") + fileName + CP(" !!! "));
    if (envfile::Unscramble(buffer).starts_with('&')) return;
  }
}

// Text fields keep at most their width less one character and a NUL; the rest is cleared.
void CopyText(char* field, size_t width, const std::string& text) {
  std::memset(field, 0, width);
  std::memcpy(field, text.data(), std::min(text.size(), width - 1));
}

// Puts value `number` (already converted to v, or the text for names) into its field.
void Store(GameRecord& g, int number, const std::string& text, double v) {
  auto i16 = [&] { return static_cast<int16_t>(v); };  // v came from a 16-bit conversion
  int k = envfile::EnvParamOf(number);
  if (k >= 0) {
    g.envParams[k] = v;
    return;
  }
  if (number >= 7 && number <= 13) return CopyText(g.productNames[number - 7], 12, text);
  if (number >= 14 && number <= 20) return CopyText(g.managerNames[number - 14], 20, text);
  if (number >= 21 && number <= 28) {
    g.influenceDivisors[number - 21] = v;
    return;
  }
  if (number >= 29 && number <= 36) {
    g.seriesBands[number - 29] = v;
    return;
  }
  if (number >= 47 && number <= 49) {
    g.yield[number - 47] = v;
    return;
  }
  if (number >= 58 && number <= 60) return g.setDeptSpend(number - 58, v);
  if (number >= 62 && number <= 64) {
    g.overtime[number - 62] = v;
    return;
  }
  // clang-format off
  switch (number) {
    case 1: return CopyText(g.companyName, sizeof g.companyName, text);
    case 2: return CopyText(g.productName, sizeof g.productName, text);
    case 3: return CopyText(g.envName3, sizeof g.envName3, text);
    case 4: g.baseYear = i16(); break;
    case 5: g.startMonth = i16(); break;
    case 6: g.endMonth = i16(); break;
    case 37: g.materialLabourRatio = v; break;
    case 38: SetHist(g, series::priceHistory, 1, i16()); break;
    case 39: g.demandTrend = v; break;
    case 40: g.holdingRate = v; break;
    case 41: g.minPlantsOpen = i16(); break;
    case 42: g.plantsOpen = v; break;
    case 43: g.newPlantCost = v; break;
    case 44: g.reopenCost = v; break;
    case 45: g.overheadPerPlant = v; break;
    case 46: g.closedPlantSaving = v; break;
    case 50: g.payablesDays = v; break;
    case 51: g.latePenaltyRate = v; break;
    case 52: g.discountOption1 = v; break;
    case 53: g.discountOption2 = v; break;
    case 54: g.receivablesDiscount = v; break;
    case 55: g.bookCash = v; break;
    case 56: g.overdraftRate = v; break;
    case 57: g.advertisingExpense = v; break;
    case 61: g.genFixedCosts = v; break;
    case 65: SetHist(g, series::marketShareHistory, 1, StoreInt16(v)); break;
    case 66: g.commissionRate = v; break;
    case 67: SetHist(g, series::uniquenessHistory, 1, i16()); break;
    case 68: SetHist(g, series::satisfactionHistory, 1, i16()); break;
    case 109: g.supplierSearch = v; break;
    case 131: g.plantsClosed = v; break;
    default: break;
  }
  // clang-format on
}

}  // namespace

void NormaliseWeights(GameRecord& g) {
  using namespace envParam;
  static constexpr int kWeights[] = {advertisingWeight,    satisfactionWeight, uniquenessWeight,
                                     priceEndingWeight,    priceWeight,        breakthroughWeight,
                                     marketResearchWeight, promotionWeight};
  double s = 0;
  for (int k : kWeights) s += g.envParams[k];
  double f = RealDiv(50, s);
  for (int k : kWeights) g.envParams[k] = g.envParams[k] * f;
  g.envParams[envParam::priceEndingSmallBonus] =
      g.envParams[envParam::priceEndingSmallBonus] * f;  // scaled with the weights, not summed
}

EnvReadResult ReadEnvironment(const std::string& fileName, GameRecord& g,
                              const std::function<void()>& groupRead) {
  EnvFile f;
  try {
    // The file is opened by its name on disk (the base name plus ".ENV" on a
    // system whose names are all upper case).
    if (SFOPEN(f.stream, fileName, "r") != 0) FailOpen(CP("Нет файла : ") + fileName);
    f.normal = envfile::IsNormalName(fileName);
    if (f.normal) SkipHeader(f, fileName);

    char group = 'A';
    for (const envfile::ValueEntry& entry : envfile::ValueTable()) {
      if (entry.group != group) {
        if (groupRead) groupRead();  // one after each of the groups A to F
        group = entry.group;
      }
      std::string text = ReadNextValue(f);
      Store(g, entry.number, text, envfile::Converted(entry.conv, text));
    }
  } catch (const ReadFailed& failed) {
    return EnvReadResult{failed.kind, failed.message};
  }
  NormaliseWeights(g);
  return EnvReadResult{};
}
