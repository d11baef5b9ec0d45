#include <gtest/gtest.h>

#include <algorithm>

#include <QMenuBar>

#include <QAction>

#include <QApplication>
#include <QDate>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QTemporaryDir>
#include <QWidget>
#include <vector>

#include "app/main/mainwindow.h"
#include "app/main/tests/mainwindow_fixture.h"
#include "app/main/verozapp.h"
#include "model/persons.h"
#include "model/places.h"
#include "model/settings.h"
#include "platform/base/datadir.h"
#include "platform/base/profile.h"
#include "platform/ui/dialog.h"
#include "platform/ui/help.h"
#include "platform/ui/menu.h"
#include "platform/ui/messagebox.h"

namespace app {
namespace {

using platform::Window;

// A chart window as the main window sees one: its destructor reports its number.
class StandInChart : public Window {
 public:
  // The number is the slot from the request, or PrintingChartNumber for a chart outside the slots.
  // The vector belongs to the fixture and must outlive the chart, because the destructor writes to
  // it.
  StandInChart(MainWindow& parent, int number, std::vector<int>* closed)
      : Window(&parent, "chart"), number_(number), closed_(closed) {}
  ~StandInChart() override {
    if (closed_ != nullptr) closed_->push_back(number_);
    // Sent from the derived destructor, while the Window base is still whole and Parent() can be
    // asked. Without this message the main window would keep a pointer to a destroyed chart in its
    // slot.
    platform::SendMessage(Parent(), MsgChartClosed, static_cast<platform::WPARAM>(number_), 0);
  }

 private:
  int number_;
  std::vector<int>* closed_;
};

class MainWindowTest : public testing::MainWindowFixture {
 protected:
  // The answers and viewers set by the tests capture local vectors by reference. Those are gone
  // once the test body returns, so the callbacks are dropped before other clean-up runs.
  void TearDown() override {
    platform::SetMessageBoxAnswer({});
    platform::SetHelpViewer({});
    MainWindowFixture::TearDown();
  }

  // A created main window whose charts are stand-ins.
  MainWindow* Make() {
    // The caller ends the window with DestroyWindow, usually as the last step of the test; no
    // smart pointer holds it.
    auto* w = new MainWindow(nullptr, ProgramTitle);
    w->SetChartFactory([this](MainWindow& parent, const ChartRequest& r) -> Window* {
      requests.push_back(r);
      return new StandInChart(parent, r.slot, &closed);
    });
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and so cannot stand
    // in a function that returns one.
    EXPECT_TRUE(w->Create());
    return w;
  }

  // Opens a natal chart with fixed values for what the slot tests do not look at, and returns the
  // slot it was given.
  int Open(MainWindow& w, const std::string& name) {
    return w.OpenChart(ChartRadix, name, "", platform::KitDate{1, 1, 2000}, false);
  }

  // A null value removes the key, which is how the tests get the state of a profile that never had
  // it.
  void WriteProfile(const char* section, const char* key, const char* value) {
    platform::WritePrivateProfileString(section, key, value, model::ProfilePath());
  }
  // A missing key reads as an empty string. The buffer limits a value to 99 characters and the
  // closing zero.
  std::string ReadProfile(const char* section, const char* key) {
    char buffer[100];
    platform::GetPrivateProfileString(section, key, "", buffer, sizeof buffer,
                                      model::ProfilePath());
    return buffer;
  }

