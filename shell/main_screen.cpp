/*
 * Draws the main screen of the game, shows the warnings that are due and runs the menu until a
 * command is chosen. ShowMainScreen reads the current game's record, ends the course early when it
 * is over or bankrupt, and otherwise hands control to RunMainMenu, whose result goes back to the
 * caller. The fixed frame is drawn on request only, while the orders box, figures and urgent
 * notice are refreshed on each call that gets past the end-of-course test. Positions are fixed
 * rows and columns, so texts, boxes and clearing ranges must be changed together.
 */
#include "shell/main_screen.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

#include "data/game_record.h"
#include "data/series.h"
#include "platform/cp866.h"
#include "reports/history.h"
#include "sim/game.h"
#include "ui/colours.h"
#include "ui/menu.h"
#include "ui/message_windows.h"
#include "ui/picture.h"
#include "ui/screen.h"
#include "views/memos.h"
#include "views/month_label.h"

namespace {

// The bar covers columns 25 to 47 on the left and 52 to 74 on the right, clear of the rule at 50.
// Texts start one column in, so the longest, of 21 characters, has a blank on each side.
constexpr int kMenuWidth = 23;
constexpr int kEscItem = static_cast<int>(MainCommand::LeaveUnsaved);

struct Command {
  int16_t row, col;
  const char* text;
};

// The position in this table is the command's value: RunMainMenu casts the chosen index straight
// to MainCommand, so the order must follow that enum. A new entry also changes the counts 15 and
// 16 used there.
const Command kCommands[15] = {
    {6, 25, "Переход к след.месяцу"},
    {7, 25, "Текущие сводки"},
    {8, 25, "Описания"},
    {9, 25, "Графики"},
    {10, 25, "Таблица планирования"},
    {11, 25, "Отчеты"},
    {12, 25, "Сохранение и выход"},
    {13, 25, "Выход без сохранения"},
    {6, 52, "Финансовый"},
    {7, 52, "Снабжения"},
    {8, 52, "Производственный"},
    {9, 52, "Технологический"},
    {10, 52, "Контроля качества"},
    {11, 52, "Исслед. и Разработок"},
    {12, 52, "Сбыта и Маркетинга"},
};

void DrawFrameOfScreen() {
  const int frame = Colour(role::Frame), text = Colour(role::Text);
  ClearScreen(Colour(role::Background));
  DrawFrame(0, frame, 1, 1, 24, 21);
  for (int row : {3, 6, 9, 12, 15, 18, 21}) HLine(0, row, 1, 21, frame);
  PrintAt(4, 9, CP("Доход"), text);
  PrintAt(7, 8, CP("Прибыль"), text);
  PrintAt(10, 2, CP("Прибыль с нач. года"), text);
  PrintAt(13, 3, CP("Денежные средства"), text);
  PrintAt(16, 3, CP("Неиспольз. кредит"), text);
  PrintAt(19, 2, CP("Прогноз ден. потока"), text);
  PrintAt(22, 5, CP("Объем продаж"), text);
  const int rule = 50;
  DrawFrame(0, frame, 1, 23, 15, 76, 1, &rule);
  PrintAt(2, 44, CP("ГЛАВНОЕ МЕНЮ"), text);
  PrintAt(4, 32, CP("КОМАНДЫ"), text);
  PrintAt(4, 60, CP("ОТДЕЛЫ"), text);
  for (const Command& c : kCommands) PrintAt(c.row, c.col + 1, CP(c.text), text);
  HelpLine(0, Colour(role::HelpText), Colour(role::HelpBack));
}

void DrawOrdersBox() {
  const GameRecord& g = CurrentGame().record;
  const int text = Colour(role::Text), value = Colour(role::Value);
  // The box (rows 21 to 23, columns 23 to 76) is cleared first so that a box
  // no longer wanted, or longer numbers of last month, leave nothing behind.
  ZCLR(21, 23, 23, 76, Colour(role::Background));
  // One count above zero is enough for the box, which then shows both, even if the other is 0.
  if (!(g.repeatOrders > 0 || g.lostOrders > 0)) return;
  DrawFrame(0, Colour(role::Frame), 21, 23, 23, 76);
  VLine(2, 50, 21, 23, Colour(role::Frame));
  PrintAt(22, 25, CP("Повторные заказы: "), text);
  PrintHere(FormatPicture("##,###", g.repeatOrders), value);
  PrintAt(22, 52, CP("Потерянные заказы: "), text);
  PrintHere(FormatPicture("##,###", g.lostOrders), value);
}

void DrawFigures() {
  GameRecord& g = CurrentGame().record;
  SetCursor(2, 9);
  MonthLabel(0);
  // Loans above the limit show as 0, not as a negative credit: a limit of 500,000 with loans of
  // 620,000 gives 0.
  const double unusedCredit = g.creditLimit - g.loans > 0 ? g.creditLimit - g.loans : 0;
  struct Figure {
    int row;
    const char* picture;
    double v;
  } const figures[7] = {
      {5, "$##,###,###", g.revenue},
      {8, "$##,###,###", g.netProfit},
      {11, "$###,###,###", g.profitYtd},
      {14, "$###,###,###", g.cash},
      {17, "$###,###,###", unusedCredit},
      {20, "+$##,###,###", g.projectedCashFlow},
      {23, "##,###",
       static_cast<double>(
           Hist(g, series::unitsSoldHistory, g.monthCounter > 0 ? g.monthCounter - 1 : 0))},
  };
  // Figures are aligned on the right, ending at column 15: a text of 11 characters starts at 16 -
  // 11 = 5, one of 6 at column 10. The whole field is cleared first because a shorter number would
  // leave digits of the old one.
  for (const Figure& f : figures) {
    ZCLR(f.row, 2, f.row, 16, Colour(role::Background));
    std::string text = FormatPicture(f.picture, f.v);
    PrintAt(f.row, 16 - static_cast<int>(text.size()), text, Colour(role::Value));
  }
}

void DrawUrgentNotice(bool urgentPending) {
  // The whole notice, arrows included, so that it goes away completely.
  ZCLR(17, 41, 17, 58, Colour(role::Background));
  // The clearing above comes before this test, so a notice from an earlier call disappears once
  // either condition fails.
  if (!urgentPending || !UrgentMemoQueued()) return;
  const int text = Colour(role::Text);
  PrintAt(17, 41, "-\x10", text);
  PrintAt(17, 43, CP("СРОЧНАЯ СВОДКА"), text);
  PrintAt(17, 57, "\x11-", text);
  const int blink = Colour(role::Background) + 8;
  MODSCREEN(0, 17, 41, 17, 42, blink);
  MODSCREEN(0, 17, 57, 17, 58, blink);
}

// Leaves only by a chosen command or a request to redraw. `lastCommand` is reset to NextMonth on
// entry and becomes LeaveUnsaved once Esc is pressed; a chosen command is reported by the return
// value alone.
MainCommand RunMainMenu(MainCommand& lastCommand) {
  MenuItem items[16];
  for (int i = 0; i < 15; ++i) items[i] = {kCommands[i].row, kCommands[i].col, 1};
  items[15] = {0, 0, 0};
  const int text = Colour(role::Text);
  lastCommand = MainCommand::NextMonth;
  int start = 0;
  for (;;) {
    const MenuResult result = ChooseFromMenu(kMenuWidth, items, start, text, MenuMode::Main);
    if (result.kind == MenuResult::Kind::Redraw) return MainCommand::Redraw;
    if (result.chosen()) return static_cast<MainCommand>(result.item);
    // Esc never leaves the main screen: the bar moves to "Выход без сохранения".
    const MenuItem& left = items[result.item];
    // The menu is started afresh at another item, so the row the bar leaves is first put back to
    // its normal colours.
    MODSCREEN(0, left.row, left.col, left.row, left.col + kMenuWidth - 1, Colour(role::Background));
    MODSCREEN(1, left.row, left.col, left.row, left.col + kMenuWidth - 1, text);
    lastCommand = MainCommand::LeaveUnsaved;
    start = kEscItem;
  }
}

}  // namespace

