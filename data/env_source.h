// The readable source of an environment file (UTF-8) and its translation to
// and from the file layouts. The source holds one entry per value:
//
//   # a comment
//   ^ a header line (NORMAL layout only)
//    76 | Вес рекламы в спросе | 8
//   > a note on the entry above (NORMAL layout: the lines after the value line)
//
// A text value may be written in double quotes; the outermost pair is removed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/env_format.h"

namespace envfile {

struct SourceEntry {
  std::string caption;             // UTF-8; empty: the standard caption
  std::string value;               // UTF-8 value text
  std::vector<std::string> notes;  // UTF-8
};

struct Source {
  std::vector<std::string> header;  // UTF-8, without the closing "&" line
  SourceEntry entries[kValueCount];
};

// Parses a source. Complaints go to errors as "line N: text" (Russian, UTF-8).
bool ParseSource(std::string_view text, Source& source, std::vector<std::string>& errors);

// The file bytes in the chosen layout, scrambled or plain (the one-line layout
// leaves out the header, the captions and the notes). Complaints about texts
// the layout cannot hold (a character without a CP866 form or one that cannot
// be scrambled, too many header or explanation lines) go to errors; lines
// longer than the layout's are written, for the check to note.
bool CompileSource(const Source& source, bool normal, bool scramble, std::string& bytes,
                   std::vector<std::string>& errors);

// A source from a file read by Parse (as far as it could be read).
Source Decompile(const Parsed& file);
// The source text; `comment` lines are put at its top.
std::string FormatSource(const Source& source, const std::vector<std::string>& comment);

}  // namespace envfile
