// The chart data window: header lines, planet columns and house cusps laid out
// from the label font's metrics (on the recording device context, worked out by
// hand), the "R" of a backward planet, the carry at a sign's end, the house
// system of the cusps shown, and the window that opens only while switched on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>

#include <string>
#include <vector>

#include "app/main/mainwindow.h"
#include "app/charts/planettable.h"
#include "app/tests/appqt.h"
#include "app/main/verozapp.h"
#include "model/settings.h"
#include "model/utilities.h"
#include "platform/base/datadir.h"
#include "platform/ui/application.h"
#include "platform/ui/devicecontext.h"
#include "platform/ui/gdiobjects.h"
#include "platform/ui/menu.h"
#include "platform/ui/recordingdc.h"

namespace app {
namespace {

using platform::DrawCall;

constexpr centisec Degree = 360000;
constexpr centisec Sign = 30 * Degree;

void Pump() {
  for (int i = 0; i < 10; ++i) {
    QApplication::processEvents();
    while (platform::PendingMessages() > 0) platform::PumpMessages();
  }
}

// A text as drawn: the left and right ends of its cell, its top, colour.
struct Text {
  double left, right, top;
  std::string text;
  platform::COLORREF color;
};

std::vector<Text> Texts(const platform::RecordingDC& dc) {
  std::vector<Text> texts;
  for (const DrawCall& c : dc.Calls())
    if (c.kind == DrawCall::Text)
      texts.push_back({c.rect.left, c.rect.right, c.rect.top, c.text, c.color});
  return texts;
}

// The texts whose cells end at x (right-aligned) or start at x (left-aligned).
std::vector<std::string> EndingAt(const std::vector<Text>& texts, double x) {
  std::vector<std::string> found;
  for (const Text& t : texts)
    if (t.right == x) found.push_back(t.text);
  return found;
}
std::vector<const Text*> StartingAt(const std::vector<Text>& texts, double x) {
  std::vector<const Text*> found;
  for (const Text& t : texts)
    if (t.left == x) found.push_back(&t);
  return found;
}

class PlanetTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::EnsureApp();
    ASSERT_TRUE(dir_.isValid());
    platform::SetProgramDirectory(dir_.path().toStdString() + "/");
    model::LoadSettings();
    model::DatePicture = platform::KitDateFormat{1, '.', platform::DateOrderDayMonthYear, 0};
    model::TimePicture = platform::KitTimeFormat{1, 0, ':', 1};
    ScreenWidth = 1200;
    ScreenHeight = 900;
    natal.Name.Assign("Muster, Anna");
    natal.Place.Assign("Z\xFCrich");
    natal.Date = model::MakePackedDate(1964, 7, 21);
    natal.Time = model::MakePackedTime(9, 5);
    natal.SiderealTime = 5.25;
    natal.OrbKind = model::OrbNatal;
    natal.HouseSystem = model::HouseKoch;
    for (int p = 0; p < 11; ++p) {
      const auto i = static_cast<std::size_t>(p);
      natal.Lon[i] = p * Sign + (p + 1) * Degree + 2 * 6000 + 300;  // (p+1) deg 2' 3"
      natal.Speed[i] = 3600;
    }
    natal.Speed[2] = -1;           // Mercury backwards
    natal.Speed[3] = 0;            // Venus stationary
    natal.Lon[5] = 2 * Sign - 30;  // Jupiter 0.3" before the end of Taurus
    natal.Lon[6] = 3 * Sign;       // Saturn exactly at the start of Cancer
    for (int h = 1; h <= 12; ++h)
      natal.Cusp[static_cast<std::size_t>(h)] = (h - 1) * Sign + 15 * Degree;
    transit = natal;
    transit.Name.Assign("Transit");
    transit.Date = model::MakePackedDate(2026, 12, 24);
    transit.Time = model::MakePackedTime(12, 0);
    transit.OrbKind = model::OrbTransit;
    OpenPopups.PlanetTableEnabled = true;
    ASSERT_TRUE(frame.Create());
  }
  void TearDown() override {
    OpenPopups.PlanetTableEnabled = false;
    platform::SetProgramDirectory("");
  }

  std::vector<Text> Paint(model::Horoscope* h2) {
    PlanetTable table(&frame, &natal, h2);
    platform::RecordingDC dc(500, 400);
    table.Paint(dc, {0, 0, 500, 400});
    return Texts(dc);
  }

  QTemporaryDir dir_;
  model::Horoscope natal, transit;
  platform::Window frame{nullptr, "frame"};
};

