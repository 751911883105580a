// The quarterly summary: revenue, profit and market share of every finished
// quarter, with year totals, two years to a page.
#include <cstring>
#include <string>
#include <utility>

#include "data/arith.h"
#include "data/game_record.h"
#include "data/series.h"
#include "platform/cp866.h"
#include "reports/report_page.h"
#include "reports/reports.h"
#include "sim/game.h"
#include "ui/colours.h"
#include "ui/menu.h"
#include "ui/message_windows.h"
#include "ui/picture.h"
#include "ui/screen.h"

namespace {

// Four running totals over a span of months. The money is kept in thousands, so FillPage
// multiplies it by 1000 when printing, while demand and sold are used only as a ratio in
// PrintShare.
struct Sums {
  double revenue = 0, profit = 0, demand = 0, sold = 0;  // revenue and profit in thousands
};

// Adds up count months of the record's history, starting at month first. FillPage calls it with 3
// for a quarter and 12 for a year. A span that reaches past the stored series is cut short at
// series::kLength, and an empty span gives zeros.
Sums SumMonths(int first, int count) {
  Sums s;
  for (int m = first; m < first + count && m < series::kLength; ++m) {
    s.revenue += Hist(CurrentGame().record, series::revenueHistory, m);
    s.profit += Hist(CurrentGame().record, series::profitHistory, m);
    s.demand += Hist(CurrentGame().record, series::marketDemandHistory, m);
    s.sold += Hist(CurrentGame().record, series::unitsSoldHistory, m);
  }
  return s;
}

// The company's sales as a share of the market's demand; "--" when there was no demand.
void PrintShare(int row, const Sums& s) {
  // This test keeps the division below from having a zero divisor. The substitute is as wide as
  // the picture, so the dashes end in the column where the percent sign would stand.
  if (s.demand == 0)
    PrintAt(row, 65, NoValueField("###.#%"), Colour(role::Value));
  else
    PrintAmount(row, 65, "###.#%", RealDiv(s.sold, s.demand) * 100);
}

// Draws what stays on screen while pages are turned. FillPage and ClearPageBody touch only the
// body, rows 7 to 16, so the columns here must agree with theirs.
void DrawPageFrame(int page, int pages) {
  ClearScreen(Colour(role::Background));
  DrawFrame(0, Colour(role::Frame), 1, 5, 17, 75);
  HLine(0, 4, 5, 75, Colour(role::Frame));
  HLine(0, 6, 5, 75, Colour(role::Frame));
  // In code page 866 character 206 is a double-line cross, put where each column rule meets the
  // line at row 6.
  for (int col : {12, 22, 41, 60}) {
    VLine(0, col, 4, 17, Colour(role::Frame));
    PrintAt(6, col, std::string(1, char(206)), Colour(role::Frame));
  }
  // The name is measured with strnlen because it may fill its whole array with no terminating
  // zero.
  PrintCentred(2, 1, 80,
               std::string(CurrentGame().record.companyName,
                           strnlen(CurrentGame().record.companyName,
                                   sizeof CurrentGame().record.companyName)),
               Colour(role::Text));
  PrintAt(3, 27, CP("КРАТКИЙ ПОКВАРТАЛЬНЫЙ ОТЧЕТ"), Colour(role::Text));
  PrintAt(5, 7, CP("Год"), Colour(role::Text));
  PrintAt(5, 14, CP("Квартал"), Colour(role::Text));
  PrintAt(5, 29, CP("Доход"), Colour(role::Text));
  PrintAt(5, 48, CP("Прибыль"), Colour(role::Text));
  PrintAt(5, 63, CP("Доля рынка"), Colour(role::Text));
  PrintAt(3, 59, CP("Стр."), Colour(role::Text));
  PrintHere(PictureField("##", page), Colour(role::Text));
  PrintHere(CP(" Всего:"), Colour(role::Text));
  PrintHere(PictureField("##", pages), Colour(role::Text));
}

// The finished quarters of the page's two years, one row each, and the total
// of every year whose four quarters are finished.
void FillPage(int page) {
  // A quarter counts as finished when its last month is below this counter. With a counter of 10
  // and f = 1, the last months 3, 6 and 9 pass and 12 does not, so three rows appear.
  const int counter = CurrentGame().record.monthCounter;
  int row = 7;
  // First months of the page's two years: 1 and 13 on page 1, 25 and 37 on page 2. Two full years
  // with their totals take ten rows, 7 to 16, which is the height ClearPageBody wipes.
  for (int f : {24 * page - 23, 24 * page - 11}) {
    int quarters = 0;
    for (int q = 1; q <= 4 && f + 3 * (q - 1) + 2 < counter; ++q, ++quarters, ++row) {
      // The year is printed once, beside its first quarter. For f = 25 the offset is 24 / 12 = 2
      // years after baseYear.
      if (q == 1) PrintAmount(row, 7, "####", CurrentGame().record.baseYear + (f - 1) / 12);
      const Sums s = SumMonths(f + 3 * (q - 1), 3);
      PrintAmount(row, 16, "##", q);
      PrintAmount(row, 26, "$##,###,###", s.revenue * 1000);
      PrintAmount(row, 45, "$##,###,###", s.profit * 1000);
      PrintShare(row, s);
    }
    // An unfinished year gets no total, as its sum would cover fewer than twelve months.
    if (quarters < 4) continue;
    const Sums y = SumMonths(f, 12);
    PrintAt(row, 15, CP("Итого"), Colour(role::Value));
    // Above 99,999 thousand the amount needs nine digits, for which the usual picture has no room.
    // The other picture gives up one comma for a digit and stays eleven characters wide, so the
    // column keeps its edge. For the profit below, the switch comes at eight digits and a minus
    // sign.
    PrintAmount(row, 26, y.revenue > 99999 ? "$######,###" : "$##,###,###", y.revenue * 1000);
    PrintAmount(row, 45, y.profit < -9999 ? "$######,###" : "$##,###,###", y.profit * 1000);
    PrintShare(row, y);
    ++row;
  }
}

// Blanks the five gaps between the rules at columns 5, 12, 22, 41, 60 and 75 and leaves the lines
// standing. Without this, turning from a full page to a shorter last one would leave old rows
// below the new ones.
void ClearPageBody() {
  for (auto [left, right] : {std::pair{6, 11}, {13, 21}, {23, 40}, {42, 59}, {61, 74}})
    ZCLR(7, left, 16, right, Colour(role::Background));
}

}  // namespace

