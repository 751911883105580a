/*
 * Builds the parts of an HTML report as strings: the page's opening and closing, formatted numbers
 * and month labels, and line charts as inline SVG. Svg is the centre: it derives a left and a
 * right axis from the data through AxisOf and NiceStep, then maps points and values to coordinates
 * with two lambdas. Marks gets the same x mapping, so the rows under the plot line up with the
 * points above. Elements are appended in drawing order, later ones covering earlier ones. The
 * class names written by the chart code are styled by the sheet in PageStart, so the two must
 * change together. Nothing is shared between calls except constants.
 */
#include "records/html.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/cp866.h"
#include "ui/picture.h"

namespace course::html {
namespace {

// In viewBox units. The margins leave a plot of 760 - 70 - 70 = 620 by 270 - 34 - 40 = 196; the
// sheet then scales the drawing to the width of the page.
constexpr int kWidth = 760, kHeight = 270;
constexpr int kLeft = 70, kRight = 70, kTop = 34, kBottom = 40;
// The rows of marks under the plot: the gap above them and their height.
constexpr int kMarkTop = 4, kMarkRow = 15;

// One decimal is enough for coordinates and keeps the markup short.
std::string Num(double v) {
  char s[32];
  std::snprintf(s, sizeof s, "%.1f", v);
  return s;
}

// A step of 1, 2 or 5 times a power of ten giving about five intervals.
double NiceStep(double span) {
  // Written as a negation so that NaN also takes this way out, as do zero and negative spans.
  if (!(span > 0)) return 1;
  const double raw = span / 5;
  // The power of ten at or below the raw step. For a span of 470 raw is 94 and p is 10; 10, 20 and
  // 50 are too small, so the result is 100. For a span of 12 raw is 2.4, p is 1 and the step is 5.
  const double p = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0})
    if (raw <= m * p) return m * p;
  return 10 * p;
}

// One vertical scale. After AxisOf the ends normally lie on multiples of step, which is what lets
// Ticks count in whole steps.
struct Axis {
  double lo = 0, hi = 1, step = 1;
  // Set once a finite value belongs to this axis; Svg leaves out the right scale without it.
  bool used = false;
  // The grid values lo, lo + step, ... hi; at most a dozen, whatever the data.
  std::vector<double> Ticks() const {
    std::vector<double> t;
    const double n = (hi - lo) / step;
    // When the ends and the step do not make a sensible grid, only the two ends are labelled. The
    // test also keeps the loop short and the rounding below within range.
    if (!std::isfinite(n) || n < 0 || n > 12) return {lo, hi};
    // Rounded, not cut: a quotient a hair under 5 would otherwise lose the top grid line. Each
    // tick is computed from lo, so errors do not add up.
    for (int i = 0; i <= static_cast<int>(std::lround(n)); ++i) t.push_back(lo + i * step);
    return t;
  }
};

Axis AxisOf(const Chart& c, bool right) {
  Axis a;
  // Starting both from 0 keeps zero on every axis: values from 120 to 470 give a scale from 0, not
  // from 120.
  double lo = 0, hi = 0;
  for (const Line& l : c.lines) {
    if (l.rightAxis != right) continue;
    for (double v : l.values) {
      if (!std::isfinite(v)) continue;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
      a.used = true;
    }
  }
  // Happens when there are no finite values or all are 0; the axis needs some height, as y in Svg
  // divides by it.
  if (!(hi > lo)) hi = lo + 1;
  a.step = NiceStep(hi - lo);
  // Extreme data can push the step to zero or infinity. The range is then used as it is, as one
  // single step.
  if (!(a.step > 0) || !std::isfinite(a.step)) {
    a.lo = lo;
    a.hi = hi > lo ? hi : lo + 1;
    a.step = a.hi - a.lo;
    return a;
  }
  // Widens the range outward to whole steps: -30 to 470 has a step of 100 and becomes -100 to 500.
  a.lo = std::floor(lo / a.step) * a.step;
  a.hi = std::ceil(hi / a.step) * a.step;
  return a;
}

// Axis ticks: short forms of large numbers ("1.5 млн", "250 тыс").
std::string Tick(double v) {
  const double a = std::fabs(v);
  char s[32];
  // The size is judged without the sign, so -2000000 gives "-2 млн". Numbers under ten thousand
  // stay whole: 5000 is "5000", while 12500 is "12.5 тыс". %g drops trailing zeros and keeps six
  // significant digits.
  if (a >= 1e6)
    std::snprintf(s, sizeof s, "%g млн", v / 1e6);
  else if (a >= 1e4)
    std::snprintf(s, sizeof s, "%g тыс", v / 1e3);
  else
    std::snprintf(s, sizeof s, "%g", v);
  return s;
}

