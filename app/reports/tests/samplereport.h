// A report that exercises the frame the way the natal report does: page 1 with
// the wheel (and the aspect grid and element table), the tables on a page of
// their own, then evaluation texts, each beginning a page.
#pragma once

#include <string>

#include "app/reports/natalpageone.h"
#include "app/reports/printprogress.h"
#include "app/reports/reportframe.h"
#include "app/reports/reporttables.h"

namespace app::testing {

struct SampleChoice {
  bool wheel = false;
  bool grid = false;
  bool tables = false;
  int texts = 0;
  std::size_t textLength = 600;
};

// A text of words of seven letters and a paragraph end now and then.
inline std::string SampleText(std::size_t length, int number) {
  std::string text;
  for (std::size_t i = 0; text.size() < length; ++i) {
    text += "Wort" + std::to_string(number) + static_cast<char>('a' + i % 26) + "x";
    text += i % 40 == 39 ? '\r' : ' ';
  }
  return text;
}

inline void SampleSections(ReportFrame& f, const SampleChoice& c) {
  f.FirstPageHeader = NatalHeaderBox;
  if ((c.wheel || c.grid) && !f.Skipping()) PrintNatalChartPage(f, c.grid);
  if (c.tables && !f.Skipping()) {
    PrintNatalHeader(f);
    SetPrintStatus("Planetary Positions");
    PrintSectionHeading(f, "Planetary Positions", 0);
    PrintPlanetTable(f, 1);
    if (!f.Skipping()) PrintAngleTable(f);
  }
  for (int t = 1; t <= c.texts && !f.Skipping(); ++t) {
    const std::string heading = "Text " + std::to_string(t);
    SetPrintStatus(heading);
    PageBreak(f);
    const std::string text = SampleText(c.textLength, t);
    PrintSectionHeading(f, heading, text.size());
    PrintWrappedText(f, text);
  }
}

}  // namespace app::testing
