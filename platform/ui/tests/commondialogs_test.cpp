/*
 * Runs the font and colour choices without a user: an answer function set beforehand edits the
 * values it is handed and returns true to accept or false to cancel. The font tests follow heights
 * from pixels to points and back, with a RecordingDC as a screen of known resolution. The answers
 * outlive a single test, so they are cleared after use.
 */
#include <gtest/gtest.h>

#include <QFont>
#include <cstring>

#include "platform/ui/commondialogs.h"
#include "platform/ui/recordingdc.h"
#include "platform/ui/tests/qtapp.h"

namespace platform {
namespace {

LOGFONT Face(const char* face, std::int16_t height, std::int16_t weight) {
  LOGFONT lf;
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfPitchAndFamily = 0x22;
  std::strncpy(lf.lfFaceName.data(), face, lf.lfFaceName.size() - 1);
  return lf;
}

class FontDialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::EnsureQtApp(); }
  // Runs even when an ASSERT ends the test early, so that no answer holding references to a
  // finished test's locals remains set.
  void TearDown() override { SetFontDialogAnswer({}); }
};

TEST_F(FontDialogTest, HeightsTravelAtTheResolutionOfTheirDevice) {
  // Points are -height * 72 / ppi: 20 * 72 / 120 = 12 and 40 * 72 / 120 = 24. The first three rows
  // are one size on three devices.
  const struct {
    std::int16_t height;
    int ppi;
    double points;
  } cases[] = {{-20, 120, 12.0}, {-16, 96, 12.0}, {-50, 300, 12.0}, {-40, 120, 24.0}};
  for (const auto& c : cases) {
    const LOGFONT lf = Face("DejaVu Sans", c.height, 700);
    const QFont f = QtFontOf(lf, c.ppi);
    EXPECT_DOUBLE_EQ(f.pointSizeF(), c.points) << c.height << " at " << c.ppi;
    EXPECT_TRUE(f.bold());
    const LOGFONT back = LogFontOf(f, lf, c.ppi);
    EXPECT_EQ(back.lfHeight, c.height);
    EXPECT_EQ(back.lfWeight, 700);
    EXPECT_EQ(back.lfPitchAndFamily, 0x22);  // kept from the record
  }
}

// The context has 96 pixels per inch, yet the conversion must use 120; at 96 the height -20 would
// show as 15 points.
TEST_F(FontDialogTest, PrinterFontsComeBackAtTheReferenceResolution) {
  LOGFONT lf = Face("DejaVu Serif", -20, 400);
  RecordingDC screen(800, 600, 96, 96);
  CHOOSEFONT cf;
  cf.dc = &screen;
  cf.lf = &lf;
  cf.flags =
      CF_PRINTERFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS | CF_ANSIONLY | CF_FORCEFONTEXIST;
  EXPECT_EQ(cf.flags, 0x00010542u);
  cf.rgbColors = 0x000000FF;
  QFont shown;
  SetFontDialogAnswer([&](QFont& font, COLORREF& color) {
    shown = font;
    font.setPointSizeF(18);
    font.setItalic(true);
    color = 0x00FF0000;
    return true;
  });
  ASSERT_TRUE(ChooseFont(cf));
  EXPECT_DOUBLE_EQ(shown.pointSizeF(), 12.0);  // -20 pixels at 120 per inch
  // 18 points at 120 per inch are 18 * 120 / 72 = 30 pixels; pointSize counts tenths of a point,
  // hence 180.
  EXPECT_EQ(lf.lfHeight, -30);
  EXPECT_EQ(lf.lfItalic, 1);
  EXPECT_EQ(cf.pointSize, 180);
  EXPECT_EQ(cf.rgbColors, 0x00FF0000u);
}

TEST_F(FontDialogTest, ScreenFontsUseTheContextsResolutionAndCancelChangesNothing) {
  LOGFONT lf = Face("DejaVu Sans", -16, 400);
  RecordingDC screen(800, 600, 96, 96);
  CHOOSEFONT cf;
  cf.dc = &screen;
  cf.lf = &lf;
  cf.flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS;
  // The same kind of context as above, but with CF_SCREENFONTS its own resolution counts.
  EXPECT_EQ(FontDialogPpi(cf), 96);
  cf.rgbColors = 0x00123456;
  // Changes both values before it cancels, so the test fails if a refused choice leaks into the
  // caller's record.
  SetFontDialogAnswer([](QFont& font, COLORREF& color) {
    font.setPointSizeF(30);
    color = 0;
    return false;
  });
  EXPECT_FALSE(ChooseFont(cf));
  EXPECT_EQ(lf.lfHeight, -16);
  EXPECT_EQ(cf.rgbColors, 0x00123456u);
}

// Outside the fixture, so it starts Qt and clears its answer itself. Entry 3 checks the way into
// the choice, entry 4 the way back to the caller's array.
TEST(ColorDialogTest, TheCallersCustomColoursAreHandedToTheChoice) {
  testing::EnsureQtApp();
  std::array<COLORREF, 16> custom{};
  custom[3] = 0x00010203;
  CHOOSECOLOR cc;
  cc.rgbResult = 0x00AABBCC;
  cc.custColors = &custom;
  cc.flags = CC_RGBINIT | CC_FULLOPEN;
  SetColorDialogAnswer([](CHOOSECOLOR& c) {
    EXPECT_EQ((*c.custColors)[3], 0x00010203u);
    (*c.custColors)[4] = 0x00040506;
    c.rgbResult = 0x00112233;
    return true;
  });
  EXPECT_TRUE(ChooseColor(cc));
  EXPECT_EQ(cc.rgbResult, 0x00112233u);
  EXPECT_EQ(custom[4], 0x00040506u);
  SetColorDialogAnswer({});
}

}  // namespace
}  // namespace platform
