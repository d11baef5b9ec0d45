// The time of a natal report printed into a PDF file: page 1 with the wheel,
// the aspect grid and the element table, a page of tables, then evaluation
// texts up to 20 pages; the run from the printer entry to the finished file.
// The chart is a real data set, its positions from CALCSERV with the ephemeris
// files of the source tree. Prints the first (cold: fonts and glyphs loaded)
// and the second (warm) run. The report is kept in the file named by the first
// argument, if any.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/dialogs/kitcontrols.h"
#include "app/reports/natalpageone.h"
#include "app/reports/printprogress.h"
#include "app/reports/reportframe.h"
#include "app/reports/reporttables.h"
#include "model/horoscope.h"
#include "model/planetlibrary.h"
#include "model/settings.h"
#include "model/utilities.h"
#include "platform/base/datadir.h"
#include "platform/base/profile.h"
#include "platform/ui/printerdc.h"
#include "zerovez/kosmalib.h"

namespace {

constexpr int ReportPages = 20;

// Zurich, 7 March 1960, 14:30 normal time, Placidus houses.
model::Horoscope Natal() {
  std::string ephe = VEROZ_EPHE_SOURCE_DIR "/";
  SET_EPHE_PATH(ephe.data());
  return model::Horoscope("Muster, Hans", "Zurich", model::MakePackedDate(1960, 3, 7),
                          model::MakePackedTime(14, 30), model::TimeNormal, true, 15.0, 8.54, 47.38,
                          model::OrbNatal, model::Zerovez(), model::HousePlacidus);
}

// About 1,500 characters of words with a paragraph end every forty words.
std::string Text(int number) {
  std::string text;
  for (int i = 0; text.size() < 1500; ++i) {
    text += "Auswertung" + std::to_string(number) + static_cast<char>('a' + i % 26);
    text += i % 40 == 39 ? '\r' : ' ';
  }
  return text;
}

void Sections(app::ReportFrame& f) {
  app::PrintNatalChartPage(f, true);
  app::PrintNatalHeader(f);
  app::SetPrintStatus("Planetary Positions");
  app::PrintSectionHeading(f, "Planetary Positions", 0);
  app::PrintPlanetTable(f, 1);
  app::PrintAngleTable(f);
  for (int t = 1; f.PageNo < ReportPages && !f.Skipping(); ++t) {
    const std::string heading = "Section " + std::to_string(t);
    app::SetPrintStatus(heading);
    const std::string text = Text(t);
    app::PrintSectionHeading(f, heading, text.size());
    app::PrintWrappedText(f, text);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication qt(argc, argv);
  app::InitKitControls();
  QTemporaryDir dir;
  if (!dir.isValid()) return 1;
  platform::SetProgramDirectory(dir.path().toStdString());
  model::LoadSettings();
  model::InitDateTimeFormats();
  // report_bench [file.pdf]: the report is kept in the file given.
  const std::string pdf = argc > 1 ? std::string(argv[1]) : dir.path().toStdString() + "/natal.pdf";
  platform::WriteProfileString("windows", "device", ("PDF file,PDF," + pdf).c_str());

  model::PersonRecord person;
  model::ClearPersonRecord(person);
  person.Name.Assign("Muster, Hans");
  person.BirthPlace.Assign("Zurich");
  person.BirthDate = model::MakePackedDate(1960, 3, 7);
  person.BirthTime = model::MakePackedTime(14, 30);
  const model::Horoscope natal = Natal();
  if (!natal.Valid()) {
    std::printf("no positions: %s\n", natal.Error.c_str());
    return 1;
  }
  const app::ReportChart chart =
      app::MakeReportChart(app::ChartRadix, person, model::PersonRecord{}, natal, nullptr);
  app::ReportRequest request;
  request.UsesTexts = false;
  request.Sections = Sections;

  // The first run loads the fonts and glyphs; the second finds them loaded.
  const char* const runs[] = {"cold", "warm"};
  for (int run = 0; run < 2; ++run) {
    const auto start = std::chrono::steady_clock::now();
    const app::ReportOutcome outcome = app::RunReport(request, chart);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (outcome != app::ReportOutcome::Printed) {
      std::printf("the report did not print\n");
      return 1;
    }
    const std::string info = dir.path().toStdString() + "/info.txt";
    int pages = -1;
    if (std::system(("pdfinfo '" + pdf + "' > '" + info + "'").c_str()) == 0) {
      if (FILE* in = std::fopen(info.c_str(), "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, in) != nullptr)
          if (std::sscanf(line, "Pages: %d", &pages) == 1) break;
        std::fclose(in);
      }
    }
    std::printf("natal report to PDF, %s: %d pages in %.1f ms (target under 1000 ms)\n", runs[run],
                pages, ms);
  }
  return 0;
}
