// The main window and its charts reading the persons and places files of a data
// folder: natal charts through the stored records, and the partner's data set.
#include <gtest/gtest.h>

#include <QDir>
#include <string>
#include <vector>

#include "app/charts/chartwindow.h"
#include "app/main/mainwindow.h"
#include "app/lists/recordlookup.h"
#include "app/main/tests/mainwindow_fixture.h"
#include "engine/dbinterface.h"
#include "engine/error_state.h"
#include "model/persons.h"
#include "model/places.h"
#include "platform/ui/messagebox.h"
#include "zerovez/kosmalib.h"

namespace app {
namespace {

class MainWindowRecordsTest : public testing::MainWindowWithCharts {
 protected:
  void SetUp() override {
    MainWindowWithCharts::SetUp();
    kept_ = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir_.path()));
    engine::DbInit(0, 1 << 22, 0);
    ASSERT_TRUE(engine::DbOk);
    testing::StoreBirth("Muster, Hans", "Bern", 1964, 7, 21);
    testing::StoreBirth("Muster, Anna", "Zuerich", 1966, 3, 2);
    StartMainWindow(RecordFileChartRecords());
  }
  void TearDown() override {
    platform::DestroyWindow(main);
    main = nullptr;
    model::ClosePersonFile();
    model::ClosePlaceFile();
    engine::DbExit();
    QDir::setCurrent(kept_);
    MainWindowWithCharts::TearDown();
  }

  QString kept_;
};

TEST_F(MainWindowRecordsTest, ANatalChartReadsItsPersonAndPlaceAndLeavesTheFilesClosed) {
  const int slot = Natal("Muster, Hans");
  ASSERT_NE(Chart(slot), nullptr);
  EXPECT_EQ(Chart(slot)->Person1().Name.Str(), "Muster, Hans");
  ASSERT_NE(Chart(slot)->Horoscope1(), nullptr);
  EXPECT_TRUE(Chart(slot)->Horoscope1()->Valid());
  EXPECT_NEAR(static_cast<double>(Chart(slot)->Horoscope1()->Latitude), 47.0, 1e-9);
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  EXPECT_FALSE(model::PersonFileOpen);
  EXPECT_FALSE(model::PlaceFileOpen);
}

TEST_F(MainWindowRecordsTest, AFileOpenBeforeTheLookUpStaysOpen) {
  model::OpenPersonFile();
  ASSERT_TRUE(model::PersonFileOpen);
  model::PersonRecord rec;
  EXPECT_TRUE(LookUpPerson("Muster, Anna", rec));
  EXPECT_EQ(rec.BirthPlace.Str(), "Zuerich");
  EXPECT_TRUE(model::PersonFileOpen);
  EXPECT_FALSE(LookUpPerson("Niemand, Nie", rec));
  EXPECT_EQ(rec.Name.Str(), "Muster, Anna");
  EXPECT_TRUE(model::PersonFileOpen);
  model::PlaceRecord place;
  EXPECT_FALSE(LookUpPlace("Basel", place));
  EXPECT_FALSE(model::PlaceFileOpen);
}

TEST_F(MainWindowRecordsTest, APersonNotStoredOpensNoChart) {
  const int slot = Natal("Niemand, Nie");
  EXPECT_EQ(main->ChartSlots[slot], nullptr);
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_FALSE(model::PersonFileOpen);
  EXPECT_FALSE(model::PlaceFileOpen);
}

// The partner of a synastry and the partner's birthplace come into the buffers;
// the second data set uses the orb kind after the chart kind.
TEST_F(MainWindowRecordsTest, ThePartnersDataSetComesFromTheRecordFiles) {
  ASSERT_TRUE(LookUpPerson("Muster, Hans", model::PersonBuffer));
  ASSERT_TRUE(LookUpPlace("Bern", model::PlaceBuffer));
  main->ChartKind = ChartSynastry;
  main->Name2.Assign("Muster, Anna");
  main->ComputeHoroscopes();
  ASSERT_NE(main->Horoscope1, nullptr);
  EXPECT_EQ(main->Horoscope1->Name.Str(), "Muster, Hans");
  ASSERT_NE(main->Horoscope2, nullptr);
  EXPECT_EQ(main->Horoscope2->Name.Str(), "Muster, Anna");
  EXPECT_EQ(main->Horoscope2->OrbKind, ChartSynastry + 1);
  EXPECT_EQ(model::PersonBuffer.Name.Str(), "Muster, Anna");
  EXPECT_EQ(model::PlaceBuffer.Name.Str(), "Zuerich");
  EXPECT_FALSE(model::PersonFileOpen);
  EXPECT_FALSE(model::PlaceFileOpen);

  // A partner the files do not hold leaves no second data set.
  main->Name2.Assign("Niemand, Nie");
  main->ComputeHoroscopes();
  EXPECT_NE(main->Horoscope1, nullptr);
  EXPECT_EQ(main->Horoscope2, nullptr);

  // A natal chart keeps the second data set as it is.
  main->Name2.Assign("Muster, Hans");
  main->ComputeHoroscopes();
  ASSERT_NE(main->Horoscope2, nullptr);
  main->ChartKind = ChartRadix;
  const model::Horoscope* kept = main->Horoscope2.get();
  main->ComputeHoroscopes();
  EXPECT_EQ(main->Horoscope2.get(), kept);
  EXPECT_TRUE(boxes.empty()) << boxes.front();
}

}  // namespace
}  // namespace app