// A new page begins as soon as the first quarter of its first year is finished. A counter of 27
// gives 23 / 24 + 1 = 1 page; 28 gives 2, because month 27 has then ended. Counters below 4 still
// give one page, since the division rounds toward zero.
int QuarterlyPages() { return (CurrentGame().record.monthCounter - 4) / 24 + 1; }

void ShowQuarterlySummary() {
  const int pages = QuarterlyPages();
  // The latest page comes first, so the menu below starts with the step back enabled and the step
  // forward disabled.
  int page = pages;
  DrawPageFrame(page, pages);
  // Row, column and enabled flag of the two commands, ended by an all-zero entry.
  MenuItem items[] = {{22, 20, 1}, {22, 42, 0}, {0, 0, 0}};
  if (pages > 1) {
    DrawFrame(0, Colour(role::Frame), 19, 18, 23, 64);
    HLine(0, 21, 18, 64, Colour(role::Frame));
    PrintAt(20, 36, CP("КОМАНДЫ"), Colour(role::Text));
    PrintAt(22, 21, CP("Предыдущая страница"), Colour(role::Text));
    PrintAt(22, 43, CP("Следующая страница"), Colour(role::Text));
    HelpLine(0, Colour(role::HelpText), Colour(role::HelpBack));
  } else {
    HelpLine(2, Colour(role::HelpText), Colour(role::HelpBack));
  }

  int choice = 0;
  for (;;) {
    FillPage(page);
    if (pages == 1) {
      WaitEsc();
      return;
    }
    const MenuResult result = ChooseFromMenu(21, items, choice, Colour(role::Text));
    if (!result.chosen()) return;
    const int r = result.item;
    choice = r;
    // Item 0 goes back a page and item 1 goes forward. Reaching the first page leaves only the
    // forward command enabled, and reaching the last leaves only the backward one.
    if (r == 0) {
      if (page > 1) --page;
      if (page == 1) items[0].enabled = 0, items[1].enabled = 1;
    } else {
      if (page < 3) ++page;
      if (page == 3 || page == pages) items[0].enabled = 1, items[1].enabled = 0;
    }
    // Must follow the branches above: coming from page 1, item 0 is still disabled from before.
    // With three pages, page 2 has neighbours on both sides. With two it is the last page and
    // keeps what the branch set.
    if (page == 2 && pages != 2) items[0].enabled = items[1].enabled = 1;
    // The page number goes where the first drawing put it, after "Стр.".
    SetCursor(3, 63);
    PrintHere(PictureField("##", page), Colour(role::Text));
    ClearPageBody();
  }
}