  std::vector<ChartRequest> requests;
  std::vector<int> closed;
};

TEST_F(MainWindowTest, StartsWithSlotOneTodayAndNoData) {
  MainWindow* w = Make();
  const QDate today = QDate::currentDate();
  EXPECT_EQ(w->TransitDate.Day, today.day());
  EXPECT_EQ(w->TransitDate.Month, today.month());
  EXPECT_EQ(w->TransitDate.Year, today.year());
  // Slot 1 is current from the start although it holds no chart, so CurrentSlot alone does not
  // tell whether there is one.
  EXPECT_EQ(w->CurrentSlot, 1);
  EXPECT_TRUE(w->Ready);
  EXPECT_TRUE(w->Name1.Empty());
  EXPECT_EQ(w->Horoscope1, nullptr);
  EXPECT_EQ(w->Horoscope2, nullptr);
  EXPECT_EQ(w->GetMenu()->Text(CmdNatalChart), "&Natal Chart");
  platform::DestroyWindow(w);
}

TEST_F(MainWindowTest, ChartsFillTheLowestFreeSlot) {
  MainWindow* w = Make();
  EXPECT_EQ(w->CurrentSlot, 1);
  EXPECT_EQ(w->CurrentChart(), nullptr);
  EXPECT_EQ(Open(*w, "A"), 1);
  EXPECT_EQ(Open(*w, "B"), 2);
  EXPECT_EQ(Open(*w, "C"), 3);
  // Closing B frees slot 2 between two used ones. D must take this gap, not slot 4, and become
  // current there.
  platform::DestroyWindow(w->ChartSlots[2]);
  EXPECT_EQ(w->ChartSlots[2], nullptr);
  EXPECT_EQ(Open(*w, "D"), 2);
  EXPECT_EQ(w->CurrentSlot, 2);
  EXPECT_EQ(w->CurrentRequest()->name1, "D");
  platform::DestroyWindow(w);
}

// With all ten slots taken, a new chart goes to the slot after the current one and wraps at the
// end: current 4 gives 5, and current 10 gives 4's counterpart at the start, slot 1.
TEST_F(MainWindowTest, TheEleventhChartReplacesTheOneAfterTheCurrent) {
  struct Case {
    int current, victim;
  } cases[] = {{4, 5}, {10, 1}, {1, 2}};
  for (const Case& c : cases) {
    closed.clear();
    MainWindow* w = Make();
    for (int i = 1; i <= ChartSlotCount; ++i) Open(*w, std::string("P").append(std::to_string(i)));
    platform::SendMessage(w, MsgChartActivated, static_cast<platform::WPARAM>(c.current), 0);
    EXPECT_EQ(w->CurrentSlot, c.current);
    EXPECT_EQ(Open(*w, "Eleventh"), c.victim) << "current " << c.current;
    // Read before DestroyWindow, which closes the other charts and adds their numbers. Exactly one
    // entry here means that only the victim made room.
    EXPECT_EQ(closed, std::vector<int>{c.victim});
    EXPECT_EQ(w->CurrentSlot, c.victim);
    EXPECT_EQ(w->CurrentRequest()->name1, "Eleventh");
    for (int i = 1; i <= ChartSlotCount; ++i) EXPECT_NE(w->ChartSlots[i], nullptr);
    platform::DestroyWindow(w);
  }
}

// Of charts 1 to 4, 2 is current. Closing 2 moves on to 4, the highest left, not to a neighbour;
// closing 4 moves to 3. When 1 and 3 are gone too, the current slot is 0, unlike the 1 of a fresh
// window.
TEST_F(MainWindowTest, ClosingAChartMakesTheHighestRemainingOneCurrent) {
  MainWindow* w = Make();
  for (int i = 1; i <= 4; ++i) Open(*w, "P");
  platform::SendMessage(w, MsgChartActivated, 2, 0);
  platform::DestroyWindow(w->ChartSlots[2]);
  EXPECT_EQ(w->CurrentSlot, 4);
  platform::DestroyWindow(w->ChartSlots[4]);
  EXPECT_EQ(w->CurrentSlot, 3);
  platform::DestroyWindow(w->ChartSlots[1]);
  platform::DestroyWindow(w->ChartSlots[3]);
  EXPECT_EQ(w->CurrentSlot, 0);
  EXPECT_EQ(w->CurrentChart(), nullptr);
  platform::DestroyWindow(w);
}

TEST_F(MainWindowTest, AChartClosedOutsideTheSlotsChangesNothing) {
  MainWindow* w = Make();
  Open(*w, "A");
  Open(*w, "B");
  platform::SendMessage(w, MsgChartActivated, 1, 0);
  // The number comes from outside and must be checked at both ends before it is used as an index.
  // The last value has all bits set and turns into -1 when taken as a signed int, which a test of
  // the upper end alone would let through.
  for (platform::WPARAM number : {platform::WPARAM{0}, platform::WPARAM{11}, platform::WPARAM{12},
                                  platform::WPARAM{0xFFFF}, ~platform::WPARAM{0}}) {
    platform::SendMessage(w, MsgChartClosed, number, 0);
    EXPECT_EQ(w->CurrentSlot, 1) << number;
    EXPECT_NE(w->ChartSlots[1], nullptr);
    EXPECT_NE(w->ChartSlots[2], nullptr);
  }
  // The printing copy: a chart with number 11 outside the slots.
  delete new StandInChart(*w, PrintingChartNumber, &closed);
  // The copy's destructor sent its number 11 just like a chart in a slot does; the charts in the
  // slots and the current one must not change by it.
  EXPECT_EQ(w->CurrentSlot, 1);
  EXPECT_NE(w->ChartSlots[1], nullptr);
  platform::DestroyWindow(w);
}

TEST_F(MainWindowTest, AChartThatCannotBeMadeLeavesItsSlotFree) {
  MainWindow* w = Make();
  Open(*w, "A");
  // Replaces the factory from Make with one that fails, after A was opened normally.
  w->SetChartFactory([](MainWindow&, const ChartRequest&) -> Window* { return nullptr; });
  // The slot is still chosen and made current when the factory returns null. Callers have to ask
  // CurrentChart or CurrentRequest for null instead of relying on the slot number.
  EXPECT_EQ(Open(*w, "B"), 2);
  EXPECT_EQ(w->ChartSlots[2], nullptr);
  EXPECT_EQ(w->CurrentSlot, 2);
  EXPECT_EQ(w->CurrentChart(), nullptr);
  EXPECT_EQ(w->CurrentRequest(), nullptr);
  platform::DestroyWindow(w);
}

TEST_F(MainWindowTest, RebuildMakesTheSameChartInTheSameSlot) {
  MainWindow* w = Make();
  Open(*w, "A");
  w->OpenChart(ChartSynastry, "Him", "Her", platform::KitDate{3, 4, 1990}, true);
  Open(*w, "C");
  // Slot 2 is made current again after C, so the rebuild has charts on both sides and a wrong slot
  // would show.
  platform::SendMessage(w, MsgChartActivated, 2, 0);
  w->RebuildCurrentChart();
  EXPECT_EQ(closed, std::vector<int>{2});
  EXPECT_EQ(w->CurrentSlot, 2);
  ASSERT_NE(w->ChartSlots[2], nullptr);
  // The rebuild asks the factory a fourth time, so the last request is the repeated one. It must
  // carry both names, the date and the black and white flag over from the chart destroyed. The
  // reference holds because no chart is opened after it.
  const ChartRequest& r = requests.back();
  EXPECT_EQ(r.slot, 2);
  EXPECT_EQ(r.kind, ChartSynastry);
  EXPECT_EQ(r.name1, "Him");
  EXPECT_EQ(r.name2, "Her");
  EXPECT_EQ(r.date.Year, 1990);
  EXPECT_TRUE(r.blackWhite);
  platform::DestroyWindow(w);
}

TEST_F(MainWindowTest, HintsGoToTheFirstPaneOfTheStatusBar) {
  MainWindow* w = Make();
  ASSERT_NE(w->StatusBar, nullptr);
  EXPECT_EQ(w->StatusBar->GetId(), StatusBarId);
  platform::SendMessage(w, MsgShowHint, CmdNatalChart, 0);
  // The hint is the menu text without its ampersand: "&Natal Chart" becomes "Natal Chart".
  EXPECT_EQ(w->HintText(), "Natal Chart");
  platform::SendMessage(w, MsgShowHint, 203, 0);
  EXPECT_EQ(w->HintText(), "Comparison of two Partners (Synastry)");
  // The bar stays at the bottom across the client width.
  w->MoveWindow(20, 20, 500, 300, true);
  // Lets Qt deliver the pending resize before the bar is measured.
  QApplication::processEvents();
  const platform::RECT client = w->GetClientRect();
  const QRect bar = w->StatusBar->Widget()->geometry();
  EXPECT_EQ(bar.height(), StatusBarHeight);
  EXPECT_EQ(bar.width(), client.right);
  // QRect::bottom() is the last row inside the rectangle, while the RECT's bottom lies one past
  // it, hence the + 1.
  EXPECT_EQ(bar.bottom() + 1, client.bottom);
  platform::DestroyWindow(w);
}

TEST_F(MainWindowTest, WithoutAStoredPlacementTheWindowKeepsItsDefault) {
  // Replaces the fixture's 1200 by 900 before Make, since the default size follows the screen: the
  // window is expected at 900 by 400 on this one.
  ScreenWidth = 1000;
  ScreenHeight = 600;
  // The empty string stands for no key at all and is not written. The other two entries begin with
  // 0 instead of 22 and must be ignored like a missing one.
  for (const char* stored : {"", "0,0,0,0,0,0,0,0,0,0,0", "0,,,,,,,,,,,"}) {
    if (*stored != '\0') WriteProfile("WindowPos", "MainWindow", stored);
    MainWindow* w = Make();
    EXPECT_EQ(w->Attr.w, 900);
    EXPECT_EQ(w->Attr.h, 400);
    const QWidget* top = w->Widget()->window();
    EXPECT_EQ(top->width(), 900) << stored;
    EXPECT_EQ(top->height(), 400) << stored;
    platform::DestroyWindow(w);
    // DestroyWindow has just stored the placement of this round; left there, it would be taken up
    // by the next window.
    WriteProfile("WindowPos", "MainWindow", nullptr);
  }
}

TEST_F(MainWindowTest, AStoredPlacementKeepsItsSizeAndComesOntoTheScreen) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  struct Case {
    const char* stored;
    // The last four numbers are left, top, right and bottom, so the size is a difference: -2400
    // less -3000 is 600 wide, and -1500 less -2000 is 500 high.
    int width, height;
  } cases[] = {
      {"22,0,1,-1,-1,-1,-1,0,0,640,480", 640, 480},
      {"22,0,1,-1,-1,-1,-1,-3000,-2000,-2400,-1500", 600, 500},
      {"22,0,1,-1,-1,-1,-1,20000,20000,20300,20200", 300, 200},
      {"22,0,1,-1,-1,-1,-1,50,60,450,360", 400, 300},
  };
  for (const Case& c : cases) {
    WriteProfile("WindowPos", "MainWindow", c.stored);
    MainWindow* w = Make();
    // The stored rectangle is the window's area inside its frame.
    const QRect inside = w->Widget()->window()->geometry();
    const QRect frame = w->Widget()->window()->frameGeometry();
    EXPECT_EQ(inside.width(), c.width) << c.stored;
    EXPECT_EQ(inside.height(), c.height) << c.stored;
    // A placement far off the screen may change its position but not its size. Part of the frame
    // on the screen is enough.
    EXPECT_TRUE(screen.intersects(frame)) << c.stored;
    platform::DestroyWindow(w);
  }
}

TEST_F(MainWindowTest, ClosingWritesPlacementSwitchesAndDefaultsAndClosesTheCharts) {
  WriteProfile("Astrology", "DefaultName", "Anna");
  WriteProfile("ChildWindows", "Legend", "ON");
  MainWindow* w = Make();
  Open(*w, "A");
  Open(*w, "B");
  Open(*w, "C");
  w->MoveWindow(40, 50, 420, 330, true);
  QApplication::processEvents();
  platform::WindowPos shown{};
  // Taken while the window still lives, to compare with what its closing writes.
  ASSERT_TRUE(w->GetWindowPlacement(shown));
  platform::DestroyWindow(w);
  EXPECT_EQ(closed, (std::vector<int>{1, 2, 3}));
  platform::WindowPos pos{};
  model::ReadWindowPos("MainWindow", pos);
  EXPECT_EQ(pos[0], 22);
  EXPECT_EQ(pos, shown);
  // Nothing was chosen in this session, so the stored name is kept; the place, which had no entry,
  // gets "Bern".
  EXPECT_EQ(ReadProfile("Astrology", "DefaultName"), "Anna");
  EXPECT_EQ(ReadProfile("Astrology", "DefaultPlace"), "Bern");
  // Once a person and a place were chosen, they are the defaults.
  model::PersonBuffer.Name.Assign("Muster, Hans");
  // \xFC is one byte, the u with umlaut in Latin-1; the escape ends at the r, which is no hex
  // digit. The same byte must come back from the profile.
  model::PlaceBuffer.Name.Assign("Z\xFCrich");
  platform::DestroyWindow(Make());
  EXPECT_EQ(ReadProfile("Astrology", "DefaultName"), "Muster, Hans");
  EXPECT_EQ(ReadProfile("Astrology", "DefaultPlace"), "Z\xFCrich");
  // The buffers are global and outlive the fixture. Left filled, they would count as a choice in
  // later tests and change the defaults written there.
  model::PersonBuffer = model::PersonRecord{};
  model::PlaceBuffer = model::PlaceRecord{};
  // The legend cannot open yet: its switch stays on. The aspect tool window
  // opened at start; the two data windows' switches stay on though no chart
  // showed them.
  EXPECT_EQ(ReadProfile("ChildWindows", "Legend"), "on");
  EXPECT_EQ(ReadProfile("ChildWindows", "AspectWin"), "on");
  EXPECT_EQ(ReadProfile("ChildWindows", "PlanetTable"), "on");
  EXPECT_EQ(ReadProfile("ChildWindows", "AspectTable"), "on");
  // The settings were saved with them.
  EXPECT_EQ(ReadProfile("Printer Options", "XFactor"), "1.00");
}

// Each menu of the bar has a letter of its own: Alt and the letter opens it.
TEST_F(MainWindowTest, TheMenusOfTheBarHaveLettersOfTheirOwn) {
  MainWindow* w = Make();
  std::vector<QChar> letters;
  for (QAction* a : w->GetMenu()->Bar()->actions()) {
    const QString text = a->text();
    const qsizetype amp = text.indexOf('&');
    ASSERT_GE(amp, 0) << text.toStdString();
    letters.push_back(text[amp + 1].toUpper());
  }
  // A sorted copy puts equal letters side by side for adjacent_find, while letters keeps the order
  // of the menus for the failure text.
  std::vector<QChar> sorted = letters;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end())
      << QString(letters.data(), static_cast<qsizetype>(letters.size())).toStdString();
  platform::DestroyWindow(w);
}

