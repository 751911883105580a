// The HTML pages: one course for its player, and a whole class for the
// instructor. Each is a single self-contained page in Russian.
#pragma once

#include <string>
#include <vector>

#include "records/course.h"

namespace course {

struct ClassFigures;

// The course report: summary, the course beside the automatic players on the
// same market (and beside the class, when `group` is given), the final income
// statement, balance sheet and cash-flow report, charts over the course with
// the decisions and events marked, where the money went, the chronicle of
// decisions and events, and the tables of its months.
std::string CourseReport(const Course& c, const ClassFigures* group = nullptr);

// The class report: the ranking table (in the order given) and the charts
// comparing every course's profit and market share over the months.
struct ClassEntry {
  std::string source;  // where the record was read (shown in the table)
  const Course* course;
  double score = 0;  // the instructor's score of the course
};
std::string ClassReport(const std::vector<ClassEntry>& ranked, const std::string& sortedBy);

}  // namespace course
