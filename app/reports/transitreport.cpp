#include "app/reports/transitreport.h"

#include <string>

#include "app/reports/printprogress.h"
#include "app/reports/reporttables.h"
#include "model/settings.h"
#include "platform/ui/application.h"
#include "platform/ui/resources.h"

namespace app {
namespace {

constexpr unsigned TextPlanetaryPositions = 1079;
constexpr unsigned TextTransitChart = 1146;

// "Planetary Positions" and the chart's name, as the status line and the heading
// of its planet table.
void PrintPositions(ReportFrame& f, const model::PersonRecord& person, int which) {
  const std::string heading =
      platform::LoadString(TextPlanetaryPositions) + " " + ReorderedName(person.Name.View());
  SetPrintStatus(heading);
  PrintSectionHeading(f, heading, 0);  // no text follows: three lines' room
  PrintPlanetTable(f, which);
}

}  // namespace

ReportOutcome PrintTransitChart(platform::Window* owner, const ReportChart& chart) {
  const model::PrintOptions flags = model::Settings.PrnTransit;
  const bool wheel = flags[TransitFlagWheel];
  const bool grid = flags[TransitFlagGrid];
  const bool tables = flags[TransitFlagTables];
  ReportRequest r;
  r.Owner = owner;
  r.Title = platform::LoadString(TextTransitChart);
  r.SecondPersonLine = PersonLineKind::Transit;
  r.UsesTexts = false;
  r.Sections = [&](ReportFrame& f) {
    if ((wheel || grid) && !f.Skipping())
      PrintTwoChartPage(f, grid, f.SettingsCopy.TransitChartColor);
    platform::PumpMessages();
    if (!tables || f.Skipping()) return;
    // After the chart page this numbers the page the second document begins
    // with; without it, it opens page 1 with the header box.
    PageBreak(f);
    // The table font's line height measures the room of the first heading.
    SelectPrintFont(f, f.TableFont);
    PrintPositions(f, f.Chart.Person1, 1);
    if (!f.Skipping()) PrintPositions(f, f.Chart.Person2, 2);
    if (!f.Skipping()) PrintAngleTable(f);
  };
  r.EndPage = [&](const ReportFrame&) { return flags[TransitFlagEnd] || tables; };
  return RunReport(r, chart);
}

void PrintTransitChart(platform::Window* owner, const ChartWindow& chart, int& currentSlot) {
  const int saved = currentSlot;
  PrintTransitChart(owner, CopyChart(chart));
  currentSlot = saved;
}

}  // namespace app
