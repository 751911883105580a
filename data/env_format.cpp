// Scrambling, number conversions, line reading and parsing of environment files.
#include "data/env_format.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace envfile {

// The comparison is byte for byte after the last '/', so "normal.env" selects the other layout.
bool IsNormalName(std::string_view path) {
  size_t slash = path.find_last_of('/');
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  return path == kNormalName;
}

std::string BaseName(const std::string& name) {
  // The search starts at the second character, so a leading dot stays in the name: ".ENV" comes
  // back whole, and "A.B.C" gives "A".
  size_t dot = name.find('.', 1);
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string Xor(std::string_view line) {
  std::string out(line);
  // Exclusive-or with a fixed mask undoes itself, so the same function scrambles and unscrambles.
  for (char& c : out) c = static_cast<char>(static_cast<uint8_t>(c) ^ kScrambleMask);
  return out;
}

size_t UnscramblableAt(std::string_view plain) {
  // A first byte of 128 or more would lose its top bit and be read back as a plain line: 0x80
  // becomes 0x77.
  if (!plain.empty() && (static_cast<uint8_t>(plain[0]) & 0x80) != 0) return 0;
  for (size_t i = 0; i < plain.size(); ++i) {
    // The bytes that collide are 0xFD (to LF), 0xFA (to CR), 0xF7 (to NUL) and 0x08 (to 255). Any
    // of them would split the line, lose a character or end the file on reading.
    uint8_t s = static_cast<uint8_t>(plain[i]) ^ kScrambleMask;
    if (s == '\n' || s == '\r' || s == 0 || s == 0xFF) return i;
  }
  return std::string_view::npos;
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The length of the number the reader accepts at the start of text (after the
// blanks, which *start skips), 0 if there is none.
size_t NumberLength(std::string_view text, size_t& start, bool integerOnly) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  // Digits on both sides of the point count together, so ".5" and "5." are numbers while "-" or
  // "." alone gives length 0.
  size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  if (!integerOnly) {
    if (i < text.size() && text[i] == '.') {
      ++i;
      while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    }
    if (digits > 0 && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
      // The exponent is scanned with a separate index and taken only once a digit is found; "2e+"
      // therefore yields just "2" and leaves "e+" as text after the number.
      size_t j = i + 1;
      if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
      if (j < text.size() && IsDigit(text[j])) {
        while (j < text.size() && IsDigit(text[j])) ++j;
        i = j;
      }
    }
  }
  return digits == 0 ? 0 : i - start;
}

int64_t TextToInteger(std::string_view text) {
  size_t start = 0;
  size_t n = NumberLength(text, start, true);
  if (n == 0) return 0;
  std::string_view num = text.substr(start, n);
  bool negative = num[0] == '-';
  if (num[0] == '+' || num[0] == '-') num.remove_prefix(1);
  int64_t v = 0;
  for (char c : num) {
    v = v * 10 + (c - '0');
    // Stopping here also keeps v * 10 from overflowing 64 bits on a long run of digits.
    if (v > (int64_t{1} << 40)) break;  // far beyond 32 bits: the wrapped value no longer matters
  }
  return negative ? -v : v;
}

}  // namespace

int16_t TextToInt16(std::string_view text) {
  // The low 16 bits are kept, so 40000 becomes -25536 and 65541 becomes 5.
  return static_cast<int16_t>(static_cast<uint16_t>(TextToInteger(text) & 0xFFFF));
}

int32_t TextToInt32(std::string_view text) {
  return static_cast<int32_t>(static_cast<uint32_t>(TextToInteger(text) & 0xFFFFFFFF));
}

double TextToDouble(std::string_view text) {
  size_t start = 0;
  size_t n = NumberLength(text, start, false);
  if (n == 0) return 0.0;
  std::string_view num = text.substr(start, n);
  bool negative = num[0] == '-';
  // from_chars rejects a leading plus, so the sign is taken off here and applied again at the end.
  if (num[0] == '+' || num[0] == '-') num.remove_prefix(1);
  double v = 0.0;
  auto [ptr, ec] = std::from_chars(num.data(), num.data() + num.size(), v);
  (void)ptr;
  // from_chars leaves v unchanged when the result is out of range, so the outcome is picked from
  // the exponent's sign: "1e400" gives infinity, "1e-400" gives 0.
  if (ec == std::errc::result_out_of_range) {
    // Too large gives infinity, too small gives zero, as the C library does.
    size_t e = num.find_first_of("eE");
    bool tiny = e != std::string_view::npos && e + 1 < num.size() && num[e + 1] == '-';
    v = tiny ? 0.0 : std::numeric_limits<double>::infinity();
  } else if (ec != std::errc()) {
    v = 0.0;
  }
  return negative ? -v : v;
}

NumberSpan FindNumber(std::string_view text, bool integerOnly) {
  NumberSpan span;
  span.length = NumberLength(text, span.start, integerOnly);
  return span;
}

bool IsWholeNumberText(std::string_view text, bool integerOnly) {
  size_t start = 0;
  size_t n = NumberLength(text, start, integerOnly);
  if (n == 0) return false;
  for (size_t i = start + n; i < text.size(); ++i)
    if (!IsBlank(text[i])) return false;
  return true;
}

double Converted(Conv conv, std::string_view text) {
  switch (conv) {
    case Conv::Text:
      return 0.0;
    case Conv::Int:
      return TextToInt16(text);
    case Conv::Real:
      return TextToDouble(text);
    case Conv::Times100:
    // Only the scaling happens here; the cut to 16 bits is left to whoever stores the value.
    case Conv::Times100Int:
      return TextToDouble(text) * 100;
    case Conv::Div100:
      return TextToDouble(text) / 100;
    case Conv::Times10:
      return TextToDouble(text) * 10;
    case Conv::Div100Plus1:
      return TextToDouble(text) / 100 + 1;
  }
  return 0.0;
}

int LineReader::RawChar() {
  if (ended_) return -1;
  int c = in_.get();
  if (c == std::char_traits<char>::eof() || c == 0xFF) {
    ended_ = true;  // a byte 255 is the end of the file for good
    return -1;
  }
  return c;
}

int LineReader::ReadChar() {
  // -2 marks an empty slot because -1 is a legitimate held value: the end of the file met right
  // after a carriage return.
  if (pending_ != -2) {
    int c = pending_;
    pending_ = -2;
    return c;
  }
  int c = RawChar();
  if (c == '\r' && textMode_) {
    int next = RawChar();
    if (next == '\n') return '\n';
    // A carriage return without a line feed stays in the line, and the character after it waits
    // for the next call.
    pending_ = next;
  }
  return c;
}

bool LineReader::ReadLine(std::string& line) {
  line.clear();
  int c = ReadChar();
  // The end is reported only when nothing was read, so an empty line returns true and a final line
  // feed adds no extra line.
  if (c < 0) return false;
  while (c >= 0 && c != '\n') {
    line.push_back(static_cast<char>(c));
    c = ReadChar();
  }
  return true;
}

std::string Parsed::Text(int number) const {
  if (number < 1 || number > static_cast<int>(blocks.size())) return {};
  return std::string(ValueText(blocks[number - 1].valueLine));
}

// Failures are returned in the result, together with the blocks completed before them. Each value
// takes ten lines in the NORMAL layout (caption, value, eight ignored) and one line otherwise.
Parsed Parse(std::istream& in, bool normal) {
  Parsed p;
  p.normal = normal;
  LineReader reader(in);
  std::string line;
  if (normal) {
    for (int i = 0; i < kHeaderLines; ++i) {
      if (!reader.ReadLine(line)) {
        p.failure = Parsed::Failure::Header;
        return p;
      }
      p.header.push_back(Unscramble(line));
      if (p.header.back().starts_with('&')) {
        p.headerEnded = true;
        break;
      }
    }
  }
  for (int n = 1; n <= kValueCount; ++n) {
    Parsed::Block block;
    // Set before any read of the block, so each early return below already names the right value.
    p.failedValue = n;
    if (normal) {
      if (!reader.ReadLine(line)) {
        p.failure = Parsed::Failure::Truncated;
        return p;
      }
      block.caption = Unscramble(line);
      if (block.caption.starts_with('&')) {
        p.failure = Parsed::Failure::Ampersand;
        return p;
      }
    }
    if (!reader.ReadLine(line)) {
      p.failure = Parsed::Failure::Truncated;
      return p;
    }
    // This must look at the raw line; after unscrambling the top bit of the first byte is gone.
    block.scrambled = IsScrambled(line);
    block.valueLine = Unscramble(line);
    if (normal) {
      for (int i = 0; i < kIgnoredLines; ++i) {
        if (!reader.ReadLine(line)) {
          p.failure = Parsed::Failure::Truncated;
          return p;
        }
        block.ignored.push_back(line);
      }
    }
    // A block is added only when complete, so after a failure in this loop blocks.size() is
    // failedValue - 1.
    p.blocks.push_back(std::move(block));
  }
  p.failedValue = 0;
  // One more line is tried, and even an empty one counts as trailing.
  p.trailing = reader.ReadLine(line);
  return p;
}

}  // namespace envfile