TEST_F(MainWindowTest, ChildWindowSwitchesFollowTheirWindowsOrKeepWhatTheUserHad) {
  const char* keys[] = {"Legend", "AspectWin", "PlanetTable", "AspectTable"};
  struct Case {
    const char* stored;  // null: no key
    const char* written;
  } cases[] = {{"on", "on"}, {"ON", "on"}, {"off", "off"}, {"no", "off"}, {nullptr, "on"}};
  for (const Case& c : cases) {
    for (const char* key : keys) WriteProfile("ChildWindows", key, c.stored);
    MainWindow* w = Make();
    EXPECT_EQ(platform::IsWindow(OpenPopups.AspectToolbox.Get()), std::string(c.written) == "on");
    platform::DestroyWindow(w);
    const std::string shown = c.stored != nullptr ? c.stored : "no key";
    // The legend is not built yet: its switch keeps what the user had. The aspect
    // tool window opened at start by its switch is open at the end.
    EXPECT_EQ(ReadProfile("ChildWindows", "Legend"), c.written) << shown;
    EXPECT_EQ(ReadProfile("ChildWindows", "AspectWin"), c.written) << shown;
    // The data windows keep the user's switch whether or not a chart showed them.
    EXPECT_EQ(ReadProfile("ChildWindows", "PlanetTable"), c.written) << shown;
    EXPECT_EQ(ReadProfile("ChildWindows", "AspectTable"), c.written) << shown;
  }
  // Switched on from the menu without a person to show, they stay closed and on.
  for (const char* key : keys) WriteProfile("ChildWindows", key, "off");
  // The switch and its window are two things: the command sets the enabled flag and the check
  // mark, while the PlanetTable pointer stays null for want of data.
  MainWindow* w = Make();
  platform::SendMessage(w, platform::WM_COMMAND, CmdChartData, 0);
  platform::SendMessage(w, platform::WM_COMMAND, CmdAspectarian, 0);
  EXPECT_TRUE(OpenPopups.PlanetTableEnabled);
  EXPECT_TRUE(OpenPopups.AspectTableEnabled);
  EXPECT_TRUE(w->GetMenu()->IsChecked(CmdChartData));
  EXPECT_TRUE(w->GetMenu()->IsChecked(CmdAspectarian));
  EXPECT_EQ(OpenPopups.PlanetTable.Get(), nullptr);
  platform::DestroyWindow(w);
  EXPECT_EQ(ReadProfile("ChildWindows", "PlanetTable"), "on");
  EXPECT_EQ(ReadProfile("ChildWindows", "AspectTable"), "on");
  // Turned off by the user, also while no chart shows them, they stay off.
  w = Make();
  // This window has read the "on" written by the last one, so the same commands now switch off.
  EXPECT_TRUE(w->GetMenu()->IsChecked(CmdChartData));
  platform::SendMessage(w, platform::WM_COMMAND, CmdChartData, 0);
  platform::SendMessage(w, platform::WM_COMMAND, CmdAspectarian, 0);
  EXPECT_FALSE(w->GetMenu()->IsChecked(CmdChartData));
  EXPECT_FALSE(w->GetMenu()->IsChecked(CmdAspectarian));
  platform::DestroyWindow(w);
  EXPECT_EQ(ReadProfile("ChildWindows", "PlanetTable"), "off");
  EXPECT_EQ(ReadProfile("ChildWindows", "AspectTable"), "off");
}