// Declared ahead because Svg calls it. It is a template since x is a lambda, whose type has no
// name.
template <typename X>
std::string Marks(const Chart& c, X x, int top);

}  // namespace

// Quotes are replaced too, so the result fits inside an attribute such as aria-label as well as
// between tags. Apply it once: a second pass would turn "&lt;" into "&amp;lt;". Bytes of UTF-8
// letters pass through unchanged.
std::string Esc(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string Money(double v) { return FormatPicture("$#,###,###,###", v); }
std::string Percent(double v) { return FormatPicture("####.##%", v); }
std::string Count(double v) { return FormatPicture("#,###,###,###", v); }

std::string MonthLabel(int year, int monthOfYear) {
  static const char* const kMonths[12] = {"ЯНВ", "ФЕВ", "МАР", "АПР", "МАЙ", "ИЮН",
                                          "ИЮЛ", "АВГ", "СЕН", "ОКТ", "НОЯ", "ДЕК"};
  const std::string y = std::to_string(year);
  // The month is clamped to the table, so 0 reads as January and 13 as December. The year loses
  // its first two digits, 1992 giving "92", unless it has no more than two.
  return std::string(kMonths[std::clamp(monthOfYear, 1, 12) - 1]) + " " +
         (y.size() > 2 ? y.substr(2) : y);
}

std::string Palette(size_t i) {
  static const char* const kColours[] = {"#1f77b4", "#d62728", "#2ca02c", "#ff7f0e", "#9467bd",
                                         "#8c564b", "#e377c2", "#7f7f7f", "#bcbd22", "#17becf",
                                         "#393b79", "#ad494a", "#637939", "#8c6d31", "#7b4173"};
  constexpr size_t n = sizeof kColours / sizeof kColours[0];
  return kColours[i % n];
}

std::string Svg(const Chart& c) {
  // The labels set the number of points. Values, guides and marks beyond them are not drawn.
  const size_t points = c.xLabels.size();
  const Axis left = AxisOf(c, false), right = AxisOf(c, true);
  const double plotW = kWidth - kLeft - kRight, plotH = kHeight - kTop - kBottom;
  // The rows of marks take the place of the bottom margin below the month labels.
  const int marksTop = kTop + static_cast<int>(plotH) + 22;
  // Each row of marks makes the drawing taller and leaves the plot as it is. With two rows:
  // marksTop is 34 + 196 + 22 = 252, and the height 252 + 4 + 30 + 4 = 290.
  const int height =
      c.markRows.empty() ? kHeight : marksTop + kMarkTop + kMarkRow * static_cast<int>(c.markRows.size()) + 4;
  // Points are spread evenly from edge to edge: three of them stand at 70, 380 and 690. A single
  // one goes to the middle, which also avoids dividing by zero.
  auto x = [&](size_t i) { return kLeft + (points > 1 ? plotW * i / (points - 1) : plotW / 2); };
  // SVG counts y downward, so hi maps to the top, 34, and lo to the bottom, 230.
  auto y = [&](const Axis& a, double v) { return kTop + plotH * (a.hi - v) / (a.hi - a.lo); };

  std::string s = "<figure class=\"chart\"><figcaption>" + Esc(c.title) + "</figcaption>";
  s += "<svg viewBox=\"0 0 " + std::to_string(kWidth) + " " + std::to_string(height) +
       "\" role=\"img\" aria-label=\"" + Esc(c.title) + "\">";
  // Grid and the left axis.
  for (double v : left.Ticks()) {
    const std::string yy = Num(y(left, v));
    s += "<line class=\"grid\" x1=\"" + Num(kLeft) + "\" x2=\"" + Num(kLeft + plotW) +
         "\" y1=\"" + yy + "\" y2=\"" + yy + "\"/>";
    s += "<text class=\"tick\" x=\"" + Num(kLeft - 6) + "\" y=\"" + yy +
         "\" text-anchor=\"end\" dominant-baseline=\"middle\">" + Esc(Tick(v)) + "</text>";
  }
  // Only when zero lies strictly inside; at either end it would fall on the frame.
  if (left.lo < 0 && left.hi > 0) {
    const std::string yy = Num(y(left, 0));
    s += "<line class=\"zero\" x1=\"" + Num(kLeft) + "\" x2=\"" + Num(kLeft + plotW) +
         "\" y1=\"" + yy + "\" y2=\"" + yy + "\"/>";
  }
  // Without a caption the right scale is not drawn, yet lines marked rightAxis are still measured
  // against it.
  if (!c.rightUnit.empty() && right.used) {
    for (double v : right.Ticks())
      s += "<text class=\"tick\" x=\"" + Num(kLeft + plotW + 6) + "\" y=\"" + Num(y(right, v)) +
           "\" dominant-baseline=\"middle\">" + Esc(Tick(v)) + "</text>";
    s += "<text class=\"unit\" x=\"" + Num(kWidth - 4) + "\" y=\"14\" text-anchor=\"end\">" +
         Esc(c.rightUnit) + "</text>";
  }
  s += "<text class=\"unit\" x=\"4\" y=\"14\">" + Esc(c.leftUnit) + "</text>";
  // Month labels, thinned so that they do not overlap.
  const size_t every = std::max<size_t>(1, (points + 11) / 12);
  for (size_t i = 0; i < points; ++i) {
    if (c.xLabels[i].empty() || i % every != 0) continue;
    s += "<text class=\"tick\" x=\"" + Num(x(i)) + "\" y=\"" + Num(kTop + plotH + 16) +
         "\" text-anchor=\"middle\">" + Esc(c.xLabels[i]) + "</text>";
  }
  for (size_t i : c.guides) {
    if (i >= points) continue;
    s += "<line class=\"guide\" x1=\"" + Num(x(i)) + "\" x2=\"" + Num(x(i)) + "\" y1=\"" + Num(kTop) +
         "\" y2=\"" + Num(kTop + plotH) + "\"/>";
  }
  s += "<rect class=\"frame\" x=\"" + Num(kLeft) + "\" y=\"" + Num(kTop) + "\" width=\"" +
       Num(plotW) + "\" height=\"" + Num(plotH) + "\"/>";
  // The lines.
  for (const Line& l : c.lines) {
    const Axis& a = l.rightAxis ? right : left;
    std::string pts;
    for (size_t i = 0; i < l.values.size() && i < points; ++i) {
      // A point without a finite value is left out, so the line runs straight between its
      // neighbours and shows no gap.
      if (!std::isfinite(l.values[i])) continue;
      pts += Num(x(i)) + "," + Num(y(a, l.values[i])) + " ";
    }
    if (pts.empty()) continue;
    s += "<polyline fill=\"none\" stroke=\"" + l.colour + "\" stroke-width=\"2\"" +
         (l.dashed ? " stroke-dasharray=\"6 4\"" : "") + " points=\"" + pts + "\"><title>" +
         Esc(l.name) + "</title></polyline>";
    // A polyline of one point has no length and would not be seen, so a dot stands in for it. Its
    // value is finite here, or pts would be empty.
    if (l.values.size() == 1)
      s += "<circle r=\"3\" fill=\"" + l.colour + "\" cx=\"" + Num(x(0)) + "\" cy=\"" +
           Num(y(a, l.values[0])) + "\"/>";
  }
  s += Marks(c, x, marksTop);
  s += "</svg><div class=\"legend\">";
  for (const Line& l : c.lines)
    s += "<span><i style=\"border-color:" + l.colour + (l.dashed ? ";border-style:dashed" : "") +
         "\"></i>" + Esc(l.name) + (l.rightAxis && !c.rightUnit.empty() ? " (правая шкала)" : "") +
         "</span>";
  s += "</div></figure>\n";
  return s;
}

// Leaves the body open: the caller appends the content and then PageEnd. The title is escaped
// here, so pass it as plain text.
std::string PageStart(const std::string& title) {
  return "<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
         Esc(title) +
         "</title>\n<style>\n"
         "@page { size: A4; margin: 14mm 12mm; }\n"
         "@page wide { size: A4 landscape; margin: 12mm 10mm; }\n"
         "body { font-family: 'DejaVu Sans', Arial, sans-serif; font-size: 10.5pt; color: #111;"
         " max-width: 190mm; margin: 1em auto; padding: 0 1em; }\n"
         "h1 { font-size: 17pt; margin: 0 0 .2em; } h2 { font-size: 13pt; margin: 1.2em 0 .4em;"
         " border-bottom: 1px solid #999; break-after: avoid; }\n"
         "p.sub { margin: 0 0 1em; color: #444; }\n"
         "table { border-collapse: collapse; margin: .3em 0 .8em; }\n"
         "th, td { border: 1px solid #bbb; padding: 2px 5px; vertical-align: top; }\n"
         "th { background: #eef1f5; text-align: left; font-weight: 600; }\n"
         "td.n, th.n { text-align: right; font-variant-numeric: tabular-nums; } td.n { white-space: nowrap; }\n"
         "table.kv th { width: 45%; } table.st td.l { padding-left: 1.2em; }\n"
         "table.st tr.t td { font-weight: 600; } table.st { min-width: 60%; }\n"
         ".statements { display: flex; flex-wrap: wrap; gap: 0 2em; }\n"
         "table.months { font-size: 7.5pt; width: 100%; } table.months td, table.months th"
         " { padding: 1px 3px; }\n"
         "tr { break-inside: avoid; } thead { display: table-header-group; }\n"
         "figure.chart { margin: .4em 0 1em; break-inside: avoid; }\n"
         "figure.chart figcaption { font-weight: 600; margin-bottom: .2em; }\n"
         "figure.chart svg { width: 100%; height: auto; display: block; }\n"
         "svg .grid { stroke: #e3e3e3; } svg .zero { stroke: #888; }\n"
         "svg .frame { fill: none; stroke: #999; } svg text { font-size: 11px; fill: #333; }\n"
         "svg .unit { font-size: 11px; fill: #555; } svg .row { font-size: 9.5px; fill: #444; }\n"
         "svg .guide { stroke: #b9a6d6; stroke-dasharray: 2 3; }\n"
         ".legend span { margin-right: 1.2em; white-space: nowrap; font-size: 9pt; }\n"
         ".legend i { display: inline-block; width: 18px; border-top: 3px solid; margin-right: 4px;"
         " vertical-align: middle; }\n"
         ".neg { color: #b00; }\n"
         "footer { margin-top: 2em; color: #666; font-size: 8.5pt; }\n"
         "p.note { color: #444; font-size: 9pt; margin: .2em 0 .6em; }\n"
         "table.compare { width: auto; font-size: 8.5pt; } table.compare tr.t td, table.compare tr.t th"
         " { font-weight: 700; background: #fff7e0; } table.compare tr.group th,"
         " table.compare tr.group td { background: #f4f4f4; font-weight: 400; color: #333; }\n"
         "table.chronicle { width: 100%; font-size: 8.5pt; table-layout: fixed; } table.chronicle td"
         " { padding: 2px 5px; } table.chronicle th:nth-child(1) { width: 9%; }"
         " table.chronicle th:nth-child(2) { width: 29%; } table.chronicle th:nth-child(3) { width: 25%; }\n"
         "table.compare td[data-k=status], table.compare tbody th { white-space: nowrap; }\n"
         "table.chronicle ul { margin: 0; padding-left: 1.1em; } table.chronicle td:first-child"
         " { white-space: nowrap; }\n"
         "table.chronicle ul.ev { list-style: none; padding-left: 0; } ul.ev li { border-left: 4px solid;"
         " padding-left: 5px; margin: 1px 0; } td.memos { color: #555; }\n"
         "table.months th { font-weight: 600; }\n"
         "@media print { body { margin: 0; max-width: none; } .pagebreak { break-before: page; }\n"
         "  section.wide { page: wide; } table.months { font-size: 6.5pt; } }\n"
         "</style>\n</head>\n<body>\n";
}

std::string PageEnd() { return "</body>\n</html>\n"; }

namespace {

// The rows of marks from `top` down: each row's name, a guide line and the
// marks on it, each with its title.
template <typename X>
std::string Marks(const Chart& c, X x, int top) {
  std::string s;
  for (size_t r = 0; r < c.markRows.size(); ++r) {
    // The middle of the row. With top at 252, row 0 is centred on 263.5 and row 1 on 278.5.
    const double y = top + kMarkTop + kMarkRow * (r + 0.5);
    s += "<text class=\"row\" x=\"" + Num(kLeft - 6) + "\" y=\"" + Num(y) +
         "\" text-anchor=\"end\" dominant-baseline=\"middle\">" + Esc(c.markRows[r]) + "</text>";
    s += "<line class=\"grid\" x1=\"" + Num(kLeft) + "\" x2=\"" + Num(kWidth - kRight) +
         "\" y1=\"" + Num(y) + "\" y2=\"" + Num(y) + "\"/>";
  }
  for (const Mark& m : c.marks) {
    // A mark that points outside the rows or the x axis is dropped silently.
    if (m.row >= c.markRows.size() || m.index >= c.xLabels.size()) continue;
    const double y = top + kMarkTop + kMarkRow * (m.row + 0.5);
    // A box of 6 by 10 centred on the point; in rows 15 high this leaves 5 between marks above one
    // another. data-point carries the index of the point into the page.
    s += "<rect class=\"mark\" data-point=\"" + std::to_string(m.index) + "\" x=\"" +
         Num(x(m.index) - 3) + "\" y=\"" + Num(y - 5) + "\" width=\"6\" height=\"10\" fill=\"" +
         m.colour + "\"><title>" + Esc(m.title) + "</title></rect>";
  }
  return s;
}

}  // namespace

}  // namespace course::html
