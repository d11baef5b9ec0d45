// The chart window: its data sets built from the persons and places it finds,
// the refusal of charts it cannot draw, its messages to the main window, its
// placement, the click on a glyph and a close asked while that click runs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/charts/chartwindow.h"
#include "model/settings.h"
#include "platform/base/datadir.h"
#include "platform/ui/application.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/recordingdc.h"
#include "platform/ui/system.h"
#include "platform/ui/tests/qtapp.h"
#include "zerovez/kosmalib.h"

namespace app {
namespace {

using platform::Message;
using platform::Window;

// The numbers a chart sends to its parent, with the chart's own number in wParam. They have to
// equal the ones the chart window uses, or Frame below records nothing.
constexpr platform::UINT ChartClosed = platform::WM_USER + 1;
constexpr platform::UINT ChartActivated = platform::WM_USER + 2;

// Two dates choose how a birth is reckoned: from greg on the Gregorian calendar holds, from normal
// on the meridian is norm, and before that day it is prev.
model::PlaceRecord Place(const char* name, double lon, double lat, model::PackedDate greg,
                         model::PackedDate normal, double norm, double prev) {
  model::PlaceRecord p;
  p.Name = name;
  p.Longitude = lon;
  p.Latitude = lat;
  p.GregorianSince = greg;
  p.NormalTimeSince = normal;
  p.NormMeridian = norm;
  p.PrevMeridian = prev;
  return p;
}

// BirthPlace is only a name. It is looked up among the places when a chart is built, so a person
// can name a place that does not exist.
model::PersonRecord Person(const char* name, const char* place, model::PackedDate date, int hour,
                           int minute, std::uint8_t timeKind) {
  model::PersonRecord p;
  p.Name = name;
  p.BirthPlace = place;
  p.BirthDate = date;
  p.BirthTime = model::MakePackedTime(hour, minute);
  p.TimeKind = timeKind;
  return p;
}

// The main window's side: records the chart messages it gets.
class Frame : public Window {
 public:
  Frame() : Window(nullptr, "frame") {
    Bind(ChartClosed, [this](Message& m) { closed.push_back(static_cast<int>(m.wParam)); });
    Bind(ChartActivated, [this](Message& m) { activated.push_back(static_cast<int>(m.wParam)); });
  }
  std::vector<int> closed, activated;
};

// Qt events and the platform's own queue are emptied in turn, since handling one can put something
// new into the other. A single pass could stop with a close or an activation still waiting.
void Pump() {
  for (int i = 0; i < 20; ++i) {
    QApplication::processEvents();
    while (platform::PendingMessages() > 0) platform::PumpMessages();
  }
}

class ChartWindowTest : public ::testing::Test {
 protected:
  // The program directory is set before the settings are loaded, so each test begins with a fresh
  // directory and without placements kept by an earlier run.
  void SetUp() override {
    platform::testing::EnsureQtApp();
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/chart_window_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    platform::SetProgramDirectory(dir_ + "/");
    model::LoadSettings();
    // A member and not a local: the library is given a pointer to its characters, and one test
    // sets another path and then comes back to this one.
    ephe_ = std::string(VEROZ_SOURCE_DIR) + "/zerovez/ephe/";
    SET_EPHE_PATH(ephe_.data());

    const model::PackedDate greg = model::MakePackedDate(1582, 10, 15);
    // The names are Latin-1 bytes. The escape \xFC ends at the r because r is no hex digit; a
    // letter from a to f in that position would be read as part of the number.
    places_["Z\xFCrich"] =
        Place("Z\xFCrich", 8.54, 47.38, greg, model::MakePackedDate(1894, 6, 1), 15.0, 8.5);
    // Bern's calendar date is later than Zurich's 1582, and its earlier meridian is 7.5 where
    // Zurich has 8.5, so a mix-up of the two places shows in the results.
    places_["Bern"] = Place("Bern", 7.44, 46.95, model::MakePackedDate(1700, 1, 12),
                            model::MakePackedDate(1894, 6, 1), 15.0, 7.5);
    // The births are chosen around the places' dates: Anna (1950) comes after both, Hans (1880)
    // falls between Bern's 1700 and 1894, and Jakob (1650) comes before both.
    persons_["Muster, Anna"] = Person(
        "Muster, Anna", "Z\xFCrich", model::MakePackedDate(1950, 7, 15), 14, 30, model::TimeSummer);
    persons_["Muster, Hans"] =
        Person("Muster, Hans", "Bern", model::MakePackedDate(1880, 3, 1), 6, 15, model::TimeNormal);
    persons_["Alt, Jakob"] =
        Person("Alt, Jakob", "Bern", model::MakePackedDate(1650, 5, 2), 9, 0, model::TimeNormal);
    // Atlantis is left out of places_ on purpose: the person is found, the birthplace is not.
    persons_["Fort, Otto"] = Person("Fort, Otto", "Atlantis", model::MakePackedDate(1960, 1, 1), 9,
                                    0, model::TimeNormal);
    // The charts read their records through these two functions and not from a file. Each copies
    // the record out and returns true, or returns false and leaves p as it was.
    SetChartRecords({[this](std::string_view name, model::PersonRecord& p) {
                       // The map compares std::string keys, so the string_view has to become a
                       // string for find.
                       auto it = persons_.find(std::string(name));
                       if (it == persons_.end()) return false;
                       p = it->second;
                       return true;
                     },
                     [this](std::string_view name, model::PlaceRecord& p) {
                       auto it = places_.find(std::string(name));
                       if (it == places_.end()) return false;
                       p = it->second;
                       return true;
                     }});
    ChartPopups popups;
    popups.ShowPlanetTable = [this](ChartWindow&, model::Horoscope*, model::Horoscope*) {
      ++tables_;
    };
    // The call is recorded before duringBox_ runs, so a test's hook already finds the current box
    // in boxes_. The hook runs inside the chart's click, which lets a test act in the middle of
    // it.
    popups.ShowDataBox = [this](ChartWindow& chart, model::Horoscope*, model::Horoscope*,
                                std::uint8_t orbKind, int planet) {
      boxes_.push_back({orbKind, planet});
      if (duringBox_) duringBox_(chart);
    };
    SetChartPopups(popups);
    // Every message box is answered with OK at once, so no test waits for a user, and its text is
    // kept for checking.
    platform::SetMessageBoxAnswer([this](const platform::MessageBoxRequest& r) {
      messages_.push_back(r.text);
      return platform::IDOK;
    });
  }
  // The functions set in SetUp capture this fixture but are held outside it. They are replaced by
  // empty ones here so that none is left pointing at a fixture that is gone.
  void TearDown() override {
    SetChartPopups({});
    SetChartRecords({});
    platform::SetMessageBoxAnswer({});
    std::filesystem::remove_all(dir_);
  }

