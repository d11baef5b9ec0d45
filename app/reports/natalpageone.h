// Page one of the natal report: its own page start with the framed header of
// the person's birth data, and the two drawings under the wheel that only the
// natal report has, the triangular aspect grid of the chart and the table of its
// planets by element and quality. The drawings work in the chart space that the
// wheel left selected.
#pragma once

#include <string>

#include "app/reports/reportframe.h"

namespace app {

// Layout numbers of page one, in chart units.
constexpr int NatalGridX = 400;
constexpr int NatalGridY = 7500;
constexpr int ElementTableX = 8500;
constexpr int ElementTableY = 5100;

// The natal page start: StartPrintPage with the natal header on page 1 (the
// frame keeps using it for every later page start).
void PrintNatalHeader(ReportFrame& f);
// The header box of page 1: "Natal Chart" and the name; the birth date, time
// and sidereal time; the birthplace with its longitude and latitude. Leaves
// CurY three lines below its last line.
void NatalHeaderBox(ReportFrame& f);
// Sidereal time in hours as "HH:MM", the minutes rounded and carried into the
// hour (14.999 hours gives 15:00, 23.999 gives 00:00).
std::string SiderealTimeText(double hours);
// The aspects of the chart's planets among each other in a staircase, each
// pair once, the diagonal empty.
void PrintNatalAspectGrid(ReportFrame& f, int x0, int y0);
// The planets of the chart by the element (rows 1..4) and the quality (rows 5..7)
// of their signs, each planet once in each part.
void PrintElementTable(ReportFrame& f, int x0, int y0);
// Page 1 of the natal report: header, wheel and, with grid, the aspect grid and
// the element table; then the report goes on in the second document.
void PrintNatalChartPage(ReportFrame& f, bool grid);

}  // namespace app
