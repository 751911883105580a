// The main status screen: the company's figures and the main menu.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

// What the main screen asks the session to do: a command of its menu (the
// numbers are the items' places, commands first, then the departments), a
// full redraw, or the end of the course it has announced.
enum class MainCommand : int {
  NextMonth = 0,
  Memos = 1,
  Descriptions = 2,
  Graphs = 3,
  PlanningTable = 4,
  Reports = 5,
  SaveAndLeave = 6,
  LeaveUnsaved = 7,
  Finance = 8,
  Purchasing = 9,
  Production = 10,
  Engineering = 11,
  Quality = 12,
  Research = 13,
  Sales = 14,
  Redraw = 97,
  CourseOver = 98,
};

// redraw: true for a full redraw, false to refresh the figures only.
// displayCount: this display's number (1 shows the once-only notices).
// lastCommand: the session's last command carried out; the menu sets it to
// NextMonth when it starts and to LeaveUnsaved on Esc, so that a redraw asked
// for after Esc draws the screen whole.
// After the course's last month, or on bankruptcy, it shows what ends the
// course and returns CourseOver.
MainCommand ShowMainScreen(bool redraw, int displayCount, bool urgentPending,
                           MainCommand& lastCommand);

// The picture of the overdraft rate (percent) in the bank's warnings.
const char* OverdraftPicture(double percent);

// Warning n (1, 2 the bank's credit warnings, 3 bankruptcy, 4 the course ends
// soon) in a pop-up window, until Esc.
void ShowWarning(int n);
// The window of the warnings: a title and four lines (CP866); `fill` may
// print more into it before it waits for Esc.
void ShowWarningWindow(std::string_view title, const std::array<std::string, 4>& lines,
                       const std::function<void()>& fill = {});