TEST_F(MainWindowTest, TheAspectToolWindowFollowsItsCommandAndItsSwitchAcrossARestart) {
  WriteProfile("ChildWindows", "AspectWin", "off");
  MainWindow* w = Make();
  EXPECT_EQ(OpenPopups.AspectToolbox.Get(), nullptr);
  platform::SendMessage(w, platform::WM_COMMAND, CmdAspectsWindow, 0);
  ASSERT_TRUE(platform::IsWindow(OpenPopups.AspectToolbox.Get()));
  EXPECT_EQ(OpenPopups.AspectToolbox.Get()->Parent(), w);
  // Moves the tool window to a place of its own, so that the comparison after the restart cannot
  // succeed by way of the default position.
  OpenPopups.AspectToolbox.Get()->MoveWindow(300, 200, 100, 120, true);
  QApplication::processEvents();
  platform::WindowPos shown{};
  ASSERT_TRUE(OpenPopups.AspectToolbox.Get()->GetWindowPlacement(shown));
  platform::DestroyWindow(w);
  // The tool window is a child of the main window and goes with it, and its entry in OpenPopups
  // must then read null. Its switch is still written as "on", because it was open when the closing
  // began.
  EXPECT_EQ(OpenPopups.AspectToolbox.Get(), nullptr);
  EXPECT_EQ(ReadProfile("ChildWindows", "AspectWin"), "on");
  platform::WindowPos pos{};
  model::ReadWindowPos("AspectWin", pos);
  EXPECT_EQ(pos, shown);

  // The next start opens it where it was; the command closes it, and so it stays.
  w = Make();
  ASSERT_TRUE(platform::IsWindow(OpenPopups.AspectToolbox.Get()));
  platform::WindowPos restored{};
  ASSERT_TRUE(OpenPopups.AspectToolbox.Get()->GetWindowPlacement(restored));
  EXPECT_EQ(restored, shown);
  // The command toggles: it opened the window in the first run and closes it here, so the third
  // start finds "off".
  platform::SendMessage(w, platform::WM_COMMAND, CmdAspectsWindow, 0);
  EXPECT_EQ(OpenPopups.AspectToolbox.Get(), nullptr);
  platform::DestroyWindow(w);
  EXPECT_EQ(ReadProfile("ChildWindows", "AspectWin"), "off");
  w = Make();
  EXPECT_EQ(OpenPopups.AspectToolbox.Get(), nullptr);
  platform::DestroyWindow(w);
}

