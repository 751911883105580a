// The command-line tools' option reader: options one by one, their values, and
// numbers read strictly (the whole value is a number in range, or the option is
// refused by name). The messages come in the tool's language; the tool prints
// them with its usage and exits with 2.
#pragma once

#include <string>
#include <string_view>

namespace cli {

enum class Language { English, Russian, Both };

// A whole number: blanks around it are allowed, then an optional sign and
// decimal digits, nothing else; false when it is not one or lies outside
// [low, high].
bool ParseWhole(std::string_view text, long long low, long long high, long long& out);
// A decimal number (digits with an optional fraction, no exponent), as above.
bool ParseDecimal(std::string_view text, double low, double high, double& out);

class Reader {
 public:
  // Reads argv[first..argc).
  Reader(int argc, const char* const* argv, Language language, int first = 1);

  // Moves to the next argument; false after the last.
  bool Next();
  // The current argument.
  const std::string& Arg() const { return arg_; }
  bool Is(std::string_view option) const { return arg_ == option; }
  // The argument after the current option, taken as its value; false (and the
  // error set) when there is none.
  bool Value(std::string& out);
  // The value as a whole number in [low, high].
  bool Whole(long long& out, long long low, long long high);
  bool Whole(int& out, int low, int high);
  bool Whole(long& out, long low, long high);
  // The value as a decimal number in [low, high].
  bool Decimal(double& out, double low, double high);
  // Refuses the current argument as an unknown option; returns false.
  bool Unknown();
  // Refuses the current option with a message of the tool's own; returns false.
  bool Refuse(std::string_view english, std::string_view russian);
  // The same with one text for every language (a tool that speaks one, or a
  // text that is already in both).
  bool Refuse(std::string_view message) {
    error_ = message;
    return false;
  }
  // What the last refusal said.
  const std::string& Error() const { return error_; }
  // Arguments not yet read (after "--", say).
  int Index() const { return next_; }

 private:
  int argc_;
  const char* const* argv_;
  Language language_;
  int next_;
  std::string arg_, error_;
};

}  // namespace cli
