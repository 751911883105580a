// velmora-shot: renders a page captured by velmora-script (a `snap` block
// followed by an `attrs` block) to a PNG, cell by cell with a VGA bitmap font
// and the sixteen colours of the attributes.
//   velmora-shot [--font FONT.psf.gz] [--page N] CAPTURE OUTPUT.png
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/command_line.h"
#include "platform/utf8.h"
#include "tools/vgafont/vgafont.h"

namespace {

constexpr int kRows = 25, kCols = 80;

// Splits a capture into its blocks (lines up to a line "--").
std::vector<std::vector<std::string>> Blocks(std::istream& in) {
  // Starts with one open block, and each "--" opens the next. A capture that ends in "--"
  // therefore leaves an empty block at the back, which is dropped below; so is the sole block of
  // an empty capture, and the result is then empty. Lines after the last "--" are kept as a block.
  std::vector<std::vector<std::string>> blocks(1);
  std::string line;
  while (std::getline(in, line)) {
    if (line == "--") {
      blocks.emplace_back();
    } else {
      blocks.back().push_back(line);
    }
  }
  if (blocks.back().empty()) blocks.pop_back();
  return blocks;
}

// A capture line's characters; each part that is not UTF-8 shows as U+FFFD.
std::u32string Decode(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    const utf8::Step step = utf8::Next(s, i);
    out += step.status == utf8::Status::Ok ? step.cp : U'\uFFFD';
    i += step.length;
  }
  return out;
}

// True for 25 lines of exactly 160 lower-case hex digits, two per cell. main relies on this shape:
// it lets std::stoi read each pair without a range or format check.
bool IsAttrBlock(const std::vector<std::string>& b) {
  if (b.size() != kRows) return false;
  for (const auto& l : b)
    if (l.size() != 2 * kCols || l.find_first_not_of("0123456789abcdef") != std::string::npos)
      return false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string fontPath = vgafont::kDefaultFont;
  // -1 can't clash with a page given by the user, as --page asks for a number from 1 up.
  int page = -1;  // the last page of the capture
  std::vector<std::string> args;
  cli::Reader options(argc, argv, cli::Language::English);
  while (options.Next()) {
    const std::string& a = options.Arg();
    if (a == "--font" || a == "--page") {
      if (a == "--font" ? options.Value(fontPath) : options.Whole(page, 1, 1000000)) continue;
      std::fprintf(stderr, "velmora-shot: %s\n", options.Error().c_str());
      return 2;
    } else if (a == "--help" || a == "-h") {
      std::puts(
          "usage: velmora-shot [--font FONT.psf.gz] [--page N] CAPTURE OUTPUT.png\n"
          "CAPTURE is what velmora-script printed for `snap attrs`; N counts pages from 1\n"
          "(default: the last one). The font is a PSF console font with a Unicode table\n"
          "(Debian's console-setup-linux package).");
      return 0;
    } else if (a.size() > 1 && a[0] == '-') {
      options.Unknown();
      std::fprintf(stderr, "velmora-shot: %s\n", options.Error().c_str());
      return 2;
    } else {
      args.push_back(a);
    }
  }
  // Exit code 2 stands for a wrong command line; 1 is for a font, capture, page or output that
  // fails later.
  if (args.size() != 2) {
    std::fputs("usage: velmora-shot [--font FONT.psf.gz] [--page N] CAPTURE OUTPUT.png\n", stderr);
    return 2;
  }
  vgafont::Font font;
  std::string error;
  if (!vgafont::LoadFont(fontPath, font, error)) {
    std::fprintf(stderr, "velmora-shot: %s (install console-setup-linux or give --font)\n",
                 error.c_str());
    return 1;
  }
  std::ifstream in(args[0]);
  if (!in) {
    std::fprintf(stderr, "velmora-shot: cannot read %s\n", args[0].c_str());
    return 1;
  }
  // Pages are a text block followed by an attribute block.
  auto blocks = Blocks(in);
  std::vector<std::pair<size_t, size_t>> pages;
  // Writing i + 1 < size() rather than i < size() - 1 keeps an empty capture from wrapping round.
  // A snap without attrs after it is no page: for the script `snap attrs`, the final page that
  // velmora-script adds is a third block with no partner, so the capture holds one page.
  for (size_t i = 0; i + 1 < blocks.size(); ++i)
    if (blocks[i].size() == kRows && !IsAttrBlock(blocks[i]) && IsAttrBlock(blocks[i + 1]))
      pages.emplace_back(i, i + 1);
  if (pages.empty()) {
    std::fprintf(stderr, "velmora-shot: %s holds no page (a snap block followed by attrs)\n",
                 args[0].c_str());
    return 1;
  }
  if (page == -1) page = static_cast<int>(pages.size());
  if (page < 1 || page > static_cast<int>(pages.size())) {
    std::fprintf(stderr, "velmora-shot: page %d of %zu\n", page, pages.size());
    return 1;
  }
  const auto& text = blocks[pages[static_cast<size_t>(page - 1)].first];
  const auto& attrs = blocks[pages[static_cast<size_t>(page - 1)].second];

  const int cw = font.width, ch = font.height;
  const int w = kCols * cw, h = kRows * ch;
  // The cast makes the product a size_t before it grows. An 8x16 font gives 640 by 400 pixels,
  // 768000 bytes.
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
  for (int r = 0; r < kRows; ++r) {
    std::u32string line = Decode(text[static_cast<size_t>(r)]);
    for (int c = 0; c < kCols; ++c) {
      // A line shorter than 80 characters is filled out with blanks, and characters past column 80
      // are not drawn.
      char32_t cp = c < static_cast<int>(line.size()) ? line[static_cast<size_t>(c)] : U' ';
      // Column c owns digits 2c and 2c + 1. For "1f" the value is 31: foreground 15, background 1.
      int attr = std::stoi(attrs[static_cast<size_t>(r)].substr(static_cast<size_t>(2 * c), 2),
                           nullptr, 16);
      int fg = attr & 15;
      int bg = (attr >> 4) & 15;  // the blink bit shows as a bright background
      int glyph = vgafont::GlyphFor(font, cp);
      for (int y = 0; y < ch; ++y) {
        // A negative glyph is a blank: with no bits set, the whole cell takes the background
        // colour.
        uint8_t bits = glyph < 0 ? 0 : font.bitmaps[static_cast<size_t>(glyph * ch + y)];
        for (int x = 0; x < cw; ++x) {
          // The leftmost pixel is the top bit: a row of 0x18 lights x = 3 and x = 4.
          bool on = (bits >> (7 - x)) & 1;
          const auto& col = vgafont::kPalette[static_cast<size_t>(on ? fg : bg)];
          // Pixel row times image width plus pixel column, three bytes each. With an 8x16 font, r
          // = 1, c = 2, y = 3, x = 4 gives (19 * 640 + 20) * 3 = 36540.
          size_t at = (static_cast<size_t>(r * ch + y) * w + static_cast<size_t>(c * cw + x)) * 3;
          rgb[at] = col[0];
          rgb[at + 1] = col[1];
          rgb[at + 2] = col[2];
        }
      }
    }
  }
  if (!vgafont::WritePng(args[1], w, h, rgb)) {
    std::fprintf(stderr, "velmora-shot: cannot write %s\n", args[1].c_str());
    return 1;
  }
  return 0;
}
