// The managers' memos: the list of the month's memos, one memo's page, and the
// texts composed or filled in from the month's figures.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "sim/memos.h"

// The kind of memo m (0..38): its subject (CP866), sending department (0..6)
// and whether it is urgent. Numbers outside 0..38 give an empty subject.
std::string MemoSubject(int memo);
int MemoDepartment(int memo);
bool MemoIsUrgent(int memo);
// The words after "менеджер" for a department (CP866).
std::string DepartmentWords(int dept);

// True if a memo of an urgent kind is queued this month.
bool UrgentMemoQueued();

// The body of memo m as the page shows it: memos 0 to 2 composed from the
// trend points, the others the memo file's text (CP866, '=' marks) with this
// month's values in place of the marks.
std::string ComposeMemo(int memo);
std::string FillMemo(int memo, std::string_view text);

// The exact revenue and profit of month `month` of the course in play, when
// known (the shell gives them from the course record); false when not. The
// course summary sums them in place of the monthly series, which keep
// thousands. None set: the series.
using MonthFigures = std::function<bool(int month, double& revenue, double& profit)>;
void SetMonthFigures(MonthFigures figures);

// The memo list of the month (main menu "Текущие сводки").
void ShowMemoList();
// Clears the screen and shows memo m, waiting for Esc after each page.
void ShowMemo(int memo);
// One memo's pages: sender, subject and the body in justified 60-column lines.
void ShowMemoPage(std::string_view name, std::string_view department, std::string_view subject,
                  std::string_view body);
