/*
 * Unpacks a gzipped PSF1 font into glyph bitmaps and a map from character to glyph number, picks
 * the glyph for a character, and writes RGB pixels as a PNG. A caller loads the font first, looks
 * characters up in it and draws the pixels itself from the bitmaps and the palette. The PNG writer
 * does not depend on the font. Apart from the constant palette no state is kept here: the font
 * belongs to the caller.
 */
#include "tools/vgafont/vgafont.h"

#include <zlib.h>

#include <fstream>

namespace vgafont {
namespace {

bool Gunzip(const std::string& path, std::string& out) {
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) return false;
  char buf[65536];
  int n;
  while ((n = gzread(f, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  gzclose(f);
  // The last gzread result is 0 at the end of the data and negative on an error.
  return n == 0;
}

void PutU32(std::string& s, uint32_t v) {
  for (int k = 3; k >= 0; --k) s += static_cast<char>((v >> (8 * k)) & 0xFF);
}

// Writes length, type, data and checksum. The length leaves out the type, while the checksum
// includes it.
void Chunk(std::string& png, const char* type, const std::string& data) {
  PutU32(png, static_cast<uint32_t>(data.size()));
  std::string body = std::string(type, 4) + data;
  png += body;
  PutU32(png, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                          static_cast<uInt>(body.size()))));
}

}  // namespace

const std::array<std::array<uint8_t, 3>, 16> kPalette = {{
    {0, 0, 0},       {0, 0, 170},     {0, 170, 0},     {0, 170, 170},
    {170, 0, 0},     {170, 0, 170},   {170, 85, 0},    {170, 170, 170},
    {85, 85, 85},    {85, 85, 255},   {85, 255, 85},   {85, 255, 255},
    {255, 85, 85},   {255, 85, 255},  {255, 255, 85}, {255, 255, 255},
}};

// PSF version 1 with its Unicode table (the console fonts of Debian).
bool LoadFont(const std::string& path, Font& font, std::string& error) {
  std::string d;
  if (!Gunzip(path, d)) {
    error = "cannot read the font " + path;
    return false;
  }
  if (d.size() < 4 || static_cast<uint8_t>(d[0]) != 0x36 || static_cast<uint8_t>(d[1]) != 0x04) {
    error = path + " is not a PSF1 console font";
    return false;
  }
  int mode = static_cast<uint8_t>(d[2]);
  font.height = static_cast<uint8_t>(d[3]);
  size_t count = (mode & 1) ? 512 : 256;
  size_t glyphBytes = count * static_cast<size_t>(font.height);
  if (d.size() < 4 + glyphBytes || !(mode & 2)) {
    error = path + " has no Unicode table";
    return false;
  }
  font.bitmaps.assign(d.begin() + 4, d.begin() + 4 + static_cast<long>(glyphBytes));
  size_t i = 4 + glyphBytes;
  int glyph = 0;
  while (i + 1 < d.size() && static_cast<size_t>(glyph) < count) {
    // Table values are little-endian: the bytes BA 25 give 0x25BA.
    unsigned v = static_cast<uint8_t>(d[i]) | static_cast<uint8_t>(d[i + 1]) << 8;
    i += 2;
    if (v == 0xFFFF) {
      ++glyph;
    } else if (v == 0xFFFE) {  // a sequence: skip to the end of this glyph's entries
      // Leaves the closing 0xFFFF for the outer loop, which counts glyphs by it.
      while (i + 1 < d.size() &&
             (static_cast<uint8_t>(d[i]) | static_cast<uint8_t>(d[i + 1]) << 8) != 0xFFFF)
        i += 2;
    } else {
      // A character listed under two glyphs keeps the first.
      font.glyphOf.emplace(static_cast<char32_t>(v), glyph);
    }
  }
  return true;
}

// Tries the character itself, then a wider triangle for the two pointers, then the blank, then
// '?', and at last glyph 0. A caller must test for -1 before indexing the bitmaps.
int GlyphFor(const Font& font, char32_t cp) {
  auto it = font.glyphOf.find(cp);
  // Some console fonts draw the pointers only as the wider triangles.
  if (it == font.glyphOf.end() && cp == U'\u25BA') it = font.glyphOf.find(U'\u25B6');
  if (it == font.glyphOf.end() && cp == U'\u25C4') it = font.glyphOf.find(U'\u25C0');
  if (it != font.glyphOf.end()) return it->second;
  // Reached only when the font has no glyph of its own for the space.
  if (cp == U' ') return -1;
  auto q = font.glyphOf.find(U'?');
  return q != font.glyphOf.end() ? q->second : 0;
}

bool WritePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgb) {
  std::string raw;
  raw.reserve(static_cast<size_t>(h) * (1 + 3 * static_cast<size_t>(w)));
  for (int y = 0; y < h; ++y) {
    raw += '\0';  // no filter
    raw.append(reinterpret_cast<const char*>(&rgb[static_cast<size_t>(y) * 3 * w]),
               static_cast<size_t>(3 * w));
  }
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packedSize, '\0');
  // packedSize goes in as the room available and comes back as the bytes used, so the string is
  // cut to it afterwards.
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()),
                9) != Z_OK)
    return false;
  packed.resize(packedSize);
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string ihdr;
  PutU32(ihdr, static_cast<uint32_t>(w));
  PutU32(ihdr, static_cast<uint32_t>(h));
  ihdr += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB
  Chunk(png, "IHDR", ihdr);
  Chunk(png, "IDAT", packed);
  Chunk(png, "IEND", "");
  std::ofstream out(path, std::ios::binary);
  out << png;
  return static_cast<bool>(out);
}

}  // namespace vgafont
