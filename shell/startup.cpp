#include "shell/startup.h"

#include <cstring>

#include "data/diagnostics.h"
#include "data/record_file.h"
#include "platform/cp866.h"
#include "platform/folder.h"
#include "platform/folder_lock.h"
#include "platform/platform.h"
#include "shell/roster_menu.h"
#include "shell/session.h"
#include "ui/colours.h"
#include "ui/keyboard.h"
#include "ui/screen.h"

namespace {

// Reads setup.dat into the set-up record; false when there is no such file.
bool ReadSetup() {
  if (!platform::FindFile(0, "setup.dat", 0)) return false;
  std::memset(&g_setup, 0, sizeof g_setup);
  // A short file gives the bytes present, an empty one leaves the record zero;
  // RFILE reports the failure itself.
  RFILE('o', 1, &g_setup, sizeof(SetupRecord), "setup.dat");
  RFILE('g', 1, 1);
  RFILE('c', 1);
  return true;
}

void ChooseDisplay() {
  if (DetectColour() == 1 && g_setup.colourWanted == 1) {
    colourMode = 1;
    SetVideoMode(3);
    g_fillSeries1 = g_fillSeries2 = 219;  // █: the colours tell the series apart
  } else {
    colourMode = 0;
    SetVideoMode(2);
    g_fillSeries1 = 178;  // ▓
    g_fillSeries2 = 176;  // ░
  }
}

void Goodbye() {
  ClearScreen(Colour(role::Background));
  PrintAt(10, 35, CP("До Свидания . . ."), Colour(role::Text));
  SetCursor(17, 1);
}

}  // namespace

int RunProgram() {
  Session session;
  return RunProgram(session);
}

int RunProgram(Session& session) {
  // What the file routines report is written to the console, onto the page.
  SetDiagnosticSink(ConsoleWrite);
  try {
    platform::FolderLock lock;
    if (!lock.held()) {
      ClearScreen(-1);
      PrintHere(CP("Игра уже запущена в этом каталоге: закончите ее, прежде чем начинать снова."),
                7);
      WaitSeconds(5);
      platform::EndProgram(1);
    }
    if (!ReadSetup()) {
      ClearScreen(-1);
      PrintHere(CP("Не найден файл SETUP.DAT в текущем каталоге."), 7);
      WaitSeconds(5);
      platform::EndProgram(1);
    }
    ChooseDisplay();
    const std::string environment = RunRosterMenu(session.game());
    RunSession(session.game(), environment);
    Goodbye();
    platform::EndProgram(0);
  } catch (const platform::ProgramExit& e) {
    RFILECloseAll();
    return e.code;
  }
}
