// The transit report: the chart page with the wheel of the natal and the transit
// planets and the square aspect grid between them, then the planet positions of
// both charts and the table of the angles between their planets. It prints no
// evaluation texts.
#pragma once

#include "app/reports/reportframe.h"

namespace app {

// Section flags of Settings.PrnTransit.
constexpr int TransitFlagEnd = 1;  // no check box: only the final page end
constexpr int TransitFlagWheel = 2;
constexpr int TransitFlagGrid = 3;
constexpr int TransitFlagTables = 4;

// Prints the chart with the sections chosen in Settings.PrnTransit.
ReportOutcome PrintTransitChart(platform::Window* owner, const ReportChart& chart);
// The same for a transit chart window; the current chart slot is as it was
// afterwards.
void PrintTransitChart(platform::Window* owner, const ChartWindow& chart, int& currentSlot);

}  // namespace app
