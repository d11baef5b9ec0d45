/*
 * Draws through a PainterDC into a QImage and looks at the resulting pixels, and measures fonts as
 * Qt really renders them. Each test first calls EnsureQtApp, because Qt needs an application
 * object before fonts and painters work. The drawing tests keep the painter and its context in an
 * inner block, so that painting has ended before the image is examined. Font sizes depend on the
 * installed fonts, so measurements are compared with a tolerance or only with one another.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdlib>

#include "platform/ui/painterdc.h"
#include "platform/ui/tests/qtapp.h"

namespace platform {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Tells whether the rectangle holds a pixel darker than grey 160; right and bottom are exclusive,
// and parts outside the image are skipped. The text colours of the sample pass easily: qGray
// weighs red by 11/32 and blue by 5/32, so RGB(200, 0, 0) gives 68 and RGB(0, 0, 160) gives 25.
// Faint smoothed edges do not count as ink.
bool InkIn(const QImage& img, int left, int top, int right, int bottom) {
  for (int y = std::max(0, top); y < std::min(img.height(), bottom); ++y) {
    for (int x = std::max(0, left); x < std::min(img.width(), right); ++x) {
      if (qGray(img.pixel(x, y)) < 160) return true;
    }
  }
  return false;
}

// A positive height asks for the whole cell, a negative one for the characters without internal
// leading. The value is in logical units of the context that selects the font, and must fit in 16
// bits.
Font SymbolFont(int height) {
  LOGFONT lf;
  lf.lfHeight = static_cast<std::int16_t>(height);
  lf.lfWeight = FW_NORMAL;
  SetFaceName(lf, kSymbolFace);
  return CreateFontIndirect(lf);
}

struct Glyph {
  int x, y;  // logical reference point
  char code;
};

// Draws a small wheel: two circles, the twelve sign glyphs in the sign ring and
// the planet glyphs inside it, in the y-up chart space of a 500 x 400 window.
std::vector<Glyph> DrawSample(DeviceContext& dc) {
  dc.SetMapMode(MM_ISOTROPIC);
  dc.SetWindowExt(20000, 20000);
  dc.SetViewportExt(500, -400);
  dc.SetViewportOrg(0, 400);
  dc.SetBkMode(TRANSPARENT);
  const int cx = 12500, cy = 10000;
  Pen thick = CreatePen(PS_SOLID, 60, 0);
  dc.SelectObject(thick);
  // The circles come before the glyphs because Ellipse also fills its inside with the current
  // brush and could cover text drawn earlier. For the same reason the larger one goes first.
  dc.Ellipse(cx - 9500, cy - 9500, cx + 9500, cy + 9500);
  dc.Ellipse(cx - 7500, cy - 7500, cx + 7500, cy + 7500);
  Font font = SymbolFont(800);
  dc.SelectObject(font);
  std::vector<Glyph> glyphs;
  for (int k = 0; k < 12; ++k) {
    const double a = (k * 30 + 15) * kPi / 180;
    // The ring lies between radius 7500 and 9500, so 8500 is its middle. The reference point is
    // the cell's top left corner, hence half a cell of 800 to the left and, with y up, half a cell
    // upwards. For k = 0 the angle is 15 degrees, which gives (3890, 8200).
    glyphs.push_back({static_cast<int>(std::lround(cx - 8500 * std::cos(a) - 400)),
                      static_cast<int>(std::lround(cy - 8500 * std::sin(a) + 400)),
                      static_cast<char>('A' + k)});
  }
  const std::string planets = "QRSTUVWXYZ<ab";
  for (std::size_t p = 0; p < planets.size(); ++p) {
    // Thirteen glyphs share the full circle evenly, starting 7 degrees from the left and running
    // counterclockwise like the signs. Radius 6000 keeps them clear of the inner circle at 7500.
    const double a = (static_cast<double>(p) * 360.0 / 13 + 7) * kPi / 180;
    glyphs.push_back({static_cast<int>(std::lround(cx - 6000 * std::cos(a) - 400)),
                      static_cast<int>(std::lround(cy - 6000 * std::sin(a) + 400)), planets[p]});
  }
  for (const Glyph& g : glyphs) {
    dc.SetTextColor(g.code < 'M' ? RGB(200, 0, 0) : RGB(0, 0, 160));
    dc.TextOut(g.x, g.y, std::string(1, g.code));
  }
  return glyphs;
}

TEST(DcPainter, GlyphsLandUprightBelowTheirReferencePoints) {
  testing::EnsureQtApp();
  QImage img(500, 400, QImage::Format_RGB32);
  img.fill(Qt::white);
  std::vector<Glyph> glyphs;
  {
    QPainter painter(&img);
    PainterDC dc(painter, 500, 400);
    glyphs = DrawSample(dc);
  }
  // With the variable set, the picture is also saved under that path for a look by eye; the checks
  // do not depend on it.
  if (const char* out = std::getenv("VEROZ_SAMPLE_PNG")) img.save(out);
  for (const Glyph& g : glyphs) {
    // Reference (x, y) maps to (x / 50, 400 - y / 50); the 16-pixel cell lies below it.
    const int dx = static_cast<int>(std::lround(g.x * 0.02));
    const int dy = static_cast<int>(std::lround(400 - g.y * 0.02));
    EXPECT_TRUE(InkIn(img, dx, dy + 2, dx + 20, dy + 16)) << g.code;
    // The rows just above the cell must be empty. Text that followed the upward y axis would grow
    // upwards from its reference point and leave ink here.
    EXPECT_FALSE(InkIn(img, dx + 2, dy - 6, dx + 12, dy - 1)) << g.code << " reaches above";
  }
}

TEST(DcPainter, MeasuresTheSymbolFontInChartUnits) {
  testing::EnsureQtApp();
  QImage img(500, 400, QImage::Format_RGB32);
  QPainter painter(&img);
  PainterDC dc(painter, 500, 400);
  dc.SetMapMode(MM_ISOTROPIC);
  dc.SetWindowExt(20000, 20000);
  dc.SetViewportExt(500, -400);
  dc.SelectObject(SymbolFont(800));  // cell height 800 units = 16 pixels
  // One pixel is 1 / 0.02 = 50 units, so the tolerance allows the font one pixel more or less.
  EXPECT_NEAR(dc.GetTextExtent("Q").cy, 800, 50);
  TEXTMETRIC tm;
  dc.GetTextMetrics(tm);
  EXPECT_NEAR(tm.tmHeight, 800, 50);
  EXPECT_GT(tm.tmAveCharWidth, 0);
  EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);
  dc.SelectObject(SymbolFont(-800));  // character height 800: a taller cell
  // With 800 units for the characters alone, the internal leading comes on top; 850 demands more
  // than one extra pixel.
  EXPECT_GT(dc.GetTextExtent("Q").cy, 850);
}

// The context stays in its initial text mode, so heights are pixels. For +20 the whole cell
// measures about 20; for -20 the cell less its internal leading does, which makes the second cell
// taller.
TEST(DcPainter, FontHeightsFollowTheirSign) {
  testing::EnsureQtApp();
  QImage img(100, 100, QImage::Format_RGB32);
  QPainter painter(&img);
  PainterDC dc(painter, 100, 100);
  LOGFONT lf;
  lf.lfHeight = 20;
  SetFaceName(lf, "Arial");
  dc.SelectObject(CreateFontIndirect(lf));
  TEXTMETRIC cell;
  dc.GetTextMetrics(cell);
  EXPECT_NEAR(cell.tmHeight, 20, 1);
  lf.lfHeight = -20;
  dc.SelectObject(CreateFontIndirect(lf));
  TEXTMETRIC character;
  dc.GetTextMetrics(character);
  EXPECT_NEAR(character.tmHeight - character.tmInternalLeading, 20, 1);
  EXPECT_GT(character.tmHeight, cell.tmHeight);
  lf.lfWeight = FW_BOLD;
  dc.SelectObject(CreateFontIndirect(lf));
  EXPECT_GT(dc.GetTextExtent("mmmmmmmmmm").cx, 0);
}

TEST(DcPainter, MemoryContextBlitsItsBitmap) {
  testing::EnsureQtApp();
  QImage img(60, 40, QImage::Format_RGB32);
  img.fill(Qt::white);
  {
    QPainter painter(&img);
    PainterDC screen(painter, 60, 40);
    auto memory = screen.CreateCompatibleDC();
    Bitmap bmp = CreateCompatibleBitmap(screen, 10, 10);
    // The bitmap must be selected before drawing, since it is the surface the memory context
    // paints on.
    memory->SelectObject(bmp);
    memory->SelectObject(GetStockBrush(BLACK_BRUSH));
    // The circle has radius 10 around (5, 5). The corners of the bitmap are about 7.1 away, so
    // they are covered too.
    memory->Ellipse(-5, -5, 15, 15);  // covers the whole bitmap
    EXPECT_TRUE(screen.BitBlt(30, 20, 10, 10, *memory, 0, 0, SRCCOPY));
  }
  // The samples lie well inside the copied square from (30, 20) to (40, 30), and the next one
  // stays outside it, so smoothing at the border cannot disturb either.
  EXPECT_TRUE(InkIn(img, 33, 23, 37, 27));
  EXPECT_FALSE(InkIn(img, 0, 0, 29, 19));
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// A screen context serves for measuring without a window or a painter. The screen's size and
// resolution vary between machines, so they are only required to be positive, and text widths are
// compared with each other.
TEST(DcScreen, MeasuresWithTheScreenResolution) {
  testing::EnsureQtApp();
  auto screen = CreateScreenDC();
  EXPECT_GT(screen->GetDeviceCaps(HORZRES), 0);
  EXPECT_GT(screen->GetDeviceCaps(VERTRES), 0);
  EXPECT_GT(screen->GetDeviceCaps(LOGPIXELSY), 0);
  // The system font: a cell of 16 pixels; drawing goes nowhere.
  TEXTMETRIC tm;
  screen->GetTextMetrics(tm);
  EXPECT_NEAR(tm.tmHeight, 16, 1);
  EXPECT_GT(screen->GetTextExtent("Interpretation").cx, screen->GetTextExtent("Int").cx);
  EXPECT_TRUE(screen->TextOut(0, 0, "nothing to see"));
}

}  // namespace
}  // namespace platform
