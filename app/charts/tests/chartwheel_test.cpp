// The chart wheel drawn into a recording device context: a natal chart of a
// known person in a 500 x 400 window and on a 2400 x 3300 page, a transit wheel,
// the Equal house system and black-and-white mode, checked against positions
// worked out by hand from the default geometry.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <numbers>
#include <utility>
#include <string>
#include <vector>

#include "app/charts/chartwheel.h"
#include "model/aspects.h"
#include "model/houses.h"
#include "model/settings.h"
#include "platform/base/datadir.h"
#include "platform/ui/recordingdc.h"

namespace app {
namespace {

using platform::DrawCall;
using platform::RecordingDC;

constexpr centisec Deg = 360000;

// Settings from the defaults, every aspect on with an orb of one degree.
class ChartWheelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/chart_wheel_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    platform::SetProgramDirectory(dir_ + "/");
    model::LoadSettings();
    for (auto& kind : model::Settings.Orbs)
      for (auto& planet : kind)
        for (auto& orb : planet) orb = 1.0;
    model::Settings.AspectSwitches.fill(true);
    model::Settings.HouseSystem = model::HousePlacidus;
    natal_ = KnownPerson();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Ascendant 10 Cancer, MC 3 Aries. Aspects within one degree: Sun trine Moon,
  // Sun opposite Mars, Moon sextile Mars, Mercury quincunx Pluto, Jupiter
  // conjunct Saturn.
  static model::Horoscope KnownPerson() {
    model::Horoscope h;
    const int lon[11] = {10, 130, 286, 127, 190, 178, 178, 296, 192, 76, 232};
    for (int p = 0; p < 11; ++p) h.Lon[static_cast<std::size_t>(p)] = lon[p] * Deg;
    const int cusp[15] = {0, 100, 125, 152, 183, 215, 248, 280, 305, 332, 3, 35, 68, 100, 3};
    for (int c = 1; c <= 14; ++c) h.Cusp[static_cast<std::size_t>(c)] = cusp[c] * Deg;
    h.OrbKind = model::OrbNatal;
    return h;
  }

  std::string dir_;
  model::Horoscope natal_;
};

// A line's end points as radii (chart units) from the wheel's centre.
using Radii = std::pair<long, long>;

std::map<Radii, int> LinesByRadii(const std::vector<DrawCall>& calls, double cx, double cy,
                                  double scale) {
  std::map<Radii, int> count;
  for (const DrawCall& c : calls) {
    if (c.kind != DrawCall::Line) continue;
    const double r1 = std::hypot(c.rect.left - cx, c.rect.top - cy) / scale;
    const double r2 = std::hypot(c.rect.right - cx, c.rect.bottom - cy) / scale;
    // To the nearest 10 units: rounding of the end points moves them by less.
    ++count[{std::lround(r1 / 10) * 10, std::lround(r2 / 10) * 10}];
  }
  return count;
}

std::vector<DrawCall> Texts(const std::vector<DrawCall>& calls) {
  std::vector<DrawCall> texts;
  for (const DrawCall& c : calls)
    if (c.kind == DrawCall::Text) texts.push_back(c);
  return texts;
}

const DrawCall* TextCall(const std::vector<DrawCall>& calls, const std::string& text) {
  for (const DrawCall& c : calls)
    if (c.kind == DrawCall::Text && c.text == text) return &c;
  return nullptr;
}

// The longitude (degrees) at the middle of a text's cell, from the wheel's
// centre (pixels) and the ascendant (degrees).
double LongitudeOf(const DrawCall& c, double cx, double cy, double asc) {
  const double x = (c.rect.left + c.rect.right) / 2 - cx;
  const double y = (c.rect.top + c.rect.bottom) / 2 - cy;
  // Device y grows downward; the angle a(L) runs from the left, downward first.
  const double a = std::atan2(y, -x) * 180 / std::numbers::pi;
  return std::fmod(a + asc + 720, 360);
}

// Whether each house number lies within its house (cusps in degrees, 1..12).
void ExpectNumbersInTheirHouses(const std::vector<DrawCall>& calls, double cx, double cy,
                                const std::array<double, 13>& cusp) {
  for (int house = 1; house <= 12; ++house) {
    const DrawCall* c = TextCall(calls, std::to_string(house));
    ASSERT_NE(c, nullptr) << house;
    const double from = cusp[static_cast<std::size_t>(house)];
    const double to = cusp[static_cast<std::size_t>(house % 12 + 1)];
    const double at = std::fmod(LongitudeOf(*c, cx, cy, cusp[1]) - from + 360, 360);
    EXPECT_GT(at, 0) << house;
    EXPECT_LT(at, std::fmod(to - from + 360, 360)) << house;
    EXPECT_EQ(c->color, model::ColorBlack) << house;
  }
}

TEST_F(ChartWheelTest, NatalWheelInAWideWindow) {
  const ChartTools tools = MakeChartTools(ChartRadix, false);
  RecordingDC dc(500, 400);
  DrawChart(dc, {ChartRadix, false, &tools, &natal_, nullptr}, model::DeviceScreen,
            {0, 0, 500, 400});
  const auto& calls = dc.Calls();

  // 0.02 pixels per unit; the centre (10000, 10000) moves 2500 units right:
  // pixel (250, 200).
  std::vector<DrawCall> circles;
  for (const DrawCall& c : calls)
    if (c.kind == DrawCall::Ellipse) circles.push_back(c);
  ASSERT_EQ(circles.size(), 5u);
  const double radius[5] = {176, 152, 148, 144, 84};  // 8800, 7600, 7400, 7200, 4200
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(circles[static_cast<std::size_t>(i)].rect.left, 250 - radius[i], 1e-9) << i;
    EXPECT_NEAR(circles[static_cast<std::size_t>(i)].rect.top, 200 - radius[i], 1e-9) << i;
    EXPECT_NEAR(circles[static_cast<std::size_t>(i)].rect.right, 250 + radius[i], 1e-9) << i;
    EXPECT_NEAR(circles[static_cast<std::size_t>(i)].rect.bottom, 200 + radius[i], 1e-9) << i;
  }