// The label font "-12,...,Arial" on the recording context: cells 15 high,
// characters 7.5 wide; ch = lh = 15, dw = 75 div 10 = 7, and the planet rows
// begin at y1 = 75 div 2 + 15 = 52.
TEST_F(PlanetTableTest, OneDataSetShowsPlaceSiderealTimePlanetsAndCusps) {
  const std::vector<Text> texts = Paint(nullptr);
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts[0].text, "Muster, Anna; 21.07.1964; 09:05");
  EXPECT_EQ(texts[0].left, 7);
  EXPECT_EQ(texts[0].top, 1);
  EXPECT_EQ(texts[1].text, "Z\xFCrich, startime: 5.2500");
  EXPECT_EQ(texts[1].top, 16);

  // Planet glyphs at 1 dw, from y1 down by lh, in the planets' colours.
  const std::vector<const Text*> glyphs = StartingAt(texts, 7);
  ASSERT_EQ(glyphs.size(), 13u);  // the two header lines, then the planets
  for (int p = 0; p < 11; ++p) {
    const Text& g = *glyphs[static_cast<std::size_t>(p + 2)];
    EXPECT_EQ(g.text, p == 10 ? "<" : std::string(1, static_cast<char>('Q' + p)));
    EXPECT_EQ(g.top, 52 + 15 * p);
    EXPECT_EQ(g.color, model::Settings.PlanetColor[static_cast<std::size_t>(p)]);
  }
  // Degrees end at 6 dw, minutes at 10, seconds at 14, "R" at 16, signs at 19.
  const std::vector<std::string> degrees = EndingAt(texts, 42);
  const std::vector<std::string> minutes = EndingAt(texts, 70);
  const std::vector<std::string> seconds = EndingAt(texts, 98);
  const std::vector<std::string> backward = EndingAt(texts, 112);
  const std::vector<std::string> signs = EndingAt(texts, 133);
  ASSERT_EQ(degrees.size(), 11u);
  EXPECT_EQ(degrees[0], "  1\xB0");
  EXPECT_EQ(minutes[0], "  2'");
  EXPECT_EQ(seconds[0], "  3\"");
  EXPECT_EQ(degrees[10], " 11\xB0");
  EXPECT_EQ(backward,
            (std::vector<std::string>{" ", " ", "R", " ", " ", " ", " ", " ", " ", " ", " "}));
  // Jupiter 0.3" before Gemini: the seconds carry into 30 degrees, still Taurus;
  // Saturn at the start of Cancer: 0 0 0 and the sign of Cancer.
  EXPECT_EQ(degrees[5], " 30\xB0");
  EXPECT_EQ(minutes[5], "  0'");
  EXPECT_EQ(seconds[5], "  0\"");
  EXPECT_EQ(signs[5], "B");
  EXPECT_EQ(degrees[6], "  0\xB0");
  EXPECT_EQ(minutes[6], "  0'");
  EXPECT_EQ(seconds[6], "  0\"");
  EXPECT_EQ(signs[6], "D");
  ASSERT_EQ(signs.size(), 11u);
  EXPECT_EQ(signs[0], "A");
  for (const Text& t : texts) {
    if (t.right == 42 || t.right == 70 || t.right == 98 || t.right == 112) {
      EXPECT_EQ(t.color, model::Settings.ColTable) << t.text;
    }
    if (t.right == 133) {
      EXPECT_EQ(t.color, (std::vector<platform::COLORREF>{
                             model::ColorRed, model::ColorGreen, model::ColorYellow,
                             model::ColorBlue}[static_cast<std::size_t>((t.text[0] - 'A') % 4)]));
    }
  }

  // House labels at 25 dw, "a" and "b" for the ascendant and the midheaven.
  std::vector<std::string> labels;
  for (const Text* t : StartingAt(texts, 175)) labels.push_back(t->text);
  EXPECT_EQ(labels, (std::vector<std::string>{"a", "2", "3", "4", "5", "6", "7", "8", "9", "b",
                                              "11", "12"}));
  // Cusps end at 32, 36 and 40 dw; their signs and the heading at 43.
  EXPECT_EQ(EndingAt(texts, 224), std::vector<std::string>(12, " 15\xB0"));
  EXPECT_EQ(EndingAt(texts, 252), std::vector<std::string>(12, "  0'"));
  EXPECT_EQ(EndingAt(texts, 280), std::vector<std::string>(12, "  0\""));
  const std::vector<std::string> at43 = EndingAt(texts, 301);
  ASSERT_EQ(at43.size(), 13u);
  EXPECT_EQ(at43[0], "Houses according to  Koch");
  EXPECT_EQ(at43[1], "A");
  EXPECT_EQ(at43[12], "L");
  for (const Text& t : texts) {
    if (t.text == at43[0]) {
      EXPECT_EQ(t.top, 37);
    }
  }
}

TEST_F(PlanetTableTest, TheHeadingNamesTheSystemTheCuspsWereComputedWith) {
  // The settings changed since the data set was computed.
  for (std::uint8_t system = 0; system < 6; ++system) {
    model::Settings.HouseSystem = static_cast<std::uint8_t>((system + 1) % 6);
    natal.HouseSystem = system;
    const std::vector<std::string> at43 = EndingAt(Paint(nullptr), 301);
    ASSERT_FALSE(at43.empty());
    EXPECT_EQ(at43[0], std::string("Houses according to  ") + model::HouseSystemNames[system]);
  }
}

