// velmora-results: the instructor's view of a class. Reads the course records
// of one or many data folders, prints the ranking, and writes it as CSV, as an
// xlsx workbook, or as an HTML page; writes the report of one course. It
// never changes a file it reads.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/command_line.h"
#include "platform/files.h"
#include "records/collection.h"
#include "records/recorder.h"
#include "records/report.h"
#include "records/xlsx/workbook.h"

namespace {

namespace fs = std::filesystem;

// The options named here are matched separately in main, so a new or renamed option has to be
// changed in both places.
const char kHelp[] =
    "velmora-results — итоги курсов деловой игры для преподавателя.\n"
    "velmora-results — course results of the business game, for the instructor.\n"
    "\n"
    "Использование / Usage:\n"
    "  velmora-results [ПАРАМЕТРЫ] ПАПКА|ФАЙЛ...\n"
    "  velmora-results --report ЗАПИСЬ.jsonl [--out ОТЧЕТ.html]\n"
    "\n"
    "ПАПКА — папка игры ученика (в ней courses/), папка с такими папками или сама\n"
    "courses/; ФАЙЛ — запись курса (.jsonl).\n"
    "FOLDER is a student's game folder (holding courses/), a folder of such folders, or\n"
    "a courses/ folder itself; FILE is a course record (.jsonl).\n"
    "\n"
    "  --sort СТОЛБЕЦ    порядок / rank by: player env started months status revenue\n"
    "                    profit cash retained share-start share-end score (по умолчанию /\n"
    "                    default profit, с --score score); числа по убыванию, тексты по\n"
    "                    алфавиту / numbers highest first, texts alphabetically; по цифрам\n"
    "                    курса законченные курсы выше банкротств / by a figure, courses\n"
    "                    played to their end rank above bankrupt ones\n"
    "  --score ПРАВИЛО   оценка курса / the course's score, e.g.\n"
    "                    profit=1,share=0.5,cash=0,retained=0,bankrupt=-10: прибыль, деньги\n"
    "                    и нераспр. прибыль в млн $, доля в процентах, банкротство в баллах /\n"
    "                    profit, cash, retained earnings per $1,000,000, the final share\n"
    "                    per percent, a bankruptcy in points (default profit=1)\n"
    "  --reverse         обратный порядок / reverse order\n"
    "  --env ФАЙЛ        только курсы этой деловой среды / only courses of this environment\n"
    "  --in-play         только незаконченные курсы / only courses still in play\n"
    "  --finished        только законченные курсы / only finished courses\n"
    "  --csv ФАЙЛ        таблица в CSV (RFC 4180, UTF-8) / the table as CSV\n"
    "  --ru-excel        CSV для русского Excel: «;», десятичная запятая / CSV for Russian\n"
    "                    spreadsheet settings: semicolons, decimal commas\n"
    "  --xlsx ФАЙЛ       книга xlsx: итоги и лист на каждый курс / xlsx workbook: the\n"
    "                    summary and one sheet per course\n"
    "  --class-report ФАЙЛ  страница HTML по всей группе / one HTML page for the class\n"
    "  --report ЗАПИСЬ   отчет HTML по одному курсу / the HTML report of one course\n"
    "  --out ФАЙЛ        куда записать отчет --report (по умолчанию ИМЯ.html здесь) /\n"
    "                    where --report writes (default: NAME.html in this folder)\n"
    "  --help            эта справка / this help\n"
    "\n"
    "Поврежденные и посторонние файлы перечисляются с причиной; прочитанные файлы\n"
    "не меняются. Damaged and foreign files are listed with what is wrong; files read\n"
    "are never changed.\n";

// What the command line asked for, before any check of how the options fit together. An empty
// string means that the option was not given, which is how main decides what to write.
struct Options {
  std::vector<std::string> paths;
  std::string sort;
  std::string score;
  bool reverse = false;
  course::Filter filter;
  // The first three can be asked for together in one run; report switches to the single-course
  // mode, and out belongs to that mode alone.
  std::string csv, xlsx, classReport, report, out;
  bool ruExcel = false;
};

// Returns the exit code for a wrong call, so that callers can write return Usage(...). Code 1 is
// kept for a record that cannot be used or an output that cannot be written.
int Usage(const std::string& why) {
  std::fprintf(stderr, "velmora-results: %s\nvelmora-results --help\n", why.c_str());
  return 2;
}

// An output must not land on a file that was read.
bool ClashesWithInput(const std::string& out, const std::set<std::string>& inputs) {
  std::error_code ec;
  // main resolves the input paths in the same way, so that two spellings of one file, such as a
  // relative path and a symbolic link to it, compare equal as strings.
  const fs::path p = fs::weakly_canonical(out, ec);
  return !ec && inputs.count(p.string()) > 0;
}

// Reports the outcome itself, success on stdout and failure on stderr; the caller only has to turn
// the result into an exit code.
bool Write(const std::string& path, const std::string& text, const char* what) {
  if (platform::ReplaceFile(path, text.data(), text.size())) {
    std::printf("%s: %s\n", what, path.c_str());
    return true;
  }
  std::fprintf(stderr, "velmora-results: не удалось записать / cannot write %s\n", path.c_str());
  return false;
}

// The --report mode. It uses only the report and out options; a filter, sort column or score rule
// given along with them has no effect here.
int OneReport(const Options& o) {
  course::Collection c = course::Collect({o.report});
  for (const course::Problem& p : c.problems)
    std::fprintf(stderr, "%s: %s\n", p.path.c_str(), p.what.c_str());
  // Exactly one course is needed: none and several both end here with code 1, after the problems
  // found have been listed.
  if (c.courses.size() != 1) {
    std::fprintf(stderr, "velmora-results: %s — не запись курса / not a course record\n",
                 o.report.c_str());
    return 1;
  }
  std::string out = o.out;
  // Only the stem is kept, so the report lands in the current folder and not beside the record:
  // data/ann.jsonl gives ann plus the suffix.
  if (out.empty()) out = fs::path(o.report).stem().string() + course::kReportSuffix;
  std::error_code ec;
  // Both sides are resolved first, so that the record is recognised under another spelling of its
  // path too.
  if (fs::weakly_canonical(out, ec) == fs::weakly_canonical(o.report, ec))
    return Usage("отчет записался бы поверх записи / the report would overwrite the record");
  return Write(out, course::CourseReport(c.courses[0].course), "отчет / report") ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  cli::Reader args(argc, argv, cli::Language::Both);
  // The options that take a value: where it goes, and what is said without it.
  const struct {
    const char* option;
    // Points into o, so the parsing loop can store any of these values through one branch. A new
    // option with a text value needs only a row here and its line in the help.
    std::string* to;
    const char* missing;
  } valued[] = {
      {"--sort", &o.sort, "--sort: нет столбца / no column"},
      {"--score", &o.score, "--score: нет правила / no rule"},
      {"--env", &o.filter.environment, "--env: нет имени / no name"},
      {"--csv", &o.csv, "--csv: нет файла / no file"},
      {"--xlsx", &o.xlsx, "--xlsx: нет файла / no file"},
      {"--class-report", &o.classReport, "--class-report: нет файла / no file"},
      {"--report", &o.report, "--report: нет записи / no record"},
      {"--out", &o.out, "--out: нет файла / no file"},
  };
  while (args.Next()) {
    const std::string& a = args.Arg();
    const auto v = std::find_if(std::begin(valued), std::end(valued),
                                [&](const auto& w) { return args.Is(w.option); });
    // Acts as soon as it is reached: arguments after it are not looked at, while a mistake before
    // it has already ended the run.
    if (a == "--help" || a == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    } else if (v != std::end(valued)) {
      if (!args.Value(*v->to)) return Usage(v->missing);
    } else if (a == "--reverse") {
      o.reverse = true;
    } else if (a == "--in-play") {
      o.filter.progress = course::Progress::InPlay;
    } else if (a == "--finished") {
      o.filter.progress = course::Progress::Finished;
    } else if (a == "--ru-excel") {
      // Only noted here, since --csv may still follow; whether the two go together is checked
      // after the loop.
      o.ruExcel = true;
    } else if (a.size() > 1 && a[0] == '-') {
      args.Unknown();
      return Usage(args.Error());
    } else {
      // A lone dash also arrives here as a path, because the test above wants at least one
      // character after it.
      o.paths.push_back(a);
    }
  }
  // Decided before the checks below, which concern the class table only.
  if (!o.report.empty()) {
    if (!o.paths.empty()) return Usage("--report читает одну запись / --report reads one record");
    return OneReport(o);
  }
  if (!o.out.empty()) return Usage("--out только с --report / --out goes with --report");
  if (o.ruExcel && o.csv.empty()) return Usage("--ru-excel только с --csv / --ru-excel needs --csv");
  if (o.paths.empty()) return Usage("не указана папка / no folder given");
  course::ScoreRule rule;
  std::string why;
  if (!o.score.empty() && !course::ParseScoreRule(o.score, rule, why)) return Usage("--score: " + why);
  // A rule given without a column means ranking by score. From here on o.sort is never empty,
  // which the heading of the class report relies on.
  if (o.sort.empty()) o.sort = o.score.empty() ? "profit" : "score";
  course::Column by;
  if (!course::ParseColumn(o.sort, by)) return Usage("неизвестный столбец / unknown column: " + o.sort);

  course::Collection all = course::Collect(o.paths);
  // Scores have to be set before ranking, because score may be the column ranked by; the class
  // report reads them again later.
  course::Score(all, rule);
  // These are pointers, not copies, so the collection must stay alive and unchanged until the last
  // output is written.
  const std::vector<const course::Found*> ranked =
      course::Rank(all, o.filter, by, o.reverse);
  // Built from the whole collection and not from the ranking: a course that the filter leaves out
  // was read all the same and must not be overwritten.
  std::set<std::string> inputs;
  for (const course::Found& f : all.courses) {
    std::error_code ec;
    inputs.insert(fs::weakly_canonical(f.path, ec).string());
  }
  // Files that could not be used as records are protected as well, since they too may be
  // somebody's data.
  for (const course::Problem& p : all.problems) {
    std::error_code ec;
    inputs.insert(fs::weakly_canonical(p.path, ec).string());
  }
  // All three outputs are checked before the first is written, so a clash in the last one leaves
  // nothing half done.
  for (const std::string& out : {o.csv, o.xlsx, o.classReport})
    if (!out.empty() && ClashesWithInput(out, inputs))
      return Usage("вывод записался бы поверх прочитанного файла / an output would overwrite a "
                   "file read: " + out);

  // An empty ranking is not an error: the outputs asked for are still written, and the exit code
  // stays 0 if that succeeds.
  if (ranked.empty()) {
    std::printf("Записей курсов не найдено. No course records found.\n");
  } else {
    std::fputs(course::TextTable(ranked).c_str(), stdout);
  }
  // Goes to stderr, which keeps the table on stdout free for redirection. Unreadable files do not
  // change the exit code.
  if (!all.problems.empty()) {
    std::fprintf(stderr, "Не прочитаны / not read (%zu):\n", all.problems.size());
    for (const course::Problem& p : all.problems)
      std::fprintf(stderr, "  %s: %s\n", p.path.c_str(), p.what.c_str());
  }

  // Turns false at the first output that fails, but the others are still tried, because &=
  // evaluates its right side in either case.
  bool ok = true;
  if (!o.csv.empty())
    ok &= Write(o.csv,
                course::SummaryCsv(ranked, o.ruExcel ? course::CsvStyle::RuExcel
                                                     : course::CsvStyle::Rfc4180),
                "CSV");
  if (!o.xlsx.empty()) {
    std::string error;
    if (course::WriteWorkbook(o.xlsx, ranked, error)) {
      std::printf("xlsx: %s\n", o.xlsx.c_str());
    } else {
      std::fprintf(stderr, "velmora-results: %s: %s\n", o.xlsx.c_str(), error.c_str());
      ok = false;
    }
  }
  if (!o.classReport.empty()) {
    std::vector<course::ClassEntry> entries;
    // Each entry borrows the course by address, so the entries too depend on the collection.
    for (const course::Found* f : ranked) entries.push_back({f->path, &f->course, f->score});
    // Starts from the key as typed; the loop below replaces it with the column's title when the
    // key matches one exactly.
    std::string by_ = o.sort + (o.reverse ? " (обратный)" : "");
    for (const course::ColumnInfo& c : course::Columns())
      if (c.key == o.sort) by_ = std::string(c.title) + (o.reverse ? " (обратный порядок)" : "");
    ok &= Write(o.classReport, course::ClassReport(entries, by_), "отчет группы / class report");
  }
  return ok ? 0 : 1;
}
