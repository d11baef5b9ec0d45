/*
 * Shows windows, grabs their widgets into images, and checks how often they painted and which
 * pixels came out. One small window class draws in scaled coordinates and records what its paint
 * was given; two tests share it, and another paints from a bound handler instead. A grab runs a
 * due paint at once, so the counts are compared right after it.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include "platform/ui/devicecontext.h"
#include "platform/ui/gdiobjects.h"
#include "platform/ui/tests/qtapp.h"
#include "platform/ui/window.h"

namespace platform {
namespace {

// Paints a filled circle over the chart space of its client area.
class Disc : public Window {
 public:
  Disc() : Window(nullptr, "disc") {
    Attr.w = 200;
    Attr.h = 100;
  }
  void GetWindowClass(WindowClass& wc) override {
    Window::GetWindowClass(wc);
    wc.background = 0x00C0C0C0;  // light grey
  }
  void Paint(DeviceContext& dc, const RECT& update) override {
    ++paints;
    area = update;
    width = dc.GetDeviceCaps(HORZRES);
    const RECT r = GetClientRect();
    // Across, 20000 units on 200 pixels give 0.01; down, 20000 on 100 give 0.005. MM_ISOTROPIC
    // uses 0.005 for both, so the circle is 100 pixels wide. The negative extent and the bottom
    // origin make y grow upwards.
    dc.SetMapMode(MM_ISOTROPIC);
    dc.SetWindowExt(20000, 20000);
    dc.SetViewportExt(r.right, -r.bottom);
    dc.SetViewportOrg(0, r.bottom);
    Brush red = CreateSolidBrush(0x000000FF);
    Brush old = dc.SelectObject(red);
    dc.Ellipse(0, 0, 20000, 20000);
    dc.SelectObject(old);
  }
  int paints = 0;
  int width = 0;
  RECT area;
};

TEST(WindowPaintTest, PaintDrawsOnTheClientAreaThroughItsDeviceContext) {
  testing::EnsureQtApp();
  Disc w;
  ASSERT_TRUE(w.Create());
  w.ShowWindow(SW_SHOWNORMAL);
  const QImage image = w.Widget()->grab().toImage();
  EXPECT_GE(w.paints, 1);
  EXPECT_EQ(w.area.right, 200);
  EXPECT_EQ(w.area.bottom, 100);
  EXPECT_EQ(w.width, 200);
  // The smaller scale wins: a circle of 100 pixels at the left, grey beside it.
  EXPECT_EQ(image.pixelColor(50, 50), QColor(255, 0, 0));
  EXPECT_EQ(image.pixelColor(150, 50), QColor(192, 192, 192));
  EXPECT_EQ(w.BeginPaint(nullptr), nullptr);  // outside a paint
}

TEST(WindowPaintTest, AWmPaintHandlerPaintsThroughBeginPaint) {
  testing::EnsureQtApp();
  Window w(nullptr, "handler");
  w.Attr.w = 50;
  w.Attr.h = 40;
  int seen = 0;
  w.Bind(WM_PAINT, [&](Message&) {
    RECT r;
    if (DeviceContext* dc = w.BeginPaint(&r)) {
      // Packs both sides into one number: 50 * 1000 + 40 = 50040.
      seen = r.right * 1000 + r.bottom;
      dc->MoveTo(0, 0);
      dc->LineTo(49, 39);
    }
  });
  ASSERT_TRUE(w.Create());
  w.ShowWindow(SW_SHOWNORMAL);
  w.Widget()->grab();
  EXPECT_EQ(seen, 50040);
}

TEST(WindowPaintTest, DrawingOutsideThePaintShowsWithoutAnotherPaint) {
  testing::EnsureQtApp();
  Disc w;
  ASSERT_TRUE(w.Create());
  w.ShowWindow(SW_SHOWNORMAL);
  w.Widget()->grab();
  // Showing may already have painted, so later counts are relative to this one.
  const int paints = w.paints;
  {
    // The block ends the context's life, and its release asks the window to show the drawing.
    auto dc = GetDC(&w);
    ASSERT_NE(dc, nullptr);
    Brush blue = CreateSolidBrush(0x00FF0000);
    dc->SelectObject(blue);
    dc->Ellipse(140, 40, 160, 60);
  }
  QImage image = w.Widget()->grab().toImage();
  EXPECT_EQ(w.paints, paints);
  EXPECT_EQ(image.pixelColor(150, 50), QColor(0, 0, 255));
  EXPECT_EQ(image.pixelColor(50, 50), QColor(255, 0, 0));  // the painted disc stays
  // Invalidated without erasing, the paint draws over the picture as it stands;
  // with erasing, over the background.
  w.InvalidateRect(false);
  image = w.Widget()->grab().toImage();
  EXPECT_EQ(w.paints, paints + 1);
  EXPECT_EQ(image.pixelColor(150, 50), QColor(0, 0, 255));
  w.InvalidateRect(true);
  image = w.Widget()->grab().toImage();
  EXPECT_EQ(w.paints, paints + 2);
  EXPECT_EQ(image.pixelColor(150, 50), QColor(192, 192, 192));
  // A new size discards the picture, which makes one more paint due and brings the total to three.
  w.MoveWindow(0, 0, 300, 100, true);
  w.Widget()->grab();
  EXPECT_EQ(w.paints, paints + 3);
  EXPECT_NE(GetDC(nullptr), nullptr);
}

}  // namespace
}  // namespace platform
