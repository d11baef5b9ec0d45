/*
 * Checks how a device context maps coordinates and draws text, lines, shapes and bitmap copies,
 * using RecordingDC, which keeps drawing calls as DrawCall records in device pixels. A typical
 * test sets a mapping, draws in logical units and compares the records with values worked out by
 * hand. ChartMapping is the shared set-up and needs the target's size in pixels. Mapping and
 * selected objects stay in force between calls on one context, so a test that goes from the chart
 * back to text mode also resets the origin.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/ui/recordingdc.h"

namespace platform {
namespace {

// The chart mapping: 20000 x 20000 logical units, y up, onto a w x h target.
void ChartMapping(DeviceContext& dc, int w, int h) {
  // The mode comes first because SetWindowExt is ignored in MM_TEXT, the mode of a fresh context.
  // The negative y extent turns the axis upwards and the origin (0, h) puts logical 0 on the
  // bottom edge: on 500 x 400, y = 19000 lands at 400 - 19000 * 0.02 = 20.
  dc.SetMapMode(MM_ISOTROPIC);
  dc.SetWindowExt(20000, 20000);
  dc.SetViewportExt(w, -h);
  dc.SetViewportOrg(0, h);
}

struct PointCase {
  int w, h;       // target in pixels
  int x, y;       // logical
  double dx, dy;  // device, worked out by hand
};

// The div in the A4 shift cuts 20000 / 2480 to 8, so 8 * 3508 - 20000 = 8064 and half of that is
// 4032. The point (10000, 14032) then gives y = 3508 - 14032 * 0.124 = 1768.032, a little below
// the page's middle at 1754.
TEST(DcMapping, ChartPointsOnAWindowAndOnAnA4Page) {
  // 500 x 400 window: the smaller scale is 400 / 20000 = 0.02 pixels per unit;
  // the centre (10000, 10000) moved right by 2500 for the wider window lands in
  // the middle. A4 at 300 dpi, 2480 x 3508 pixels: scale 2480 / 20000 = 0.124;
  // the centre shift for the taller page is (20000 div 2480 * 3508 - 20000) div 2
  // = 4032 up.
  const PointCase cases[] = {
      {500, 400, 0, 0, 0, 400},
      {500, 400, 20000, 20000, 400, 0},
      {500, 400, 12500, 10000, 250, 200},
      {500, 400, 3500, 10000, 70, 200},
      {500, 400, 12500, 19000, 250, 20},
      {500, 400, 20000, 0, 400, 400},
      {500, 400, 25000, 10000, 500, 200},
      {2480, 3508, 0, 0, 0, 3508},
      {2480, 3508, 20000, 20000, 2480, 1028},
      {2480, 3508, 10000, 14032, 1240, 1768.032},
      {2480, 3508, 1000, 14032, 124, 1768.032},
      {2480, 3508, 10000, 23032, 1240, 652.032},
  };
  for (const PointCase& c : cases) {
    RecordingDC dc(c.w, c.h);
    ChartMapping(dc, c.w, c.h);
    const DPoint p = dc.ToDevice(c.x, c.y);
    EXPECT_NEAR(p.x, c.dx, 1e-9) << c.w << ": " << c.x << "," << c.y;
    EXPECT_NEAR(p.y, c.dy, 1e-9) << c.w << ": " << c.x << "," << c.y;
    // The adjusted viewport: the shorter side on both axes, y still negative.
    EXPECT_EQ(dc.GetViewportExt().cx, std::min(c.w, c.h));
    EXPECT_EQ(dc.GetViewportExt().cy, -std::min(c.w, c.h));
  }
}

// The axis with the larger scale has its viewport extent shrunk, keeping its sign. Window 100 x
// 200 on viewport 100 x 100 gives scales 1 and 0.5, so x shrinks to 100 * 0.5 = 50. In the last
// case the viewport stays 400 x 400 while the x scale is 400 / -100 = -4, hence the absolute
// values in the comparison of the scales.
TEST(DcMapping, IsotropicKeepsTheSmallerScaleAndEachSign) {
  struct Case {
    int wx, wy, vx, vy;
    int ex, ey;  // adjusted viewport extent
  } cases[] = {
      {20000, 20000, 300, -600, 300, -300},
      {20000, 20000, -600, 300, -300, 300},
      {100, 200, 100, 100, 50, 100},
      {-100, 100, 400, 400, 400, 400},
  };
  for (const Case& c : cases) {
    RecordingDC dc(100, 100);
    dc.SetMapMode(MM_ISOTROPIC);
    dc.SetWindowExt(c.wx, c.wy);
    dc.SetViewportExt(c.vx, c.vy);
    EXPECT_EQ(dc.GetViewportExt().cx, c.ex);
    EXPECT_EQ(dc.GetViewportExt().cy, c.ey);
    EXPECT_NEAR(std::abs(dc.ScaleX()), std::abs(dc.ScaleY()), 1e-12);
  }
}

TEST(DcMapping, TextModeIsPixelsWithOrigins) {
  RecordingDC dc(200, 100);
  EXPECT_EQ(dc.GetMapMode(), MM_TEXT);
  dc.SetWindowExt(20000, 20000);  // ignored in MM_TEXT
  dc.SetViewportOrg(5, 7);
  const DPoint p = dc.ToDevice(10, 20);
  EXPECT_DOUBLE_EQ(p.x, 15);
  EXPECT_DOUBLE_EQ(p.y, 27);
  // Back to text mode after the chart: one unit is one pixel again.
  dc.SetViewportOrg(0, 0);
  ChartMapping(dc, 200, 100);
  // SetMapMode returns the mode it replaces.
  EXPECT_EQ(dc.SetMapMode(MM_TEXT), MM_ISOTROPIC);
  // ChartMapping set the origin to (0, 100); with (0, 0) the expected y is plainly 4.
  dc.SetViewportOrg(0, 0);
  EXPECT_DOUBLE_EQ(dc.ToDevice(3, 4).y, 4);
}

TEST(DcMapping, ZeroExtentsAreRefused) {
  RecordingDC dc(100, 100);
  dc.SetMapMode(MM_ISOTROPIC);
  dc.SetWindowExt(100, 100);
  dc.SetViewportExt(50, 50);
  // Each of these calls has one zero extent and must change nothing: the scale stays 50 / 100 =
  // 0.5 on both axes. A zero window extent taken over would end in a division by zero.
  dc.SetWindowExt(0, 100);
  dc.SetViewportExt(50, 0);
  EXPECT_DOUBLE_EQ(dc.ScaleX(), 0.5);
  EXPECT_DOUBLE_EQ(dc.ScaleY(), 0.5);
}

TEST(DcText, StaysUprightInTheChartSpaceAndAlignsByTheCellTop) {
  RecordingDC dc(500, 400);
  ChartMapping(dc, 500, 400);
  LOGFONT lf;
  lf.lfHeight = 800;  // cell height in chart units: 16 pixels here
  SetFaceName(lf, kSymbolFace);
  Font font = CreateFontIndirect(lf);
  dc.SelectObject(font);
  // The point (12500, 10000) is (250, 200) in pixels and "AB" is 2 * 8 = 16 pixels wide. Centred
  // text therefore starts at 250 - 8 = 242 and right-aligned text at 250 - 16 = 234. TA_TOP is 0,
  // so the last two cases align by the top as well.
  struct Case {
    unsigned align;
    double left;
  } cases[] = {{TA_LEFT | TA_TOP, 250}, {TA_CENTER, 242}, {TA_RIGHT, 234}};
  for (const Case& c : cases) {
    dc.Clear();
    dc.SetTextAlign(c.align);
    dc.TextOut(12500, 10000, "AB");
    ASSERT_EQ(dc.Calls().size(), 1u);
    const DrawCall& t = dc.Calls()[0];
    EXPECT_EQ(t.kind, DrawCall::Text);
    EXPECT_DOUBLE_EQ(t.rect.left, c.left);
    EXPECT_DOUBLE_EQ(t.rect.right, c.left + 16);  // two characters of 8 pixels
    // The reference point is the top of the cell; the text runs down the screen.
    EXPECT_DOUBLE_EQ(t.rect.top, 200);
    EXPECT_DOUBLE_EQ(t.rect.bottom, 216);
    EXPECT_DOUBLE_EQ(t.font.height, 16);
  }
  // Extents come back in logical units: 16 pixels / 0.02 = 800, positive in y although the axis
  // points up.
  const SIZE ext = dc.GetTextExtent("AB");
  EXPECT_EQ(ext.cx, 800);
  EXPECT_EQ(ext.cy, 800);
}

TEST(DcText, MetricsAndExtentsInPixels) {
  RecordingDC dc(200, 100);
  LOGFONT lf;
  // A negative lfHeight leaves out the internal leading and a positive one includes it, so -12
  // gives a cell of 12 + 3 = 15.
  lf.lfHeight = -12;  // character height 12: cell 15
  dc.SelectObject(CreateFontIndirect(lf));
  TEXTMETRIC tm;
  ASSERT_TRUE(dc.GetTextMetrics(tm));
  EXPECT_EQ(tm.tmHeight, 15);
  EXPECT_EQ(tm.tmAscent, 12);
  EXPECT_EQ(tm.tmInternalLeading, 3);
  EXPECT_EQ(tm.tmExternalLeading, 2);
  EXPECT_EQ(tm.tmAveCharWidth, 8);  // 7.5 rounded
  EXPECT_EQ(tm.tmMaxCharWidth, 15);
  EXPECT_EQ(tm.tmWeight, FW_NORMAL);
  // The report's measures: the height of "f" and the digit width.
  EXPECT_EQ(dc.GetTextExtent("f").cy, 15);
  // Ten digits of 7.5 pixels measure 75, and the integer division gives 7, while tmAveCharWidth
  // rounds the same width up to 8.
  EXPECT_EQ(dc.GetTextExtent("0123456789").cx / 10, 7);
}

TEST(DcText, FreshContextIsOpaqueBlackOnWhite) {
  RecordingDC dc(200, 100);
  EXPECT_EQ(dc.GetBkMode(), OPAQUE);
  EXPECT_EQ(dc.GetBkColor(), 0x00FFFFFFu);
  EXPECT_EQ(dc.GetTextColor(), 0u);
  dc.TextOut(0, 0, "x");
  EXPECT_TRUE(dc.Calls().back().opaque);
  EXPECT_EQ(dc.Calls().back().font.height, 16);  // the system font's cell
  EXPECT_EQ(dc.SetBkMode(TRANSPARENT), OPAQUE);
  // RGB puts red in the lowest byte, so pure red reads 0x000000FF and pure blue 0x00FF0000.
  dc.SetTextColor(RGB(255, 0, 0));
  dc.TextOut(0, 0, "x");
  EXPECT_FALSE(dc.Calls().back().opaque);
  EXPECT_EQ(dc.Calls().back().color, 0x000000FFu);
}

// The device width is the logical width times the scale, but at least one pixel. On the window 200
// * 0.02 = 4, while 1 * 0.02 is raised to 1; on the page 50 * 0.124 = 6.2 stays a fraction.
TEST(DcPens, WidthsScaleWithTheMapping) {
  struct Case {
    int w, h;         // target
    int penWidth;     // logical
    double expected;  // device pixels
  } cases[] = {
      {500, 400, 0, 1},   {500, 400, 1, 1},      {500, 400, 50, 1},
      {500, 400, 200, 4}, {2480, 3508, 50, 6.2}, {2480, 3508, 0, 1},
  };
  for (const Case& c : cases) {
    RecordingDC dc(c.w, c.h);
    ChartMapping(dc, c.w, c.h);
    Pen pen = CreatePen(PS_DOT, c.penWidth, RGB(0, 0, 255));
    dc.SelectObject(pen);
    dc.MoveTo(0, 0);
    dc.LineTo(20000, 20000);
    ASSERT_EQ(dc.Calls().size(), 1u);
    const DrawCall& l = dc.Calls()[0];
    EXPECT_NEAR(l.pen.width, c.expected, 1e-9) << c.penWidth << " on " << c.w;
    EXPECT_EQ(l.pen.style, PS_DOT);
    EXPECT_EQ(l.pen.color, 0x00FF0000u);
  }
}

TEST(DcShapes, CirclesAndRoundRectsInDevicePixels) {
  RecordingDC dc(500, 400);
  ChartMapping(dc, 500, 400);
  // The y axis points up, so the first corner, y = 1000, lands lower on the screen (380) than the
  // second, y = 19000 (20). The record must still hold top < bottom.
  dc.Ellipse(12500 - 9000, 10000 - 9000, 12500 + 9000, 10000 + 9000);
  dc.SetMapMode(MM_TEXT);
  dc.SetViewportOrg(0, 0);
  dc.SelectObject(GetStockBrush(NULL_BRUSH));
  dc.SelectObject(CreatePen(PS_SOLID, 3, 0));
  dc.RoundRect(10, 20, 110, 70, 9, 11);
  ASSERT_EQ(dc.Calls().size(), 2u);
  const DrawCall& e = dc.Calls()[0];
  EXPECT_EQ(e.kind, DrawCall::Ellipse);
  EXPECT_DOUBLE_EQ(e.rect.left, 70);
  EXPECT_DOUBLE_EQ(e.rect.top, 20);
  EXPECT_DOUBLE_EQ(e.rect.right, 430);
  EXPECT_DOUBLE_EQ(e.rect.bottom, 380);
  EXPECT_FALSE(e.brush.null);  // the white default brush fills the disc
  EXPECT_EQ(e.brush.color, 0x00FFFFFFu);
  const DrawCall& r = dc.Calls()[1];
  EXPECT_EQ(r.kind, DrawCall::RoundRect);
  // RoundRect takes the full width and height of the corner ellipse; the record holds the radii, 9
  // / 2 and 11 / 2.
  EXPECT_DOUBLE_EQ(r.rx, 4.5);
  EXPECT_DOUBLE_EQ(r.ry, 5.5);
  EXPECT_DOUBLE_EQ(r.pen.width, 3);
  EXPECT_TRUE(r.brush.null);
}

TEST(DcObjects, SelectReturnsThePreviousAndADeletedHandleStaysUsable) {
  RecordingDC dc(100, 100);
  Pen red = CreatePen(PS_SOLID, 2, RGB(255, 0, 0));
  EXPECT_FALSE(dc.SelectObject(red));  // the default pen
  Pen old = dc.SelectObject(GetStockPen(NULL_PEN));
  EXPECT_TRUE(old == red);
  dc.SelectObject(red);
  // DeleteObject empties the caller's handle, but the pen selected in the context must go on
  // drawing in red.
  DeleteObject(red);
  EXPECT_FALSE(red);
  dc.MoveTo(0, 0);
  dc.LineTo(10, 0);
  EXPECT_EQ(dc.Calls().back().pen.color, 0x000000FFu);
  // A null pen moves without drawing.
  dc.SelectObject(GetStockPen(NULL_PEN));
  dc.LineTo(20, 0);
  EXPECT_EQ(dc.Calls().size(), 1u);
  // MoveTo returns the previous position, which shows that the undrawn line still moved it to x =
  // 20.
  EXPECT_EQ(dc.MoveTo(0, 0).x, 20);
}

TEST(DcObjects, StockFontsDescribeThemselves) {
  const LOGFONT& fixed = GetStockFont(SYSTEM_FIXED_FONT).Data();
  EXPECT_EQ(fixed.lfPitchAndFamily & 0x03, FIXED_PITCH);
  EXPECT_GT(fixed.lfHeight, 0);
  EXPECT_FALSE(GetStockFont(WHITE_BRUSH));
  EXPECT_EQ(FaceName(GetStockFont(SYSTEM_FONT).Data()), "System");
  LOGFONT lf;
  // The face name field holds 32 characters with the closing NUL, so 40 are cut to 31.
  SetFaceName(lf, std::string(40, 'x'));
  EXPECT_EQ(FaceName(lf).size(), 31u);
}

TEST(DcBlit, CopiesOnlyFromAMemoryContextWithABitmap) {
  RecordingDC screen(640, 480);
  auto memory = screen.CreateCompatibleDC();
  // The memory context has no bitmap selected yet, so there is nothing to copy.
  EXPECT_FALSE(screen.BitBlt(0, 0, 10, 10, *memory, 0, 0, SRCCOPY));
  Bitmap bmp = CreateCompatibleBitmap(screen, 32, 16);
  ASSERT_TRUE(bmp);
  memory->SelectObject(bmp);
  EXPECT_FALSE(screen.BitBlt(0, 0, 32, 16, *memory, 0, 0, 0x00EE0086));
  // The 32 x 16 bitmap is centred on the screen: (640 - 32) / 2 = 304 and (480 - 16) / 2 = 232,
  // with its bottom at 232 + 16 = 248.
  EXPECT_TRUE(screen.BitBlt(304, 232, 32, 16, *memory, 0, 0, SRCCOPY));
  const DrawCall& b = screen.Calls().back();
  EXPECT_EQ(b.kind, DrawCall::Blit);
  EXPECT_DOUBLE_EQ(b.rect.left, 304);
  EXPECT_DOUBLE_EQ(b.rect.bottom, 248);
  EXPECT_DOUBLE_EQ(b.source.right, 32);
  EXPECT_EQ(screen.GetDeviceCaps(HORZRES), 640);
  EXPECT_EQ(screen.GetDeviceCaps(LOGPIXELSY), 96);
}

}  // namespace
}  // namespace platform
