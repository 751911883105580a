/*
 * Builds the workbook with libxlsxwriter: one summary sheet with a row for each ranked entry, then
 * a sheet for each course that was really played. The sheets share one set of cell formats, made
 * before them and owned by the workbook. The columns of a course sheet come from the common field
 * list, for the headings and the values alike. Everything goes into a temporary file, which takes
 * the final name only after the workbook has closed without error.
 */
#include "records/xlsx/workbook.h"

#include <unistd.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <set>

#include "records/html.h"
#include "records/month_fields.h"

namespace course {
namespace {

// Sheet names: at most 31 characters (counted as code points), none of
// []:*?/\ and unique within the workbook.
std::string SheetName(const std::string& player, int n, std::set<std::string>& used) {
  // The player's name gets at most 24 characters, leaving 7 of the 31 for the number, the space
  // and any underscores: "12 " and a full name make 27.
  std::string base;
  size_t points = 0;
  for (size_t i = 0; i < player.size() && points < 24;) {
    const unsigned char lead = static_cast<unsigned char>(player[i]);
    // The length of a UTF-8 character is read from its first byte: a Cyrillic letter starting with
    // 0xD0 takes 2 bytes. Stepping by whole characters keeps the cut from splitting one.
    const size_t len = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // The apostrophe is dropped as well, because Excel refuses it at either end of a sheet name.
    // Dropped characters do not count towards the 24.
    if (std::string("[]:*?/\\'").find(player[i]) == std::string::npos) {
      base.append(player, i, len);
      ++points;
    }
    i += len;
  }
  std::string name = std::to_string(n) + " " + base;
  while (!used.insert(name).second) name += "_";
  return name;
}

struct Formats {
  lxw_format* head;
  lxw_format* money;
  lxw_format* number;
  lxw_format* percent;
};

void HeadRow(lxw_worksheet* ws, const std::vector<const char*>& titles, const Formats& f) {
  for (size_t i = 0; i < titles.size(); ++i)
    worksheet_write_string(ws, 0, static_cast<lxw_col_t>(i), titles[i], f.head);
  // Keeps the heading row and the first column in view while the sheet is scrolled.
  worksheet_freeze_panes(ws, 1, 1);
}

void SummarySheet(lxw_workbook* wb, const std::vector<const Found*>& ranked, const Formats& f) {
  lxw_worksheet* ws = workbook_add_worksheet(wb, "Итоги");
  HeadRow(ws,
         {"Место", "Игрок", "Номер игрока", "Среда", "Компания", "Начат", "Последний раз",
          "Месяцев", "Итог", "Доход за курс", "Прибыль за курс", "Денежные средства",
          "Нераспределенная прибыль", "Доля в начале, %", "Доля в конце, %", "Файл", "Оценка"},
         f);
  // Row 0 holds the headings, so the row index doubles as the place: the first entry of `ranked`
  // gets 1. The order is the caller's; nothing is sorted here.
  lxw_row_t r = 1;
  for (const Found* c : ranked) {
    const Header& h = c->course.header;
    const Summary& s = c->summary;
    worksheet_write_number(ws, r, 0, r, nullptr);
    worksheet_write_string(ws, r, 1, h.player.c_str(), nullptr);
    // The other cells stay empty, but the row is still used up, so the entries after it keep their
    // places.
    if (c->none) {  // a student without a course: the name and the environment only
      worksheet_write_string(ws, r, 3, h.environment.c_str(), nullptr);
      worksheet_write_string(ws, r, 8, StatusText(*c).c_str(), nullptr);
      ++r;
      continue;
    }
    worksheet_write_number(ws, r, 2, h.slot, nullptr);
    worksheet_write_string(ws, r, 3, h.environment.c_str(), nullptr);
    worksheet_write_string(ws, r, 4, h.company.c_str(), nullptr);
    worksheet_write_string(ws, r, 5, h.started.c_str(), nullptr);
    worksheet_write_string(ws, r, 6, h.lastPlayed.c_str(), nullptr);
    worksheet_write_number(ws, r, 7, s.monthsPlayed, nullptr);
    worksheet_write_string(ws, r, 8, StatusNameRu(h.status), nullptr);
    worksheet_write_number(ws, r, 9, s.cumRevenue, f.money);
    worksheet_write_number(ws, r, 10, s.cumProfit, f.money);
    worksheet_write_number(ws, r, 11, s.cash, f.money);
    worksheet_write_number(ws, r, 12, s.retainedEarnings, f.money);
    worksheet_write_number(ws, r, 13, s.startSharePct, f.percent);
    worksheet_write_number(ws, r, 14, s.endSharePct, f.percent);
    worksheet_write_string(ws, r, 15, c->path.c_str(), nullptr);
    worksheet_write_number(ws, r, 16, c->score, f.number);
    ++r;
  }
  worksheet_set_column(ws, 1, 1, 24, nullptr);
  worksheet_set_column(ws, 3, 6, 16, nullptr);
  worksheet_set_column(ws, 9, 14, 16, nullptr);
}

// One row a month. Headings and cells walk MonthFields() in the same order, so a column matches
// its title only while each field has exactly Count() titles.
void CourseSheet(lxw_workbook* wb, const Found& c, const std::string& name, const Formats& f) {
  lxw_worksheet* ws = workbook_add_worksheet(wb, name.c_str());
  std::vector<const char*> titles = {"Месяц", "Номер месяца"};
  for (const MonthField& field : MonthFields())
    titles.insert(titles.end(), field.titles.begin(), field.titles.end());
  HeadRow(ws, titles, f);
  lxw_row_t r = 1;
  for (const Month& e : c.course.months) {
    worksheet_write_string(ws, r, 0, html::MonthLabel(e.year, e.monthOfYear).c_str(), nullptr);
    worksheet_write_number(ws, r, 1, e.month, f.number);
    // Columns 0 and 1 are taken by the month's label and number. `k` runs on across the fields and
    // is not reset: a field of three values moves the next field three columns right.
    lxw_col_t k = 2;
    for (const MonthField& field : MonthFields()) {
      const double* v = field.Values(e);
      for (int i = 0; i < field.Count(); ++i, ++k) {
        switch (field.kind) {
          case FieldKind::SalesForce:
            worksheet_write_string(ws, r, k, v[i] != 0 ? "торг. служ." : "торг. агенты", nullptr);
            break;
          case FieldKind::Money: worksheet_write_number(ws, r, k, v[i], f.money); break;
          case FieldKind::Percent: worksheet_write_number(ws, r, k, v[i], f.percent); break;
          case FieldKind::Number: worksheet_write_number(ws, r, k, v[i], f.number); break;
        }
      }
    }
    ++r;
  }
  worksheet_set_column(ws, 2, static_cast<lxw_col_t>(titles.size()), 13, nullptr);
}

}  // namespace

bool WriteWorkbook(const std::string& path, const std::vector<const Found*>& ranked,
                   std::string& error) {
  // The ranked courses also serve as the list of course sheets.
  return WriteWorkbook(path, ranked, ranked, error);
}

bool WriteWorkbook(const std::string& path, const std::vector<const Found*>& ranked,
                   const std::vector<const Found*>& courses, std::string& error) {
  // Lying beside the target, the temporary file can be renamed without crossing file systems; the
  // process id keeps two processes writing the same path from sharing it.
  const std::string tmp = path + ".tmp" + std::to_string(::getpid());
  lxw_workbook* wb = workbook_new(tmp.c_str());
  if (wb == nullptr) {
    error = "не удалось начать файл";
    return false;
  }
  Formats f;
  f.head = workbook_add_format(wb);
  format_set_bold(f.head);
  format_set_text_wrap(f.head);
  f.money = workbook_add_format(wb);
  format_set_num_format(f.money, "#,##0.00");
  f.number = workbook_add_format(wb);
  format_set_num_format(f.number, "0.##");
  f.percent = workbook_add_format(wb);
  format_set_num_format(f.percent, "0.00");

  SummarySheet(wb, ranked, f);
  // The summary's name is reserved first, so that no course sheet can take it.
  std::set<std::string> used = {"Итоги"};
  int n = 0;
  // The number grows only for entries with a course: if the second of three has none, the third
  // gets sheet number 2. It can therefore differ from the place in the summary.
  for (const Found* c : courses)
    if (!c->none) CourseSheet(wb, *c, SheetName(c->course.header.player, ++n, used), f);
  // The file is put together and written here, so this is where a full disk shows up. The call
  // also frees the workbook and its formats, whatever it returns; neither may be used afterwards.
  const lxw_error result = workbook_close(wb);
  if (result != LXW_NO_ERROR) {
    error = lxw_strerror(result);
    std::remove(tmp.c_str());
    return false;
  }
  // On POSIX systems the rename replaces an existing workbook in one step; if it fails, the old
  // one stays as it was and only the temporary file is removed.
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    error = "не удалось переименовать временный файл";
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace course
