// The demand forecast: the next twelve months' expected sales and what they
// would bring at the current selling price.
#include "views/forecast.h"

#include <algorithm>

#include "data/game_record.h"
#include "data/series.h"
#include "platform/cp866.h"
#include "sim/game.h"
#include "ui/colours.h"
#include "ui/message_windows.h"
#include "ui/picture.h"
#include "ui/screen.h"
#include "views/month_label.h"

void ShowDemandForecast() {
  ClearScreen(Colour(role::Background));
  const int rules[] = {27, 41};
  DrawFrame(0, Colour(role::Frame), 2, 15, 21, 66, 2, rules);
  PrintAt(3, 33, CP("ПРОГНОЗ СПРОСА"), Colour(role::Text));
  PrintAt(5, 19, CP("Месяц"), Colour(role::Text));
  PrintAt(5, 29, CP("Количество"), Colour(role::Text));
  PrintAt(5, 51, CP("Доход"), Colour(role::Text));

  // The price set for the current month; after the last month of a course the
  // last element stands in.
  const int month = std::clamp<int>(CurrentGame().record.monthCounter, 0, series::kLength - 1);
  const double price = Hist(CurrentGame().record, series::priceHistory, month);
  for (int r = 0; r < 12; ++r) {
    const double q = CurrentGame().record.schedule[r][0];
    SetCursor(8 + r, 18);
    MonthLabel(r);
    SetCursor(8 + r, 31);
    FormatPicture("###,###", q, Colour(role::Value));
    SetCursor(8 + r, 47);
    FormatPicture("$##,###,###", q * price, Colour(role::Value));
  }
  HelpLine(2, Colour(role::HelpText), Colour(role::HelpBack));
  WaitEsc();
}