MainCommand ShowMainScreen(bool redraw, int displayCount, bool urgentPending,
                           MainCommand& lastCommand) {
  GameRecord& g = CurrentGame().record;
  // The course is over after its last month. A game that is somehow beyond it
  // (a course whose last month lies before its first) ends here as well
  // instead of running past the months the record holds.
  if (g.monthCounter >= g.endMonth + 1) {
    ShowMemo(memo::CourseSummary);
    return MainCommand::CourseOver;
  }
  if (redraw) DrawFrameOfScreen();
  DrawOrdersBox();
  PrintAt(19, 38, CP("Выберите нужное действие..."), Colour(role::Text));
  DrawFigures();
  DrawUrgentNotice(urgentPending);
  // Only a first display (displayCount of 1) warns, and not before the starting month. Crisis
  // months of 1 and 2 choose the warning of that number and go on to the menu; 3 or more, say 5,
  // become 3 and end the course.
  if (g.crisisMonths > 0 && displayCount == 1 && g.monthCounter >= g.startMonth) {
    // Three months or more beyond the credit line is bankruptcy.
    const int n = g.crisisMonths >= 3 ? 3 : g.crisisMonths;
    ShowWarning(n);
    if (n == 3) {
      ShowPlayerHistory(true);
      ShowMemo(memo::Bankruptcy);
      return MainCommand::CourseOver;
    }
  }
  // With endMonth 24 this comes at month 22, and it may follow a credit warning in the same call.
  if (g.monthCounter == g.endMonth - 2 && displayCount == 1) ShowWarning(4);
  return RunMainMenu(lastCommand);
}

