/*
 * Builds the two-partner report as a request whose callbacks print the sections in a fixed order:
 * chart page, tables, prologue, partner texts. The first data set and person are his, the second
 * hers, and every section relies on that order. Messages are pumped between sections so that a
 * cancel can arrive, and Skipping is tested again after each pump. Texts are found by key in the
 * texts file, read into the shared text buffer and printed from there.
 */
#include "app/reports/synastryreport.h"

#include <cstdint>

#include "app/reports/printprogress.h"
#include "app/reports/reporttables.h"
#include "engine/dbglue.h"
#include "model/aspects.h"
#include "model/settings.h"
#include "model/texts.h"
#include "platform/ui/application.h"
#include "platform/ui/resources.h"

namespace app {
namespace {

constexpr unsigned TextAspectName = 459;  // + aspect
constexpr unsigned TextPlanetaryPositions = 1079;
constexpr unsigned TextPrologue = 1080;
constexpr unsigned TextIn = 1092;
constexpr unsigned TextWith = 1093;
constexpr unsigned TextSynastry = 1117;
constexpr unsigned TextHisPlanet = 1121;  // + planet
constexpr unsigned TextHerPlanet = 1133;  // + planet
constexpr int PlanetsPrinted = 11;
// The prologue texts differ only in this number, the last part of their key.
constexpr int FirstPrologueText = 5;
constexpr int LastPrologueText = 6;

// The person and which must belong together: the name goes into the heading, which picks the data
// set.
void PrintPositions(ReportFrame& f, const model::PersonRecord& person, int which) {
  const std::string heading =
      platform::LoadString(TextPlanetaryPositions) + " " + ReorderedName(person.Name.View());
  SetPrintStatus(heading);
  PrintSectionHeading(f, heading, 0);  // no text follows: three lines' room
  PrintPlanetTable(f, which);
}

// The reference of the text under the key, or false when it is not in the file.
bool FindText(const std::string& key, std::int32_t& ref) {
  engine::FindKeyRetry(model::TextFile, 1, ref, key);
  // The outcome is in a global of the engine, so it is read before any other database call can
  // change it.
  return engine::DbOk;
}

// Key parts are single bytes. The values passed here are planets 0 to 10, aspects and text
// numbers, so nothing is cut off.
std::uint8_t Byte(int v) { return static_cast<std::uint8_t>(v); }

void PrintPrologue(ReportFrame& f) {
  SetPrintStatus(platform::LoadString(TextPrologue));
  for (int n = FirstPrologueText; n <= LastPrologueText && !f.Skipping(); ++n) {
    std::int32_t ref = 0;
    if (!FindText(model::MakeTextKey(model::TextGeneral, 0, 0, 0, 0, Byte(n)), ref)) continue;
    // The page break and the heading go with the first text: without it the
    // second follows where the report is.
    if (n == FirstPrologueText) PageBreak(f);
    model::ClearTextBuffer();
    model::ReadText(ref);
    if (n == FirstPrologueText) PrintSectionHeading(f, platform::LoadString(TextPrologue));
    PrintWrappedText(f);
  }
}

void PrintPartnerTexts(ReportFrame& f) {
  PageBreak(f);
  SetPrintStatus(platform::LoadString(TextSynastry));
  const model::Horoscope& his = f.Chart.Horoscope1;
  const model::Horoscope& her = f.Chart.Horoscope2;
  for (int i = 0; i < PlanetsPrinted; ++i) {
    for (int j = 0; j < PlanetsPrinted; ++j) {
      // Pumped for each of the 121 pairs, so a cancel takes effect within the section. After it
      // the loops run on to their end but look up and print nothing.
      platform::PumpMessages();
      if (f.Skipping()) continue;
      const int a = model::AspectBetween(her.OrbKind, i, j, his.Lon, her.Lon);
      if (a == 0) continue;
      std::int32_t ref = 0;
      // His planet comes before hers in the key, so his 0 with her 1 and his 1 with her 0 are
      // separate texts.
      if (!FindText(model::MakeTextKey(model::TextSynastryAspect, Byte(i), Byte(j), 0, 0, Byte(a)),
                    ref))
        continue;
      model::ReadText(ref);
      // Printed only once the text is found, so an aspect without a text leaves no bare heading.
      PrintSectionHeading(f, PartnerAspectHeading(i, a, j));
      PrintWrappedText(f);
    }
  }
}

}  // namespace

std::string PartnerAspectHeading(int hisPlanet, int aspect, int herPlanet) {
  auto text = [](unsigned base, int k) {
    return platform::LoadString(base + static_cast<unsigned>(k));
  };
  // The parts are joined without blanks, so any spacing has to come from the strings themselves.
  // His planet 0 and her planet 1 load 1121 and 1134 around the aspect's name.
  return text(TextHisPlanet, hisPlanet) + platform::LoadString(TextIn) +
         text(TextAspectName, aspect) + platform::LoadString(TextWith) +
         text(TextHerPlanet, herPlanet);
}

ReportOutcome PrintSynastryChart(platform::Window* owner, const ReportChart& chart) {
  // A copy, so a change of the settings while messages are pumped does not alter a report under
  // way.
  const model::PrintOptions flags = model::Settings.PrnSynastry;
  const bool wheel = flags[SynastryFlagWheel];
  const bool grid = flags[SynastryFlagGrid];
  const bool tables = flags[SynastryFlagTables];
  const bool prologue = flags[SynastryFlagPrologue];
  const bool partnerTexts = flags[SynastryFlagPartnerTexts];
  ReportRequest r;
  r.Owner = owner;
  r.Title = platform::LoadString(TextSynastry);
  r.SecondPersonLine = PersonLineKind::Birth;
  // The texts file is opened only for the sections that read it.
  r.UsesTexts = prologue || partnerTexts;
  // The callbacks capture this function's locals by reference, so the request must not be used
  // after it returns.
  r.Sections = [&](ReportFrame& f) {
    // Either flag prints the chart page; the grid has no page of its own.
    if ((wheel || grid) && !f.Skipping())
      PrintTwoChartPage(f, grid, f.SettingsCopy.PartnerChartColor);
    platform::PumpMessages();
    if (tables && !f.Skipping()) {
      PageBreak(f);
      SelectPrintFont(f, f.TableFont);  // its line height measures the first heading's room
      PrintPositions(f, f.Chart.Person1, 1);
      if (!f.Skipping()) PrintPositions(f, f.Chart.Person2, 2);
      // Tests the room for its own table and starts a new page if the two position tables left too
      // little.
      if (!f.Skipping()) PrintAngleTable(f);
    }
    // Without the texts file (the user was told when it was opened) the text
    // sections are left out.
    if (!f.TextsAvailable()) return;
    platform::PumpMessages();
    if (prologue && !f.Skipping()) PrintPrologue(f);
    platform::PumpMessages();
    if (partnerTexts && !f.Skipping()) PrintPartnerTexts(f);
  };
  r.EndPage = [&](const ReportFrame&) {
    // Goes by the chosen sections, not by what was printed: the chart page alone gives false
    // unless SynastryFlagEnd is set.
    return flags[SynastryFlagEnd] || tables || prologue || partnerTexts;
  };
  return RunReport(r, chart);
}

void PrintSynastryChart(platform::Window* owner, const ChartWindow& chart, int& currentSlot) {
  // Saved before CopyChart runs, so changes made by the copying as well as by the printing are
  // undone.
  const int saved = currentSlot;
  PrintSynastryChart(owner, CopyChart(chart));
  currentSlot = saved;
}

}  // namespace app