  const std::map<Radii, int> lines = LinesByRadii(calls, 250, 200, 0.02);
  const std::map<Radii, int> expected = {
      {{7600, 8800}, 12},   // sign boundaries
      {{7600, 7200}, 72},   // every fifth degree
      {{7600, 7400}, 288},  // the other degrees
      {{7400, 7000}, 11},   // planet ticks
      {{9000, 4200}, 4},    // houses 1, 4, 7, 10
      {{7200, 4200}, 8},    // the other cusps
      {{4200, 4200}, 10},   // five aspects, each pair drawn both ways
  };
  EXPECT_EQ(lines, expected);

  // House 1 on the left end of the horizontal diameter, from 9000 to 4200 units.
  bool house1 = false;
  for (const DrawCall& c : calls)
    if (c.kind == DrawCall::Line && std::abs(c.rect.left - 70) < 1e-9 &&
        std::abs(c.rect.right - 166) < 1e-9 && c.rect.top == 200 && c.rect.bottom == 200)
      house1 = true;
  EXPECT_TRUE(house1);

  // The sign glyphs at the middle of their signs in the element colours. Aries
  // (15 Aries, 85 degrees before the ascendant): (-320 + 11785, 480 + 18169).
  struct SignCase {
    std::string glyph;
    double x, y;
    platform::COLORREF color;
  };
  const SignCase signs[] = {
      {"A", 11465 * 0.02, 400 - 18649 * 0.02, model::ColorRed},
      {"D", 4011 * 0.02, 400 - 9765 * 0.02, model::ColorBlue},
      {"G", 12895 * 0.02, 400 - 2311 * 0.02, 0x009A9A},  // yellow dark enough on white
  };
  for (const SignCase& s : signs) {
    const DrawCall* c = TextCall(calls, s.glyph);
    ASSERT_NE(c, nullptr) << s.glyph;
    EXPECT_NEAR(c->rect.left, s.x, 1e-9) << s.glyph;
    EXPECT_NEAR(c->rect.top, s.y, 1e-9) << s.glyph;
    EXPECT_EQ(c->color, s.color) << s.glyph;
  }
  const platform::COLORREF element[4] = {model::ColorRed, 0x00AD00, 0x009A9A, model::ColorBlue};
  for (int k = 0; k < 12; ++k) {
    const DrawCall* c = TextCall(calls, std::string(1, static_cast<char>('A' + k)));
    ASSERT_NE(c, nullptr) << k;
    EXPECT_EQ(c->color, element[k % 4]) << k;
  }

