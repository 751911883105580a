// The class as a spreadsheet workbook: a summary sheet with the ranking and
// one sheet a course with its months' decisions and results.
#pragma once

#include <string>
#include <vector>

#include "records/collection.h"

namespace course {

// Writes the workbook to `path` (through a temporary file beside it, renamed
// over the path when complete). False with the reason when it failed.
bool WriteWorkbook(const std::string& path, const std::vector<const Found*>& ranked,
                   std::string& error);
// The same with the course sheets of `courses` in place of the ranked ones
// (a gradebook ranks one course a student but keeps a sheet for every course).
bool WriteWorkbook(const std::string& path, const std::vector<const Found*>& ranked,
                   const std::vector<const Found*>& courses, std::string& error);

}  // namespace course
