// The main window and its charts reading the persons and places files of a data
// folder: natal charts through the stored records, and the partner's data set.
#include <gtest/gtest.h>

#include <QDir>
#include <string>
#include <vector>

#include "app/charts/chartwindow.h"
#include "app/main/maincommands.h"
#include "app/main/mainwindow.h"
#include "app/lists/recordlookup.h"
#include "app/main/tests/mainwindow_fixture.h"
#include "engine/dbinterface.h"
#include "engine/error_state.h"
#include "model/persons.h"
#include "model/places.h"
#include "model/settings.h"
#include "platform/ui/messagebox.h"
#include "zerovez/kosmalib.h"

namespace app {
namespace {

// Runs real charts over record files in the test's temporary directory. The current folder belongs
// to the whole process, so it is kept before the change and put back at the end.
class MainWindowRecordsTest : public testing::MainWindowWithCharts {
 protected:
  void SetUp() override {
    MainWindowWithCharts::SetUp();
    kept_ = QDir::currentPath();
    // StoreBirth writes into the current folder and needs the record engine running, so the folder
    // change and DbInit both come before it. The window starts last, when both births are on file.
    ASSERT_TRUE(QDir::setCurrent(dir_.path()));
    engine::DbInit(0, 1 << 22, 0);
    ASSERT_TRUE(engine::DbOk);
    testing::StoreBirth("Muster, Hans", "Bern", 1964, 7, 21);
    testing::StoreBirth("Muster, Anna", "Zuerich", 1966, 3, 2);
    StartMainWindow(RecordFileChartRecords());
  }
  // The window goes first, then the files are closed, and only then does the engine end. The old
  // folder comes back before dir_ is destroyed with the fixture and removes its directory.
  void TearDown() override {
    platform::DestroyWindow(main);
    // The base TearDown passes main to DestroyWindow again, so it must not still point at the
    // window already gone.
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
  // 47.0 is the latitude StoreBirth gave the place, so finding it here shows that the chart got
  // from the person to the place record.
  EXPECT_NEAR(static_cast<double>(Chart(slot)->Horoscope1()->Latitude), 47.0, 1e-9);
  // GoogleTest evaluates the streamed text only when the check fails, so front() is not called on
  // an empty vector.
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  EXPECT_FALSE(model::PersonFileOpen);
  EXPECT_FALSE(model::PlaceFileOpen);
}

// A look-up leaves a file as it found it: the person file, opened here, stays open after a hit and
// after a miss, while the place file, closed before, is closed afterwards.
TEST_F(MainWindowRecordsTest, AFileOpenBeforeTheLookUpStaysOpen) {
  model::OpenPersonFile();
  ASSERT_TRUE(model::PersonFileOpen);
  model::PersonRecord rec;
  EXPECT_TRUE(LookUpPerson("Muster, Anna", rec));
  EXPECT_EQ(rec.BirthPlace.Str(), "Zuerich");
  EXPECT_TRUE(model::PersonFileOpen);
  EXPECT_FALSE(LookUpPerson("Niemand, Nie", rec));
  // A miss must not touch the caller's record: Anna from the hit before is still in it.
  EXPECT_EQ(rec.Name.Str(), "Muster, Anna");
  EXPECT_TRUE(model::PersonFileOpen);
  model::PlaceRecord place;
  EXPECT_FALSE(LookUpPlace("Basel", place));
  EXPECT_FALSE(model::PlaceFileOpen);
}

TEST_F(MainWindowRecordsTest, APersonNotStoredOpensNoChart) {
  // OpenChart returns a slot number for the failed chart too, so success has to be read from
  // ChartSlots, not from the result.
  const int slot = Natal("Niemand, Nie");
  EXPECT_EQ(main->ChartSlots[slot], nullptr);
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_FALSE(model::PersonFileOpen);
  EXPECT_FALSE(model::PlaceFileOpen);
}

// The data windows show the current chart's persons at its places, whatever the
// choose dialogs left in the record buffers; the buffers stay as they left them.
// The dialogs stand in as they end: the partner dialog with HIM and his
// birthplace in the buffers, the transit dialog with the place it last showed.
class ChartDataSetsTest : public MainWindowRecordsTest {
 protected:
  void SetUp() override {
    MainWindowRecordsTest::SetUp();
    model::PlaceRecord far;
    model::ClearPlaceRecord(far);
    far.Name.Assign("Tokio");
    far.Latitude = 35.7;
    far.Longitude = 139.7;
    model::OpenPlaceFile();
    model::StorePlace(far);
    model::ClosePlaceFile();
    // This kept_ hides the QString of the same name in the base class. Each TearDown restores its
    // own: the dialogs first, then the folder.
    kept_ = Targets();
    Targets().RunPartnerDialog = [](platform::Window*, CommandTargets::Name& him,
                                    CommandTargets::Name& her) {
      him.Assign("Muster, Hans");
      her.Assign("Muster, Anna");
      // The second look-up needs the BirthPlace the first has just put in PersonBuffer; && keeps
      // that order and skips the place when the person is not found.
      return LookUpPerson(him.View(), model::PersonBuffer) &&
             LookUpPlace(model::PersonBuffer.BirthPlace.View(), model::PlaceBuffer);
    };
    Targets().RunRadixDialog = [](platform::Window*, CommandTargets::Name& name) {
      return LookUpPerson(name.View(), model::PersonBuffer) &&
             LookUpPlace(model::PersonBuffer.BirthPlace.View(), model::PlaceBuffer);
    };
    Targets().RunTransitDialog = [](platform::Window*, CommandTargets::Name& name,
                                    CommandTargets::Name& place, platform::KitDate&) {
      place.Assign("Tokio");
      return LookUpPerson(name.View(), model::PersonBuffer) &&
             LookUpPlace("Tokio", model::PlaceBuffer);
    };
  }
  void TearDown() override {
    Targets() = kept_;
    MainWindowRecordsTest::TearDown();
  }
  void Command(int id) { platform::SendMessage(main, platform::WM_COMMAND, id, 0); }
  static std::string Names(const model::Horoscope* h) {
    return h == nullptr ? "-" : h->Name.Str() + " at " + h->Place.Str();
  }