  // The Sun, 90 degrees before the ascendant, straight above the centre:
  // glyph at (-200 + 12500, 480 + 16600), tick from 7400 to 7000 units.
  const DrawCall* sun = TextCall(calls, "Q");
  ASSERT_NE(sun, nullptr);
  EXPECT_NEAR(sun->rect.left, 12300 * 0.02, 1e-9);
  EXPECT_NEAR(sun->rect.top, 400 - 17080 * 0.02, 1e-9);
  EXPECT_EQ(sun->color, model::Settings.PlanetColor[0]);
  EXPECT_EQ(natal_.PlanetX[0], 12300);
  EXPECT_EQ(natal_.PlanetY[0], 17080);

  // Each house number inside its house.
  ExpectNumbersInTheirHouses(calls, 250, 200,
                             {0, 100, 125, 152, 183, 215, 248, 280, 305, 332, 3, 35, 68});
  for (const char* label : {"a", "b"}) EXPECT_NE(TextCall(calls, label), nullptr) << label;
  EXPECT_EQ(Texts(calls).size(), 11u + 12u + 12u + 2u);

  // Left as the reports go on drawing: chart mapping, HouseFont, black text,
  // the pen of the last aspect line (Pluto quincunx Mercury).
  EXPECT_EQ(dc.GetMapMode(), platform::MM_ISOTROPIC);
  EXPECT_EQ(dc.GetBkMode(), platform::TRANSPARENT);
  EXPECT_EQ(dc.GetTextColor(), model::ColorBlack);
  EXPECT_TRUE(dc.CurrentFont() == tools.HouseFont);
  EXPECT_TRUE(dc.CurrentPen() == tools.AspectPens[model::AspectQuincunx]);
}

TEST_F(ChartWheelTest, NatalWheelOnATallPage) {
  const ChartTools tools = MakeChartTools(ChartRadix, false);
  RecordingDC dc(2400, 3300, 300, 300);
  DrawChart(dc, {ChartRadix, false, &tools, &natal_, nullptr}, model::DevicePrinter,
            {0, 0, 2400, 3300});
  const auto& calls = dc.Calls();

  // 0.12 pixels per unit; the printer centre (10000, 13000) moves
  // (20000 * 3300 / 2400 - 20000) / 2 = 3750 units up, to the middle of the
  // page: pixel (1200, 3300 - 16750 * 0.12).
  const double cx = 1200, cy = 3300 - 16750 * 0.12;
  std::vector<DrawCall> circles;
  for (const DrawCall& c : calls)
    if (c.kind == DrawCall::Ellipse) circles.push_back(c);
  ASSERT_EQ(circles.size(), 5u);
  EXPECT_NEAR(circles[0].rect.left, 432, 1e-9);
  EXPECT_NEAR(circles[0].rect.top, 522, 1e-9);
  EXPECT_NEAR(circles[0].rect.right, 1968, 1e-9);
  EXPECT_NEAR(circles[0].rect.bottom, 2058, 1e-9);

  const std::map<Radii, int> lines = LinesByRadii(calls, cx, cy, 0.12);
  const std::map<Radii, int> expected = {
      {{5520, 6400}, 12}, {{5520, 5200}, 72}, {{5520, 5360}, 288}, {{5360, 5040}, 11},
      {{6480, 3040}, 4},  {{5200, 3040}, 8},  {{3040, 3040}, 10},
  };
  EXPECT_EQ(lines, expected);

  // The glyphs shrink with the wheel: 800 x 6400 / 8800 = 582 units high. The
  // printer's glyph offsets of that height: the Sun on the ring at 5040 - 291,
  // at (-175 + 10000, 349 + 16750 + 4749).
  const DrawCall* sun = TextCall(calls, "Q");
  ASSERT_NE(sun, nullptr);
  EXPECT_NEAR(sun->rect.left, 9825 * 0.12, 1e-9);
  EXPECT_NEAR(sun->rect.top, 3300 - 21848 * 0.12, 1e-9);
  EXPECT_EQ(natal_.PlanetRadius[0], 5040 - 291);
  const DrawCall* aries = TextCall(calls, "A");
  ASSERT_NE(aries, nullptr);
  EXPECT_NEAR(aries->rect.left, (9481 - 233) * 0.12, 1e-9);
  EXPECT_NEAR(aries->rect.top, 3300 - (22687 + 349) * 0.12, 1e-9);
  EXPECT_NEAR(sun->rect.bottom - sun->rect.top, 582 * 0.12, 1e-9);
  const DrawCall* two = TextCall(calls, "12");
  ASSERT_NE(two, nullptr);
  EXPECT_NEAR(two->rect.bottom - two->rect.top, 582 * 0.12, 1e-9);
  ExpectNumbersInTheirHouses(calls, cx, cy,
                             {0, 100, 125, 152, 183, 215, 248, 280, 305, 332, 3, 35, 68});
  // The reports go on in the window's own house font.
  EXPECT_TRUE(dc.CurrentFont() == tools.HouseFont);
}