TEST_F(MainWindowTest, AMinimisedOrMaximisedWindowKeepsThePlacementStoredBefore) {
  const char* stored = "22,0,1,-1,-1,-1,-1,50,60,450,360";
  for (int show : {platform::SW_SHOWMAXIMIZED, platform::SW_SHOWMINIMIZED}) {
    WriteProfile("WindowPos", "MainWindow", stored);
    MainWindow* w = Make();
    // Makes the normal placement differ from the stored one before the window is maximised or
    // minimised. The old string must survive unchanged, so neither this rectangle nor the
    // full-screen one may be written.
    w->MoveWindow(5, 5, 300, 200, true);
    QApplication::processEvents();
    w->ShowWindow(show);
    QApplication::processEvents();
    EXPECT_TRUE(w->IsZoomed() || w->IsIconic()) << show;
    platform::DestroyWindow(w);
    EXPECT_EQ(ReadProfile("WindowPos", "MainWindow"), stored) << show;
  }
}

TEST_F(MainWindowTest, WhileNotReadyTheWindowRefusesToClose) {
  // Through the Exit command and through the frame's close box.
  for (bool closeBox : {false, true}) {
    closed.clear();
    MainWindow* w = Make();
    Open(*w, "A");
    // Both ways of closing may finish only in the event loop, so up to five rounds are run.
    // IsWindow ends the loop as soon as the window is gone, after which w may be compared but no
    // longer used.
    auto close = [w, closeBox] {
      if (closeBox)
        w->Widget()->window()->close();
      else
        platform::SendMessage(w, platform::WM_COMMAND, CmdExit, 0);
      for (int i = 0; i < 5 && platform::IsWindow(w); ++i) QApplication::processEvents();
    };
    // Ready decides the answer of CanClose. The refusal must come before the charts are touched,
    // hence the check that closed is still empty.
    w->Ready = false;
    EXPECT_FALSE(w->CanClose());
    close();
    ASSERT_TRUE(platform::IsWindow(w)) << closeBox;
    EXPECT_TRUE(closed.empty());
    w->Ready = true;
    EXPECT_TRUE(w->CanClose());
    close();
    EXPECT_FALSE(platform::IsWindow(w)) << closeBox;
    EXPECT_EQ(closed, std::vector<int>{1});
  }
}