  // The date is day, month, year. EXPECT and not ASSERT, because a fatal assertion can only stand
  // in a function that returns void; after a failure the data come back as they are, with the
  // reason printed.
  ChartData Build(std::uint8_t kind, const char* name1, const char* name2 = "",
                  platform::KitDate date = {1, 1, 2000}) {
    ChartData data;
    std::string error;
    EXPECT_TRUE(BuildChartData(kind, name1, name2, date, data, error)) << error;
    return data;
  }

  std::string dir_, ephe_;
  std::map<std::string, model::PersonRecord> persons_;
  std::map<std::string, model::PlaceRecord> places_;
  int tables_ = 0;
  struct Box {
    std::uint8_t orbKind;
    int planet;
  };
  std::vector<Box> boxes_;
  // Empty unless a test sets it. The hooks capture the test's locals by reference, so a test
  // clears it when it is done.
  std::function<void(ChartWindow&)> duringBox_;
  std::vector<std::string> messages_;
};

TEST_F(ChartWindowTest, NatalChartHasOneDataSetAndTwoBlanksInItsTitle) {
  // No person is called "ignored". The build still succeeds because a natal chart does not look up
  // the second name, and Person2 stays blank.
  const ChartData d = Build(ChartRadix, "Muster, Anna", "ignored");
  EXPECT_EQ(d.Title, "Radix:  Muster, Anna");
  EXPECT_TRUE(d.Person2.Name.Empty());
  EXPECT_EQ(d.Person2.BirthDate, model::PackedDate{});
  ASSERT_NE(d.Horoscope1, nullptr);
  EXPECT_EQ(d.Horoscope2, nullptr);
  EXPECT_TRUE(d.Horoscope1->Valid());
  EXPECT_EQ(d.Horoscope1->OrbKind, model::OrbNatal);
  EXPECT_EQ(d.Horoscope1->GregFlag, 1);
  EXPECT_DOUBLE_EQ(static_cast<double>(d.Meridian), 15.0);  // born after 1894-06-01
  EXPECT_EQ(d.Horoscope1->Place.Str(), "Z\xFCrich");
}

TEST_F(ChartWindowTest, TransitChartAddsTheMomentAtNoonGmt) {
  // The chart's date is given as day, month, year, while MakePackedDate takes year, month, day:
  // {24, 12, 2026} becomes (2026, 12, 24).
  const ChartData d = Build(ChartTransit, "Muster, Anna", "Bern", {24, 12, 2026});
  EXPECT_EQ(d.Title, "Transit:  Muster, Anna/Transit");
  EXPECT_EQ(d.Person2.Name.Str(), "Transit");
  EXPECT_EQ(d.Person2.BirthPlace.Str(), "Transit");
  EXPECT_EQ(d.Person2.BirthDate, model::MakePackedDate(2026, 12, 24));
  EXPECT_EQ(d.Person2.BirthTime, model::MakePackedTime(12, 0));
  EXPECT_EQ(d.Person2.TimeKind, model::TimeGmt);
  ASSERT_NE(d.Horoscope2, nullptr);
  EXPECT_EQ(d.Horoscope2->OrbKind, model::OrbTransit);
  // Reckoned at person 1's birthplace, whatever transit place was chosen.
  EXPECT_DOUBLE_EQ(static_cast<double>(d.Horoscope2->Longitude),
                   static_cast<double>(model::Real6(8.54)));
}

TEST_F(ChartWindowTest, SynastryPartnerKeepsTheMeridianAndCalendarOfHisOwnBirth) {
  const ChartData d = Build(ChartSynastry, "Muster, Anna", "Muster, Hans");
  EXPECT_EQ(d.Title, "Synastry:  Muster, Anna/Muster, Hans");
  ASSERT_NE(d.Horoscope2, nullptr);
  EXPECT_EQ(d.Horoscope2->OrbKind, model::OrbSynastry);
  // 7.44 goes through Real6 before the comparison, so both sides carry the same rounding. Values
  // such as 7.5 and 15.0 are exact in binary and need no such step.
  EXPECT_DOUBLE_EQ(static_cast<double>(d.Horoscope2->Longitude),
                   static_cast<double>(model::Real6(7.44)));
  // 1880 is after Bern's calendar date of 1700-01-12, so Hans is Gregorian although his meridian
  // is still the old one. The two dates are applied independently.
  EXPECT_EQ(d.Horoscope2->GregFlag, 1);
  // Born 1650 in Bern, before its Gregorian date: the Julian calendar.
  const ChartData old = Build(ChartSynastry, "Muster, Anna", "Alt, Jakob");
  EXPECT_EQ(old.Horoscope2->GregFlag, 0);
  // Hans was born before standard time: 07:15 local at 7.5 E is 05:45 UT.
  const ChartData hans = Build(ChartRadix, "Muster, Hans");
  // 7.5 is Bern's PrevMeridian, taken because 1880-03-01 lies before NormalTimeSince, 1894-06-01.
  EXPECT_DOUBLE_EQ(static_cast<double>(hans.Meridian), 7.5);
}

TEST_F(ChartWindowTest, ChartsThatCannotBeDrawnAreRefusedWithAReason) {
  struct Case {
    std::uint8_t kind;
    const char* name1;
    const char* name2;
    std::string error;
  };
  // In the synastry cases the first person is valid, so the refusal has to come from the second.
  // The texts are compared in full, line break included.
  const Case cases[] = {
      {ChartRadix, "Nobody", "", "Person not found:\nNobody"},
      {ChartSynastry, "Muster, Anna", "Nobody", "Person not found:\nNobody"},
      {ChartRadix, "Fort, Otto", "", "Place of Birth >>Atlantis<< not found"},
      {ChartSynastry, "Muster, Anna", "Fort, Otto", "Place of Birth >>Atlantis<< not found"},
  };
  for (const Case& c : cases) {
    ChartData d;
    std::string error;
    EXPECT_FALSE(BuildChartData(c.kind, c.name1, c.name2, {1, 1, 2000}, d, error)) << c.name1;
    EXPECT_EQ(error, c.error);
  }
  // A data set the library cannot compute (its ephemeris file is missing):
  // refused too.
  persons_["Neu, Eva"] =
      Person("Neu, Eva", "Bern", model::MakePackedDate(2450, 1, 1), 9, 0, model::TimeNormal);
  // The test's own directory holds no ephemeris files. The path needs a named string because
  // SET_EPHE_PATH is given a pointer to its characters.
  std::string empty = dir_ + "/";
  SET_EPHE_PATH(empty.data());
  ChartData d;
  std::string error;
  EXPECT_FALSE(BuildChartData(ChartRadix, "Neu, Eva", "", {1, 1, 2000}, d, error));
  // The wording comes from a failed computation and is not fixed here; it only must not be empty,
  // so that the user has something to read.
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(BuildChartData(ChartSynastry, "Muster, Anna", "Neu, Eva", {1, 1, 2000}, d, error));
  // The string empty ends with this test, so the library gets the lasting path back first.
  SET_EPHE_PATH(ephe_.data());

  // The window is never made; the user reads why.
  EXPECT_EQ(MakeChartWindow(nullptr, 1, ChartRadix, "Nobody", "", {1, 1, 2000}, false), nullptr);
  // Exactly one message, although many builds were refused above: BuildChartData only returns its
  // reason, and MakeChartWindow is the one that shows it.
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], "Person not found:\nNobody");
}