TEST_F(ChartWheelTest, EqualSystemLabelsTheTenthCuspApartFromTheMidheaven) {
  model::Settings.HouseSystem = model::HouseEqual;
  for (int c = 1; c <= 12; ++c)
    natal_.Cusp[static_cast<std::size_t>(c)] = ((100 + 30 * (c - 1)) % 360) * Deg;
  const ChartTools tools = MakeChartTools(ChartRadix, false);
  RecordingDC dc(400, 400);
  DrawChart(dc, {ChartRadix, false, &tools, &natal_, nullptr}, model::DeviceScreen,
            {0, 0, 400, 400});

  // The tenth cusp at 10 Aries, the MC at 3 Aries: "10" lies in the tenth
  // house, from 10 to 40 Aries, not at the MC.
  ExpectNumbersInTheirHouses(dc.Calls(), 200, 200,
                             {0, 100, 130, 160, 190, 220, 250, 280, 310, 340, 10, 40, 70});
  const std::map<Radii, int> lines = LinesByRadii(dc.Calls(), 200, 200, 0.02);
  EXPECT_EQ(lines.at({9000, 4200}), 4);  // the MC line among them
  EXPECT_EQ(lines.at({7200, 4200}), 9);  // and the tenth cusp as an ordinary one

  // A tenth cusp on the MC: no "10" at all.
  natal_.Cusp[10] = natal_.Cusp[14];
  RecordingDC same(400, 400);
  DrawChart(same, {ChartRadix, false, &tools, &natal_, nullptr}, model::DeviceScreen,
            {0, 0, 400, 400});
  EXPECT_EQ(TextCall(same.Calls(), "10"), nullptr);
  EXPECT_NE(TextCall(same.Calls(), "b"), nullptr);
}

TEST_F(ChartWheelTest, HouseNumbersOfHousesWithoutWidthStayOnTheWheel) {
  // Beyond the polar circle Placidus gives cusps 2 and 3 the ascendant and 11
  // and 12 the midheaven: houses 1, 2, 10 and 11 have no width. Their numbers
  // still sit at their cusps, between the aspect circle and the scale.
  natal_.Cusp[2] = natal_.Cusp[3] = natal_.Cusp[13];
  natal_.Cusp[11] = natal_.Cusp[12] = natal_.Cusp[14];
  const ChartTools tools = MakeChartTools(ChartRadix, false);
  RecordingDC dc(400, 400);
  DrawChart(dc, {ChartRadix, false, &tools, &natal_, nullptr}, model::DeviceScreen,
            {0, 0, 400, 400});
  for (int house = 1; house <= 12; ++house) {
    const DrawCall* c = TextCall(dc.Calls(), std::to_string(house));
    ASSERT_NE(c, nullptr) << house;
    const double r = std::hypot((c->rect.left + c->rect.right) / 2 - 200,
                                (c->rect.top + c->rect.bottom) / 2 - 200) /
                     0.02;
    EXPECT_GT(r, 4200) << house;
    EXPECT_LT(r, 7200) << house;
  }
}

