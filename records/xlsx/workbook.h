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

}  // namespace course
