#include "views/month_label.h"

#include <string>

#include "data/game_record.h"
#include "platform/cp866.h"
#include "sim/game.h"
#include "ui/colours.h"
#include "ui/screen.h"

std::string MonthLabelText(int offset) {
  static const std::string kMonths[12] = {CP("ЯНВ"), CP("ФЕВ"), CP("МАР"), CP("АПР"),
                                          CP("МАЙ"), CP("ИЮН"), CP("ИЮЛ"), CP("АВГ"),
                                          CP("СЕН"), CP("ОКТ"), CP("НОЯ"), CP("ДЕК")};
  int m = CurrentGame().record.monthCounter + offset - 1;
  // Months before the first one are never asked for; count them back all the same.
  int yearsBack = m < 0 ? (-m + 11) / 12 : 0;
  m += 12 * yearsBack;
  std::string year = std::to_string(CurrentGame().record.baseYear + m / 12 - yearsBack);
  // The characters from the third on: the last two digits of a four-digit year.
  std::string digits = year.size() > 2 ? year.substr(2) : "";
  return kMonths[m % 12] + " " + digits;
}

void MonthLabel(int offset) { PrintHere(MonthLabelText(offset), Colour(role::Text)); }
