// Pieces of the HTML pages: escaping, the game's number pictures, month
// labels and line charts drawn as inline SVG (no scripts, prints as it shows).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace course::html {

std::string Esc(std::string_view text);
// Whole dollars as the game's reports print them: "$1,234,567", "-$5,000".
std::string Money(double v);
// "12.34%".
std::string Percent(double v);
// A whole number with thousands groups: "12,345".
std::string Count(double v);
// "ЯНВ 92": the game's month label of a calendar month.
std::string MonthLabel(int year, int monthOfYear);

struct Line {
  std::string name;
  std::string colour;
  std::vector<double> values;  // one a point of the chart's x axis
  bool rightAxis = false;
  bool dashed = false;
};

// A mark in a row under the plot, at one point of the x axis: a decision
// taken or an event in that month.
struct Mark {
  size_t index = 0;
  size_t row = 0;
  std::string colour;
  std::string title;  // shown when pointed at
};

struct Chart {
  std::string title;
  std::string leftUnit, rightUnit;  // axis captions; rightUnit empty: one axis
  std::vector<std::string> xLabels;  // one a point; empty labels are not drawn
  std::vector<Line> lines;
  std::vector<std::string> markRows = {};  // the rows of marks, named on the left
  std::vector<Mark> marks = {};
  std::vector<size_t> guides = {};  // points with a faint vertical line through the plot
};

// The chart as one <figure> holding an <svg>.
std::string Svg(const Chart& chart);

// A colour for line i of many (the class charts).
std::string Palette(size_t i);

// The page's head: title, the inline style sheet (screen and A4 print).
std::string PageStart(const std::string& title);
std::string PageEnd();

}  // namespace course::html