TEST_F(MainWindowTest, ChildWindowSwitchesSetTheCheckMarks) {
  struct Case {
    const char* legend;
    const char* table;
    // The pairs mix the cases so that the two switches prove independent: "off" with "ON" gives
    // only the table its mark, "On" with "off" only the legend. "yes" and an empty value count as
    // off.
    bool legendChecked, tableChecked;
  } cases[] = {{nullptr, nullptr, true, true},
               {"off", "ON", false, true},
               {"On", "off", true, false},
               {"yes", "", false, false}};
  for (const Case& c : cases) {
    WriteProfile("ChildWindows", "Legend", c.legend);
    WriteProfile("ChildWindows", "AspectTable", c.table);
    MainWindow* w = Make();
    ASSERT_NE(w->GetMenu(), nullptr);
    EXPECT_EQ(w->GetMenu()->IsChecked(CmdLegend), c.legendChecked) << c.legend;
    EXPECT_EQ(w->GetMenu()->IsChecked(CmdAspectarian), c.tableChecked) << c.table;
    EXPECT_EQ(OpenPopups.AspectTableEnabled, c.tableChecked);
    w->Ready = false;  // nothing is written back
    platform::DestroyWindow(w);
  }
}

TEST_F(MainWindowTest, CommandsThatOnlyReportShowTheirStopBox) {
  std::vector<platform::MessageBoxRequest> shown;
  platform::SetMessageBoxAnswer([&](const platform::MessageBoxRequest& r) {
    shown.push_back(r);
    return platform::IDOK;
  });
  MainWindow* w = Make();
  struct Case {
    int command;
    const char* caption;
    const char* text;
  } cases[] = {
      {CmdComposite, "Composite", "Composites are not yet implemented in this version 2.0!"},
      {CmdEditText, "Edit Texts",
       "The editing of the Texts will be implemented in the Professional Version 2.1!"},
      {CmdOutputFile, "output in file",
       "The output of the Horoscope-Chart into a file will be implemented in the professional "
       "Version 2.1!"},
  };
  for (const Case& c : cases) {
    shown.clear();
    platform::SendMessage(w, platform::WM_COMMAND, static_cast<platform::WPARAM>(c.command), 0);
    // ASSERT, because shown[0] below needs an entry. Exactly one box may come for each command.
    ASSERT_EQ(shown.size(), 1u) << c.command;
    EXPECT_EQ(shown[0].caption, c.caption);
    EXPECT_EQ(shown[0].text, c.text);
    EXPECT_EQ(shown[0].style, platform::MB_ICONSTOP);
    EXPECT_EQ(shown[0].owner, w);
  }
  shown.clear();
  platform::SendMessage(w, platform::WM_COMMAND, CmdExchangeFile, 0);
  // This command shows no box at all and leaves the window open.
  EXPECT_TRUE(shown.empty());
  EXPECT_TRUE(platform::IsWindow(w));
  platform::DestroyWindow(w);
}