// Without stored placements the charts cascade instead of opening at one spot.
TEST_F(ChartWindowTest, ChartsWithoutAPlacementCascade) {
  Frame frame;
  ASSERT_TRUE(frame.Create());
  std::vector<std::pair<int, int>> at;
  for (int number = 1; number <= 3; ++number) {
    ChartWindow* chart = MakeChartWindow(&frame, number, ChartRadix, "Muster, Anna", "", {}, false);
    ASSERT_NE(chart, nullptr);
    // The place is read from the attributes the window would be created with, so no chart has to
    // be shown. It is read before the delete, which ends the chart.
    at.emplace_back(chart->Attr.x, chart->Attr.y);
    delete chart;
  }
  EXPECT_LT(at[0].first, at[1].first);
  EXPECT_LT(at[1].first, at[2].first);
  // Only x has to grow with each chart; y may stay the same, but must not go back up.
  EXPECT_LE(at[0].second, at[1].second);
  EXPECT_NE(at[0], at[1]);
}

TEST_F(ChartWindowTest, WindowTellsTheMainWindowItsNumberAndKeepsItsPlacement) {
  Frame frame;
  ASSERT_TRUE(frame.Create());
  ChartWindow* chart = MakeChartWindow(&frame, 3, ChartRadix, "Muster, Anna", "", {}, false);
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(chart->Title(), "Radix:  Muster, Anna");
  ASSERT_TRUE(chart->Create());
  chart->ShowWindow(platform::SW_SHOWNORMAL);
  // Counted before any click: creating the chart is enough to refresh the tables once.
  EXPECT_EQ(tables_, 1);  // SetupWindow refreshed the data windows
  chart->MoveWindow(40, 50, 300, 320, true);
  Pump();
  // From here on chart must not be used. The message and the stored placement are looked at only
  // after Pump, when the closing has run its course.
  chart->Dispose();
  Pump();
  EXPECT_EQ(frame.closed, std::vector<int>{3});
  platform::WindowPos pos{};
  model::ReadWindowPos("Chart#3", pos);
  // Of the placement's entries the tests use the leading 22 and entries 7 to 10, which are left,
  // top, right and bottom.
  EXPECT_EQ(pos[0], 22);
  EXPECT_NEAR(pos[9] - pos[7], 300, 8);  // right - left, a frame perhaps counted in

  // The printing copy never gets a window: it keeps no placement and says 11,
  // which names no slot.
  ChartWindow* copy =
      MakeChartWindow(&frame, PrintingChartNumber, ChartRadix, "Muster, Anna", "", {}, true);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->BlackWhite());
  // It draws on a page without a window, into its own data sets.
  platform::RecordingDC page(2400, 3300, 300, 300);
  // Drawing leaves the glyphs' positions in the copy's own data set, which is why the next checks
  // can read a radius from Horoscope1 without any window.
  copy->Draw(page, model::DevicePrinter, {0, 0, 2400, 3300});
  EXPECT_FALSE(page.Calls().empty());
  EXPECT_EQ(copy->Horoscope1()->PlanetRadius[0], 5040 - 291);  // half a scaled glyph
  EXPECT_TRUE(page.CurrentFont() == copy->Tools().HouseFont);
  delete copy;
  // No Pump stands between the delete and this check, so the 11 has to reach the frame before
  // delete returns.
  EXPECT_EQ(frame.closed, (std::vector<int>{3, 11}));
  // "none" is the default handed in for a missing key, so getting it back shows that nothing was
  // written for number 11.
  EXPECT_EQ(model::ReadStringSetting("WindowPos", "Chart#11", "none", 80), "none");
}

