/*
 * Drives a Scroller through the window that owns it: scroll messages, the Qt scroll bar and key
 * presses go in, and the position, the bar's value and the painted picture are read back.
 * Positions, ranges and pages count lines and characters, not pixels. Showing or resizing the
 * window works out the page from the client area, so tests that need a fixed page set it after
 * ShowWindow.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QKeyEvent>
#include <QPixmap>
#include <QScrollBar>
#include <QWidget>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/devicecontext.h"
#include "platform/ui/scroller.h"
#include "platform/ui/tests/qtapp.h"
#include "platform/ui/window.h"

namespace platform {
namespace {

// Pixels in one vertical and one horizontal scroll unit; dividing a client height by the first
// gives the page in lines.
constexpr int kLineHeight = 16;
constexpr int kCharWidth = 8;

// A text window of numbered lines that scrolls by whole lines, as the
// interpretation text window does: its paint offsets the lines itself, or leaves
// that to the scroller's origin.
class TextWindow : public Window {
 public:
  TextWindow(int lines, bool autoOrg, std::uint32_t bars = WS_VSCROLL)
      : Window(nullptr, "text"), lines_(lines) {
    Attr.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | bars;
    Attr.w = 300;
    Attr.h = 10 * kLineHeight;
    // The range is 40 units across and the number of lines down, so with 100 lines YPos runs from
    // 0 to 100 inclusive.
    auto s = std::make_unique<Scroller>(this, kCharWidth, kLineHeight, 40, lines);
    // Has to come before SetScroller, which takes over the pointer and leaves s empty.
    s->AutoOrg = autoOrg;
    SetScroller(std::move(s));
  }
  void Paint(DeviceContext& dc, const RECT& update) override {
    origins.push_back(dc.GetViewportOrg());
    const Scroller& s = *GetScroller();
    const int first = update.top / kLineHeight;
    // Rounds up to whole lines and adds one to spare: an update ending at pixel 160 gives (160 +
    // 15) / 16 + 1 = 11.
    const int last = (update.bottom + kLineHeight - 1) / kLineHeight + 1;
    for (int i = first; i <= last; ++i) {
      // i counts lines from the top of the client area, k from the start of the text. Lines past
      // the end are skipped, so at the last position, 100 of 100 lines, nothing is drawn.
      const int k = s.YPos + i;
      if (k >= lines_) continue;
      const std::string text = "Line " + std::to_string(k);
      // With the automatic origin the line stands at its place in the whole text.
      dc.TextOut(10, (s.AutoOrg ? k : i) * kLineHeight, text);
    }
  }
  // The viewport origin found at each paint, the latest at the back.
  std::vector<POINT> origins;

 private:
  int lines_;
};

class ScrollerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::EnsureQtApp(); }
  static void Key(Window& w, int key) {
    // sendEvent delivers at once and does not take ownership, so the event may live on the stack
    // and its effect can be checked right after the call.
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(w.Widget(), &e);
  }
};

TEST_F(ScrollerTest, ScrollRequestsMoveWithinTheRangeByLinesPagesAndThumb) {
  TextWindow w(100, false);
  ASSERT_TRUE(w.Create());
  w.ShowWindow(SW_SHOWNORMAL);
  Scroller& s = *w.GetScroller();
  EXPECT_EQ(s.YPage, w.GetClientRect().bottom / kLineHeight);
  s.YPage = 10;  // the frame's share of the height is the window system's
  // Each step starts from where the one before ended: 0, 1, 11, 1, 0. Moves beyond either end stop
  // there, and the end-of-scroll code moves nothing.
  const struct {
    WPARAM code;
    int thumb;
    int pos;
  } steps[] = {
      {SB_LINEDOWN, 0, 1},   {SB_PAGEDOWN, 0, 11},    {SB_PAGEUP, 0, 1},
      {SB_LINEUP, 0, 0},     {SB_LINEUP, 0, 0},       {SB_BOTTOM, 0, 100},
      {SB_PAGEDOWN, 0, 100}, {SB_THUMBTRACK, 40, 40}, {SB_THUMBPOSITION, 55, 55},
      {SB_ENDSCROLL, 0, 55}, {SB_TOP, 0, 0},
  };
  for (const auto& step : steps) {
    // The thumb's position travels in the low word of lParam; the other codes ignore it.
    SendMessage(&w, WM_VSCROLL, step.code, MAKELONG(static_cast<std::uint16_t>(step.thumb), 0));
    EXPECT_EQ(s.YPos, step.pos) << "code " << step.code;
    EXPECT_EQ(w.GetScrollPos(SB_VERT), step.pos) << "code " << step.code;
  }
  // Without thumb tracking only the thumb's letting go scrolls.
  s.TrackMode = false;
  SendMessage(&w, WM_VSCROLL, SB_THUMBTRACK, 30);
  EXPECT_EQ(s.YPos, 0);
  SendMessage(&w, WM_VSCROLL, SB_THUMBPOSITION, 30);
  EXPECT_EQ(s.YPos, 30);
  // The horizontal range holds without a horizontal bar.
  SendMessage(&w, WM_HSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(s.XPos, 40);
  EXPECT_EQ(s.YPos, 30);
}

TEST_F(ScrollerTest, TheScrollBarAndTheKeysReachTheScroller) {
  TextWindow w(100, false, WS_VSCROLL | WS_HSCROLL);
  ASSERT_TRUE(w.Create());
  w.ShowWindow(SW_SHOWNORMAL);
  Scroller& s = *w.GetScroller();
  s.YPage = 10;
  s.XPage = 5;
  QScrollBar* vertical = nullptr;
  for (auto* bar : w.Widget()->findChildren<QScrollBar*>()) {
    if (bar->orientation() == Qt::Vertical) vertical = bar;
  }
  ASSERT_NE(vertical, nullptr);
  // The bar's maximum is the whole range, not the range less one page, which is why the last
  // position can leave the page empty.
  EXPECT_EQ(vertical->maximum(), 100);
  vertical->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(s.YPos, 10);
  EXPECT_EQ(vertical->value(), 10);

  // The bar has left YPos at 10, and the keys go on from there, each from the result of the last.
  // End and Home move vertically only, and a letter key moves nothing.
  const struct {
    int key;
    int x;
    int y;
  } keys[] = {
      {Qt::Key_Down, 0, 11},   {Qt::Key_PageDown, 0, 21}, {Qt::Key_Up, 0, 20},
      {Qt::Key_PageUp, 0, 10}, {Qt::Key_End, 0, 100},     {Qt::Key_Home, 0, 0},
      {Qt::Key_Right, 1, 0},   {Qt::Key_Left, 0, 0},      {Qt::Key_Left, 0, 0},
      {Qt::Key_A, 0, 0},
  };
  for (const auto& k : keys) {
    Key(w, k.key);
    EXPECT_EQ(s.XPos, k.x) << "key " << k.key;
    EXPECT_EQ(s.YPos, k.y) << "key " << k.key;
  }
}

TEST_F(ScrollerTest, AWindowAnsweringItsKeysItselfGetsNoScrollerKeys) {
  // The interpretation text window knows only Page Up, Page Down, Up and Down.
  TextWindow w(100, false);
  // A handler of the window's own replaces the scroller's keys altogether: End, which it does not
  // know, has no effect, and Page Down works only because the handler passes it on as a scroll
  // message.
  w.Bind(WM_KEYDOWN, [&w](Message& m) {
    if (m.wParam == VK_NEXT) SendMessage(&w, WM_VSCROLL, SB_PAGEDOWN, 0);
  });
  ASSERT_TRUE(w.Create());
  w.GetScroller()->YPage = 10;
  Key(w, Qt::Key_End);
  EXPECT_EQ(w.GetScroller()->YPos, 0);
  Key(w, Qt::Key_PageDown);
  EXPECT_EQ(w.GetScroller()->YPos, 10);
}

TEST_F(ScrollerTest, ThePageFollowsTheClientArea) {
  TextWindow w(100, false);
  ASSERT_TRUE(w.Create());
  w.ShowWindow(SW_SHOWNORMAL);
  w.MoveWindow(0, 0, 300, 20 * kLineHeight + 40, true);
  EXPECT_EQ(w.GetScroller()->YPage, w.GetClientRect().bottom / kLineHeight);
  const int before = w.GetScroller()->YPage;
  w.MoveWindow(0, 0, 300, 5 * kLineHeight + 40, true);
  EXPECT_LT(w.GetScroller()->YPage, before);
  EXPECT_EQ(w.GetScroller()->YPage, w.GetClientRect().bottom / kLineHeight);
  w.MoveWindow(0, 0, 300, 30, true);
  // The page never falls below one line: a client area 14 pixels high would give 14 / 16 = 0, and
  // paging would then stand still.
  EXPECT_EQ(w.GetScroller()->YPage, std::max(w.GetClientRect().bottom / kLineHeight, 1));
}

TEST_F(ScrollerTest, ScrollBarsOfTheStyleAreThereFromTheStart) {
  for (std::uint32_t bars : {WS_VSCROLL, WS_HSCROLL, WS_VSCROLL | WS_HSCROLL}) {
    // A plain Window without a scroller, so the bars can come only from the style.
    Window w(nullptr, "bars");
    w.Attr.style = WS_POPUP | WS_CAPTION | bars;
    w.Attr.w = 200;
    w.Attr.h = 100;
    ASSERT_TRUE(w.Create());
    w.ShowWindow(SW_SHOWNORMAL);
    const RECT client = w.GetClientRect();
    QScrollBar* v = nullptr;
    QScrollBar* h = nullptr;
    for (auto* bar : w.Widget()->findChildren<QScrollBar*>()) {
      (bar->orientation() == Qt::Vertical ? v : h) = bar;
    }
    EXPECT_EQ(v != nullptr, (bars & WS_VSCROLL) != 0);
    EXPECT_EQ(h != nullptr, (bars & WS_HSCROLL) != 0);
    // A bar takes its room from the client area, which is narrower or lower than the window
    // exactly when that bar exists.
    EXPECT_EQ(client.right < 200, v != nullptr);
    EXPECT_EQ(client.bottom < 100, h != nullptr);
    if (v != nullptr) {
      EXPECT_TRUE(v->isVisible());
      EXPECT_EQ(v->maximum(), 100);
      EXPECT_EQ(v->geometry().left(), client.right);
      // QRect's bottom() and right() name the last pixel inside, one less than the edge, hence the
      // + 1.
      EXPECT_EQ(v->geometry().bottom() + 1, client.bottom);  // short of the corner
    }
    if (h != nullptr) {
      EXPECT_EQ(h->geometry().top(), client.bottom);
      EXPECT_EQ(h->geometry().right() + 1, client.right);
    }
  }
}

TEST_F(ScrollerTest, PaintShowsTheLinesFromThePosition) {
  for (bool autoOrg : {false, true}) {
    SCOPED_TRACE(autoOrg ? "automatic origin" : "window offsets");
    TextWindow w(100, autoOrg);
    ASSERT_TRUE(w.Create());
    w.ShowWindow(SW_SHOWNORMAL);
    w.GetScroller()->YPage = 10;
    // One page of 10 and one line bring the position to 11.
    SendMessage(&w, WM_VSCROLL, SB_PAGEDOWN, 0);
    SendMessage(&w, WM_VSCROLL, SB_LINEDOWN, 0);
    // Drops the origins of earlier paints, so that those left come from the grab, which paints the
    // widget again.
    w.origins.clear();
    const QImage image = w.Widget()->grab().toImage();
    ASSERT_FALSE(w.origins.empty());
    EXPECT_EQ(w.origins.back().y, autoOrg ? -11 * kLineHeight : 0);
    // Line 11 is the top line: dark pixels in the first line's band, as in the next.
    auto inked = [&image](int top) {
      // Looks through one line's height, from x = 10 where the text begins, and stops at the first
      // dark pixel.
      for (int y = top; y < top + kLineHeight; ++y)
        for (int x = 10; x < 80; ++x)
          if (image.pixelColor(x, y).lightness() < 128) return true;
      return false;
    };
    EXPECT_TRUE(inked(0));
    EXPECT_TRUE(inked(kLineHeight));
    // When the variable is set, its value is the start of the path under which both pictures are
    // kept for viewing; the two endings keep the second from overwriting the first.
    if (const char* out = std::getenv("VEROZ_TEST_PNG"); out != nullptr)
      image.save(QString::fromLocal8Bit(out) + (autoOrg ? "-origin.png" : ".png"));
  }
}

}  // namespace
}  // namespace platform
