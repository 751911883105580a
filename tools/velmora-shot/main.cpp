// velmora-shot: renders a page captured by velmora-script (a `snap` block
// followed by an `attrs` block) to a PNG, cell by cell with a VGA bitmap font
// and the sixteen colours of the attributes.
//   velmora-shot [--font FONT.psf.gz] [--page N] CAPTURE OUTPUT.png
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Page size in character cells. It sets the shape a block needs to count as a page, 25 lines with
// 160 hex digits per attribute line, and the picture size: 640 by 400 pixels with a font 16 lines
// high.
constexpr int kRows = 25, kCols = 80;

// Glyph g starts at bitmaps[g * height], one byte per pixel row. Several characters may share a
// glyph.
struct Font {
  int width = 8, height = 16;
  std::vector<uint8_t> bitmaps;  // height bytes per glyph (8 pixels wide)
  std::map<char32_t, int> glyphOf;
};

// Appends the unpacked bytes to out, which the caller passes in empty. gzread hands through a file
// that is not gzipped as it is, so an unpacked font loads too.
bool Gunzip(const std::string& path, std::string& out) {
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) return false;
  char buf[65536];
  int n;
  while ((n = gzread(f, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  gzclose(f);
  // gzread returns 0 at the end of the data and a negative number on an error, so the last n tells
  // the two apart.
  return n == 0;
}

uint32_t Le32(const std::string& d, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(d[at])) |
         static_cast<uint32_t>(static_cast<uint8_t>(d[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(d[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(d[at + 3])) << 24;
}

// PSF version 1 with its Unicode table (the console fonts of Debian).
bool LoadFont(const std::string& path, Font& font, std::string& error) {
  std::string d;
  if (!Gunzip(path, d)) {
    error = "cannot read the font " + path;
    return false;
  }
  // The size test comes first because the four header bytes (two of magic, mode, glyph height) are
  // indexed without further checks.
  if (d.size() < 4 || static_cast<uint8_t>(d[0]) != 0x36 || static_cast<uint8_t>(d[1]) != 0x04) {
    error = path + " is not a PSF1 console font";
    return false;
  }
  int mode = static_cast<uint8_t>(d[2]);
  font.height = static_cast<uint8_t>(d[3]);
  // Mode bit 0 doubles the glyph count; bit 1, tested below, announces the Unicode table. With 256
  // glyphs of 16 bytes the bitmaps take 4096 bytes and the table starts at offset 4100.
  size_t count = (mode & 1) ? 512 : 256;
  size_t glyphBytes = count * static_cast<size_t>(font.height);
  if (d.size() < 4 + glyphBytes || !(mode & 2)) {
    error = path + " has no Unicode table";
    return false;
  }
  font.bitmaps.assign(d.begin() + 4, d.begin() + 4 + static_cast<long>(glyphBytes));
  size_t i = 4 + glyphBytes;
  int glyph = 0;
  // The table lists little-endian 16-bit characters for glyph 0, then glyph 1 and so on, with
  // 0xFFFF closing each list, so the glyph number is the count of terminators read. The bound on
  // glyph keeps stored numbers inside bitmaps.
  while (i + 1 < d.size() && static_cast<size_t>(glyph) < count) {
    unsigned v = static_cast<uint8_t>(d[i]) | static_cast<uint8_t>(d[i + 1]) << 8;
    i += 2;
    if (v == 0xFFFF) {
      ++glyph;
    } else if (v == 0xFFFE) {  // a sequence: skip to the end of this glyph's entries
      // Stops in front of the 0xFFFF without consuming it: the outer loop must read it to count
      // the glyph, or the glyphs after it would be numbered one too low.
      while (i + 1 < d.size() &&
             (static_cast<uint8_t>(d[i]) | static_cast<uint8_t>(d[i + 1]) << 8) != 0xFFFF)
        i += 2;
    } else {
      // emplace keeps the first glyph when a character is listed twice.
      font.glyphOf.emplace(static_cast<char32_t>(v), glyph);
    }
  }
  (void)Le32;
  return true;
}

// The VGA text palette.
constexpr std::array<std::array<uint8_t, 3>, 16> kPalette = {{
    {0, 0, 0},
    {0, 0, 170},
    {0, 170, 0},
    {0, 170, 170},
    {170, 0, 0},
    {170, 0, 170},
    {170, 85, 0},
    {170, 170, 170},
    {85, 85, 85},
    {85, 85, 255},
    {85, 255, 85},
    {85, 255, 255},
    {255, 85, 85},
    {255, 85, 255},
    {255, 255, 85},
    {255, 255, 255},
}};

// Big-endian, as PNG stores its numbers: 640 becomes 00 00 02 80.
void PutU32(std::string& s, uint32_t v) {
  for (int k = 3; k >= 0; --k) s += static_cast<char>((v >> (8 * k)) & 0xFF);
}

// The length field counts the data alone, but the checksum covers type and data, which is why the
// two are joined before crc32.
void Chunk(std::string& png, const char* type, const std::string& data) {
  PutU32(png, static_cast<uint32_t>(data.size()));
  std::string body = std::string(type, 4) + data;
  png += body;
  PutU32(png, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                          static_cast<uInt>(body.size()))));
}

// rgb must hold w * h * 3 bytes. The rows are copied behind their filter bytes, packed as one zlib
// stream and written as a single IDAT chunk.
bool WritePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgb) {
  std::string raw;
  raw.reserve(static_cast<size_t>(h) * (1 + 3 * static_cast<size_t>(w)));
  for (int y = 0; y < h; ++y) {
    raw += '\0';  // no filter
    raw.append(reinterpret_cast<const char*>(&rgb[static_cast<size_t>(y) * 3 * w]),
               static_cast<size_t>(3 * w));
  }
  // compressBound gives the worst case. compress2 then replaces packedSize with the real size, and
  // the resize below cuts off the unused tail before it can get into the chunk.
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packedSize, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()),
                9) != Z_OK)
    return false;
  packed.resize(packedSize);
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string ihdr;
  PutU32(ihdr, static_cast<uint32_t>(w));
  PutU32(ihdr, static_cast<uint32_t>(h));
  // The explicit length is needed: without it the string would end at the first zero byte, after
  // two of the five.
  ihdr += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB
  Chunk(png, "IHDR", ihdr);
  Chunk(png, "IDAT", packed);
  Chunk(png, "IEND", "");
  std::ofstream out(path, std::ios::binary);
  out << png;
  return static_cast<bool>(out);
}