TEST_F(ChartWindowTest, MissingPlacementKeepsTheDefaultAndOffScreenOnesComeBack) {
  Frame frame;
  ASSERT_TRUE(frame.Create());
  // Nothing kept: a square four fifths of the screen high.
  ChartWindow* fresh = MakeChartWindow(&frame, 4, ChartRadix, "Muster, Anna", "", {}, false);
  ASSERT_NE(fresh, nullptr);
  ASSERT_TRUE(fresh->Create());
  // Multiplied before it is divided, since 4 / 5 alone would be 0 in integers. A screen 800 high
  // gives 640.
  const int side = platform::GetSystemMetrics(platform::SM_CYSCREEN) * 4 / 5;
  platform::WindowPos pos{};
  ASSERT_TRUE(fresh->GetWindowPlacement(pos));
  // (The platform's placement may count a frame of a few pixels in.)
  EXPECT_NEAR(pos[9] - pos[7], side, 8);
  EXPECT_NEAR(pos[10] - pos[8], side, 8);
  fresh->Dispose();
  Pump();

  // Kept left of the screen: moved onto it, its size kept.
  model::WriteStringSetting("WindowPos", "Chart#4", "22,0,1,0,0,0,0,-500,20,-200,340");
  ChartWindow* moved = MakeChartWindow(&frame, 4, ChartRadix, "Muster, Anna", "", {}, false);
  ASSERT_NE(moved, nullptr);
  ASSERT_TRUE(moved->Create());
  ASSERT_TRUE(moved->GetWindowPlacement(pos));
  // The left edge goes from -500 to 0 and the right edge moves by the same 500, from -200 to 300,
  // so the width stays 300. Top 20 and bottom 340 are on the screen already and do not change.
  EXPECT_EQ(pos[7], 0);
  EXPECT_EQ(pos[8], 20);
  EXPECT_NEAR(pos[9], 300, 8);
  EXPECT_NEAR(pos[10], 340, 8);
  moved->Dispose();
  Pump();
}

