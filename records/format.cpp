// The record's text: JSON Lines. The first line is the course, then one line
// a month, then the game record image as hex. Every line carries "type".
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <sstream>

#include "records/course.h"
#include "records/month_fields.h"

namespace course {
namespace {

using Json = nlohmann::ordered_json;  // written: the fields in the format's order
using Parsed = nlohmann::json;        // read: fields found by key, in a sorted map

// Money to the cent and rates to a millionth: stable text without binary
// noise. A value too large to scale is kept as it is; one that is not finite
// (JSON has no such numbers) is written as 0.
double Rounded(double v, double scale) {
  if (!std::isfinite(v)) return 0.0;
  // std::round takes halves away from zero. With scale 100, 1234.567 becomes 123456.7, then
  // 123457, then 1234.57.
  const double r = std::round(v * scale) / scale;
  // Near the top of the double range v * scale overflows to infinity, and so does the quotient; a
  // number that large has no cents to lose.
  return std::isfinite(r) ? r : v;
}
double Cents(double v) { return Rounded(v, 100); }
double Fine(double v) { return Rounded(v, 1e6); }

// A number as the record keeps it; whole values are written without a point.
Json Value(FieldKind kind, double v) {
  const double r = kind == FieldKind::Money ? Cents(v) : Fine(v);
  // The bound lies below 2^53, up to which a double holds whole numbers exactly, so the cast loses
  // nothing. 1500.0 is written as 1500, 0.25 stays as it is, and a negative zero becomes a plain
  // 0.
  if (r == std::trunc(r) && std::fabs(r) < 9e15) return static_cast<int64_t>(r);
  return r;
}

// Walks the table from MonthFields, so keys come out in table order and a new entry there is
// written with no change here. MonthFrom walks the same table to read them back.
Json MonthJson(const Month& e) {
  Json j;
  j["type"] = "month";
  j["month"] = e.month;
  j["year"] = e.year;
  j["monthOfYear"] = e.monthOfYear;
  for (const MonthField& f : MonthFields()) {
    const double* v = f.Values(e);
    if (f.kind == FieldKind::SalesForce) {
      // Kept as a number but written as a word; MonthFrom turns "staff" back into 1 and other text
      // into 0.
      j[f.key] = *v != 0 ? "staff" : "agents";
    } else if (f.scalar) {
      j[f.key] = Value(f.kind, *v);
    } else {
      Json a = Json::array();
      for (int i = 0; i < f.count; ++i) a.push_back(Value(f.kind, v[i]));
      j[f.key] = a;
    }
  }
  j["memos"] = e.memos;
  return j;
}

// Fields read from a month line: a missing or mistyped field is damage.
struct Reader {
  // Held by reference, so the parsed line must outlive the Reader.
  const Parsed& j;
  // Key of the first bad field, empty while all is well. The methods note it and carry on with a
  // default, so a caller can read a whole line and check once at the end; the values count only if
  // this is still empty.
  std::string missing;
  double Num(const char* key) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number()) {
      if (missing.empty()) missing = key;
      return 0;
    }
    return it->get<double>();
  }
  // Clamped before the cast, since converting a double outside the range of int is undefined. A
  // fraction is cut toward zero: 3.9 gives 3.
  int Int(const char* key) { return static_cast<int>(std::clamp(Num(key), -1e9, 1e9)); }
  std::string Str(const char* key) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string()) {
      if (missing.empty()) missing = key;
      return {};
    }
    return it->get<std::string>();
  }
  void Arr(const char* key, double* out, int n) {
    auto it = j.find(key);
    // The length must match exactly: a longer array would not fit the n values at out, and a
    // shorter one would leave some of them unset.
    if (it == j.end() || !it->is_array() || it->size() != static_cast<size_t>(n)) {
      if (missing.empty()) missing = key;
      return;
    }
    for (int i = 0; i < n; ++i) {
      if (!(*it)[i].is_number()) {
        if (missing.empty()) missing = key;
        return;
      }
      out[i] = (*it)[i].get<double>();
    }
  }
};