  CommandTargets kept_;
};

TEST_F(ChartDataSetsTest, TheDataWindowsShowTheCurrentChartsPersonsAndPlaces) {
  Command(CmdSynastry);
  ASSERT_NE(Chart(1), nullptr);
  for (int system : {0, 5}) {
    Command(CmdHouseSystem + system);
    EXPECT_EQ(Names(main->Horoscope1.get()), "Muster, Hans at Bern") << system;
    EXPECT_EQ(Names(main->Horoscope2.get()), "Muster, Anna at Zuerich") << system;
    ASSERT_NE(main->Horoscope2, nullptr);
    EXPECT_EQ(main->Horoscope2->OrbKind, ChartSynastry + 1);
    EXPECT_EQ(main->Horoscope2->HouseSystem, system);
  }
  // Anna was reckoned as the second data set in both rounds, yet the shared buffers still hold
  // what the partner dialog left there.
  EXPECT_EQ(model::PersonBuffer.Name.Str(), "Muster, Hans");
  EXPECT_EQ(model::PlaceBuffer.Name.Str(), "Bern");

  // A natal chart after the synastry has one data set.
  main->Name1.Assign("Muster, Anna");
  model::PersonBuffer.Name.Assign("Muster, Anna");
  Command(CmdNatalChart);
  ASSERT_NE(Chart(2), nullptr);
  Command(CmdHouseSystem + 1);
  EXPECT_EQ(Names(main->Horoscope1.get()), "Muster, Anna at Zuerich");
  EXPECT_EQ(main->Horoscope2, nullptr);

  // The transit dialog ends with another place in the buffer; the natal chart of
  // Anna made current again is still reckoned at her birthplace.
  Command(CmdTransits);
  ASSERT_NE(Chart(3), nullptr);
  EXPECT_EQ(model::PlaceBuffer.Name.Str(), "Tokio");
  platform::SendMessage(main, MsgChartActivated, 2, 0);
  Command(CmdHouseSystem + 0);
  ASSERT_NE(main->Horoscope1, nullptr);
  // Her birthplace lies at 8.0; Tokio from the buffer would give 139.7.
  EXPECT_NEAR(static_cast<double>(main->Horoscope1->Longitude), 8.0, 1e-9);
  EXPECT_EQ(main->Horoscope1->HouseSystem, 0);
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  EXPECT_FALSE(model::PersonFileOpen);
  EXPECT_FALSE(model::PlaceFileOpen);
}

TEST_F(ChartDataSetsTest, TheExitKeepsThePersonChosenNotThePartner) {
  Command(CmdSynastry);
  Command(CmdHouseSystem + 0);
  Command(CmdHouseSystem + 1);
  platform::DestroyWindow(main);
  main = nullptr;
  EXPECT_EQ(model::ReadStringSetting("Astrology", "DefaultName", "", 30), "Muster, Hans");
  EXPECT_EQ(model::ReadStringSetting("Astrology", "DefaultPlace", "", 30), "Bern");
}

// With no chart open the person comes from PersonBuffer. The place must come from her record's
// BirthPlace, since PlaceBuffer says Tokio and has to stay so.
TEST_F(ChartDataSetsTest, WithoutAChartTheyShowThePersonLastChosenAtItsBirthplace) {
  ASSERT_TRUE(LookUpPerson("Muster, Anna", model::PersonBuffer));
  ASSERT_TRUE(LookUpPlace("Tokio", model::PlaceBuffer));
  main->ComputeHoroscopes();
  EXPECT_EQ(Names(main->Horoscope1.get()), "Muster, Anna at Zuerich");
  ASSERT_NE(main->Horoscope1, nullptr);
  EXPECT_NEAR(static_cast<double>(main->Horoscope1->Longitude), 8.0, 1e-9);
  EXPECT_EQ(main->Horoscope2, nullptr);
  EXPECT_EQ(model::PlaceBuffer.Name.Str(), "Tokio");
}

}  // namespace
}  // namespace app
