// Builds setup.dat (72 bytes: 14 pairs of int16, colourWanted, 7 reserved words,
// little-endian) from the readable colour table.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_setup colours.txt setup.dat\n";
    return 2;
  }
  // The order is part of the file format: a role's index gives its place in setup.dat, and the
  // input must name the roles in this same order.
  static const char* kRoles[14] = {"Background", "Text",         "Value",       "Frame",
                                   "WindowFrame", "Series1",     "Series2",     "MenuDisabled",
                                   "MenuBarBack", "MenuBarText", "HelpBack",    "HelpText",
                                   "FieldBack",   "FieldText"};
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << "make_setup: cannot read " << argv[1] << "\n";
    return 1;
  }
  // Words 0 to 27 take the pairs and word 28 colourWanted; words 29 to 35 stay zero as the
  // reserved ones.
  int16_t words[36] = {};
  int roles = 0;
  bool wanted = false;
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    auto hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream ls(line);
    std::string name;
    if (!(ls >> name)) continue;
    // Handled before the role check, so this line may stand anywhere among the roles.
    if (name == "colourWanted") {
      int v;
      if (!(ls >> v)) {
        std::cerr << argv[1] << ":" << lineNo << ": colourWanted needs a value\n";
        return 1;
      }
      words[28] = static_cast<int16_t>(v);
      wanted = true;
      continue;
    }
    // The count is tested first, so a fifteenth role is reported without reading past kRoles.
    if (roles >= 14 || name != kRoles[roles]) {
      std::cerr << argv[1] << ":" << lineNo << ": expected role "
                << (roles < 14 ? kRoles[roles] : "(none)") << ", found " << name << "\n";
      return 1;
    }
    std::string kind;
    int mono, colour;
    if (!(ls >> kind >> mono >> colour)) {
      std::cerr << argv[1] << ":" << lineNo << ": expected kind, mono and colour values\n";
      return 1;
    }
    int limit = kind == "background" ? 7 : 15;
    if (mono < 0 || mono > limit || colour < 0 || colour > limit) {
      std::cerr << argv[1] << ":" << lineNo << ": " << kind << " colours run from 0 to " << limit
                << "\n";
      return 1;
    }
    // Series1, index 5, fills words 10 and 11, which are bytes 20 to 23 of the output.
    words[2 * roles] = static_cast<int16_t>(mono);
    words[2 * roles + 1] = static_cast<int16_t>(colour);
    ++roles;
  }
  if (roles != 14 || !wanted) {
    std::cerr << argv[1] << ": all 14 roles and colourWanted are needed\n";
    return 1;
  }
  // Opened only once the whole table has passed, so a faulty table leaves an existing output file
  // as it was.
  std::ofstream out(argv[2], std::ios::binary);
  for (int16_t w : words) {
    // Splitting by value puts the low byte first whatever the byte order of the building machine.
    auto u = static_cast<uint16_t>(w);
    char b[2] = {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
    out.write(b, 2);
  }
  return out ? 0 : 1;
}