// The memo numbers of a month: none in older records.
constexpr int kMaxMemoNumber = 99;
// An absent list leaves memos empty and is no error, but a list that is there must be sound: at
// most 64 whole numbers from 0 to kMaxMemoNumber.
void MemosFrom(Reader& r, std::vector<int>& memos) {
  auto it = r.j.find("memos");
  if (it == r.j.end()) return;
  if (!it->is_array() || it->size() > 64) {
    if (r.missing.empty()) r.missing = "memos";
    return;
  }
  for (const Parsed& v : *it) {
    // The type is tested first because get throws on a text or a list.
    if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > kMaxMemoNumber) {
      if (r.missing.empty()) r.missing = "memos";
      return;
    }
    memos.push_back(v.get<int>());
  }
}

// Gives back a Month even when the line is damaged, so the caller must look at r.missing before
// using it.
Month MonthFrom(Reader& r) {
  Month e;
  e.month = r.Int("month");
  e.year = r.Int("year");
  e.monthOfYear = r.Int("monthOfYear");
  MemosFrom(r, e.memos);
  for (const MonthField& f : MonthFields()) {
    double* v = f.Values(e);
    // A field marked as added may be absent and then keeps the default of Month. If it is present
    // but mistyped, the reads below still report damage.
    if (f.added && !r.j.contains(f.key)) continue;
    if (f.kind == FieldKind::SalesForce) {
      *v = r.Str(f.key) == "staff" ? 1 : 0;
    } else if (f.scalar) {
      *v = r.Num(f.key);
    } else {
      r.Arr(f.key, v, f.count);
    }
  }
  return e;
}

constexpr char kHex[] = "0123456789abcdef";

// Two digits a byte, high half first: 167 is 10 * 16 + 7 and gives "a7".
std::string ToHex(const std::array<uint8_t, kGameRecordSize>& bytes) {
  std::string s;
  s.reserve(2 * bytes.size());
  for (uint8_t b : bytes) {
    s += kHex[b >> 4];
    s += kHex[b & 15];
  }
  return s;
}

// Accepts both cases although ToHex writes lower case; -1 stands for any other character.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool FromHex(const std::string& s, std::array<uint8_t, kGameRecordSize>& bytes) {
  // Checked before the loop, which indexes s up to twice the size of bytes.
  if (s.size() != 2 * bytes.size()) return false;
  for (size_t i = 0; i < bytes.size(); ++i) {
    int hi = HexDigit(s[2 * i]), lo = HexDigit(s[2 * i + 1]);
    // Some bytes may already be overwritten here, so a caller must drop them when the result is
    // false.
    if (hi < 0 || lo < 0) return false;
    bytes[i] = static_cast<uint8_t>(hi * 16 + lo);
  }
  return true;
}

// The prefix of an error message. Lines count from 1 and blank ones are included, so the number
// matches a text editor.
std::string Line(int n) { return "строка " + std::to_string(n) + ": "; }