TEST_F(ChartWindowTest, ClickOnAGlyphOpensItsTextAndAnyClickActivatesTheChart) {
  Frame frame;
  ASSERT_TRUE(frame.Create());
  ChartWindow* chart =
      MakeChartWindow(&frame, 2, ChartSynastry, "Muster, Anna", "Muster, Hans", {}, false);
  ASSERT_NE(chart, nullptr);
  ASSERT_TRUE(chart->Create());
  chart->ShowWindow(platform::SW_SHOWMAXIMIZED);
  Pump();
  // Draw as the paint would, then click the middle of Mars's glyph.
  const QImage image = chart->Widget()->grab().toImage();
  ASSERT_FALSE(image.isNull());
  const platform::RECT client = chart->GetClientRect();
  const model::Horoscope& h = *chart->Horoscope1();
  // The shorter side of the client area spans 20000 chart units. With 400 pixels the scale is
  // 0.02, and unit 10000 falls on pixel 200.
  const double scale = std::min(client.right, client.bottom) / 20000.0;
  // PlanetX and PlanetY are a glyph's reference point, shifted by -0.25 and 0.60 of its height.
  // For a height of 800 that is -200 and +480, so adding 200 and subtracting 480 leads back to the
  // middle.
  const double x = (h.PlanetX[4] + 200) * scale;
  // Chart units grow upward from the bottom edge and pixels grow downward, hence the subtraction
  // from client.bottom.
  const double y = client.bottom - (h.PlanetY[4] - 480) * scale;
  // Creating and showing the chart has refreshed the tables already, so the clicks are measured
  // from this count.
  const int before = tables_;
  chart->Click({static_cast<int>(x), static_cast<int>(y)});
  Pump();
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].planet, 4);
  // The glyph belongs to the first person, yet the box gets the orb kind of the synastry.
  EXPECT_EQ(boxes_[0].orbKind, model::OrbSynastry);
  EXPECT_EQ(tables_, before + 1);
  EXPECT_EQ(frame.activated, std::vector<int>{2});

  // Far from every glyph: no text, but the tables and the activation still.
  chart->Click({1, 1});
  Pump();
  EXPECT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(tables_, before + 2);
  EXPECT_EQ(frame.activated, (std::vector<int>{2, 2}));

  // A click that comes while the text of another is being built is ignored.
  int nested = -1;
  duringBox_ = [&](ChartWindow& w) {
    const std::size_t boxes = boxes_.size();
    // If this click were not ignored, it would open a box, run the hook again and so click without
    // end.
    w.Click({static_cast<int>(x), static_cast<int>(y)});
    nested = static_cast<int>(boxes_.size() - boxes);
  };
  chart->Click({static_cast<int>(x), static_cast<int>(y)});
  duringBox_ = nullptr;
  EXPECT_EQ(nested, 0);
  // One box from the first click on Mars and one from the outer click just made; the click at the
  // corner and the nested one add none.
  EXPECT_EQ(boxes_.size(), 2u);
  chart->Dispose();
  Pump();
  EXPECT_EQ(frame.closed, std::vector<int>{2});
}

