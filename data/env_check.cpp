// Validation of an environment file against what the game needs. Faults: a
// value missing or without a number, control bytes in a value line, numbers
// out of their ranges, and what new-game generation or the monthly simulation
// would divide by zero or overflow with. Notes: whatever the reader takes in
// a defined way (text after a number, a text cut to its field, the lines it
// reads past).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "data/env_format.h"
#include "platform/cp866.h"

namespace envfile {
namespace {

std::string Number(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}

// Control or box-drawing characters: what a plain line whose first byte is 128
// or more turns into when it is read as scrambled (or a garbled file).
bool HasControl(std::string_view line) {
  for (char c : line) {
    // As a signed char every byte from 0x80 up would be negative, and Russian letters would count
    // as control characters.
    auto b = static_cast<uint8_t>(c);
    if ((b < 0x20 && b != '\t') || (b >= 0xB0 && b <= 0xDF)) return true;
  }
  return false;
}

const char* const kGarbled =
    " содержит управляющие или псевдографические символы: похоже, незашифрованная строка "
    "начинается с русской буквы (символа с кодом 128 и выше) и читается как зашифрованная";

// Notes say how the reader takes what it meets; faults stop the file from
// being played.
class Checker {
 public:
  explicit Checker(const Parsed& file) : file_(file) {}

  std::vector<Finding> Run() {
    Structure();
    if (static_cast<int>(file_.blocks.size()) < kValueCount) return std::move(findings_);
    for (const ValueEntry& entry : ValueTable()) Single(entry);
    if (bad_) return std::move(findings_);  // the cross checks need readable numbers
    Together();
    return std::move(findings_);
  }

 private:
  void Add(Finding::Kind kind, int number, const std::string& text) {
    if (number == 0) {
      findings_.push_back({kind, 0, text});
    } else {
      findings_.push_back(
          {kind, number,
           "значение " + std::to_string(number) + " (" + Entry(number).caption + "): " + text});
    }
  }
  void Note(int number, const std::string& text) { Add(Finding::Kind::Note, number, text); }
  void Fault(int number, const std::string& text) {
    Add(Finding::Kind::Fault, number, text);
    if (number != 0) bad_ = true;
  }
  // The value as the reader takes it, in the units of the file: the whole
  // number in front for the integer values, the real number otherwise.
  double V(int n) const {
    const std::string text = Text(n);
    if (Entry(n).conv != Conv::Int) return TextToDouble(text);
    const NumberSpan num = FindNumber(text, true);
    return TextToDouble(std::string_view(text).substr(num.start, num.length));
  }
  // The value text of value n as the game reads it (of a very long line, its start).
  std::string Text(int n) const {
    return std::string(
        ValueText(std::string_view(file_.blocks[n - 1].valueLine).substr(0, kLineKept)));
  }
  std::string As(int n) const { return Number(V(n)); }
  std::string Shown(int n) const { return cp866::ToUtf8(Text(n)); }