// A text field, or "" when it is missing or not a text.
std::string TextOf(const Parsed& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

// Texts cut from the game's fields may hold bytes that are not UTF-8; they
// are replaced rather than refused.
constexpr auto kReplace = nlohmann::detail::error_handler_t::replace;

std::string FormatHeader(const Course& c) {
  const Header& h = c.header;
  Json head;
  head["type"] = "course";
  head["format"] = kFormatName;
  head["version"] = kFormatVersion;
  head["minorVersion"] = kFormatMinor;
  head["player"] = h.player;
  head["slot"] = h.slot;
  head["environment"] = h.environment;
  head["company"] = h.company;
  head["product"] = h.product;
  head["startMonth"] = h.startMonth;
  head["endMonth"] = h.endMonth;
  head["baseYear"] = h.baseYear;
  head["started"] = h.started;
  head["lastPlayed"] = h.lastPlayed;
  head["status"] = StatusName(h.status);
  head["lastMonth"] = h.lastMonth;
  // These figures are worked out from the course at each write. ParseLines does not read them
  // back, so editing them in the text changes nothing in the loaded course.
  const Summary s = Summarise(c);
  head["monthsPlayed"] = s.monthsPlayed;
  head["cumRevenue"] = Cents(s.cumRevenue);
  head["cumProfit"] = Cents(s.cumProfit);
  head["cash"] = Cents(s.cash);
  head["retainedEarnings"] = Cents(s.retainedEarnings);
  head["startSharePct"] = Fine(s.startSharePct);
  head["endSharePct"] = Fine(s.endSharePct);
  head["warmUpMonths"] = s.warmUpMonths;
  // Left out rather than written as 0, so that unknown differs from nothing earned.
  if (s.warmUpKnown) {
    head["warmUpRevenue"] = Cents(s.warmUpRevenue);
    head["warmUpProfit"] = Cents(s.warmUpProfit);
  }
  // Indent -1 keeps the object on one line, and JSON escapes line breaks inside texts; ParseLines
  // depends on both when it splits by line.
  return head.dump(-1, ' ', false, kReplace) + "\n";
}

std::string FormatMonth(const Month& e) { return MonthJson(e).dump(-1, ' ', false, kReplace) + "\n"; }

std::string FormatImage(const std::array<uint8_t, kGameRecordSize>& image) {
  // Put together by hand, since numbers and hex digits need no escaping.
  return "{\"type\":\"image\",\"size\":" + std::to_string(kGameRecordSize) + ",\"hex\":\"" +
         ToHex(image) + "\"}\n";
}

std::string FormatStart(const Course& c) {
  std::string out;
  if (c.before) {
    Json j = MonthJson(*c.before);
    // Assigning to an existing key keeps its place, so "type" stays first.
    j["type"] = "before";
    out += j.dump(-1, ' ', false, kReplace) + "\n";
  }
  if (c.origin)
    out += "{\"type\":\"origin\",\"size\":" + std::to_string(kGameRecordSize) +
           ",\"random\":" + std::to_string(c.origin->random) +
           ",\"classSeed\":" + std::to_string(c.origin->classSeed) + ",\"hex\":\"" +
           ToHex(c.origin->image) + "\"}\n";
  return out;
}

// The header must come first, as ParseLines refuses any other opening line. The image goes last,
// so its absence reveals a cut-off text; a course without an image can be formatted but not parsed
// again.
std::string Format(const Course& c) {
  std::string out = FormatHeader(c) + FormatStart(c);
  for (const Month& e : c.months) out += FormatMonth(e);
  if (c.image) out += FormatImage(*c.image);
  return out;
}

bool ParseLines(const std::string& text, Course& c, std::string& error);

// On false, error holds the message and c may hold the part read before the bad line, except after
// an exception, which empties it. Use c only on true.
bool Parse(const std::string& text, Course& c, std::string& error) {
  // The reader checks every type it takes; this is the last guard against a
  // value of a type nobody expected.
  try {
    return ParseLines(text, c, error);
  } catch (const nlohmann::json::exception&) {
    c = Course{};
    error = "запись повреждена";
    return false;
  }
}

bool ParseLines(const std::string& text, Course& c, std::string& error) {
  c = Course{};
  std::istringstream in(text);
  std::string line;
  int n = 0;
  bool haveHeader = false;
  while (std::getline(in, line)) {
    ++n;
    // getline removes only the line feed, so a blank line with CRLF ending arrives as a lone "\r".
    if (line.empty() || line == "\r") continue;
    // The last argument turns exceptions off: bad text yields a discarded value, which is tested
    // next.
    Parsed j = Parsed::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
      error = Line(n) + (haveHeader ? "не JSON (запись повреждена)"
                                    : "не JSON (не запись курса или запись повреждена)");
      return false;
    }
    const std::string type = TextOf(j, "type");
    if (!haveHeader) {
      if (type != "course" || TextOf(j, "format") != kFormatName) {
        error = "не запись курса";
        return false;
      }
      // Indexing adds a null for an absent key, so a missing version and a mistyped one fail
      // alike.
      if (!j["version"].is_number_integer()) {
        error = "запись курса без версии";
        return false;
      }
      const int version = j["version"].get<int>();
      // Only this number must match; minorVersion is not looked at, so a change of it alone does
      // not stop reading.
      if (version != kFormatVersion) {
        error = "запись курса версии " + std::to_string(version) + " (читается версия " +
                std::to_string(kFormatVersion) + ")";
        return false;
      }
      Reader r{j, {}};
      Header& h = c.header;
      h.player = r.Str("player");
      h.slot = r.Int("slot");
      h.environment = r.Str("environment");
      h.company = r.Str("company");
      h.product = r.Str("product");
      h.startMonth = r.Int("startMonth");
      h.endMonth = r.Int("endMonth");
      h.baseYear = r.Int("baseYear");
      h.started = r.Str("started");
      h.lastPlayed = r.Str("lastPlayed");
      h.lastMonth = r.Int("lastMonth");
      const std::string status = r.Str("status");
      // An unknown status word is reported as a bad field, but only if no earlier field has
      // failed.
      if (r.missing.empty() && !ParseStatus(status, h.status)) r.missing = "status";
      if (!r.missing.empty()) {
        error = Line(n) + "нет поля \"" + r.missing + "\"";
        return false;
      }
      haveHeader = true;
    } else if (type == "month" || type == "before") {
      Reader r{j, {}};
      Month e = MonthFrom(r);
      if (!r.missing.empty()) {
        error = Line(n) + "нет поля \"" + r.missing + "\"";
        return false;
      }
      // Taken out before the order check, so this month does not have to fit the sequence of
      // c.months.
      if (type == "before") {
        c.before = e;
        continue;
      }
      // Month numbers must rise strictly, but gaps are allowed: 5 may follow 3, while a second 5
      // is refused.
      if (e.month < 1 || e.month >= series::kLength ||
          (!c.months.empty() && e.month <= c.months.back().month)) {
        error = Line(n) + "месяц " + std::to_string(e.month) + " не по порядку";
        return false;
      }
      c.months.push_back(e);
    } else if (type == "origin") {
      Origin o;
      auto word = [&j](const char* key, uint32_t& v) {
        // j is a Parsed and Json the ordered type, so w binds to a converted copy that lives as
        // long as the reference.
        const Json& w = j[key];
        if (w.is_null()) return true;  // not written: 0
        if (!w.is_number_unsigned() || w.get<uint64_t>() > UINT32_MAX) return false;
        v = static_cast<uint32_t>(w.get<uint64_t>());
        return true;
      };
      // "random" has to be a number, while "classSeed" may be absent and then keeps its default.
      // Everything goes into the local o, so c.origin is set only when the whole line is good.
      if (!j["random"].is_number() || !word("random", o.random) || !word("classSeed", o.classSeed) ||
          !j["hex"].is_string() || !FromHex(j["hex"].get<std::string>(), o.image)) {
        error = Line(n) + "начало курса повреждено";
        return false;
      }
      c.origin = o;
    } else if (type == "image") {
      std::array<uint8_t, kGameRecordSize> bytes{};
      if (!j["hex"].is_string() || !FromHex(j["hex"].get<std::string>(), bytes)) {
        error = Line(n) + "образ игры поврежден";
        return false;
      }
      c.image = bytes;
    }
    // Lines of other types are left for later versions of the same format.
  }
  if (!haveHeader) {
    // Text that has only blank lines is not empty, so it gets the second message.
    error = text.empty() ? "пустой файл" : "не запись курса";
    return false;
  }
  if (!c.image) {
    error = "нет образа игры (запись оборвана)";
    return false;
  }
  return true;
}

}  // namespace course
