// The synastry report: the chart page with both partners' wheel and the square
// aspect grid between them, the planet tables of both with the angles between
// their planets, the prologue texts, and for every aspect between one of his
// planets and one of hers the evaluation text of that pair and aspect.
#pragma once

#include <string>

#include "app/reports/reportframe.h"

namespace app {

// Section flags of Settings.PrnSynastry.
constexpr int SynastryFlagEnd = 1;  // no check box: only the final page end
constexpr int SynastryFlagWheel = 2;
constexpr int SynastryFlagGrid = 3;
constexpr int SynastryFlagTables = 4;
constexpr int SynastryFlagPrologue = 5;      // no check box
constexpr int SynastryFlagPartnerTexts = 6;  // no check box

// The heading of a partner-aspect text: "His Sun in Trine with Her Moon".
std::string PartnerAspectHeading(int hisPlanet, int aspect, int herPlanet);

// Prints the chart (his data set first, hers second) with the sections chosen
// in Settings.PrnSynastry. Without the texts file the text sections are left
// out; the user is told once.
ReportOutcome PrintSynastryChart(platform::Window* owner, const ReportChart& chart);
// The same for a synastry chart window; the current chart slot is as it was
// afterwards.
void PrintSynastryChart(platform::Window* owner, const ChartWindow& chart, int& currentSlot);

}  // namespace app
