// The chart data window, the aspectarian and the aspect tool window with the
// main window and real chart windows: which data sets they show, that they go
// with the window owning those data sets, the redraw after an aspect switch,
// their commands, and their placements and switches across a restart.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <string>

#include "app/charts/aspecttable.h"
#include "app/charts/aspecttool.h"
#include "app/charts/chartwindow.h"
#include "app/main/mainwindow.h"
#include "app/charts/planettable.h"
#include "app/main/tests/mainwindow_fixture.h"
#include "app/main/verozapp.h"
#include "model/aspects.h"
#include "model/persons.h"
#include "model/places.h"
#include "model/settings.h"
#include "platform/base/profile.h"
#include "platform/ui/application.h"
#include "platform/ui/menu.h"

namespace app {
namespace {

// Handling a Qt event can post a platform message and the other way round, so the two queues take
// turns. The inner loop empties the platform queue before Qt runs again, and ten rounds let such
// chains settle.
void Pump() {
  for (int i = 0; i < 10; ++i) {
    QApplication::processEvents();
    while (platform::PendingMessages() > 0) platform::PumpMessages();
  }
}

// The birth date in Born(), 1964, lies after both dates set below. PrevMeridian repeats the
// place's own longitude, 7.44.
model::PlaceRecord Bern() {
  model::PlaceRecord place;
  place.Name.Assign("Bern");
  place.Latitude = 46.95;
  place.Longitude = 7.44;
  place.GregorianSince = model::MakePackedDate(1582, 10, 15);
  place.NormalTimeSince = model::MakePackedDate(1894, 6, 1);
  place.NormMeridian = 15.0;
  place.PrevMeridian = 7.44;
  return place;
}

// Whatever the name, the birth data are the same, so two charts made from it differ in name alone.
// The tests therefore compare addresses of data sets, not their contents. BirthPlace must stay the
// name that the FindPlace lookup in Start() accepts.
model::PersonRecord Born(std::string_view name) {
  model::PersonRecord p;
  p.Name.Assign(name);
  p.BirthPlace.Assign("Bern");
  p.BirthDate = model::MakePackedDate(1964, 7, 21);
  p.BirthTime = model::MakePackedTime(12, 30);
  p.TimeKind = 1;
  return p;
}

// grab() renders the widget, so a call runs the window's paint code too. Some tests call this for
// that effect and drop the image. The window must exist, as the pointer is used unchecked.
QImage Picture(platform::Window* w) { return w->Widget()->grab().toImage(); }

// The environment variable holds the output path. When it is not set, nothing is grabbed or
// painted.
void SaveIfAsked(platform::Window* w, const char* variable) {
  if (const char* out = std::getenv(variable)) Picture(w).save(out);
}

// Each test begins with a running main window whose person and place lookups are answered from
// memory. The popups are reached through the shared OpenPopups, so Planets() and Aspects() look
// them up afresh at every call.
class PopupsTest : public testing::MainWindowWithCharts {
 protected:
  void SetUp() override {
    MainWindowWithCharts::SetUp();
    Start();
  }
  // Some tests fill these two global buffers. Emptying them keeps one test's person and place from
  // reaching the next.
  void TearDown() override {
    model::PersonBuffer = model::PersonRecord{};
    model::PlaceBuffer = model::PlaceRecord{};
    MainWindowWithCharts::TearDown();
  }
  // Kept apart from SetUp() so that Restart() gets a main window with the same lookups.
  void Start() {
    ChartRecords records;
    // Seven characters are compared, the comma included, so "Muster, Anna" and "Muster, Hans" are
    // both found. Another name returns false and leaves p untouched.
    records.FindPerson = [](std::string_view name, ChartPerson& p) {
      if (name.substr(0, 7) != "Muster,") return false;
      p = Born(name);
      return true;
    };
    records.FindPlace = [](std::string_view name, ChartPlace& place) {
      if (name != "Bern") return false;
      place = Bern();
      return true;
    };
    StartMainWindow(std::move(records));
  }
  // Replaces the main window without running the fixture's TearDown() and SetUp(), so the new
  // window starts from the profile the old one left behind.
  void Restart() {
    platform::DestroyWindow(main);
    main = nullptr;
    Start();
  }
  // A missing entry comes back as the empty default, which matches neither "on" nor "off".
  std::string ReadProfile(const char* section, const char* key) {
    char buffer[100];
    platform::GetPrivateProfileString(section, key, "", buffer, sizeof buffer,
                                      model::ProfilePath());
    return buffer;
  }
  // Null means that no popup is open or that the window is of another class, so one null check
  // covers both. A click or command can replace the popup, so don't keep the result across one.
  PlanetTable* Planets() const { return dynamic_cast<PlanetTable*>(OpenPopups.PlanetTable.Get()); }
  AspectTable* Aspects() const { return dynamic_cast<AspectTable*>(OpenPopups.AspectTable.Get()); }
};

TEST_F(PopupsTest, AChartShowsItsOwnDataSetsInBothPopups) {
  Natal("Muster, Anna");
  ASSERT_NE(Chart(1), nullptr);
  ASSERT_NE(Planets(), nullptr);
  ASSERT_NE(Aspects(), nullptr);
  EXPECT_EQ(Planets()->Parent(), Chart(1));
  EXPECT_EQ(Aspects()->Parent(), Chart(1));
  // The addresses are equal: the popup shows the chart's own data set, not a copy. That is why it
  // must not outlive the chart.
  EXPECT_EQ(Planets()->Horoscope1, Chart(1)->Horoscope1());
  EXPECT_EQ(Aspects()->Horoscope2, nullptr);
  Pump();
  SaveIfAsked(Planets(), "VEROZ_PLANETTABLE_PNG");
  SaveIfAsked(Aspects(), "VEROZ_ASPECTTABLE_PNG");

  // A transit chart shows two data sets; a click on the first chart brings its
  // own back.
  main->OpenChart(ChartTransit, "Muster, Anna", "Bern", platform::KitDate{24, 12, 2026}, false);
  // Opening the second chart moves both popups to it without a click.
  ASSERT_NE(Chart(2), nullptr);
  EXPECT_EQ(Aspects()->Parent(), Chart(2));
  EXPECT_EQ(Aspects()->Horoscope2, Chart(2)->Horoscope2());
  EXPECT_EQ(Planets()->Horoscope2, Chart(2)->Horoscope2());
  Pump();
  SaveIfAsked(Planets(), "VEROZ_PLANETTABLE2_PNG");
  SaveIfAsked(Aspects(), "VEROZ_ASPECTTABLE2_PNG");
  // Clicking the older chart hands the popups back and, as checked below, makes its slot the
  // current one.
  Chart(1)->Click({1, 1});
  Pump();
  EXPECT_EQ(Aspects()->Parent(), Chart(1));
  EXPECT_EQ(Planets()->Horoscope2, nullptr);
  EXPECT_EQ(main->CurrentSlot, 1);
}

TEST_F(PopupsTest, ClosingAChartTakesItsPopupsWithIt) {
  Natal("Muster, Anna");
  Natal("Muster, Hans");
  ASSERT_EQ(Aspects()->Parent(), Chart(2));
  // A QPointer turns null by itself when its widget is deleted, so the deletion can still be
  // checked after the raw pointer has gone stale.
  const QPointer<QWidget> table = Aspects()->Widget();
  DisposeChartWindow(Chart(2));
  // A repaint asked now finds no popup showing the closed chart's data sets.
  platform::SendMessage(main, MsgAspectsChanged, 0, 0);
  // Grabbing paints, so a popup left open would read the closed chart's data sets at this point.
  // The IsWindow() checks skip popups that are already gone.
  if (platform::IsWindow(OpenPopups.AspectTable.Get())) Picture(OpenPopups.AspectTable.Get());
  if (platform::IsWindow(OpenPopups.PlanetTable.Get())) Picture(OpenPopups.PlanetTable.Get());
  EXPECT_EQ(OpenPopups.PlanetTable.Get(), nullptr);
  EXPECT_EQ(OpenPopups.AspectTable.Get(), nullptr);
  Pump();
  // processEvents() leaves deferred deletions pending when called outside a running event loop, so
  // they are sent explicitly. Without this the widget could still exist at the check below.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(table.isNull());
  // The other chart's click shows its own again.
  Chart(1)->Click({1, 1});
  Pump();
  ASSERT_NE(Aspects(), nullptr);
  EXPECT_EQ(Aspects()->Horoscope1, Chart(1)->Horoscope1());
}

TEST_F(PopupsTest, RebuildingAChartGivesThePopupsTheNewDataSets) {
  Natal("Muster, Anna");
  // Paints the popup once with the old data sets before the rebuild replaces them.
  Picture(Aspects());
  main->RebuildCurrentChart();
  ASSERT_NE(Chart(1), nullptr);
  ASSERT_NE(Aspects(), nullptr);
  EXPECT_EQ(Aspects()->Horoscope1, Chart(1)->Horoscope1());
  EXPECT_EQ(Planets()->Horoscope1, Chart(1)->Horoscope1());
  Pump();
  // Painting reads the new chart's data sets.
  EXPECT_FALSE(Picture(Aspects()).isNull());
  EXPECT_FALSE(Picture(Planets()).isNull());
}

TEST_F(PopupsTest, TheMainWindowsRecomputationShowsItsOwnDataSets) {
  model::PersonBuffer = Born("Muster, Anna");
  model::PlaceBuffer = Bern();
  Natal("Muster, Anna");
  main->ComputeHoroscopes();
  ASSERT_NE(main->Horoscope1, nullptr);
  ASSERT_NE(Aspects(), nullptr);
  // The chart window is still open, yet the popups now belong to the main window, which owns the
  // data sets they show.
  EXPECT_EQ(Aspects()->Parent(), main);
  EXPECT_EQ(Aspects()->Horoscope1, main->Horoscope1.get());
  EXPECT_EQ(Planets()->Horoscope1, main->Horoscope1.get());
  // A new house system: new data sets, shown at once, the old ones gone.
  platform::SendMessage(main, platform::WM_COMMAND, CmdHouseSystem + model::HouseKoch, 0);
  // Horoscope1 is read through main again, since the command replaced the object and a pointer
  // taken earlier would be stale.
  EXPECT_EQ(Planets()->Horoscope1, main->Horoscope1.get());
  EXPECT_EQ(main->Horoscope1->HouseSystem, model::HouseKoch);
  Pump();
  EXPECT_FALSE(Picture(Planets()).isNull());
  platform::SendMessage(main, platform::WM_COMMAND, CmdHouseSystem + model::HousePlacidus, 0);
}

TEST_F(PopupsTest, CommandsCloseAndReopenTheDataWindows) {
  model::PersonBuffer = Born("Muster, Anna");
  model::PlaceBuffer = Bern();
  Natal("Muster, Anna");
  for (int command : {CmdChartData, CmdAspectarian}) {
    // Both names are references into OpenPopups, so every later read sees the state after the
    // latest message. Copies would keep the state from before the command.
    const platform::WindowRef& window =
        command == CmdChartData ? OpenPopups.PlanetTable : OpenPopups.AspectTable;
    const bool& enabled =
        command == CmdChartData ? OpenPopups.PlanetTableEnabled : OpenPopups.AspectTableEnabled;
    ASSERT_NE(window.Get(), nullptr) << command;
    platform::SendMessage(main, platform::WM_COMMAND, static_cast<platform::WPARAM>(command), 0);
    EXPECT_EQ(window.Get(), nullptr) << command;
    EXPECT_FALSE(enabled);
    EXPECT_FALSE(main->GetMenu()->IsChecked(command));
    // Switched off, a click on the chart opens nothing.
    Chart(1)->Click({1, 1});
    EXPECT_EQ(window.Get(), nullptr) << command;
    platform::SendMessage(main, platform::WM_COMMAND, static_cast<platform::WPARAM>(command), 0);
    EXPECT_TRUE(enabled);
    EXPECT_TRUE(main->GetMenu()->IsChecked(command));
    ASSERT_NE(window.Get(), nullptr) << command;
    // The chart owned this popup before. Reopened by the command, it belongs to the main window.
    EXPECT_EQ(window.Get()->Parent(), main);
    // While a long operation holds the record files, the switch does nothing.
    main->Ready = false;
    platform::SendMessage(main, platform::WM_COMMAND, static_cast<platform::WPARAM>(command), 0);
    EXPECT_NE(window.Get(), nullptr) << command;
    EXPECT_TRUE(enabled);
    // Must be set back before the next pass, or the second command would be ignored.
    main->Ready = true;
  }
}

TEST_F(PopupsTest, ClosingAPopupThroughItsSystemMenuLeavesItSwitchedOn) {
  Natal("Muster, Anna");
  ASSERT_NE(Aspects(), nullptr);
  // close() on the top-level widget takes the path of a user closing the window. Unlike the menu
  // command, it leaves the switch and the menu's check mark on, so the next click on the chart
  // reopens the popup.
  Aspects()->Widget()->window()->close();
  Planets()->Widget()->window()->close();
  Pump();
  EXPECT_EQ(OpenPopups.AspectTable.Get(), nullptr);
  EXPECT_EQ(OpenPopups.PlanetTable.Get(), nullptr);
  EXPECT_TRUE(OpenPopups.AspectTableEnabled);
  EXPECT_TRUE(main->GetMenu()->IsChecked(CmdAspectarian));
  Chart(1)->Click({1, 1});
  EXPECT_NE(OpenPopups.AspectTable.Get(), nullptr);
  EXPECT_NE(OpenPopups.PlanetTable.Get(), nullptr);
}

TEST_F(PopupsTest, TogglingAnAspectRedrawsTheChartAndTheAspectarian) {
  ASSERT_NE(OpenPopups.AspectToolbox.Get(), nullptr);  // opened at start by its switch
  auto* palette = dynamic_cast<AspectToolbox*>(OpenPopups.AspectToolbox.Get());
  ASSERT_NE(palette, nullptr);
  Natal("Muster, Anna");
  Chart(1)->ShowWindow(platform::SW_SHOWNORMAL);
  Pump();
  // An aspect switched on that the chart has.
  const model::Horoscope& h = *Chart(1)->Horoscope1();
  const model::PlanetArray none{};
  int aspect = 0;
  // Tries each pair of the 11 planets once, 55 at most. Both loops test aspect == 0, so the first
  // hit ends the inner and the outer one.
  for (int i = 0; i < 11 && aspect == 0; ++i)
    for (int j = i + 1; j < 11 && aspect == 0; ++j)
      aspect = model::AspectBetween(1, i, j, h.Lon, none);
  ASSERT_NE(aspect, 0);
  const QImage chartBefore = Picture(Chart(1));
  const QImage tableBefore = Picture(Aspects());
  SaveIfAsked(palette, "VEROZ_PALETTE_PNG");

  const platform::RECT r = palette->GetClientRect();
  // The palette is a grid of three columns and four rows, with aspects numbered from 1. Aspect 5
  // gives column 4 % 3 = 1 and row 4 / 3 = 1, and the click goes to the middle of that cell.
  const int w = r.right / 3, hgt = r.bottom / 4;
  const QPoint button(((aspect - 1) % 3) * w + w / 2, ((aspect - 1) / 3) * hgt + hgt / 2);
  QTest::mouseClick(palette->Widget(), Qt::LeftButton, {}, button);
  Pump();
  EXPECT_FALSE(model::Settings.AspectSwitches[static_cast<std::size_t>(aspect)]);
  EXPECT_NE(Picture(Chart(1)), chartBefore);
  EXPECT_NE(Picture(Aspects()), tableBefore);

  // Back on: the pictures of before.
  QTest::mouseClick(palette->Widget(), Qt::LeftButton, {}, button);
  Pump();
  EXPECT_TRUE(model::Settings.AspectSwitches[static_cast<std::size_t>(aspect)]);
  // The images must match pixel for pixel, which also requires that the window sizes stay the same
  // between the grabs.
  EXPECT_EQ(Picture(Chart(1)), chartBefore);
  EXPECT_EQ(Picture(Aspects()), tableBefore);
}

TEST_F(PopupsTest, ThePalettesHintsShowInTheStatusBar) {
  ASSERT_NE(OpenPopups.AspectToolbox.Get(), nullptr);
  QWidget* palette = OpenPopups.AspectToolbox.Get()->Widget();
  const platform::RECT r = OpenPopups.AspectToolbox.Get()->GetClientRect();
  // Aspect 4 is the first cell of the second row. In a client area of 90 by 120 the point is x =
  // 90 / 3 / 2 = 15, y = 30 + 15 = 45.
  const QPoint trine(r.right / 3 / 2, r.bottom / 4 + r.bottom / 8);  // cell 4
  // The event is built by hand with no button pressed and sent straight to the widget, so the real
  // pointer's position does not matter.
  QMouseEvent move(QEvent::MouseMove, QPointF(trine), QPointF(palette->mapToGlobal(trine)),
                   Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(palette, &move);
  Pump();
  EXPECT_EQ(main->HintText(), "Trine (120\xB0) on/off");
}

TEST_F(PopupsTest, PlacementsAndSwitchesLastAcrossARestart) {
  Natal("Muster, Anna");
  ASSERT_NE(Aspects(), nullptr);
  // The two popups get different positions and sizes, so placements stored under each other's name
  // would show.
  Aspects()->MoveWindow(300, 200, 320, 380, true);
  Planets()->MoveWindow(40, 60, 360, 300, true);
  Pump();
  platform::WindowPos aspects{}, planets{};
  // The placements are read back from the windows, and these values, not the numbers passed to
  // MoveWindow(), are compared after the restart.
  ASSERT_TRUE(Aspects()->GetWindowPlacement(aspects));
  ASSERT_TRUE(Planets()->GetWindowPlacement(planets));
  Restart();
  EXPECT_EQ(ReadProfile("ChildWindows", "AspectTable"), "on");
  EXPECT_EQ(ReadProfile("ChildWindows", "PlanetTable"), "on");
  EXPECT_TRUE(main->GetMenu()->IsChecked(CmdAspectarian));
  EXPECT_TRUE(main->GetMenu()->IsChecked(CmdChartData));
  // They come back with the next chart, where they were.
  EXPECT_EQ(OpenPopups.AspectTable.Get(), nullptr);
  // The stored switch alone opens nothing at the start; a chart has to supply the data sets first.
  Natal("Muster, Anna");
  ASSERT_NE(Aspects(), nullptr);
  platform::WindowPos pos{};
  ASSERT_TRUE(Aspects()->GetWindowPlacement(pos));
  EXPECT_EQ(pos, aspects);
  ASSERT_TRUE(Planets()->GetWindowPlacement(pos));
  EXPECT_EQ(pos, planets);

  // Switched off by their commands: off after the next restart.
  platform::SendMessage(main, platform::WM_COMMAND, CmdAspectarian, 0);
  // Only the aspectarian was switched off, so the two entries must now differ: each switch is
  // stored on its own.
  Restart();
  EXPECT_EQ(ReadProfile("ChildWindows", "AspectTable"), "off");
  EXPECT_EQ(ReadProfile("ChildWindows", "PlanetTable"), "on");
  EXPECT_FALSE(OpenPopups.AspectTableEnabled);
  EXPECT_FALSE(main->GetMenu()->IsChecked(CmdAspectarian));
  Natal("Muster, Anna");
  EXPECT_EQ(OpenPopups.AspectTable.Get(), nullptr);
  EXPECT_NE(OpenPopups.PlanetTable.Get(), nullptr);
}

}  // namespace
}  // namespace app
