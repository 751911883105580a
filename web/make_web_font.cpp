// make_web_font: the browser page's glyph atlas and code page, made at build
// time from the same VGA font velmora-shot draws with and from the game's own
// code page and key tables, so the page shows exactly what the screenshots show.
//   make_web_font FONT.psf.gz OUT_DIR
// writes OUT_DIR/glyphs.png (the 256 characters of code page 866 in a 16 x 16
// grid of 8 x 16 cells, white on black, by byte) and OUT_DIR/codepage.js (for
// every byte the Unicode character shown and the scan code of its key, and the
// sixteen colours).
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/cp866.h"
#include "platform/key_decoder.h"
#include "tools/vgafont/vgafont.h"

namespace {

constexpr int kGrid = 16;

bool WriteAtlas(const vgafont::Font& font, const std::string& path) {
  const int w = kGrid * font.width, h = kGrid * font.height;
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3, 0);
  for (int byte = 0; byte < 256; ++byte) {
    int glyph = vgafont::GlyphFor(font, cp866::ToUnicode(static_cast<uint8_t>(byte)));
    if (glyph < 0) continue;
    int x0 = (byte % kGrid) * font.width, y0 = (byte / kGrid) * font.height;
    for (int y = 0; y < font.height; ++y) {
      uint8_t bits = font.bitmaps[static_cast<size_t>(glyph * font.height + y)];
      for (int x = 0; x < font.width; ++x)
        if ((bits >> (7 - x)) & 1) {
          size_t at = (static_cast<size_t>(y0 + y) * w + static_cast<size_t>(x0 + x)) * 3;
          rgb[at] = rgb[at + 1] = rgb[at + 2] = 255;
        }
    }
  }
  return vgafont::WritePng(path, w, h, rgb);
}

// Appends "[a,b,...]" of 256 numbers, one for each byte.
template <class PerByte>
void AppendTable(std::string& js, PerByte value) {
  js += '[';
  for (int b = 0; b < 256; ++b) {
    if (b) js += ',';
    js += std::to_string(value(static_cast<uint8_t>(b)));
  }
  js += ']';
}

bool WriteCodePage(const vgafont::Font& font, const std::string& path) {
  std::string js = "// Made by the build (make_web_font): do not edit.\n\"use strict\";\n";
  js += "const VELMORA_CODEPAGE = {\n  cellWidth: ";
  js += std::to_string(font.width);
  js += ",\n  cellHeight: ";
  js += std::to_string(font.height);
  js += ",\n  unicode: ";
  AppendTable(js, [](uint8_t b) { return static_cast<unsigned>(cp866::ToUnicode(b)); });
  js += ",\n  scan: ";
  AppendTable(js, [](uint8_t b) { return static_cast<unsigned>(platform::KeyForChar(b).scan); });
  js += ",\n  palette: [";
  for (size_t i = 0; i < vgafont::kPalette.size(); ++i) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%s\"#%02x%02x%02x\"", i ? "," : "", vgafont::kPalette[i][0],
                  vgafont::kPalette[i][1], vgafont::kPalette[i][2]);
    js += hex;
  }
  js += "],\n};\n";
  std::ofstream out(path, std::ios::binary);
  out << js;
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: make_web_font FONT.psf.gz OUT_DIR\n", stderr);
    return 2;
  }
  vgafont::Font font;
  std::string error;
  if (!vgafont::LoadFont(argv[1], font, error)) {
    std::fprintf(stderr, "make_web_font: %s\n", error.c_str());
    return 1;
  }
  std::string atlas = argv[2], codepage = argv[2];
  atlas += "/glyphs.png";
  codepage += "/codepage.js";
  if (!WriteAtlas(font, atlas) || !WriteCodePage(font, codepage)) {
    std::fprintf(stderr, "make_web_font: cannot write into %s\n", argv[2]);
    return 1;
  }
  return 0;
}
