// Business-environment files: the table of the 131 values, the two layouts,
// line scrambling and the number conversions of the typed reader. Pure code
// without screen or record, shared by the game's reader and the envtool.
#pragma once

#include <cstdint>
#include <istream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace envfile {

// Every byte of a scrambled line is stored exclusive-or this mask. Its top bit
// tells a scrambled line (first byte 128 or more) from a plain one. No character
// an environment uses (ASCII, Cyrillic, Ё/ё, №) turns into a line feed, a
// carriage return, a NUL or the byte 255 with it.
constexpr uint8_t kScrambleMask = 0xF7;

constexpr int kValueCount = 131;
constexpr int kHeaderLines = 20;      // the header of NORMAL.ENV has at most this many
constexpr int kIgnoredLines = 8;      // lines after the value line in a NORMAL.ENV block
constexpr size_t kValueLineMax = 40;  // a value line, prefix included
constexpr size_t kTextLineMax = 80;   // caption, header and ignored lines
constexpr size_t kLineKept = 255;     // the game keeps this much of a longer line
constexpr std::string_view kNormalName = "NORMAL.ENV";
constexpr std::string_view kMustUseName = "MUSTUSE.ENV";

// How the value text becomes the stored value.
enum class Conv : uint8_t {
  Text,         // copied into a text field
  Int,          // 16-bit integer
  Real,         // double
  Times100,     // double x 100
  Div100,       // double / 100
  Times10,      // double x 10
  Div100Plus1,  // double / 100 + 1
  Times100Int,  // double x 100, truncated into a 16-bit integer
};

// What a sensible file gives for a value (in the units of the file).
struct Rule {
  double lo = 0, hi = 0;
  bool loOpen = false;  // lo itself not allowed
  bool whole = false;   // whole numbers only
};

struct ValueEntry {
  int16_t number;  // 1..131
  char group;      // 'A'..'G': a dot is printed after each of A to F
  Conv conv;
  uint8_t width;        // text fields: bytes including the terminating NUL
  const char* caption;  // UTF-8
  Rule rule;            // numeric values only
};

// The value table in file order; Entry(n) is value n (1..131).
std::span<const ValueEntry> ValueTable();
const ValueEntry& Entry(int number);
// The envParams element a value goes to, or -1.
int EnvParamOf(int number);
// The value that fills envParams element k, or 0 for the element no value fills (35).
int ValueOfEnvParam(int k);

// The name cut at its first "." after its first character ("NORMAL" of "NORMAL.ENV").
std::string BaseName(const std::string& name);

// The NORMAL layout is chosen by exactly this file name (a folder in front is ignored).
bool IsNormalName(std::string_view path);

// Scrambling.
inline bool IsScrambled(std::string_view line) {
  return !line.empty() && (static_cast<uint8_t>(line[0]) & 0x80) != 0;
}
std::string Xor(std::string_view line);  // exclusive-or of every byte with the mask
inline std::string Unscramble(std::string_view line) {
  return IsScrambled(line) ? Xor(line) : std::string(line);
}
// Whether a plain line can be stored scrambled and still be read back as it is:
// its first byte must be ASCII and no byte may turn into LF, CR, NUL or 255.
// Returns the position of the first offending byte, or npos.
size_t UnscramblableAt(std::string_view plain);

// Number conversions of the typed reader: leading blanks skipped, optional sign,
// decimal digits; conversion stops at the first other character; no number gives 0.
int16_t TextToInt16(std::string_view text);
int32_t TextToInt32(std::string_view text);
double TextToDouble(std::string_view text);  // with optional fraction and exponent
// Where the number the reader takes stands in text: after `start` blanks,
// `length` characters (sign included); length 0 when there is no number.
struct NumberSpan {
  size_t start = 0, length = 0;
};
NumberSpan FindNumber(std::string_view text, bool integerOnly);
// True when the whole text (blanks around allowed) is one such number.
bool IsWholeNumberText(std::string_view text, bool integerOnly);
// The stored value of a numeric value text.
double Converted(Conv conv, std::string_view text);

// Reads a file the way the game's text mode does: a line feed ends a line, a
// carriage return right before it is dropped, and a byte 255 ends the file.
class LineReader {
 public:
  explicit LineReader(std::istream& in, bool textMode = true) : in_(in), textMode_(textMode) {}
  // The next character, or -1 at the end of the file.
  int ReadChar();
  // The next line without its line feed; false at the end of the file. A last
  // line without a line feed is still a line.
  bool ReadLine(std::string& line);
  bool AtEnd() const { return ended_; }

 private:
  int RawChar();
  std::istream& in_;
  bool textMode_;
  bool ended_ = false;
  int pending_ = -2;  // a character read ahead after a carriage return
};

// A file as the game reads it.
struct Parsed {
  enum class Failure { None, Header, Truncated, Ampersand };
  struct Block {
    std::string caption;               // NORMAL layout: unscrambled caption line
    std::string valueLine;             // unscrambled value line
    std::vector<std::string> ignored;  // NORMAL layout: the 8 raw lines
    bool scrambled = false;            // the value line was stored scrambled
  };
  bool normal = false;
  std::vector<std::string> header;  // unscrambled, the "&" line included when found
  bool headerEnded = false;         // a line beginning with "&" ended the header
  std::vector<Block> blocks;        // the values read, in order
  Failure failure = Failure::None;
  int failedValue = 0;    // the value being read when the failure happened
  bool trailing = false;  // lines after the last value
  // The value text of value n: the value line from its third character.
  std::string Text(int number) const;
};
Parsed Parse(std::istream& in, bool normal);

// The value text of a value line: from its third character (empty if shorter).
inline std::string_view ValueText(std::string_view valueLine) {
  return valueLine.size() > 2 ? valueLine.substr(2) : std::string_view();
}

// What the check finds in a file, in Russian (UTF-8); number 0 for the file as
// a whole. A fault keeps the game from playing the file soundly (it ends early,
// a number is missing, a value the simulation cannot run with); a note tells
// how the reader takes something unusual (text after a number, a text cut to
// its field, lines the reader skips), and the file is played as read.
struct Finding {
  enum class Kind { Note, Fault };
  Kind kind;
  int number;
  std::string message;
  bool fault() const { return kind == Kind::Fault; }
};
// Every finding in file order.
std::vector<Finding> Check(const Parsed& file);
// The same for a file on disk, in the layout its name chooses; a file that
// cannot be opened is one fault.
std::vector<Finding> CheckFile(const std::string& path);
// The first fault, or nullptr when the file can be played (notes at most).
const Finding* FirstFault(const std::vector<Finding>& findings);

}  // namespace envfile
