#include "tools/monkey/keys.h"

namespace monkey {

void ChoosePlayer(Script& s, int enabled, int n) {
  if (enabled > 1) {
    s.Keys("Down", n);
    s.Key("Enter");
  }
  s.Key("Enter");
}

namespace {

// A new game for the player in list position n on environment env (0..2).
void NewGame(Script& s, Rng& rng, const Roster& r) {
  s.Key("Right");
  s.Key("Enter");
  ChoosePlayer(s, r.Used(), rng.Below(r.Used()));
  s.Keys("Down", rng.Below(3));
  s.Key("Enter");
  s.Key(rng.Chance(95) ? "Enter" : "Esc");
}

}  // namespace

Style PickStyle(Rng& rng) {
  int r = rng.Below(100);
  return r < 50 ? Style::Mixed : r < 70 ? Style::Marathon : r < 85 ? Style::Noise : Style::Fields;
}

namespace {

// Numbers into the fields of one department: move, Enter, a number, Enter.
void FieldStep(Script& s, Rng& rng) {
  s.Key("Home");
  s.Key("Right");
  s.Keys("Down", rng.Below(7));
  s.Key("Enter");
  for (int k = 3 + rng.Below(12); k > 0; --k) {
    s.Keys(rng.Chance(80) ? "Down" : "Right", rng.Below(4));
    s.Key("Enter");
    if (rng.Chance(30)) s.Keys("Down", rng.Below(5));
    if (rng.Chance(30)) s.Key("Enter");
    s.Text(rng.Chance(85) ? s.Digits() : s.Name());
    s.Key(rng.Chance(85) ? "Enter" : "Esc");
    if (rng.Chance(20)) s.Key("Enter");  // a confirmation, where one is asked
  }
  s.Keys("Esc", 1 + rng.Below(4));
}

}  // namespace

void PlayStep(Script& s, Rng& rng, int keysLeft, Style style, bool mayLeave) {
  if (style == Style::Noise) {
    s.Noise(1 + rng.Below(30));
    return;
  }
  if (style == Style::Fields && rng.Chance(60)) {
    FieldStep(s, rng);
    return;
  }
  if (style == Style::Marathon && rng.Chance(80)) {
    s.Key("Home");
    s.Key("Enter");
    s.Keys("Esc", rng.Below(3));
    return;
  }
  int r = rng.Below(100);
  s.Key("Home");
  if (r < 30) {  // the next month, then the end-of-month pages
    s.Key("Enter");
    s.Noise(rng.Below(4));
    s.Keys("Esc", 1 + rng.Below(2));
    return;
  }
  if (!mayLeave && r >= 30 && r < 34) r = 40;  // a department instead
  if (r < 33 && keysLeft < 80) {               // save and leave
    s.Keys("Down", 6);
    s.Key("Enter");
    s.Key(rng.Chance(90) ? "Enter" : "Esc");
    return;
  }
  if (r < 34) {  // leave without saving
    s.Keys("Down", 7);
    s.Key("Enter");
    s.Key("Enter");
    s.Noise(rng.Below(5));
    return;
  }
  if (r < 36) {  // the '!' of the main menu
    s.Text("!");
    return;
  }
  if (r < 66) {  // a department
    s.Key("Right");
    s.Keys("Down", rng.Below(7));
  } else {  // memos, descriptions, graphs, planning table, reports
    s.Keys("Down", 1 + rng.Below(5));
  }
  s.Key("Enter");
  s.Noise(5 + rng.Below(rng.Chance(20) ? 120 : 40));
  s.Keys("Esc", 1 + rng.Below(4));
}

std::string MakeScript(Rng& rng, const Roster& r, int keys, bool first) {
  Script s(rng);
  s.Key("wait");  // the title screen: 5 seconds pass (or a key)
  s.Key("5");
  Roster roster = r;
  if (first) {
    s.Key("Enter");
    s.Text("ИВАН");
    s.Key("Enter");
    roster.flag[0] = 'N';
  } else {
    // A few roster actions before the game.
    for (int k = rng.Chance(25) ? rng.Below(14) : rng.Below(3); k > 0; --k) {
      int a = rng.Below(100);
      if (a < 40 && roster.Used() < kSlots) {
        s.Key("Enter");
        std::string name = s.Name();
        if (!name.empty()) s.Text(name);
        s.Key("Enter");
        if (!name.empty() && name[0] != '!') {
          for (char& f : roster.flag)
            if (f == ' ') {
              f = 'N';
              break;
            }
        }
      } else if (a < 55 && roster.Used() > 1) {
        s.Key("Down");  // removing: the file decides what is left; stop planning here
        s.Key("Enter");
        ChoosePlayer(s, roster.Used(), rng.Below(roster.Used()));
        break;
      } else if (a < 75 && roster.Used() > 0) {
        s.Keys("Down", 2);
        s.Key("Enter");
        ChoosePlayer(s, roster.Used(), rng.Below(roster.Used()));
        s.Noise(rng.Below(6));
        s.Key("Esc");
      } else {
        s.Noise(1 + rng.Below(4));
        s.Keys("Esc", 2);
        s.Key("Home");
      }
    }
  }
  if (roster.Saved() > 0 && rng.Chance(70)) {
    s.Key("Right");
    s.Key("Down");
    s.Key("Enter");
    ChoosePlayer(s, roster.Saved(), rng.Below(roster.Saved()));
  } else if (roster.Used() > 0) {
    NewGame(s, rng, roster);
  } else {
    s.Key("Enter");
    s.Text("ПЕТР");
    s.Key("Enter");
    roster.flag[0] = 'N';
    NewGame(s, rng, roster);
  }
  Style style = PickStyle(rng);
  while (static_cast<int>(s.count()) < keys)
    PlayStep(s, rng, keys - static_cast<int>(s.count()), style);
  return s.str();
}

}  // namespace monkey
