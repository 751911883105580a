/*
 * Steps through a tool's arguments, turns option values into numbers and keeps the message of the
 * last refusal. Next loads an option into arg_; Value, Whole and Decimal then consume the argument
 * after it through the same next_ index, so Next must come first. The numeric readers go through
 * Value and a strict parser, and a failure ends in Refuse, which stores the text in error_ and
 * returns false.
 */
#include "platform/command_line.h"

#include <cerrno>
#include <cstdlib>

namespace cli {
namespace {

std::string_view Trim(std::string_view t) {
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
  return t;
}

bool Digit(char c) { return c >= '0' && c <= '9'; }

// The trimmed text when it is an optional sign and digits (with one '.' among
// them when `fraction`), else empty.
std::string NumberText(std::string_view text, bool fraction) {
  text = Trim(text);
  size_t i = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  bool digits = false, point = false;
  for (; i < text.size(); ++i) {
    if (Digit(text[i])) {
      digits = true;
    } else if (fraction && text[i] == '.' && !point) {
      point = true;
    } else {
      return "";
    }
  }
  // A sign or a point alone is refused, while "5." and ".5" pass as fractions.
  return digits ? std::string(text) : "";
}

}  // namespace

bool ParseWhole(std::string_view text, long long low, long long high, long long& out) {
  const std::string t = NumberText(text, false);
  if (t.empty()) return false;
  // strtoll sets errno on overflow but does not clear it on success, so a stale ERANGE would
  // refuse a good number.
  errno = 0;
  const long long n = std::strtoll(t.c_str(), nullptr, 10);
  if (errno == ERANGE || n < low || n > high) return false;
  out = n;
  return true;
}

bool ParseDecimal(std::string_view text, double low, double high, double& out) {
  const std::string t = NumberText(text, true);
  if (t.empty()) return false;
  const double x = std::strtod(t.c_str(), nullptr);
  if (!(x >= low && x <= high)) return false;
  out = x;
  return true;
}

Reader::Reader(int argc, const char* const* argv, Language language, int first)
    : argc_(argc), argv_(argv), language_(language), next_(first) {}

bool Reader::Next() {
  if (next_ >= argc_) return false;
  arg_ = argv_[next_++];
  return true;
}

bool Reader::Refuse(std::string_view english, std::string_view russian) {
  switch (language_) {
    case Language::English: error_ = english; break;
    case Language::Russian: error_ = russian; break;
    case Language::Both: error_ = std::string(russian) + " / " + std::string(english); break;
  }
  return false;
}

bool Reader::Unknown() {
  // This text already holds both languages; the two-text Refuse would join them a second time.
  if (language_ == Language::Both) return Refuse("неизвестный ключ / unknown option " + arg_);
  return Refuse("unknown option " + arg_, "неизвестный ключ " + arg_);
}

bool Reader::Value(std::string& out) {
  if (next_ >= argc_) return Refuse(arg_ + " needs a value", "после " + arg_ + " нужен аргумент");
  // Whatever follows is the value, even text starting with a dash, so negative numbers work; arg_
  // keeps the option's name for later messages.
  out = argv_[next_++];
  return true;
}

bool Reader::Whole(long long& out, long long low, long long high) {
  std::string v;
  if (!Value(v)) return false;
  if (ParseWhole(v, low, high, out)) return true;
  const std::string en = "from " + std::to_string(low) + " to " + std::to_string(high);
  const std::string ru = "от " + std::to_string(low) + " до " + std::to_string(high);
  return Refuse(arg_ + " takes a whole number " + en + ", not \"" + v + "\"",
                arg_ + ": нужно целое число " + ru + ", а не \"" + v + "\"");
}

bool Reader::Whole(int& out, int low, int high) {
  long long n;
  // The long long argument selects the wide overload. Its range check keeps n within int, so the
  // cast loses nothing, and out stays untouched on failure.
  if (!Whole(n, low, high)) return false;
  out = static_cast<int>(n);
  return true;
}

bool Reader::Whole(long& out, long low, long high) {
  long long n;
  if (!Whole(n, low, high)) return false;
  out = static_cast<long>(n);
  return true;
}

bool Reader::Decimal(double& out, double low, double high) {
  std::string v;
  if (!Value(v)) return false;
  if (ParseDecimal(v, low, high, out)) return true;
  // to_string writes six decimals: 0.5 goes from "0.500000" to "0.5", and 10 from "10.000000"
  // through "10." to "10". The point stops the zero stripping before it reaches the whole part.
  auto shown = [](double x) {
    std::string s = std::to_string(x);
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
  };
  return Refuse(
      arg_ + " takes a number from " + shown(low) + " to " + shown(high) + ", not \"" + v + "\"",
      arg_ + ": нужно число от " + shown(low) + " до " + shown(high) + ", а не \"" + v + "\"");
}

}  // namespace cli