const char* OverdraftPicture(double percent) {
  // "#.#%" below 10%, as always; a wider rate gets the digits it needs (both
  // lines leave it six blank columns).
  const double shown = std::round(std::fabs(percent) * 10) / 10;
  // The picture is chosen from the rounded value, because rounding can add a digit: 9.96 becomes
  // 10.0 and needs "##.#%", while 9.94 stays 9.9 and fits "#.#%".
  return shown < 10 ? "#.#%" : shown < 100 ? "##.#%" : "####%";
}

void ShowWarning(int n) {
  struct Warning {
    const char* title;
    const char* lines[4];
  };
  static const Warning kWarnings[4] = {
      {"*** ПРЕДУПРЕЖДЕНИЕ О ПРЕВЫШЕНИИ КРЕДИТА ***",
       {"Ваш  кредитный  лимит превышен. Банк  будет",
        "брать  комиссию  в  размере       от  суммы",
        "превышения  вплоть до исправления положения.", ""}},
      {"*ВТОРОЕ ПРЕДУПРЕЖДЕНИЕ О ПРЕВЫШЕНИИ КРЕДИТА*",
       {"Банк  предупреждает, что  может  потребовать",
        "возвращения займов, если Вы не решите  свои",
        "финансовые   проблемы.  Банк   будет   брать", "комиссию       от  суммы  превышения."}},
      {"      *** ОБЪЯВЛЕНИЕ О БАНКРОТСТВЕ ***",
       {"Банк  требует   возвращения  Ваших   займов.",
        "Вы   не   в  состоянии   этого   сделать   и", "объявляетесь  банкротом.",
        "      Желаем  удачи  в  следующий  раз!"}},
      {" *** ПРЕДУПРЕЖДЕНИЕ ОБ ОКОНЧАНИИ КУРСА ***",
       {"Через    несколько    месяцев    этот   курс",
        "закончится. Сделайте  все  возможное,  чтобы",
        "максимизировать     свои    показатели    за", "оставшееся  время."}},
  };
  if (n < 1 || n > 4) return;
  const Warning& w = kWarnings[n - 1];
  std::array<std::string, 4> lines;
  for (int i = 0; i < 4; ++i) lines[i] = CP(w.lines[i]);
  ShowWarningWindow(CP(w.title), lines, [n] {
    if (n != 1 && n != 2) return;
    // The rate goes into the gap left in the warning's text. Line i stands on row 14 + i from
    // column 28, so row 15, column 56 is offset 28 of the second line, and row 17, column 37 is
    // offset 9 of the fourth. Rewording those lines means moving these positions.
    SetCursor(n == 1 ? 15 : 17, n == 1 ? 56 : 37);
    const double rate = CurrentGame().record.overdraftRate * 100;
    FormatPicture(OverdraftPicture(rate), rate, Colour(role::Text));
  });
}

void ShowWarningWindow(std::string_view title, const std::array<std::string, 4>& lines,
                       const std::function<void()>& fill) {
  const int text = Colour(role::Text);
  // Holds what the window covers: rows 11 to 20 and columns 26 to 73, with two bytes a cell. Being
  // static, it serves one window at a time; a `fill` that opened another through this function
  // would overwrite it.
  static uint8_t saved[10 * 48 * 2];
  OpenWindow(11, 26, 20, 73, saved, Colour(role::WindowFrame));
  PrintAt(12, 28, title, text);
  for (int i = 0; i < 4; ++i) PrintAt(14 + i, 28, lines[i], text);
  // Runs after the lines are printed, since they would otherwise cover what it writes.
  if (fill) fill();
  PrintAt(19, 43, CP("<Esc> - выход."), text);
  SetCursor(19, 70);
  WaitEsc();
  CloseWindow(11, 26, 20, 73, saved);
}