  void Structure() {
    const char* kMissing = "файл кончается раньше, чем прочитаны все 131 значение";
    switch (file_.failure) {
      case Parsed::Failure::None:
        break;
      case Parsed::Failure::Header:
        Fault(0, "заголовок не удалось прочитать: файл кончается в заголовке");
        return;
      case Parsed::Failure::Truncated:
        Fault(0, std::string(kMissing) + "; не хватает значений с " +
                     std::to_string(file_.failedValue) + " (" + Entry(file_.failedValue).caption +
                     ")");
        break;
      case Parsed::Failure::Ampersand:
        Fault(file_.failedValue,
              "строка названия начинается с \"&\": в файле нет части параметров (значения с " +
                  std::to_string(file_.failedValue) + " по 131)");
        break;
    }
    // The header, the captions and the explanation lines are read past: what
    // they hold changes nothing the game reads.
    if (file_.normal && !file_.headerEnded && file_.failure != Parsed::Failure::Header)
      Note(0,
           "в первых 20 строках заголовка нет строки, начинающейся с \"&\": "
           "20 строк пропущены как заголовок");
    for (size_t i = 0; i < file_.header.size(); ++i) {
      const std::string& h = file_.header[i];
      if (h.size() > kTextLineMax)
        Note(0, "строка заголовка " + std::to_string(i + 1) + " длиннее 80 символов");
      if (HasControl(h)) Note(0, "строка заголовка " + std::to_string(i + 1) + kGarbled);
    }
    for (size_t i = 0; i < file_.blocks.size(); ++i) {
      const Parsed::Block& b = file_.blocks[i];
      int n = static_cast<int>(i) + 1;
      if (file_.normal) {
        if (b.caption.size() > kTextLineMax) Note(n, "строка названия длиннее 80 символов");
        if (HasControl(b.caption)) Note(n, std::string("строка названия") + kGarbled);
        for (const std::string& line : b.ignored)
          if (line.size() > kTextLineMax) {
            Note(n, "строка пояснения длиннее 80 символов");
            break;
          }
      }
      if (b.valueLine.size() > kValueLineMax)
        Note(n,
             "строка значения длиннее 40 символов (вместе с двумя символами в начале); игра "
             "читает значение из ее начала");
      if (HasControl(b.valueLine)) Fault(n, std::string("строка значения") + kGarbled);
    }
    if (file_.trailing) Note(0, "после значения 131 в файле есть еще строки; игра их не читает");
  }

  void Single(const ValueEntry& entry) {
    int n = entry.number;
    std::string text = Text(n);
    if (entry.conv == Conv::Text) {
      size_t limit = entry.width - 1u;
      if (file_.blocks[n - 1].valueLine.size() < 2)
        Note(n, "строка значения короче двух символов начала строки");
      if (text.empty()) Note(n, "пустой текст");
      if (text.size() > limit)
        Note(n, "текст \"" + cp866::ToUtf8(text) + "\" длиннее " + std::to_string(limit) +
                    " символов: игра берет \"" + cp866::ToUtf8(text.substr(0, limit)) + "\"");
      return;
    }
    const NumberSpan num = FindNumber(text, entry.conv == Conv::Int);
    if (num.length == 0) {
      Fault(n, "ожидается число, а не \"" + Shown(n) + "\"");
      return;
    }
    AroundTheNumber(n, text, num);
    double v = V(n);
    const Rule& r = entry.rule;
    if (!std::isfinite(v)) {
      Fault(n, "число \"" + Shown(n) + "\" слишком велико");
      return;
    }
    if (r.whole && v != std::trunc(v)) {
      Fault(n, "ожидается целое число, а не " + As(n));
      return;
    }
    bool low = r.loOpen ? !(v > r.lo) : !(v >= r.lo);
    if (low || !(v <= r.hi)) {
      std::string want;
      if (std::isinf(r.hi))
        want = r.loOpen ? "больше " + Number(r.lo) : "не меньше " + Number(r.lo);
      else if (r.loOpen)
        want = "больше " + Number(r.lo) + " и не больше " + Number(r.hi);
      else
        want = "от " + Number(r.lo) + " до " + Number(r.hi);
      Fault(n, "должно быть " + want + ", а не " + As(n));
    }
  }

  // Blanks or a plus sign in front of the number and text after it: the
  // reader passes over them.
  void AroundTheNumber(int n, std::string_view text, NumberSpan num) {
    std::vector<std::string> parts;
    if (num.start > 0) parts.push_back("пробелы перед числом");
    if (text[num.start] == '+') parts.push_back("знак \"+\"");
    const std::string_view after = text.substr(num.start + num.length);
    if (after.find_first_not_of(" \t") != std::string_view::npos)
      parts.push_back("текст после числа");
    if (parts.empty()) return;
    std::string what = parts[0];
    for (size_t i = 1; i < parts.size(); ++i) what += ", " + parts[i];
    Note(n, "игра читает " + As(n) + " из \"" + Shown(n) + "\"; не учитываются: " + what);
  }