TEST_F(PlanetTableTest, TwoDataSetsShowBothHeadersAndTwoPlanetBlocksWithoutCusps) {
  const std::vector<Text> texts = Paint(&transit);
  EXPECT_EQ(texts[0].text, "Muster, Anna; 21.07.1964; 09:05");
  EXPECT_EQ(texts[1].text, "Transit; 24.12.2026; 12:00");
  EXPECT_EQ(texts[1].top, 16);
  const std::vector<const Text*> first = StartingAt(texts, 7);
  const std::vector<const Text*> second = StartingAt(texts, 175);
  ASSERT_EQ(first.size(), 13u);
  ASSERT_EQ(second.size(), 11u);
  for (int p = 0; p < 11; ++p) {
    EXPECT_EQ(first[static_cast<std::size_t>(p + 2)]->color, model::Settings.FirstChartColor);
    EXPECT_EQ(second[static_cast<std::size_t>(p)]->color, model::Settings.TransitChartColor);
    EXPECT_EQ(second[static_cast<std::size_t>(p)]->top, 52 + 15 * p);
  }
  // The second block at 30, 34, 38, 40 and 43 dw.
  EXPECT_EQ(EndingAt(texts, 210).size(), 11u);
  EXPECT_EQ(EndingAt(texts, 238).size(), 11u);
  EXPECT_EQ(EndingAt(texts, 266).size(), 11u);
  EXPECT_EQ(EndingAt(texts, 280)[2], "R");
  EXPECT_EQ(EndingAt(texts, 301).size(), 11u);  // signs, no heading
  for (const Text& t : texts) EXPECT_EQ(t.text.find("Houses"), std::string::npos);

  transit.OrbKind = model::OrbSynastry;
  EXPECT_EQ(StartingAt(Paint(&transit), 175)[0]->color, model::Settings.PartnerChartColor);
}

TEST_F(PlanetTableTest, ShowOpensItOnlyWhileSwitchedOnAndItGoesWithItsParent) {
  OpenPopups.PlanetTableEnabled = false;
  ShowPlanetTable(&frame, &natal, nullptr);
  EXPECT_EQ(OpenPopups.PlanetTable.Get(), nullptr);

  OpenPopups.PlanetTableEnabled = true;
  auto* owner = new platform::Window(nullptr, "chart");
  ASSERT_TRUE(owner->Create());
  ShowPlanetTable(owner, &natal, nullptr);
  auto* table = dynamic_cast<PlanetTable*>(OpenPopups.PlanetTable.Get());
  ASSERT_NE(table, nullptr);
  EXPECT_STREQ(table->GetClassName(), "HoroTabWindow");
  EXPECT_EQ(table->Title(), "Chart Data");
  EXPECT_EQ(table->GetMenu()->Text(CmdFont), "&Font");
  EXPECT_EQ(platform::FaceName(table->GlyphLogFont), "VEROZ");
  // Built anew at every click on its chart, it leaves the focus where it is.
  EXPECT_TRUE(table->Widget()->window()->testAttribute(Qt::WA_ShowWithoutActivating));
  table->MoveWindow(30, 40, 350, 300, true);
  Pump();
  platform::WindowPos shown{};
  ASSERT_TRUE(table->GetWindowPlacement(shown));
  platform::DestroyWindow(owner);
  EXPECT_EQ(OpenPopups.PlanetTable.Get(), nullptr);
  platform::WindowPos pos{};
  model::ReadWindowPos("PlanetTable", pos);
  EXPECT_EQ(pos, shown);

  // Closed through its system menu it stays switched on.
  ShowPlanetTable(&frame, &natal, nullptr);
  ASSERT_NE(OpenPopups.PlanetTable.Get(), nullptr);
  OpenPopups.PlanetTable.Get()->Widget()->window()->close();
  Pump();
  EXPECT_EQ(OpenPopups.PlanetTable.Get(), nullptr);
  ShowPlanetTable(&frame, &natal, nullptr);
  ASSERT_NE(OpenPopups.PlanetTable.Get(), nullptr);
  platform::WindowPos again{};
  ASSERT_TRUE(OpenPopups.PlanetTable.Get()->GetWindowPlacement(again));
  EXPECT_EQ(again, shown);
  platform::DestroyWindow(OpenPopups.PlanetTable.Get());
}

// On a screen 1024 pixels wide a quarter of it cuts off the cusps' sign glyphs
// and the house system at column 43: the default width holds the columns.
TEST_F(PlanetTableTest, TheDefaultWidthHoldsTheColumnsOnANarrowScreen) {
  const auto dc = platform::GetDC(nullptr);
  ASSERT_NE(dc, nullptr);
  const platform::Font font = platform::CreateFontIndirect(model::Settings.HoroTabFont);
  dc->SelectObject(font);
  const int dw = dc->GetTextExtent("0123456789").cx / 10;
  ASSERT_GT(dw, 0);
  for (int width : {1024, 1600}) {
    ScreenWidth = width;
    PlanetTable table(&frame, &natal, nullptr);
    EXPECT_GE(table.Attr.w, 44 * dw) << width;
    EXPECT_GE(table.Attr.w, width / 4) << width;
  }
}

}  // namespace
}  // namespace app
