// Planet glyph placement on the inner and the outer ring: free glyphs stay on
// their starting ring, crowded ones step inward (first chart) or outward (second
// chart) until they are free, and a crowd that pushing cannot clear is spread
// along the ring, around the fixed boxes there.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <filesystem>
#include <string>

#include "app/charts/chartwheel.h"
#include "app/charts/glyphplacement.h"
#include "model/settings.h"
#include "platform/base/datadir.h"

namespace app {
namespace {

constexpr centisec Deg = 360000;
constexpr int H = 800;  // glyph height
constexpr int W = 500;  // glyph width
constexpr int Leading = 100;

// Every glyph 500 x 800 with 100 of leading: boxes 500 wide and 700 high.
GlyphMetrics Metrics() {
  GlyphMetrics m;
  m.Extent.fill({W, H});
  m.Leading = Leading;
  return m;
}

// Default settings; a 400 x 400 screen target: centre (10000, 10000), planet
// circle 7000, transit circle 9000, aspect circle 4200.
class GlyphPlacementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/glyph_placement_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    platform::SetProgramDirectory(dir_ + "/");
    model::LoadSettings();
    frame_ = MakeWheelFrame({0, 0, 400, 400}, model::DeviceScreen, Asc);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Planets 30 degrees apart from the ascendant on, the named ones moved to
  // the longitudes given.
  static model::Horoscope Spread() {
    model::Horoscope h;
    for (int p = 0; p < model::PlanetCount; ++p)
      h.Lon[static_cast<std::size_t>(p)] = (Asc + p * 30 * Deg) % model::FullCircle;
    return h;
  }