TEST_F(ChartWheelTest, BlackAndWhiteKeepsTheTextColourAndBlackPens) {
  const ChartTools tools = MakeChartTools(ChartRadix, true);
  RecordingDC dc(400, 400);
  dc.SetTextColor(0x00123456);
  DrawChart(dc, {ChartRadix, true, &tools, &natal_, nullptr}, model::DeviceScreen,
            {0, 0, 400, 400});
  for (const DrawCall& c : dc.Calls()) {
    if (c.kind == DrawCall::Line || c.kind == DrawCall::Ellipse) {
      EXPECT_EQ(c.pen.color, model::ColorBlack);
    }
    if (c.kind != DrawCall::Text) continue;
    const bool house = c.text[0] >= '0' && c.text[0] <= '9';
    EXPECT_EQ(c.color, house || c.text == "a" || c.text == "b" ? model::ColorBlack : 0x00123456u)
        << c.text;
  }
  // Dotted minor aspects stay dotted.
  EXPECT_EQ(tools.AspectPens[model::AspectQuincunx].Data().lopnStyle, platform::PS_DOT);
  EXPECT_EQ(tools.AspectPens[model::AspectConjunction].Data().lopnWidth,
            2 * model::Settings.MainAspect);
}

TEST_F(ChartWheelTest, TransitWheelDrawsAspectsBetweenTheTwoChartsOnly) {
  model::Horoscope transit = natal_;
  transit.OrbKind = model::OrbTransit;
  const ChartTools tools = MakeChartTools(ChartTransit, false);
  RecordingDC dc(400, 400);
  DrawChart(dc, {ChartTransit, false, &tools, &natal_, &transit}, model::DeviceScreen,
            {0, 0, 400, 400});
  const std::map<Radii, int> lines = LinesByRadii(dc.Calls(), 200, 200, 0.02);
  // Both sets tick inside the wheel; every planet conjunct itself (11) and the
  // five aspect pairs from either side (10).
  EXPECT_EQ(lines.at({7400, 7000}), 22);
  EXPECT_EQ(lines.at({4200, 4200}), 21);
  // The transit glyphs outside the wheel in the transit colour. Jupiter and
  // Saturn at one place near the window's lower edge: pushing Saturn out would
  // leave the window, so both stay on the ring and part along it.
  EXPECT_EQ(transit.PlanetRadius[5], 9000 + 400);
  EXPECT_EQ(transit.PlanetRadius[6], 9000 + 400);
  EXPECT_GE(std::abs(transit.PlanetX[6] - transit.PlanetX[5]), 400);
  std::vector<DrawCall> glyphs;
  for (const DrawCall& c : Texts(dc.Calls()))
    if (c.text.size() == 1 && ((c.text[0] >= 'Q' && c.text[0] <= 'Z') || c.text[0] == '<'))
      glyphs.push_back(c);
  ASSERT_EQ(glyphs.size(), 22u);
  for (std::size_t i = 0; i < 11; ++i) EXPECT_EQ(glyphs[i].color, model::Settings.FirstChartColor);
  for (std::size_t i = 11; i < 22; ++i)
    EXPECT_EQ(glyphs[i].color, model::Settings.TransitChartColor);
}

TEST_F(ChartWheelTest, AspectSwitchesOffDrawNoAspectLines) {
  model::Settings.AspectSwitches.fill(false);
  const ChartTools tools = MakeChartTools(ChartRadix, false);
  RecordingDC dc(400, 400);
  DrawChart(dc, {ChartRadix, false, &tools, &natal_, nullptr}, model::DeviceScreen,
            {0, 0, 400, 400});
  EXPECT_EQ(LinesByRadii(dc.Calls(), 200, 200, 0.02).count({4200, 4200}), 0u);
  EXPECT_TRUE(dc.CurrentPen() == tools.HousePen);
}

TEST_F(ChartWheelTest, TargetsBelow31PixelsDrawNothing) {
  const ChartTools tools = MakeChartTools(ChartRadix, false);
  const platform::RECT targets[] = {{0, 0, 30, 400}, {0, 0, 400, 30}, {0, 0, 31, 31}};
  const bool draws[] = {false, false, true};
  for (int i = 0; i < 3; ++i) {
    RecordingDC dc(400, 400);
    DrawChart(dc, {ChartRadix, false, &tools, &natal_, nullptr}, model::DeviceScreen, targets[i]);
    EXPECT_EQ(!dc.Calls().empty(), draws[i]) << i;
    EXPECT_EQ(dc.GetMapMode() == platform::MM_ISOTROPIC, draws[i]) << i;
  }
}

