// The main window with real chart windows: slots, the printing copy, a chart the
// records no longer hold, closing through the window and activating by a click.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/charts/chartwindow.h"
#include "app/main/mainwindow.h"
#include "app/main/tests/mainwindow_fixture.h"
#include "app/main/verozapp.h"
#include "model/persons.h"
#include "model/places.h"
#include "platform/base/datadir.h"
#include "platform/ui/application.h"
#include "platform/ui/messagebox.h"
#include "zerovez/kosmalib.h"

namespace app {
namespace {

class MainWindowChartsTest : public testing::MainWindowWithCharts {
 protected:
  void SetUp() override {
    MainWindowWithCharts::SetUp();
    ChartRecords records;
    records.FindPerson = [](std::string_view name, ChartPerson& p) {
      if (name.substr(0, 7) != "Muster,") return false;
      p.Name.Assign(name);
      p.BirthPlace.Assign("Bern");
      p.BirthDate = model::MakePackedDate(1964, 7, 21);
      p.BirthTime = model::MakePackedTime(12, 30);
      p.TimeKind = 1;
      return true;
    };
    records.FindPlace = [](std::string_view name, ChartPlace& place) {
      if (name != "Bern") return false;
      place.Name.Assign(name);
      place.Latitude = 46.95;
      place.Longitude = 7.44;
      place.GregorianSince = model::MakePackedDate(1582, 10, 15);
      place.NormalTimeSince = model::MakePackedDate(1894, 6, 1);
      place.NormMeridian = 15.0;
      place.PrevMeridian = 7.44;
      return true;
    };
    StartMainWindow(std::move(records));
  }
};

TEST_F(MainWindowChartsTest, TenChartWindowsAndTheEleventh) {
  for (int i = 1; i <= ChartSlotCount; ++i) {
    EXPECT_EQ(Natal("Muster, P" + std::to_string(i)), i);
    ASSERT_NE(Chart(i), nullptr) << i;
    EXPECT_EQ(Chart(i)->ChartNumber(), i);
    EXPECT_TRUE(Chart(i)->IsVisible());
  }
  EXPECT_TRUE(boxes.empty());
  platform::SendMessage(main, MsgChartActivated, 4, 0);
  EXPECT_EQ(Natal("Muster, Eleventh"), 5);
  ASSERT_NE(Chart(5), nullptr);
  EXPECT_EQ(Chart(5)->Person1().Name.Str(), "Muster, Eleventh");
  EXPECT_EQ(Chart(4)->Person1().Name.Str(), "Muster, P4");
  EXPECT_EQ(Chart(6)->Person1().Name.Str(), "Muster, P6");
  EXPECT_EQ(main->CurrentSlot, 5);
}

TEST_F(MainWindowChartsTest, ThePrintingCopyLeavesTheSlotsAlone) {
  Natal("Muster, A");
  Natal("Muster, B");
  platform::SendMessage(main, MsgChartActivated, 1, 0);
  ChartWindow* copy = MakeChartWindow(main, PrintingChartNumber, ChartRadix, "Muster, B", "",
                                      platform::KitDate{}, true);
  ASSERT_NE(copy, nullptr);
  copy->Dispose();
  EXPECT_EQ(main->CurrentSlot, 1);
  EXPECT_NE(Chart(1), nullptr);
  EXPECT_NE(Chart(2), nullptr);
}

TEST_F(MainWindowChartsTest, AChartOfAPersonNoLongerStoredFreesItsSlotAndSaysSo) {
  Natal("Muster, A");
  EXPECT_EQ(Natal("Gone, Nobody"), 2);
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(main->ChartSlots[2], nullptr);
  EXPECT_EQ(main->CurrentChart(), nullptr);
  // The next chart takes the free slot.
  EXPECT_EQ(Natal("Muster, B"), 2);
  EXPECT_NE(main->CurrentChart(), nullptr);
}

TEST_F(MainWindowChartsTest, ClosingAndClickingChartWindows) {
  for (int i = 1; i <= 4; ++i) Natal("Muster, P" + std::to_string(i));
  // A click in a chart makes it the current one.
  Chart(2)->Click({1, 1});
  for (int i = 0; i < 20 && main->CurrentSlot != 2; ++i) platform::PumpMessages();
  EXPECT_EQ(main->CurrentSlot, 2);
  // The user closes the current chart through its window.
  platform::SendMessage(Chart(2), platform::WM_CLOSE, 0, 0);
  for (int i = 0; i < 20 && main->ChartSlots[2] != nullptr; ++i) QApplication::processEvents();
  EXPECT_EQ(main->ChartSlots[2], nullptr);
  EXPECT_EQ(main->CurrentSlot, 4);
}

// Lets queued messages and Qt's events run, as building a text does.
void Pump() {
  for (int i = 0; i < 20; ++i) {
    QApplication::processEvents();
    while (platform::PendingMessages() > 0) platform::PumpMessages();
  }
}

// Clicks the middle of the Sun's glyph of a chart drawn as its paint draws it.
void ClickTheSun(ChartWindow& chart) {
  chart.Widget()->grab();
  const platform::RECT client = chart.GetClientRect();
  const model::Horoscope& h = *chart.Horoscope1();
  const double scale = std::min(client.right, client.bottom) / 20000.0;
  chart.Click({static_cast<int>((h.PlanetX[0] + 200) * scale),
               static_cast<int>(client.bottom - (h.PlanetY[0] - 480) * scale)});
}

TEST_F(MainWindowChartsTest, AChartEndedDuringItsClickLivesUntilTheClickReturns) {
  // What the main window does while the clicked chart builds its text.
  struct Case {
    const char* what;
    std::function<void(MainWindow&)> during;
    bool slotGivenUp;
  };
  const Case cases[] = {
      {"rebuild", [](MainWindow& w) { w.RebuildCurrentChart(); }, true},
      {"slot reused",
       [](MainWindow& w) {
         for (int i = 0; i < ChartSlotCount; ++i)
           w.OpenChart(ChartRadix, "Muster, N" + std::to_string(i), "", {}, false);
       },
       true},
      {"exit", [](MainWindow& w) { platform::SendMessage(&w, platform::WM_COMMAND, CmdExit, 0); },
       false},
  };
  for (const Case& c : cases) {
    for (int slot = 1; slot <= ChartSlotCount; ++slot) DisposeChartWindow(main->ChartSlots[slot]);
    Pump();
    Natal("Muster, Anna");
    ChartWindow* chart = Chart(1);
    ASSERT_NE(chart, nullptr) << c.what;
    // Ten charts, the clicked one current, so that the next one reuses its slot.
    if (std::string(c.what) == "slot reused") {
      for (int i = 2; i <= ChartSlotCount; ++i) Natal("Muster, P" + std::to_string(i));
      platform::SendMessage(main, MsgChartActivated, ChartSlotCount, 0);
    } else {
      platform::SendMessage(main, MsgChartActivated, 1, 0);
    }
    int texts = 0;
    bool alive = false, intact = false, inSlot = true;
    ChartPopups popups;
    popups.ShowDataBox = [&](ChartWindow& w, model::Horoscope* h1, model::Horoscope*, std::uint8_t,
                             int) {
      ++texts;
      c.during(*main);
      Pump();
      // The data set read as the text builder reads it once messages have run
      // (freed, AddressSanitizer reports it here).
      const bool read = h1->Name.Str() == "Muster, Anna" && h1->Valid();
      alive = platform::IsWindow(&w);
      intact = read && alive && w.Horoscope1() == h1 && w.Person1().Name.Str() == "Muster, Anna";
      // A chart freed here could leave its address to the new one in its slot.
      inSlot =
          std::find(main->ChartSlots.begin(), main->ChartSlots.end(), &w) != main->ChartSlots.end();
    };
    SetChartPopups(popups);
    ClickTheSun(*chart);
    SetChartPopups({});
    ASSERT_EQ(texts, 1) << c.what;
    EXPECT_TRUE(alive) << c.what;
    EXPECT_TRUE(intact) << c.what;
    EXPECT_EQ(inSlot, !c.slotGivenUp) << c.what;
    Pump();
    ASSERT_TRUE(platform::IsWindow(main)) << c.what;
    if (c.slotGivenUp) {
      // Gone once its click returned; its slot holds the new chart.
      EXPECT_FALSE(platform::IsWindow(chart)) << c.what;
      ASSERT_NE(Chart(1), nullptr) << c.what;
      EXPECT_NE(Chart(1), chart) << c.what;
    }
  }
}

TEST_F(MainWindowChartsTest, RebuildingKeepsKindPersonsAndSlot) {
  Natal("Muster, A");
  main->OpenChart(ChartSynastry, "Muster, Him", "Muster, Her", platform::KitDate{}, true);
  Natal("Muster, C");
  platform::SendMessage(main, MsgChartActivated, 2, 0);
  main->RebuildCurrentChart();
  ASSERT_NE(Chart(2), nullptr);
  EXPECT_EQ(main->CurrentSlot, 2);
  EXPECT_EQ(Chart(2)->Kind(), ChartSynastry);
  EXPECT_EQ(Chart(2)->Person1().Name.Str(), "Muster, Him");
  EXPECT_EQ(Chart(2)->Person2().Name.Str(), "Muster, Her");
  EXPECT_TRUE(Chart(2)->BlackWhite());
  EXPECT_NE(Chart(1), nullptr);
  EXPECT_NE(Chart(3), nullptr);
}

TEST_F(MainWindowChartsTest, TheDataSetsFollowTheCurrentChartAndTheHouseSystem) {
  main->ComputeHoroscopes();
  EXPECT_EQ(main->Horoscope1, nullptr);  // empty birth date and time
  model::PersonBuffer.Name.Assign("Muster, Anna");
  model::PersonBuffer.BirthPlace.Assign("Bern");
  model::PersonBuffer.BirthDate = model::MakePackedDate(1964, 7, 21);
  model::PersonBuffer.BirthTime = model::MakePackedTime(12, 30);
  model::PersonBuffer.TimeKind = 1;
  model::PlaceBuffer.Name.Assign("Bern");
  model::PlaceBuffer.Latitude = 46.95;
  model::PlaceBuffer.Longitude = 7.44;
  model::PlaceBuffer.GregorianSince = model::MakePackedDate(1582, 10, 15);
  model::PlaceBuffer.NormalTimeSince = model::MakePackedDate(1894, 6, 1);
  model::PlaceBuffer.NormMeridian = 15.0;
  model::PlaceBuffer.PrevMeridian = 7.44;
  Natal("Muster, Anna");
  platform::SendMessage(main, platform::WM_COMMAND, CmdHouseSystem + 0, 0);
  ASSERT_NE(main->Horoscope1, nullptr);
  EXPECT_EQ(main->Horoscope1->OrbKind, 1);
  EXPECT_EQ(main->Horoscope1->Name.Str(), "Muster, Anna");
  EXPECT_EQ(main->Horoscope1->GregFlag, 1);
  const auto placidus = main->Horoscope1->Cusp;
  const auto chartCusps = Chart(1)->Horoscope1()->Cusp;
  platform::SendMessage(main, platform::WM_COMMAND, CmdHouseSystem + 5, 0);
  ASSERT_NE(main->Horoscope1, nullptr);
  EXPECT_NE(main->Horoscope1->Cusp, placidus);
  // An open chart keeps its cusps until it is built again.
  EXPECT_EQ(Chart(1)->Horoscope1()->Cusp, chartCusps);
  model::PersonBuffer = model::PersonRecord{};
  model::PlaceBuffer = model::PlaceRecord{};
}

}  // namespace
}  // namespace app
