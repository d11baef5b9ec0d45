// Planet glyph placement on the inner and the outer ring: free glyphs stay on
// their starting ring, crowded ones step inward (first chart) or outward (second
// chart) until they are free, reach the inner limit or the passes run out.
#include <gtest/gtest.h>

#include <cstdlib>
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

TEST_F(GlyphPlacementTest, FreeGlyphsStayOnTheirStartingRing) {
  for (int chart : {1, 2}) {
    model::Horoscope h = Spread();
    EXPECT_EQ(PlaceGlyphs(h, frame_, H, chart), 1) << chart;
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
  // line, so they part once their x differ by 400 units. Inside: 160 units per
  // pass, free after three moves (480 apart), the fourth pass is clean. Outside:
  // 200 per pass, free after two moves (exactly 400 apart is no overlap).
  struct Case {
    int chart, passes, mercuryRadius;
  };
  for (const Case c : {Case{1, 4, 6600 - 3 * 160}, Case{2, 3, 9400 + 2 * 200}}) {
    model::Horoscope h = Spread();
    h.Lon[2] = h.Lon[0];
    EXPECT_EQ(PlaceGlyphs(h, frame_, H, c.chart), c.passes) << c.chart;
    EXPECT_EQ(h.PlanetRadius[0], c.chart == 1 ? 6600 : 9400) << c.chart;
    EXPECT_EQ(h.PlanetRadius[2], c.mercuryRadius) << c.chart;
    EXPECT_EQ(h.PlanetY[2], h.PlanetY[0]) << c.chart;
    EXPECT_FALSE(GlyphsOverlap(h, 0, 2, H)) << c.chart;
  }
}

TEST_F(GlyphPlacementTest, StelliumSpreadsInBothRings) {
  // Sun, Mercury, Venus and Mars within three degrees, 40 degrees past the
  // ascendant; the others well apart.
  for (int chart : {1, 2}) {
    model::Horoscope h = Spread();
    for (int p = 0; p < 4; ++p) h.Lon[static_cast<std::size_t>(p)] = Asc + (40 * Deg) + p * Deg;
    const int passes = PlaceGlyphs(h, frame_, H, chart);
    EXPECT_LE(passes, 13) << chart;
    const int start = chart == 1 ? 6600 : 9400;
    const int step = chart == 1 ? -160 : 200;
    EXPECT_EQ(h.PlanetRadius[0], start) << chart;  // the first of the group never moves
    for (int p = 1; p < 4; ++p) {
      const int r = h.PlanetRadius[static_cast<std::size_t>(p)];
      EXPECT_NE(r, start) << chart << " " << p;
      EXPECT_EQ((r - start) % step, 0) << chart << " " << p;
    }
    for (int p = 4; p < 11; ++p) EXPECT_EQ(h.PlanetRadius[static_cast<std::size_t>(p)], start) << p;
    for (int i = 0; i < 11; ++i)
      for (int j = i + 1; j < 11; ++j) EXPECT_FALSE(GlyphsOverlap(h, i, j, H)) << i << " " << j;
  }
}

TEST_F(GlyphPlacementTest, InnerRingStopsNearTheAspectCircle) {
  // All eleven planets at one place never come free: 13 passes, and no glyph
  // steps on once at or below 4200 + 400 units; the last step from above may
  // end up to 160 below it.
  model::Horoscope h = Spread();
  for (int p = 0; p < 11; ++p) h.Lon[static_cast<std::size_t>(p)] = Asc;
  EXPECT_EQ(PlaceGlyphs(h, frame_, H, 1), 13);
  EXPECT_EQ(h.PlanetRadius[0], 6600);
  for (int p = 1; p < 11; ++p) {
    EXPECT_GT(h.PlanetRadius[static_cast<std::size_t>(p)], 4600 - 160) << p;
    EXPECT_LT(h.PlanetRadius[static_cast<std::size_t>(p)], 6600) << p;
  }
  EXPECT_LE(h.PlanetRadius[10], 4600);
  // Planets 11 and 12 are neither moved nor tested.
  EXPECT_EQ(h.PlanetRadius[11], 6600);
  EXPECT_EQ(h.PlanetRadius[12], 6600);
}

TEST_F(GlyphPlacementTest, OverlapNeedsBothAxesCloserThanHalfTheHeight) {
  model::Horoscope h;
  struct Case {
    int dx, dy;
    bool overlap;
  };
  const Case cases[] = {
      {0, 0, true}, {399, 399, true}, {400, 0, false}, {0, -400, false}, {-399, 10, true}};
  for (const Case& c : cases) {
    h.PlanetX[1] = 1000;
    h.PlanetY[1] = 1000;
    h.PlanetX[2] = 1000 + c.dx;
    h.PlanetY[2] = 1000 + c.dy;
    EXPECT_EQ(GlyphsOverlap(h, 1, 2, H), c.overlap) << c.dx << " " << c.dy;
  }
  EXPECT_FALSE(GlyphsOverlap(h, 1, 1, H));
}

}  // namespace
}  // namespace app
