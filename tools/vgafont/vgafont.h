// The VGA console font and colours that pictures of the game are drawn with
// (velmora-shot's PNGs, the browser page's glyph atlas): a PSF1 font with its
// Unicode table, the sixteen text-mode colours, and a plain RGB PNG writer.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vgafont {

constexpr const char* kDefaultFont = "/usr/share/consolefonts/FullCyrSlav-VGA16.psf.gz";

struct Font {
  int width = 8, height = 16;
  std::vector<uint8_t> bitmaps;  // height bytes per glyph (8 pixels wide)
  std::map<char32_t, int> glyphOf;
};

// Reads a gzipped PSF1 font with a Unicode table; false with a message otherwise.
bool LoadFont(const std::string& path, Font& font, std::string& error);

// The glyph drawn for a character: -1 for a blank, '?' for one the font lacks.
int GlyphFor(const Font& font, char32_t cp);

// The VGA text palette, colour number to red, green, blue.
extern const std::array<std::array<uint8_t, 3>, 16> kPalette;

// Writes 8-bit RGB pixels (3 bytes each, rows top to bottom) as a PNG file.
bool WritePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgb);

}  // namespace vgafont