  void Together() {
    if (V(5) > V(6)) Fault(5, "месяц начала игры позже последнего месяца (" + As(6) + ")");
    const int kBands[][2] = {{29, 30}, {31, 32}, {33, 34}, {35, 36}};
    for (auto [upper, lower] : kBands)
      if (!(V(upper) > V(lower)))
        Fault(upper, "верхняя граница должна быть больше нижней (значение " +
                         std::to_string(lower) + " = " + As(lower) + ")");
    if (V(36) > 100 || V(35) < 100)
      Fault(36, "начальная цена конкурента (100%) должна лежать между нижним и верхним пределом");
    if (V(80) + V(81) > 12)
      Fault(81, "усреднение и запаздывание удовлетворенности вместе больше 12 месяцев");
    if (V(84) + V(85) > 12)
      Fault(85, "усреднение и запаздывание уникальности вместе больше 12 месяцев");
    if (V(41) > V(42)) Fault(41, "больше числа действующих заводов (значение 42 = " + As(42) + ")");
    if (V(50) != 30 && V(50) != 60 && V(50) != 90) Fault(50, "должно быть 30, 60 или 90");
    if (!(V(52) < V(53)))
      Fault(53, "большая скидка должна быть больше меньшей (значение 52 = " + As(52) + ")");
    if (V(54) != 0 && V(54) != V(52) && V(54) != V(53))
      Fault(54, "должна быть 0 или равна одной из скидок (значения 52 и 53)");
    if (!(V(70) < V(69)))
      Fault(70, "порог поломок должен быть ниже порога снижения затрат труда (значение 69)");
    if (!(V(72) < V(73)))
      Fault(72, "порог роста брака должен быть ниже порога его снижения (значение 73)");
    Generation();
  }

  // New-game generation calibrates the market demand so that the starting price
  // times the starting sales gives the monthly revenue of value 129, and spreads
  // the fixed costs of value 61 over those sales.
  void Generation() {
    double price = V(38);
    double share = std::trunc(V(65) * 100);  // hundredths of a percent
    if (share < 1) {
      Fault(65, "доля меньше 0,01% даст нулевой делитель при расчете начального спроса");
      return;
    }
    double demand = V(129) / (price * share / 10000);
    double units = std::trunc(demand * share / 10000);
    if (units < 1) {
      Fault(129,
            "доход меньше начальной цены: начальные продажи были бы 0 единиц, а на них "
            "делятся постоянные затраты");
      return;
    }
    double growth = 1 + 71 * V(39) / 1000;
    if (growth <= 0)
      Fault(39, "при таком тренде рыночный спрос станет отрицательным до конца 72 месяцев");
    double peak = demand * std::max(1.0, growth);
    if (peak > 32767)
      Fault(129, "рыночный спрос (около " + Number(std::round(peak)) +
                     " единиц в месяц) не помещается в 16-битные значения; уменьшите доход или "
                     "увеличьте цену или долю рынка");
    double perUnit = std::trunc(V(61) / units);
    if (perUnit >= price)
      Fault(61, "постоянные затраты на единицу (" + Number(perUnit) +
                    " $) не меньше начальной цены: прямые затраты стали бы отрицательными");
  }

  const Parsed& file_;
  std::vector<Finding> findings_;
  // Set by a value that is garbled, unreadable or out of range; it keeps Together from running.
  bool bad_ = false;
};

}  // namespace

std::vector<Finding> Check(const Parsed& file) { return Checker(file).Run(); }

std::vector<Finding> CheckFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {{Finding::Kind::Fault, 0, "файл не удается прочитать"}};
  return Check(Parse(in, IsNormalName(path)));
}

const Finding* FirstFault(const std::vector<Finding>& findings) {
  auto f =
      std::find_if(findings.begin(), findings.end(), [](const Finding& x) { return x.fault(); });
  return f == findings.end() ? nullptr : &*f;
}

}  // namespace envfile
