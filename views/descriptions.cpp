// The descriptions menu and the justified pages of the chosen text.
#include "views/descriptions.h"

#include <string>
#include <string_view>

#include "platform/cp866.h"
#include "ui/colours.h"
#include "ui/menu.h"
#include "ui/message_windows.h"
#include "ui/screen.h"
#include "views/page_layout.h"
#include "views/page_print.h"
#include "views/text_files.h"

namespace {

// The row and col fields give the entry's menu cell, and its text is printed one column to the
// right. The array index is the choice number that ChooseFromMenu returns, while record is the
// number DescriptionRecord takes. The two orders differ: choice 0 reads record 2.
struct Description {
  int row, col;
  const char* menuText;
  int record;
  const char* title;  // null: the menu text
};

// The first letter of "Mаркетинга" in the menu is the Latin M; the page title
// spells the word in Cyrillic.
constexpr Description kDescriptions[17] = {
    {8, 10, "Финансовый", 2, "Финансовый отдел"},
    {9, 10, "Снабжения", 3, "Отдел Снабжения"},
    {10, 10, "Производственный", 4, "Производственный отдел"},
    {11, 10, "Технологический", 1, "Технологический отдел"},
    {12, 10, "Контроля качества", 5, "Отдел Контроля качества"},
    {13, 10, "Исследований и Разработок", 6, "Отдел Исследований и Разработок"},
    {14, 10, "Сбыта и Mаркетинга", 7, "Отдел Сбыта и Маркетинга"},
    {8, 42, "Президент компании", 11, nullptr},
    {9, 42, "Прогноз денежного потока", 9, nullptr},
    {10, 42, "Отчет о денежном потоке", 10, nullptr},
    {11, 42, "Улучшение денежного потока", 13, nullptr},
    {12, 42, "Смета доходов и расходов", 15, nullptr},
    {13, 42, "Смета капитала", 8, nullptr},
    {14, 42, "Увеличение прибыли", 14, nullptr},
    {15, 42, "Увеличение доли рынка", 12, nullptr},
    {16, 42, "Таблица планирования", 17, nullptr},
    {17, 42, "Внешние факторы", 16, nullptr},
};

// Body rows inside the frame of rows 2 to 23.
constexpr PageGeometry kGeometry = kDescriptionPage;

void DrawMenu() {
  ClearScreen(Colour(role::Background));
  // The rule at column 40 parts the departments, whose entries start at column 10, from the
  // subjects, which start at column 42.
  const int rule[] = {40};
  DrawFrame(0, Colour(role::Frame), 3, 8, 19, 72, 1, rule);
  PrintAt(4, 33, CP("МЕНЮ ОПИСАНИЙ"), Colour(role::Text));
  PrintAt(6, 21, CP("ОТДЕЛЫ"), Colour(role::Text));
  PrintAt(6, 53, CP("РАЗНОЕ"), Colour(role::Text));
  for (const Description& d : kDescriptions)
    PrintAt(d.row, d.col + 1, CP(d.menuText), Colour(role::Text));
  HelpLine(1, Colour(role::HelpText), Colour(role::HelpBack));
  PrintAt(22, 26, CP("Выберите нужное описание..."), Colour(role::Text));
}

void WaitPageEnd() {
  HelpLine(2, Colour(role::HelpText), Colour(role::HelpBack));
  WaitEsc();
}

void ShowDescriptionPages(const Description& d) {
  ClearScreen(Colour(role::Background));
  const std::string body = DescriptionRecord(d.record);
  DrawFrame(0, Colour(role::Frame), 2, 4, 23, 76);
  const std::string title = CP(d.title ? d.title : d.menuText);
  // CP turns the title into one byte per character, so size() is its width on the screen: the 16
  // characters of the finance title start at column 32.
  PrintAt(4, 40 - int(title.size()) / 2, title, Colour(role::Text));

  const std::vector<LaidOutPage> pages = LayOutPages(body, kGeometry);
  for (size_t p = 0; p < pages.size(); ++p) {
    if (p > 0) {
      // The wait comes before the clearing, otherwise the page just printed would vanish unread.
      // The cleared rectangle stays inside the frame, which is drawn once for all the pages.
      WaitPageEnd();
      ZCLR(3, 5, 22, 74, Colour(role::Background));
      PrintAt(4, 7, CP(d.menuText), Colour(role::Text));
      PrintAt(5, 7, CP("Продолжение...."), Colour(role::Text));
    }
    // The third argument is true while another page follows and false on the last.
    PrintLaidOutPage(pages[p], kGeometry, p + 1 < pages.size(), Colour(role::Value),
                     Colour(role::Text));
  }
  WaitPageEnd();
}

}  // namespace

void ShowDescriptions() {
  // Seventeen entries plus one left all zero: ChooseFromMenu gets no count, so the array carries
  // its own end mark.
  MenuItem items[18] = {};
  for (int i = 0; i < 17; ++i)
    items[i] = {int16_t(kDescriptions[i].row), int16_t(kDescriptions[i].col), 1};
  int position = 0;
  for (;;) {
    DrawMenu();
    const MenuResult result = ChooseFromMenu(29, items, position, Colour(role::Text));
    if (!result.chosen()) return;
    const int r = result.item;
    // The bar comes back to the entry just read when the menu is drawn again.
    position = r;
    ShowDescriptionPages(kDescriptions[r]);
  }
}