TEST_F(ChartWheelTest, HitTestFindsTheGlyphInAnyWindowSize) {
  const ChartTools tools = MakeChartTools(ChartRadix, false);
  const ChartWheel wheel{ChartRadix, false, &tools, &natal_, nullptr};
  for (const platform::RECT client :
       {platform::RECT{0, 0, 500, 400}, platform::RECT{0, 0, 1900, 1000}}) {
    RecordingDC dc(client.right, client.bottom);
    DrawChart(dc, wheel, model::DeviceScreen, client);
    const double scale = std::min(client.right, client.bottom) / 20000.0;
    // The Sun's glyph, 90 degrees before the ascendant, sits at the top of the
    // wheel on the ring 6600 units out.
    const auto cx = static_cast<int>(std::lround((natal_.PlanetX[0] + 200) * scale));
    const auto cy =
        static_cast<int>(client.bottom - std::lround((natal_.PlanetY[0] - 480) * scale));
    EXPECT_EQ(ChartHitTest(wheel, client, {cx, cy}), 0) << client.right;
    EXPECT_EQ(ChartHitTest(wheel, client, {cx + 10, cy - 10}), 0) << client.right;
    EXPECT_EQ(ChartHitTest(wheel, client, {cx + 13, cy + 13}), -1) << client.right;
    // Jupiter and Saturn share a longitude; Saturn's glyph moved inward, and a
    // click on Jupiter's finds Jupiter.
    const auto jx = static_cast<int>(std::lround((natal_.PlanetX[5] + 200) * scale));
    const auto jy =
        static_cast<int>(client.bottom - std::lround((natal_.PlanetY[5] - 480) * scale));
    EXPECT_EQ(ChartHitTest(wheel, client, {jx, jy}), 5) << client.right;
  }
}

TEST_F(ChartWheelTest, TheWheelSitsInTheMiddleOfAnyScreenTarget) {
  const ChartTools tools = MakeChartTools(ChartRadix, false);
  // Sides that 20000 does not divide: a square window, a maximised wide one and
  // a tall one.
  for (const platform::RECT client :
       {platform::RECT{0, 0, 400, 400}, platform::RECT{0, 0, 720, 720},
        platform::RECT{0, 0, 1600, 877}, platform::RECT{0, 0, 700, 1900}}) {
    RecordingDC dc(client.right, client.bottom);
    DrawChart(dc, {ChartRadix, false, &tools, &natal_, nullptr}, model::DeviceScreen, client);
    std::vector<DrawCall> circles;
    for (const DrawCall& c : dc.Calls())
      if (c.kind == DrawCall::Ellipse) circles.push_back(c);
    ASSERT_EQ(circles.size(), 5u);
    for (const DrawCall& c : circles) {
      EXPECT_NEAR((c.rect.left + c.rect.right) / 2, client.right / 2.0, 0.5) << client.right;
      EXPECT_NEAR((c.rect.top + c.rect.bottom) / 2, client.bottom / 2.0, 0.5) << client.right;
    }
  }
}

