// The ground of the main window tests: the Qt application, a program directory
// of the test's own and a fixed screen size.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <string>
#include <vector>

#include "app/charts/chartwindow.h"
#include "app/main/mainwindow.h"
#include "app/tests/appqt.h"
#include "app/main/verozapp.h"
#include "model/persons.h"
#include "model/places.h"
#include "platform/base/datadir.h"
#include "platform/ui/messagebox.h"
#include "zerovez/kosmalib.h"

namespace app::testing {

class MainWindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApp();
    ASSERT_TRUE(dir_.isValid());
    platform::SetProgramDirectory(dir_.path().toStdString());
    ScreenWidth = 1200;
    ScreenHeight = 900;
  }
  void TearDown() override {
    platform::SetMessageBoxAnswer({});
    platform::SetProgramDirectory("");
  }

  // Answers every message box with OK and keeps its text in boxes.
  void RecordBoxes() {
    platform::SetMessageBoxAnswer([this](const platform::MessageBoxRequest& r) {
      boxes.push_back(r.text);
      return platform::IDOK;
    });
  }

  QTemporaryDir dir_;
  std::vector<std::string> boxes;
};

// A main window whose charts find their persons and places through records,
// with the planet library reading the source tree's ephemeris files.
class MainWindowWithCharts : public MainWindowFixture {
 protected:
  void StartMainWindow(ChartRecords records) {
    static char ephe[] = VEROZ_SOURCE_DIR "/zerovez/ephe/";
    SET_EPHE_PATH(ephe);
    SetChartRecords(std::move(records));
    RecordBoxes();
    main = new MainWindow(nullptr, ProgramTitle);
    ASSERT_TRUE(main->Create());
  }
  void TearDown() override {
    platform::DestroyWindow(main);
    SetChartRecords({});
    MainWindowFixture::TearDown();
  }

  ChartWindow* Chart(int slot) const { return dynamic_cast<ChartWindow*>(main->ChartSlots[slot]); }
  int Natal(const std::string& name) {
    return main->OpenChart(ChartRadix, name, "", platform::KitDate{1, 1, 2000}, false);
  }

  MainWindow* main = nullptr;
};

// Stores a person born at noon on the date at a place at 47 N, 8 E (Gregorian,
// zone meridian 15 E from 1894 on) in the persons and places files of the
// current folder; the record engine runs. Both files are left closed.
inline void StoreBirth(const std::string& person, const std::string& place, int year, int month,
                       int day) {
  model::PlaceRecord p;
  model::ClearPlaceRecord(p);
  p.Name.Assign(place);
  p.Latitude = 47.0;
  p.Longitude = 8.0;
  p.NormalTimeSince = model::MakePackedDate(1894, 6, 1);
  p.PrevMeridian = 8.0;
  model::OpenPlaceFile();
  model::StorePlace(p);
  model::ClosePlaceFile();
  model::PersonRecord r;
  model::ClearPersonRecord(r);
  r.Name.Assign(person);
  r.BirthPlace.Assign(place);
  r.BirthDate = model::MakePackedDate(year, month, day);
  r.BirthTime = model::MakePackedTime(12, 0);
  model::OpenPersonFile();
  model::StorePerson(r);
  model::ClosePersonFile();
}

}  // namespace app::testing
