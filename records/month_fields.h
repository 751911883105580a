// The fields of a month entry in record order: their names in the record,
// their titles in tables, and how their numbers are kept. The record's writer
// and reader and the workbook all go by this one list.
#pragma once

#include <vector>

#include "records/course.h"

namespace course {

enum class FieldKind {
  Money,      // dollars to the cent
  Number,     // a count, a rate or a level (to a millionth)
  Percent,    // percent (to a millionth)
  SalesForce  // 1 staff, 0 agents; written "staff" / "agents"
};

struct MonthField {
  const char* key;    // the name in the record
  FieldKind kind;
  // One value (scalar) or several (items: a pointer to the first, `count` of them).
  double Month::*scalar;
  double* (*items)(Month& m);
  int count;
  std::vector<const char*> titles;  // Russian; one a value
  // Added to the record later: a month of an older record without it reads as 0.
  bool added = false;

  double* Values(Month& m) const { return scalar ? &(m.*scalar) : items(m); }
  const double* Values(const Month& m) const { return Values(const_cast<Month&>(m)); }
  int Count() const { return scalar ? 1 : count; }
};

const std::vector<MonthField>& MonthFields();

}  // namespace course
