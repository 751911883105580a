// The keys of velmora-monkey's runs: seeded choices that lean towards real
// play, written as velmora-script tokens.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>

#include "tools/monkey/folder.h"

namespace monkey {

// Deterministic on every platform: no standard distributions.
class Rng {
 public:
  explicit Rng(uint64_t seed) : gen_(seed * 0x9E3779B97F4A7C15ull + 1) {}
  int Below(int n) { return n <= 1 ? 0 : static_cast<int>(gen_() % static_cast<uint64_t>(n)); }
  bool Chance(int percent) { return Below(100) < percent; }

 private:
  std::mt19937_64 gen_;
};

const char* const kCyrillic[] = {"а", "б", "в", "д", "е", "ж", "и", "к", "л", "м", "н", "о", "п",
                                 "р", "с", "т", "у", "я", "Д", "Н", "Ж", "Я", "Ё", "ё", "Щ"};
const char* const kLatin[] = {"a", "b", "d", "n", "q", "x", "y", "z", "A", "D", "N", "Q", "Y"};
const char* const kPunct[] = {"-", "+", ".", ",", " ", "$", "%", "*", "/", "1", "0", "?", "'"};

class Script {
 public:
  explicit Script(Rng& rng) : rng_(rng) {}
  void Key(const char* k) { Add(k); }
  void Keys(const char* k, int n) {
    for (int i = 0; i < n; ++i) Add(k);
  }
  void Text(const std::string& t) { Add("\"" + t + "\""); }
  const std::string& str() const { return out_; }
  size_t count() const { return count_; }

  // One random key, weighted towards what the screens answer to.
  void Noise() {
    int r = rng_.Below(100);
    if (r < 12)
      Key("Down");
    else if (r < 20)
      Key("Up");
    else if (r < 25)
      Key("Left");
    else if (r < 30)
      Key("Right");
    else if (r < 33)
      Key("Home");
    else if (r < 36)
      Key("End");
    else if (r < 50)
      Key("Enter");
    else if (r < 60)
      Key("Esc");
    else if (r < 75)
      Text(Digits());
    else if (r < 78)
      Key("Bksp");
    else if (r < 80)
      Key("Tab");
    else if (r < 83)
      Text("!");
    else if (r < 88)
      Text(kCyrillic[rng_.Below(std::size(kCyrillic))]);
    else if (r < 92)
      Text(kLatin[rng_.Below(std::size(kLatin))]);
    else if (r < 96)
      Text(kPunct[rng_.Below(std::size(kPunct))]);
    else if (r < 97)
      Add("wait " + std::to_string(1 + rng_.Below(8)));
    else if (r < 98)
      Key("snap");  // the page is checked for figures gone wrong
    else
      Text(Digits() + "Enter");  // digits then a literal word: garbage in a field
  }
  void Noise(int n) {
    for (int i = 0; i < n; ++i) Noise();
  }
  std::string Digits() {
    static const int kLengths[] = {1, 1, 1, 2, 2, 3, 4, 5, 6, 7, 9};
    int n = kLengths[rng_.Below(std::size(kLengths))];
    std::string d;
    if (rng_.Chance(8)) d += "-";
    for (int i = 0; i < n; ++i) d += static_cast<char>('0' + rng_.Below(10));
    if (rng_.Chance(5)) d += ".5";
    return d;
  }
  std::string Name() {
    int r = rng_.Below(100);
    if (r < 5) return "";
    if (r < 10) return "!ИГРОК";
    std::string n;
    int len = r < 15 ? 30 : 1 + rng_.Below(12);
    for (int i = 0; i < len; ++i)
      n += rng_.Chance(70) ? kCyrillic[rng_.Below(std::size(kCyrillic))]
                           : kLatin[rng_.Below(std::size(kLatin))];
    return n;
  }

 private:
  void Add(const std::string& t) {
    out_ += t;
    out_ += ++count_ % 16 == 0 ? "\n" : " ";
  }
  Rng& rng_;
  std::string out_;
  size_t count_ = 0;
};

// Picks the n-th player of the chooser list (n counts the enabled items) and
// confirms; a list with one enabled item is confirmed straight away.
void ChoosePlayer(Script& s, int enabled, int n);

// How a run plays once in the game: the usual mix, month after month with few
// decisions, keys at random, or many numbers typed into the department fields.
enum class Style { Mixed, Marathon, Noise, Fields };
Style PickStyle(Rng& rng);

// One command of the main screen followed by keys inside it. Without
// `mayLeave` the session is never left (neither saved nor given up).
void PlayStep(Script& s, Rng& rng, int keysLeft, Style style, bool mayLeave = true);

// The script of one run, given the roster the folder holds now.
std::string MakeScript(Rng& rng, const Roster& r, int keys, bool first);

}  // namespace monkey
