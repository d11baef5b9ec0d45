// The natal report: page 1 with the natal header, the wheel and, on request, the
// triangular aspect grid and the element table; then the tables of positions,
// house cusps and angles; then the interpretation texts of the evaluation-texts
// file, section by section and, in the planet sections, planet by planet.
//
// Which sections print is Settings.PrnRadix[1..14], read when the report starts.
// Every position, sign, house, cusp and aspect comes from the copy of the
// printed chart's own data set, so that wheel, tables and texts agree (also
// when the house system of the settings was changed after the chart was made).
// When the texts file cannot be opened the user is told once (by the opening)
// and the text sections are left out; the rest prints.
#pragma once

#include <cstdint>
#include <string>

#include "app/reports/reportframe.h"
#include "model/settings.h"

namespace app {

class ChartWindow;

// The section flags: indices of Settings.PrnRadix.
enum NatalFlag : int {
  NatalClosingPage = 1,  // no section: whether the last page is ended
  NatalWheel = 2,
  NatalAspectarian = 3,  // the wheel, with the aspect grid and the element table
  NatalTables = 4,
  NatalPrologue = 5,
  NatalSunAscendant = 6,
  NatalMeaningAstronomical = 7,
  NatalMeaningArchetypical = 8,
  NatalMeaningAstrological = 9,
  NatalPlanetInSign = 10,
  NatalPlanetInHouse = 11,
  NatalAspects = 12,
  NatalMoonHoroscope = 13,
  NatalEpilogue = 14,
};
constexpr int NatalFlagCount = 14;

// Prints the natal chart of the window with the sections of Settings.PrnRadix.
// owner is disabled while the report prints and owns its dialogs; currentSlot,
// the main window's current chart slot, is as before afterwards.
void PrintNatalChart(platform::Window* owner, const ChartWindow& chart, int& currentSlot);
// The same for a copy of a chart and the given flags; how the run ended.
ReportOutcome PrintNatalChart(platform::Window* owner, const ReportChart& chart,
                              const model::PrintOptions& flags);

// The sections in their order, on a begun frame.
void PrintNatalSections(ReportFrame& f, const model::PrintOptions& flags);
// Whether the report's end ends the last page: flag 1 or any of 4..14.
bool NatalEndsLastPage(const model::PrintOptions& flags);

// The heading of the house-cusp table: "Houses according to " and the name of
// the system, two blanks between them; the Equal system has a heading of its own.
std::string HouseCuspHeading(std::uint8_t houseSystem);
// "Sun in the 1st House ", "Moon in the 2nd House", ..., "Pluto in the 12th House".
std::string PlanetInHouseHeading(int planet, int house);

}  // namespace app
