/*
 * Feeds arbitrary bytes to the course record parser. A refused record must come with an error
 * text; an accepted one must survive being formatted and parsed again with the same number of
 * months. It then goes through the reports, CSV and text table, whose results are not checked.
 */
#include <string>

#include "fuzz/support.h"
#include "fuzz/targets.h"
#include "records/collection.h"
#include "records/report.h"

namespace fuzz {

int CourseRecord(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  course::Course c;
  std::string error;
  if (!course::Parse(text, c, error)) {
    Require(!error.empty(), "a refused record says why");
    return 0;
  }
  // What the tools make of a record that reads.
  course::Course again;
  Require(course::Parse(course::Format(c), again, error), "a record read is written readably");
  Require(again.months.size() == c.months.size(), "no month lost on the way");
  course::Found f{"fuzz", c, course::Summarise(c)};
  std::vector<const course::Found*> one = {&f};
  course::CourseReport(c);
  course::ClassReport({{"fuzz", &c}}, "fuzz");
  course::SummaryCsv(one, course::CsvStyle::RuExcel);
  course::TextTable(one);
  return 0;
}

}  // namespace fuzz