TEST_F(MainWindowTest, HouseSystemAndHelpCommands) {
  std::vector<std::string> pages;
  platform::SetHelpViewer([&](const std::string& page) {
    pages.push_back(page);
    return true;
  });
  HelpFileName = "Veroz.HLP";
  MainWindow* w = Make();
  // Counting down changes the setting in each round and leaves the global Settings at house system
  // 0.
  for (int system = 5; system >= 0; --system) {
    platform::SendMessage(w, platform::WM_COMMAND,
                          static_cast<platform::WPARAM>(CmdHouseSystem + system), 0);
    EXPECT_EQ(model::Settings.HouseSystem, system);
  }
  platform::SendMessage(w, platform::WM_COMMAND, CmdHelp, 0);
  EXPECT_EQ(pages.size(), 1u);
  platform::DestroyWindow(w);
}

TEST_F(MainWindowTest, PrintingWithoutAChartSaysThereIsNothingToPrint) {
  MainWindow* w = Make();
  std::vector<std::string> shown;
  // The print command does not return while its modal dialog is open. This runs inside the
  // dialog's own event loop, notes the dialog and ends it; without that the test would hang.
  auto answer = [&shown] {
    auto* d =
        dynamic_cast<platform::Dialog*>(platform::WindowOf(QApplication::activeModalWidget()));
    // With no platform dialog open nothing is noted, and the comparison after the command fails.
    if (d == nullptr) return;
    shown.push_back(d->ResourceName() + ": " + d->GetWindowText());
    d->EndDialog(platform::IDOK);
  };
  // Queued before the command is sent, since nothing after SendMessage runs until the dialog has
  // ended.
  QTimer::singleShot(0, answer);
  platform::SendMessage(w, platform::WM_COMMAND, CmdPrint, 0);
  EXPECT_EQ(shown, std::vector<std::string>{"NoHoroskop: Print Horoscope"});
  // With a chart the print options of its kind come instead; cancelled, nothing prints.
  shown.clear();
  Open(*w, "A");
  QTimer::singleShot(0, [&shown] {
    auto* d =
        dynamic_cast<platform::Dialog*>(platform::WindowOf(QApplication::activeModalWidget()));
    if (d == nullptr) return;
    shown.push_back(d->ResourceName());
    d->EndDialog(platform::IDCANCEL);
  });
  platform::SendMessage(w, platform::WM_COMMAND, CmdPrint, 0);
  // Gives work still queued after the cancel a chance to run before the check that no other dialog
  // was noted.
  QApplication::processEvents();
  EXPECT_EQ(shown, std::vector<std::string>{"PrnRadix"});
  platform::DestroyWindow(w);
}

}  // namespace
}  // namespace app
