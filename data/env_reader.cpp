// Reading an environment file into the game record.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "data/arith.h"
#include "data/env_format.h"
#include "data/environment.h"
#include "data/game_record.h"
#include "data/sfin.h"
#include "platform/cp866.h"
#include "platform/platform.h"
#include "ui/colours.h"
#include "ui/screen.h"

namespace {

constexpr size_t kLineBuffer = 256;  // longer lines are cut safely

// The file being read and whether it has the NORMAL layout; set while it is open.
SFStream g_envStream;
bool g_envNormal = false;

[[noreturn]] void FailRead(std::string_view message) {
  g_envStream.Close();
  g_envNormal = false;
  ClearScreen(Colour(role::Background));
  PrintAt(1, 1, message, Colour(role::Value));
  platform::EndProgram(1);
}

// Clears the screen and writes a message to standard output, then ends the program.
[[noreturn]] void FailOpen(const std::string& message) {
  g_envStream.Close();
  g_envNormal = false;
  ClearScreen(Colour(role::Background));
  SetCursor(1, 1);
  ConsoleWrite(message);
  platform::EndProgram(1);
}

std::string ReadLineOrFail() {
  char buffer[kLineBuffer];
  if (SFIN(g_envStream, "s", buffer, sizeof buffer) != 0)
    FailRead(CP(" Не могу считать файл деловой среды !!! "));
  return envfile::Unscramble(buffer);
}

// The value text of the next value.
std::string ReadNextValue() {
  if (g_envNormal) {
    std::string caption = ReadLineOrFail();
    if (caption.starts_with('&')) FailRead(CP(" Нет части параметров деловой среды !!! "));
  }
  std::string valueLine = ReadLineOrFail();
  if (g_envNormal) {
    char buffer[kLineBuffer];
    for (int i = 0; i < envfile::kIgnoredLines; ++i)
      if (SFIN(g_envStream, "s", buffer, sizeof buffer) != 0)
        FailRead(CP(" Не могу считать файл деловой среды !!! "));
  }
  return std::string(envfile::ValueText(valueLine));
}

void SkipHeader(const std::string& fileName) {
  char buffer[kLineBuffer];
  for (int i = 0; i < envfile::kHeaderLines; ++i) {
    if (SFIN(g_envStream, "s", buffer, sizeof buffer) != 0)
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
void Store(int number, const std::string& text, double v) {
  GameRecord& g = g_game;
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
    case 38: g.priceHistory()[1] = i16(); break;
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
    case 65: g.marketShareHistory()[1] = StoreInt16(v); break;
    case 66: g.commissionRate = v; break;
    case 67: g.uniquenessHistory()[1] = i16(); break;
    case 68: g.satisfactionHistory()[1] = i16(); break;
    case 109: g.supplierSearch = v; break;
    case 131: g.plantsClosed = v; break;
    default: break;
  }
  // clang-format on
}

}  // namespace

void NormaliseWeights() {
  static constexpr int kWeights[] = {7, 10, 14, 19, 21, 23, 26, 29};
  double s = 0;
  for (int k : kWeights) s += g_game.envParams[k];
  double f = RealDiv(50, s);
  for (int k : kWeights) g_game.envParams[k] = g_game.envParams[k] * f;
  g_game.envParams[18] = g_game.envParams[18] * f;  // scaled with the weights, not summed
}

namespace {
std::string g_lastEnvironment;
}  // namespace

const std::string& LastEnvironmentFile() { return g_lastEnvironment; }

void ReadEnvironment(const std::string& fileName) {
  g_lastEnvironment = fileName;
  const std::string base = envfile::BaseName(fileName);
  ClearScreen(Colour(role::Background));
  DrawFrame(0, Colour(role::Frame), 11, 23, 13, 57);
  PrintAt(12, 27, CP("Загрузка "), Colour(role::Text));
  PrintAt(12, 36, base, Colour(role::Text));
  MODSCREEN(0, 12, 27, 12, 56, Colour(role::Background) + 8);
  SetCursor(12, 37 + static_cast<int>(base.size()));

  // The file is opened by its name on disk (the base name plus ".ENV" on a
  // system whose names are all upper case).
  if (SFOPEN(g_envStream, fileName, "r") != 0) FailOpen(CP("Нет файла : ") + fileName);
  g_envNormal = fileName == envfile::kNormalName;
  if (g_envNormal) SkipHeader(fileName);

  char group = 'A';
  for (const envfile::ValueEntry& entry : envfile::ValueTable()) {
    if (entry.group != group) {
      PrintHere(".", Colour(role::Text));  // one dot after each of the groups A to F
      group = entry.group;
    }
    std::string text = ReadNextValue();
    Store(entry.number, text, envfile::Converted(entry.conv, text));
  }
  NormaliseWeights();
  g_envStream.Close();
  g_envNormal = false;
}