// Splits a capture into its blocks (lines up to a line "--").
std::vector<std::vector<std::string>> Blocks(std::istream& in) {
  std::vector<std::vector<std::string>> blocks(1);
  std::string line;
  while (std::getline(in, line)) {
    if (line == "--") {
      blocks.emplace_back();
    } else {
      blocks.back().push_back(line);
    }
  }
  // A "--" opens the next block at once, so a capture ending in one leaves an empty block here.
  // Last lines without a closing "--" still count as a block.
  if (blocks.back().empty()) blocks.pop_back();
  return blocks;
}

// Decodes UTF-8. The first byte gives the length and its low bits, and each following byte adds
// six more: E2 96 93 starts as 2, becomes 0x96, then 0x2593. A sequence cut off by the end of the
// line yields the bits read so far.
std::u32string Decode(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
    char32_t cp = len == 1 ? c : c & (0x3F >> (len - 1));
    for (size_t k = 1; k < len && i + k < s.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out += cp;
    i += len;
  }
  return out;
}

// Tells attribute blocks from text blocks by shape alone. Passing it also guarantees that the
// two-digit pieces main cuts out later are valid hex for std::stoi.
bool IsAttrBlock(const std::vector<std::string>& b) {
  if (b.size() != kRows) return false;
  for (const auto& l : b)
    if (l.size() != 2 * kCols || l.find_first_not_of("0123456789abcdef") != std::string::npos)
      return false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string fontPath = "/usr/share/consolefonts/FullCyrSlav-VGA16.psf.gz";
  int page = -1;  // the last page of the capture
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--font" && i + 1 < argc) {
      fontPath = argv[++i];
    } else if (a == "--page" && i + 1 < argc) {
      // atoi turns a word that is not a number into 0, which the range check below rejects.
      page = std::atoi(argv[++i]);
    } else if (a == "--help" || a == "-h") {
      std::puts(
          "usage: velmora-shot [--font FONT.psf.gz] [--page N] CAPTURE OUTPUT.png\n"
          "CAPTURE is what velmora-script printed for `snap attrs`; N counts pages from 1\n"
          "(default: the last one). The font is a PSF console font with a Unicode table\n"
          "(Debian's console-setup-linux package).");
      return 0;
    } else if (a.size() > 1 && a[0] == '-') {
      // An option that needs a value also lands here when it is the last argument, hence the two
      // messages.
      std::fprintf(stderr, "velmora-shot: %s %s\n",
                   a == "--font" || a == "--page" ? "a value is needed after" : "unknown option",
                   a.c_str());
      return 2;
    } else {
      args.push_back(a);
    }
  }
  if (args.size() != 2) {
    std::fputs("usage: velmora-shot [--font FONT.psf.gz] [--page N] CAPTURE OUTPUT.png\n", stderr);
    return 2;
  }
  Font font;
  std::string error;
  if (!LoadFont(fontPath, font, error)) {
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
  // Writing the bound as i + 1 keeps it correct for an empty capture, where size() - 1 would wrap
  // around. A snap block with no attrs block right after it, like the final page velmora-script
  // prints, is passed over and gets no number.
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
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
  // Stands in for characters the font lacks; glyph 0 serves when even '?' is missing.
  int fallback = font.glyphOf.count(U'?') ? font.glyphOf[U'?'] : 0;
  for (int r = 0; r < kRows; ++r) {
    std::u32string line = Decode(text[static_cast<size_t>(r)]);
    for (int c = 0; c < kCols; ++c) {
      // Lines shorter than 80 characters are filled up with spaces, and characters past column 80
      // are not drawn.
      char32_t cp = c < static_cast<int>(line.size()) ? line[static_cast<size_t>(c)] : U' ';
      int attr = std::stoi(attrs[static_cast<size_t>(r)].substr(static_cast<size_t>(2 * c), 2),
                           nullptr, 16);
      // The low four bits are the text colour and the high four the background: 1e gives colour 14
      // on colour 1.
      int fg = attr & 15;
      int bg = (attr >> 4) & 15;  // the blink bit shows as a bright background
      auto it = font.glyphOf.find(cp);
      // Some console fonts draw the pointers only as the wider triangles.
      if (it == font.glyphOf.end() && cp == U'\u25BA') it = font.glyphOf.find(U'\u25B6');
      if (it == font.glyphOf.end() && cp == U'\u25C4') it = font.glyphOf.find(U'\u25C0');
      // -1 marks a space the font does not draw; its cell is filled with background instead of the
      // fallback glyph.
      int glyph = it != font.glyphOf.end() ? it->second : (cp == U' ' ? -1 : fallback);
      for (int y = 0; y < ch; ++y) {
        uint8_t bits = glyph < 0 ? 0 : font.bitmaps[static_cast<size_t>(glyph * ch + y)];
        for (int x = 0; x < cw; ++x) {
          // Bit 7 is the leftmost pixel of the row.
          bool on = (bits >> (7 - x)) & 1;
          const auto& col = kPalette[static_cast<size_t>(on ? fg : bg)];
          // Byte offset of the pixel: its row times the picture width plus its column, times
          // three. With 8 by 16 cells, r = 1, c = 2, y = 3, x = 4 gives (19 * 640 + 20) * 3 =
          // 36540.
          size_t at = (static_cast<size_t>(r * ch + y) * w + static_cast<size_t>(c * cw + x)) * 3;
          rgb[at] = col[0];
          rgb[at + 1] = col[1];
          rgb[at + 2] = col[2];
        }
      }
    }
  }
  if (!WritePng(args[1], w, h, rgb)) {
    std::fprintf(stderr, "velmora-shot: cannot write %s\n", args[1].c_str());
    return 1;
  }
  return 0;
}