  static constexpr centisec Asc = 45 * Deg;
  std::string dir_;
  WheelFrame frame_;
};

// The angle (radians) of a glyph's reference point, less the screen offsets,
// from the frame's centre, and how far it lies from its planet's longitude.
double GlyphAngle(const model::Horoscope& h, const WheelFrame& f, int p) {
  const auto i = static_cast<std::size_t>(p);
  const double x = h.PlanetX[i] - H * model::Settings.PlanetXOfs[model::DeviceScreen];
  const double y = h.PlanetY[i] - H * model::Settings.PlanetYOfs[model::DeviceScreen];
  return std::atan2(f.CY - y, f.CX - x);
}
double OffTick(const model::Horoscope& h, const WheelFrame& f, int p) {
  const double off = GlyphAngle(h, f, p) - f.Angle(h.Lon[static_cast<std::size_t>(p)]);
  return std::abs(std::remainder(off, 2 * std::numbers::pi)) * 180 / std::numbers::pi;
}

void ExpectApart(const model::Horoscope& h, const GlyphMetrics& m, const char* what) {
  for (int i = 0; i < 11; ++i)
    for (int j = i + 1; j < 11; ++j) EXPECT_FALSE(GlyphsOverlap(h, i, j, m)) << what << i << j;
}

TEST_F(GlyphPlacementTest, FreeGlyphsStayOnTheirStartingRing) {
  for (int chart : {1, 2}) {
    model::Horoscope h = Spread();
    EXPECT_EQ(PlaceGlyphs(h, frame_, H, chart, Metrics()), 1) << chart;
    for (int p = 0; p < model::PlanetCount; ++p)
      EXPECT_EQ(h.PlanetRadius[static_cast<std::size_t>(p)], chart == 1 ? 6600 : 9400) << p;
    // The Sun at the ascendant: left of the centre, shifted by the screen's
    // offsets (-0.25, 0.60) of the glyph height.
    EXPECT_EQ(h.PlanetX[0], -200 + 10000 - (chart == 1 ? 6600 : 9400)) << chart;
    EXPECT_EQ(h.PlanetY[0], 480 + 10000) << chart;
  }
}

TEST_F(GlyphPlacementTest, TwoGlyphsAtOnePlaceMoveTheHigherPlanet) {
  // Mercury on the Sun, at the ascendant: the two glyphs lie on one horizontal
  // line, so they part once their x differ by the 500 units of the box. Inside:
  // 160 units per pass, free after four moves (640 apart), the fifth pass is
  // clean.
  model::Horoscope h = Spread();
  h.Lon[2] = h.Lon[0];
  EXPECT_EQ(PlaceGlyphs(h, frame_, H, 1, Metrics()), 5);
  EXPECT_EQ(h.PlanetRadius[0], 6600);
  EXPECT_EQ(h.PlanetRadius[2], 6600 - 4 * 160);
  EXPECT_EQ(h.PlanetY[2], h.PlanetY[0]);
  EXPECT_FALSE(GlyphsOverlap(h, 0, 2, Metrics()));
}

TEST_F(GlyphPlacementTest, OuterGlyphsStayInTheTargetAndSpreadAlongTheRing) {
  // Outside, Mercury could move 400 units out before leaving the target, not
  // enough: both go back to the ring and part along it, above and below the
  // ascendant, inside the target and in the order of their longitudes.
  model::Horoscope h = Spread();
  h.Lon[2] = h.Lon[0] + Deg / 2;
  EXPECT_EQ(PlaceGlyphs(h, frame_, H, 2, Metrics()), 13);
  EXPECT_EQ(h.PlanetRadius[0], 9400);
  EXPECT_EQ(h.PlanetRadius[2], 9400);
  EXPECT_FALSE(GlyphsOverlap(h, 0, 2, Metrics()));
  EXPECT_GE(h.PlanetX[0], 0);
  EXPECT_GE(h.PlanetX[2], 0);
  // Growing angles run downward on the left side.
  EXPECT_GT(h.PlanetY[0], h.PlanetY[2]);
  EXPECT_LT(OffTick(h, frame_, 0), 5);
  EXPECT_LT(OffTick(h, frame_, 2), 5);
}

TEST_F(GlyphPlacementTest, SmallCrowdsArePushedApartAlongTheRadius) {
  // Sun, Moon and Mercury within two degrees (inside) or Sun and Moon at one
  // place (outside, where a glyph moves one font height at most), 40 degrees
  // past the ascendant, the others well apart: pushing clears them, every glyph
  // at its longitude.
  for (int chart : {1, 2}) {
    model::Horoscope h = Spread();
    for (int p = 0; p < (chart == 1 ? 3 : 2); ++p)
      h.Lon[static_cast<std::size_t>(p)] = Asc + (40 * Deg) + (chart == 1 ? p * Deg : 0);
    EXPECT_LT(PlaceGlyphs(h, frame_, H, chart, Metrics()), 13) << chart;
    const int start = chart == 1 ? 6600 : 9400;
    EXPECT_EQ(h.PlanetRadius[0], start) << chart;  // the first of the group never moves
    for (int p = 0; p < 11; ++p) {
      const int r = h.PlanetRadius[static_cast<std::size_t>(p)];
      EXPECT_EQ((r - start) % (chart == 1 ? 160 : 200), 0) << chart << " " << p;
      EXPECT_LT(OffTick(h, frame_, p), 0.5) << chart << " " << p;
    }
    ExpectApart(h, Metrics(), chart == 1 ? "inside " : "outside ");
  }
}

TEST_F(GlyphPlacementTest, StelliumOfSixSpreadsAlongItsRing) {
  // Six planets within ten degrees, at the ascendant (the ring runs up and
  // down there) and at the top of the wheel (left and right): on the starting
  // ring, apart, in the order of their longitudes, near their ticks.
  for (const centisec at : {centisec{0}, 90 * Deg, 200 * Deg}) {
    for (int chart : {1, 2}) {
      model::Horoscope h = Spread();
      const int offsets[6] = {0, 2, 3, 5, 8, 10};
      for (int p = 0; p < 6; ++p)
        h.Lon[static_cast<std::size_t>(p)] = (Asc + at + offsets[p] * Deg) % model::FullCircle;
      PlaceGlyphs(h, frame_, H, chart, Metrics());
      ExpectApart(h, Metrics(), chart == 1 ? "inside " : "outside ");
      for (int p = 0; p < 6; ++p) {
        EXPECT_EQ(h.PlanetRadius[static_cast<std::size_t>(p)], chart == 1 ? 6600 : 9400) << p;
        EXPECT_LT(OffTick(h, frame_, p), 25) << chart << " " << p;
        if (p > 0) {
          const double step = GlyphAngle(h, frame_, p) - GlyphAngle(h, frame_, p - 1);
          EXPECT_GT(std::remainder(step, 2 * std::numbers::pi), 0) << chart << " " << p;
        }
      }
    }
  }
}

TEST_F(GlyphPlacementTest, ElevenAtOnePlaceEndApartAroundIt) {
  // All eleven planets at one place: 13 passes of pushing do not clear them,
  // the spreading does, the middle of the crowd at their longitude.
  model::Horoscope h = Spread();
  for (int p = 0; p < 11; ++p) h.Lon[static_cast<std::size_t>(p)] = Asc + 100 * Deg;
  EXPECT_EQ(PlaceGlyphs(h, frame_, H, 1, Metrics()), 13);
  ExpectApart(h, Metrics(), "");
  EXPECT_LT(OffTick(h, frame_, 5), 1);
  // Planets 11 and 12 are neither moved nor tested.
  EXPECT_EQ(h.PlanetRadius[11], 6600);
  EXPECT_EQ(h.PlanetRadius[12], 6600);
}

TEST_F(GlyphPlacementTest, GlyphsKeepOffTheFixedBoxes) {
  // A label on the outer ring where the Sun's glyph would go, and a number box
  // just inside the inner ring below the Moon: the Sun moves along the ring
  // past the label, which stays; the Moon, on Mercury, cannot step inward.
  model::Horoscope h = Spread();
  const int ring = 9400;
  const platform::POINT sun{static_cast<int>(-200 + 10000 - ring), 480 + 10000};
  const std::vector<ChartBox> label = {TextBox({sun.x + 100, sun.y}, {W, H}, Leading)};
  PlaceGlyphs(h, frame_, H, 2, Metrics(), label);
  EXPECT_FALSE(BoxesOverlap(GlyphBox(h, 0, Metrics()), label[0]));
  EXPECT_EQ(h.PlanetRadius[0], ring);
  EXPECT_LT(OffTick(h, frame_, 0), 10);

  model::Horoscope inner = Spread();
  inner.Lon[2] = inner.Lon[1];
  PlaceGlyphs(inner, frame_, H, 1, Metrics());
  const ChartBox pushed = GlyphBox(inner, 2, Metrics());
  model::Horoscope blocked = Spread();
  blocked.Lon[2] = blocked.Lon[1];
  const std::vector<ChartBox> number = {pushed};
  PlaceGlyphs(blocked, frame_, H, 1, Metrics(), number);
  EXPECT_FALSE(BoxesOverlap(GlyphBox(blocked, 2, Metrics()), pushed));
  EXPECT_FALSE(GlyphsOverlap(blocked, 1, 2, Metrics()));
}

TEST_F(GlyphPlacementTest, OverlapIsOfTheMeasuredBoxes) {
  // Boxes 500 wide (600 for Mercury) and 700 high.
  GlyphMetrics m = Metrics();
  m.Extent[2].cx = 600;
  model::Horoscope h;
  struct Case {
    int first, second, dx, dy;
    bool overlap;
  };
  const Case cases[] = {{1, 3, 0, 0, true},     {1, 3, 499, 699, true}, {1, 3, 500, 0, false},
                        {1, 3, 0, -700, false}, {1, 3, -499, 10, true}, {2, 3, 599, 0, true},
                        {2, 3, 600, 0, false},  {2, 3, -500, 0, false}};
  for (const Case& c : cases) {
    const auto a = static_cast<std::size_t>(c.first), b = static_cast<std::size_t>(c.second);
    h.PlanetX[a] = 1000;
    h.PlanetY[a] = 1000;
    h.PlanetX[b] = 1000 + c.dx;
    h.PlanetY[b] = 1000 + c.dy;
    EXPECT_EQ(GlyphsOverlap(h, c.first, c.second, m), c.overlap)
        << c.first << " " << c.dx << " " << c.dy;
  }
  EXPECT_FALSE(GlyphsOverlap(h, 1, 1, m));
}

}  // namespace
}  // namespace app
