#include "data/env_source.h"

#include <algorithm>
#include <cstdio>

#include "platform/cp866.h"

namespace envfile {
namespace {

constexpr std::string_view kValuePrefix = "= ";
constexpr std::string_view kIndent = "  ";  // header and note lines in the file

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  // Lines are split at '\n' only, so the '\r' of a CRLF ending is removed here.
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// Text after a one-character marker and one optional blank.
std::string AfterMarker(std::string_view line) {
  // The line must not be empty; ParseSource has already matched its first character.
  line.remove_prefix(1);
  // Further blanks stay, as indentation of the text.
  if (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  return std::string(TrimRight(line));
}

std::string Numbered(int number) {
  char buf[16];
  // Pads with zeros, so 7 gives "007 ": four characters for every number from 1 to 999.
  std::snprintf(buf, sizeof buf, "%03d ", number);
  return buf;
}

// UTF-8 to CP866; false when a character has no CP866 form.
bool ToGame(std::string_view utf8, std::string& out) {
  out = cp866::FromUtf8(utf8);
  // A lost character shows up as an extra '?' in the output. Question marks of the text itself
  // count on both sides and cancel out.
  return std::count(out.begin(), out.end(), '?') == std::count(utf8.begin(), utf8.end(), '?');
}

}  // namespace

bool ParseSource(std::string_view text, Source& source, std::vector<std::string>& errors) {
  source = Source{};
  // A byte order mark is not a blank to Trim and would hide the marker or number that starts the
  // first line.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  bool seen[kValueCount] = {};
  // Number of the last accepted entry, which receives the notes that follow; 0 until there is one.
  int last = 0;
  size_t errorsBefore = errors.size();
  int lineNo = 0;
  while (!text.empty()) {
    size_t nl = text.find('\n');
    std::string_view raw = text.substr(0, nl);
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    ++lineNo;
    auto fail = [&](const std::string& message) {
      errors.push_back("строка " + std::to_string(lineNo) + ": " + message);
    };
    std::string_view line = Trim(raw);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '^') {
      source.header.push_back(AfterMarker(line));
      continue;
    }
    if (line.front() == '>') {
      if (last == 0) {
        fail("пояснение \">\" стоит раньше первого значения");
      } else {
        source.entries[last - 1].notes.push_back(AfterMarker(line));
      }
      continue;
    }
    // Only the first two bars divide the line, so a value may contain '|' but a caption may not:
    // "76 | A | x|y" has the value "x|y".
    size_t bar1 = line.find('|');
    size_t bar2 = bar1 == std::string_view::npos ? bar1 : line.find('|', bar1 + 1);
    std::string_view num = Trim(line.substr(0, bar1));
    bool digits = !num.empty() &&
                  std::all_of(num.begin(), num.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!digits || bar2 == std::string_view::npos) {
      fail(
          "ожидается \"номер | название | значение\", комментарий \"#\", заголовок \"^\" "
          "или пояснение \">\"");
      continue;
    }
    // More than three digits become 0, which the range check rejects, so std::stoi never sees a
    // number too large for int.
    int n = num.size() > 3 ? 0 : std::stoi(std::string(num));
    if (n < 1 || n > kValueCount) {
      fail("номер значения должен быть от 1 до 131");
      continue;
    }
    if (seen[n - 1]) {
      fail("значение " + std::to_string(n) + " уже было");
      continue;
    }
    seen[n - 1] = true;
    last = n;
    SourceEntry& e = source.entries[n - 1];
    e.caption = std::string(Trim(line.substr(bar1 + 1, bar2 - bar1 - 1)));
    std::string_view value = Trim(line.substr(bar2 + 1));
    // Trimming came first, so blanks inside the quotes survive. The length test keeps a lone quote
    // from counting as a pair.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    e.value = std::string(value);
  }
  // A value whose only line was rejected above is reported here as missing too.
  for (int n = 1; n <= kValueCount; ++n)
    if (!seen[n - 1])
      errors.push_back("нет значения " + std::to_string(n) + " (" + Entry(n).caption + ")");
  return errors.size() == errorsBefore;
}

// Writes bytes even when it returns false; the result only says whether complaints were added.
bool CompileSource(const Source& source, bool normal, bool scramble, std::string& bytes,
                   std::vector<std::string>& errors) {
  size_t errorsBefore = errors.size();
  bytes.clear();
  // Adds one line of the file; what = where it came from, for the messages.
  // A line longer than the layout's is written: the reader takes it in a
  // defined way, and the check says how.
  auto put = [&](std::string_view utf8Prefix, std::string_view utf8, const std::string& what) {
    std::string line;
    if (!ToGame(std::string(utf8Prefix) + std::string(utf8), line))
      errors.push_back(what + ": символ, которого нет в кодовой странице 866");
    if (scramble) {
      // Checked before Xor, while the offending character can still be quoted in the message;
      // CP866 has one byte per character, so one byte is enough.
      size_t at = UnscramblableAt(line);
      if (at != std::string::npos)
        errors.push_back(what + ": символ \"" + cp866::ToUtf8(line.substr(at, 1)) +
                         "\" нельзя зашифровать");
      line = Xor(line);
    } else if (IsScrambled(line)) {
      errors.push_back(what + ": незашифрованная строка не может начинаться с русской буквы");
    }
    bytes += line;
    bytes += '\n';
  };
  if (normal) {
    // One header line is reserved for the closing "&".
    if (source.header.size() > kHeaderLines - 1) errors.push_back("в заголовке больше 19 строк");
    for (size_t i = 0; i < source.header.size(); ++i)
      put(kIndent, source.header[i], "заголовок, строка " + std::to_string(i + 1));
    put("", "&", "конец заголовка");
  }  // the one-line layout has no place for the header, captions and notes
  for (int n = 1; n <= kValueCount; ++n) {
    const SourceEntry& e = source.entries[n - 1];
    std::string what = "значение " + std::to_string(n);
    if (normal) {
      put(Numbered(n), e.caption.empty() ? Entry(n).caption : e.caption, what);
      put(kValuePrefix, e.value, what);
      if (e.notes.size() > kIgnoredLines) errors.push_back(what + ": больше 8 строк пояснения");
      // Every value takes the same number of lines: three notes are followed by five empty lines,
      // and notes beyond the limit are reported but not written. The padding bypasses put and is
      // never scrambled.
      for (int i = 0; i < kIgnoredLines; ++i) {
        if (i < static_cast<int>(e.notes.size()))
          put(kIndent, e.notes[i], what + ", пояснение");
        else
          bytes += '\n';
      }
    } else {
      put(kValuePrefix, e.value, what);
    }
  }
  return errors.size() == errorsBefore;
}

Source Decompile(const Parsed& file) {
  Source source;
  for (const std::string& h : file.header) {
    // The "&" line and anything after it are not header text; CompileSource writes a new "&".
    if (h.starts_with('&')) break;
    std::string_view t = h;
    if (t.starts_with(kIndent)) t.remove_prefix(kIndent.size());
    source.header.push_back(cp866::ToUtf8(TrimRight(t)));
  }
  // A file that was read only in part has fewer blocks, and the remaining entries stay empty.
  for (size_t i = 0; i < file.blocks.size(); ++i) {
    const Parsed::Block& b = file.blocks[i];
    int n = static_cast<int>(i) + 1;
    SourceEntry& e = source.entries[i];
    e.value = cp866::ToUtf8(ValueText(b.valueLine));
    if (!file.normal) continue;
    std::string_view caption = b.caption;
    // Removes the four characters of Numbered, such as "076 ", only if they match this block's
    // position; a caption with another number keeps it.
    if (caption.starts_with(Numbered(n))) caption.remove_prefix(4);
    e.caption = cp866::ToUtf8(Trim(caption));
    // An empty caption makes CompileSource and FormatSource fall back to the same standard text.
    if (e.caption == Entry(n).caption) e.caption.clear();
    // Empty notes at the end are dropped after the loop, since they cannot be told from
    // CompileSource's padding; empty ones between other notes stay.
    for (const std::string& raw : b.ignored) {
      std::string line = Unscramble(raw);
      std::string_view t = line;
      if (t.starts_with(kIndent)) t.remove_prefix(kIndent.size());
      e.notes.push_back(cp866::ToUtf8(TrimRight(t)));
    }
    while (!e.notes.empty() && e.notes.back().empty()) e.notes.pop_back();
  }
  return source;
}

std::string FormatSource(const Source& source, const std::vector<std::string>& comment) {
  std::string out;
  for (const std::string& c : comment) out += "# " + c + "\n";
  if (!comment.empty()) out += "\n";
  for (const std::string& h : source.header) out += (h.empty() ? "^" : "^ " + h) + "\n";
  if (!source.header.empty()) out += "\n";
  char group = 0;
  for (const ValueEntry& entry : ValueTable()) {
    const SourceEntry& e = source.entries[entry.number - 1];
    // A heading is written whenever the group differs from the previous entry's, so the order of
    // the table decides the grouping.
    if (entry.group != group) {
      if (group != 0) out += "\n";
      out += std::string("# Группа ") + entry.group + "\n";
      group = entry.group;
    }
    std::string caption = e.caption.empty() ? entry.caption : e.caption;
    // A bar in the caption would be taken by ParseSource for the one before the value.
    std::replace(caption.begin(), caption.end(), '|', '/');
    char num[16];
    std::snprintf(num, sizeof num, "%3d", entry.number);
    // Quotes keep texts, and blanks around a number, as they are.
    const bool blanks = !e.value.empty() && (Trim(e.value).size() != e.value.size());
    // ParseSource removes just one pair of quotes, so a text that has its own outer quotes comes
    // back with them.
    std::string value = entry.conv == Conv::Text || blanks ? "\"" + e.value + "\"" : e.value;
    out += std::string(num) + " | " + caption + " | " + value + "\n";
    for (const std::string& note : e.notes) out += (note.empty() ? ">" : "> " + note) + "\n";
  }
  return out;
}

}  // namespace envfile