TEST_F(ChartWheelTest, LabelsAndGlyphsStayInsideTheTarget) {
  // Crowded transit glyphs pushed far out beyond the wheel.
  model::Horoscope transit = natal_;
  transit.OrbKind = model::OrbTransit;
  for (std::size_t p = 0; p <= 10; ++p) transit.Lon[p] = (100 + static_cast<int>(p)) * Deg;
  const ChartTools radix = MakeChartTools(ChartRadix, false);
  const ChartTools transits = MakeChartTools(ChartTransit, false);
  struct Case {
    const char* what;
    ChartWheel wheel;
    platform::RECT client;
  } cases[] = {
      {"natal, square", {ChartRadix, false, &radix, &natal_, nullptr}, {0, 0, 400, 400}},
      {"natal, wide", {ChartRadix, false, &radix, &natal_, nullptr}, {0, 0, 500, 400}},
      {"transit, square", {ChartTransit, false, &transits, &natal_, &transit}, {0, 0, 400, 400}},
      {"transit, tall", {ChartTransit, false, &transits, &natal_, &transit}, {0, 0, 400, 700}},
  };
  for (const Case& c : cases) {
    RecordingDC dc(c.client.right, c.client.bottom);
    DrawChart(dc, c.wheel, model::DeviceScreen, c.client);
    for (const DrawCall& t : Texts(dc.Calls())) {
      EXPECT_GE(t.rect.left, -1e-9) << c.what << " " << t.text;
      EXPECT_GE(t.rect.top, -1e-9) << c.what << " " << t.text;
      EXPECT_LE(t.rect.right, c.client.right + 1e-9) << c.what << " " << t.text;
      EXPECT_LE(t.rect.bottom, c.client.bottom + 1e-9) << c.what << " " << t.text;
    }
  }
  // The ascendant's glyph, 120 units left of the square chart space by its
  // offset, starts at its left edge; the glyph positions the click reads are
  // those drawn.
  RecordingDC dc(400, 400);
  DrawChart(dc, cases[2].wheel, model::DeviceScreen, {0, 0, 400, 400});
  const DrawCall* ac = TextCall(dc.Calls(), "a");
  ASSERT_NE(ac, nullptr);
  EXPECT_NEAR(ac->rect.left, 0, 1e-9);
  EXPECT_NEAR(ac->rect.top, 400 - 10480 * 0.02, 1e-9);
  for (const DrawCall& t : Texts(dc.Calls())) {
    if (t.color != model::Settings.TransitChartColor || t.text.size() != 1) continue;
    const int p = t.text[0] == '<' ? 10 : t.text[0] - 'Q';
    if (p < 0 || p > 10) continue;  // an earth sign, green as well
    EXPECT_NEAR(t.rect.left, transit.PlanetX[static_cast<std::size_t>(p)] * 0.02, 1e-9) << t.text;
    EXPECT_NEAR(t.rect.top, 400 - transit.PlanetY[static_cast<std::size_t>(p)] * 0.02, 1e-9)
        << t.text;
  }
}

TEST_F(ChartWheelTest, PlanetGlyphsAreDrawnOverTheLines) {
  const ChartTools tools = MakeChartTools(ChartRadix, false);
  RecordingDC dc(400, 400);
  DrawChart(dc, {ChartRadix, false, &tools, &natal_, nullptr}, model::DeviceScreen,
            {0, 0, 400, 400});
  const auto& calls = dc.Calls();
  std::size_t lastLine = 0, firstGlyph = calls.size();
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const DrawCall& c = calls[i];
    const bool planet = c.kind == DrawCall::Text && c.text.size() == 1 &&
                        ((c.text[0] >= 'Q' && c.text[0] <= 'Z') || c.text[0] == '<');
    if (planet) firstGlyph = std::min(firstGlyph, i);
    // Every line but the planets' own ticks: circles, scale, cusps, aspects.
    const bool tick = c.kind == DrawCall::Line && i > 0 && calls[i - 1].kind == DrawCall::Text &&
                      calls[i - 1].color == model::Settings.PlanetColor[0];
    if ((c.kind == DrawCall::Line && !tick) || c.kind == DrawCall::Ellipse) lastLine = i;
  }
  ASSERT_LT(firstGlyph, calls.size());
  EXPECT_LT(lastLine, firstGlyph);
}

TEST_F(ChartWheelTest, HitTestTieGoesToTheLowerPlanet) {
  const ChartTools tools = MakeChartTools(ChartRadix, false);
  // On a 400 x 400 target (0.02 pixels per unit) glyph middles at pixels
  // (100, 100) and (110, 100); all others far off.
  natal_.PlanetX.fill(-100000);
  natal_.PlanetY.fill(-100000);
  natal_.PlanetX[7] = 5000 - 200;
  natal_.PlanetY[7] = 15000 + 480;
  natal_.PlanetX[3] = 5500 - 200;
  natal_.PlanetY[3] = 15000 + 480;
  const ChartWheel wheel{ChartRadix, false, &tools, &natal_, nullptr};
  EXPECT_EQ(ChartHitTest(wheel, {0, 0, 400, 400}, {105, 100}), 3);
  EXPECT_EQ(ChartHitTest(wheel, {0, 0, 400, 400}, {101, 100}), 7);
}

}  // namespace
}  // namespace app
