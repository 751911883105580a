#include "shell/startup.h"

#include <cstring>

#include "data/diagnostics.h"
#include "data/generation.h"
#include "data/record_file.h"
#include "data/roster.h"
#include "platform/cp866.h"
#include "platform/folder.h"
#include "platform/folder_lock.h"
#include "platform/platform.h"
#include "platform/stop_signals.h"
#include "records/recorder.h"
#include "shell/roster_menu.h"
#include "shell/session.h"
#include "ui/colours.h"
#include "ui/keyboard.h"
#include "ui/screen.h"

namespace {

// Reads setup.dat into the set-up record; false when there is no such file.
bool ReadSetup() {
  if (!platform::FileSearch().FindFile(0, "setup.dat", 0)) return false;
  std::memset(&g_setup, 0, sizeof g_setup);
  // A short file gives the bytes present, an empty one leaves the record zero;
  // RFILE reports the failure itself.
  RFILE('o', 1, &g_setup, sizeof(SetupRecord), "setup.dat");
  RFILE('g', 1, 1);
  RFILE('c', 1);
  return true;
}

// Temporary files of writes that a killed program left half done: only
// names of the game's own files, and only of processes gone.
void RemoveLeftovers() {
  const platform::Folder here = platform::Folder::Open(".");
  here.RemoveStaleTemporaries(
      [](std::string_view name) { return IsRosterOrSaveFile(name) || name == "rnd.rnd"; });
  here.Sub(course::kCoursesFolder, false).RemoveStaleTemporaries([](std::string_view name) {
    return name.ends_with(course::kRecordSuffix) || name.ends_with(course::kReportSuffix);
  });
}

// A message of the start-up on the plain screen, for a few seconds, then the
// end of the program with exit code 1.
[[noreturn]] void StartUpFailure(const char* line1, const char* line2 = nullptr) {
  ClearScreen(-1);
  PrintHere(CP(line1), 7);
  if (line2 != nullptr) PrintAt(2, 1, CP(line2), 7);
  WaitSeconds(5);
  platform::EndProgram(1);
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
    if (!lock.held())
      StartUpFailure("Игра уже запущена в этом каталоге: закончите ее, прежде чем начинать снова.");
    if (!ReadSetup()) StartUpFailure("Не найден файл SETUP.DAT в текущем каталоге.");
    if (!TablesFileComplete())
      StartUpFailure("Файл KVDATA.RND в текущем каталоге не найден или неполон.",
                     "Запустите игру командой velmora: она восстановит файлы игры.");
    RemoveLeftovers();
    ChooseDisplay();
    const std::string environment = RunRosterMenu(session.game());
    RunSession(session.game(), environment);
    Goodbye();
    platform::EndProgram(0);
  } catch (const platform::ProgramExit& e) {
    RFILECloseAll();
    return e.code;
  } catch (const platform::Interrupted& e) {
    // The session kept the game on its way out; the code is the shell's for
    // a program ended by that signal.
    RFILECloseAll();
    return 128 + e.signal;
  }
}