TEST_F(ChartWindowTest, CloseAskedDuringTheClickWaitsForItsEnd) {
  Frame frame;
  ASSERT_TRUE(frame.Create());
  struct Case {
    bool dispose;  // the main window disposes it, else the user closes it
    // Dispose tells the frame at once, while the click still runs; a close by the user reports
    // nothing until the click is over. The window itself has to survive the click in both cases.
    std::vector<int> closedDuringClick;
  };
  for (const Case& c : {Case{true, {5}}, Case{false, {}}}) {
    // Both rounds use number 5 and the same frame, so what the first round left has to be cleared.
    frame.closed.clear();
    boxes_.clear();
    ChartWindow* chart = MakeChartWindow(&frame, 5, ChartRadix, "Muster, Anna", "", {}, false);
    ASSERT_NE(chart, nullptr);
    ASSERT_TRUE(chart->Create());
    chart->ShowWindow(platform::SW_SHOWNORMAL);
    Pump();
    chart->Widget()->grab();
    const platform::RECT client = chart->GetClientRect();
    const model::Horoscope& h = *chart->Horoscope1();
    const double scale = std::min(client.right, client.bottom) / 20000.0;
    bool aliveAfterPump = false;
    std::vector<int> closedDuringClick;
    // Set anew in each round, because it captures that round's case and locals by reference.
    duringBox_ = [&](ChartWindow& w) {
      if (c.dispose)
        w.Dispose();
      else
        w.CloseWindow();
      Pump();  // building the texts lets messages run
      aliveAfterPump = platform::IsWindow(&w);
      closedDuringClick = frame.closed;
    };
    chart->Click({static_cast<int>((h.PlanetX[0] + 200) * scale),
                  static_cast<int>(client.bottom - (h.PlanetY[0] - 480) * scale)});
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_TRUE(aliveAfterPump) << c.dispose;
    EXPECT_EQ(closedDuringClick, c.closedDuringClick) << c.dispose;
    Pump();
    // The chart may be gone by now, so the test only asks whether this address is still a window
    // and calls nothing on it.
    EXPECT_FALSE(platform::IsWindow(chart)) << c.dispose;
    // One message in either case: the chart disposed during the click does not report a second
    // time when it finally goes.
    EXPECT_EQ(frame.closed, std::vector<int>{5}) << c.dispose;
  }
  duringBox_ = nullptr;
}

