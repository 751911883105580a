// The reports menu: eleven reports, the bar coming back on the one just shown.
#include "platform/cp866.h"
#include "reports/history.h"
#include "reports/operations_reports.h"
#include "reports/reports.h"
#include "ui/colours.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "views/forecast.h"

namespace {

// One line of the menu: its UTF-8 label and the function that shows the report and returns when
// the user leaves it.
struct Report {
  const char* label;
  void (*show)();
};

// The table holds functions without parameters, so this wrapper supplies the argument.
void ShowHistoryWithCourse() { ShowPlayerHistory(true); }

// The order here is the order on screen, and the chosen item number is used directly as an index.
// Adding a report also means changing the count of 11 in the loops and the size of items.
constexpr Report kReports[11] = {
    {"Денежный поток", ShowCashFlowReport},
    {"Краткий поквартальный отчет", ShowQuarterlySummary},
    {"Смета доходов и расходов", ShowIncomeStatement},
    {"Анализ себестоимости продукции", ShowCostAnalysis},
    {"Анализ накладных расходов", ShowOverheadAnalysis},
    {"Смета капитала", ShowBalanceSheet},
    {"Календарные планы", SchedulesMenu},
    {"Дефициты", ShowShortages},
    {"Использование рабочей силы", ShowLabourUtilisation},
    {"Прогноз спроса", ShowDemandForecast},
    {"История игрока", ShowHistoryWithCourse},
};

void DrawMenu() {
  ClearScreen(Colour(role::Background));
  HelpLine(2, Colour(role::HelpText), Colour(role::HelpBack));
  DrawFrame(0, Colour(role::Frame), 1, 22, 16, 57);
  HLine(0, 3, 22, 57, Colour(role::Frame));
  PrintCentred(2, 27, 26, CP("ОТЧЕТЫ"), Colour(role::Text));
  PrintCentred(19, 1, 80, CP("Выберите нужный отчет..."), Colour(role::Text));
  for (int i = 0; i < 11; ++i) PrintAt(4 + i, 25, CP(kReports[i].label), Colour(role::Text));
}

}  // namespace

void ReportsMenu() {
  // One entry more than there are reports; the last stays zero and ends the list.
  MenuItem items[12] = {};
  for (int i = 0; i < 11; ++i) items[i] = {static_cast<int16_t>(4 + i), 24, 1};
  int position = 0;
  for (;;) {
    // Redrawn every round because the report shown before has drawn over the screen.
    DrawMenu();
    const MenuResult result = ChooseFromMenu(32, items, position, Colour(role::Text));
    if (!result.chosen()) return;
    const int r = result.item;
    position = r;
    kReports[r].show();
  }
}
