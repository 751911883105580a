// What was planned or ordered against what was made or received in the month
// just simulated, and how the demand for the final product was met.
#include "data/game_record.h"
#include "platform/cp866.h"
#include "reports/operations_reports.h"
#include "reports/report_page.h"
#include "sim/game.h"
#include "sim/series.h"
#include "ui/colours.h"
#include "ui/picture.h"
#include "ui/screen.h"

namespace {

void Number(int row, int col, double v) {
  SetCursor(row, col);
  FormatPicture("###,###", v, Colour(role::Value));
}

}  // namespace

void ShowShortages() {
  const GameRecord& g = CurrentGame().record;
  const int text = Colour(role::Text);
  const int frame = Colour(role::Frame);
  ClearScreen(Colour(role::Background));
  static const int kItemRules[] = {18, 39, 60};
  DrawFrame(0, frame, 1, 1, 13, 80, 3, kItemRules);
  PrintAt(2, 23, CP("ДЕФИЦИТЫ В ПРОИЗВОДСТВЕ И ПОСТАВКАХ"), text);
  PrintAt(4, 4, CP("Тип продукта"), text);
  PrintAt(4, 23, CP("План / Заказ"), text);
  PrintAt(4, 40, CP("Произведено/Получено"), text);
  PrintAt(4, 67, CP("Дефицит"), text);
  for (int i = 0; i < 7; ++i) {
    const int planned = g.planned[i];
    const int actual = g.actual[i];
    PrintAt(6 + i, 3, ItemName(CurrentGame().record, i), text);
    Number(6 + i, 25, planned);
    Number(6 + i, 45, actual);
    // Negative when more arrived than was planned.
    Number(6 + i, 64, planned - actual);
  }

  static const int kDemandRules[] = {31, 48};
  DrawFrame(0, frame, 16, 14, 22, 66, 2, kDemandRules);
  PrintAt(17, 29, CP("ДЕФИЦИТ ГОТОВОЙ ПРОДУКЦИИ"), text);
  PrintAt(19, 16, CP("Объем продажи"), text);
  PrintAt(19, 32, CP("Повторные заказы"), text);
  PrintAt(19, 49, CP("Потерянные заказы"), text);
  Number(21, 18, Hist(CurrentGame().record, series::unitsSoldHistory, g.monthCounter - 1));
  Number(21, 34, g.repeatOrders);
  Number(21, 51, g.lostOrders);
  FinishReportPage();
}