TEST_F(ChartWindowTest, PaintedChartShowsTheWheel) {
  Frame frame;
  ASSERT_TRUE(frame.Create());
  ChartWindow* chart =
      MakeChartWindow(&frame, 1, ChartTransit, "Muster, Anna", "", {21, 12, 2026}, false);
  ASSERT_NE(chart, nullptr);
  ASSERT_TRUE(chart->Create());
  chart->ShowWindow(platform::SW_SHOWNORMAL);
  chart->MoveWindow(10, 10, 600, 600, true);
  Pump();
  const QImage image = chart->Widget()->grab().toImage();
  // With VEROZ_CHART_PNG set to a file name the picture is saved there for a look by eye; the
  // checks do not depend on it.
  if (const char* out = std::getenv("VEROZ_CHART_PNG")) image.save(out);
  const platform::RECT client = chart->GetClientRect();
  // The corner keeps the grey background; the middle of the aspect circle is
  // white; the outer circle crosses the horizontal diameter in black.
  EXPECT_EQ(image.pixelColor(2, 2).rgb() & 0xFFFFFF, 0xC0C0C0u);
  const int cx = client.right / 2, cy = client.bottom / 2;
  EXPECT_EQ(image.pixelColor(cx + 3, cy + 3).rgb() & 0xFFFFFF, 0xFFFFFFu);
  int dark = 0;
  // Walks the middle row from the left edge to the centre. The background's grey is 192, far above
  // the limit of 60, so only nearly black pixels count.
  for (int x = 0; x < cx; ++x)
    if (qGray(image.pixel(x, cy)) < 60) ++dark;
  EXPECT_GT(dark, 3);
  chart->Dispose();
  Pump();
}

}  // namespace
}  // namespace app
