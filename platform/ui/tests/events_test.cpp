/*
 * Feeds Qt mouse, key, scroll and focus events to windows and checks the Windows messages that
 * come out, with their order and parameters. In the EventsTest cases Record binds handlers that
 * append to the list seen, Mouse and Key send a synthetic event at once, and the list is compared
 * as a whole, so an extra message fails as well as a missing one. The scroll bar and focus tests
 * stand apart, keep their own logs and work on shown windows.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/tests/qtapp.h"
#include "platform/ui/window.h"

namespace platform {
namespace {

// The defaulted comparison lets whole vectors of messages be compared in one check.
struct Seen {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const Seen&) const = default;
};

class EventsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::EnsureQtApp(); }
  void Record(Window& w, std::initializer_list<UINT> messages) {
    for (UINT m : messages) {
      // The handler keeps a pointer to the fixture, which outlives the windows because they are
      // locals of the test bodies.
      w.Bind(m, [this](Message& msg) { seen.push_back({msg.message, msg.wParam, msg.lParam}); });
    }
  }
  // As in Qt, button is the one that changed and held is the state after the event: a release
  // passes the button but no longer holds it, and a move passes NoButton.
  static void Mouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held,
                    QPointF at) {
    QMouseEvent e(type, at, w->mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
  }
  static void Key(QWidget* w, int key, const QString& text = {}) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &e);
  }
  std::vector<Seen> seen;
};

TEST_F(EventsTest, MouseEventsBecomeMessagesWithTheirPointAndKeys) {
  Window w(nullptr, "mouse");
  Record(w, {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_LBUTTONDBLCLK});
  ASSERT_TRUE(w.Create());
  // Without mouse tracking Qt reports moves only while a button is down, and the first move below
  // has none.
  EXPECT_TRUE(w.Widget()->hasMouseTracking());
  QWidget* s = w.Widget();
  Mouse(s, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, {3, 4});
  Mouse(s, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {10, 20});
  Mouse(s, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {11, 21});
  Mouse(s, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {12, 22});
  Mouse(s, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, {1, 2});
  // Without CS_DBLCLKS a double click is a second press.
  Mouse(s, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, {5, 6});
  // wParam tells which buttons are held after the event, so the release of the left button carries
  // 0. WM_LBUTTONDBLCLK is recorded too, and its absence here shows that it wasn't sent.
  const std::vector<Seen> expected = {{WM_MOUSEMOVE, 0, MAKELONG(3, 4)},
                                      {WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(10, 20)},
                                      {WM_MOUSEMOVE, MK_LBUTTON, MAKELONG(11, 21)},
                                      {WM_LBUTTONUP, 0, MAKELONG(12, 22)},
                                      {WM_RBUTTONDOWN, MK_RBUTTON, MAKELONG(1, 2)},
                                      {WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(5, 6)}};
  EXPECT_EQ(seen, expected);
}

class DoubleClicks : public Window {
 public:
  DoubleClicks() : Window(nullptr, "dbl") {}
  void GetWindowClass(WindowClass& wc) override {
    Window::GetWindowClass(wc);
    // Added to the style the base class has set up, so the base call has to come first.
    wc.style |= CS_DBLCLKS;
  }
};

TEST_F(EventsTest, ClassesWithDoubleClicksGetThem) {
  DoubleClicks w;
  Record(w, {WM_LBUTTONDBLCLK});
  ASSERT_TRUE(w.Create());
  Mouse(w.Widget(), QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, {7, 8});
  EXPECT_EQ(seen, (std::vector<Seen>{{WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELONG(7, 8)}}));
}

TEST_F(EventsTest, KeysGiveKeyDownThenTheCharacterInWindows1252) {
  Window w(nullptr, "keys");
  Record(w, {WM_KEYDOWN, WM_CHAR, WM_KEYUP});
  ASSERT_TRUE(w.Create());
  Key(w.Widget(), Qt::Key_F4);
  Key(w.Widget(), Qt::Key_A, "a");
  // Key code 0 stands for a key with text but no virtual key: WM_CHAR comes without a WM_KEYDOWN.
  // The character is the Windows-1252 byte, 228 for ä and 223 for ß.
  Key(w.Widget(), 0, QString::fromUtf8("ä"));
  Key(w.Widget(), 0, QString::fromUtf8("ß"));
  QKeyEvent up(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
  QCoreApplication::sendEvent(w.Widget(), &up);
  // F4 has no text and gives no WM_CHAR. The 1 in lParam is the repeat count.
  const std::vector<Seen> expected = {{WM_KEYDOWN, VK_F4, 1}, {WM_KEYDOWN, 'A', 1},
                                      {WM_CHAR, 'a', 1},      {WM_CHAR, 228, 1},
                                      {WM_CHAR, 223, 1},      {WM_KEYUP, VK_CONTROL, 1}};
  EXPECT_EQ(seen, expected);
}

TEST_F(EventsTest, DefaultProcessingReachesTheControlOnce) {
  Window parent(nullptr, "p");
  ASSERT_TRUE(parent.Create());
  auto* edit = new Window(&parent, "");
  edit->Attr.style = WS_CHILD | WS_VISIBLE;
  auto* line = new QLineEdit(parent.Widget());
  edit->Attach(line);
  // One key press brings both WM_KEYDOWN and WM_CHAR, and both are passed on. The line edit must
  // still enter the letter once, "x" and not "xx".
  edit->Bind(WM_KEYDOWN, [&](Message& m) { edit->DefWndProc(m); });
  edit->Bind(WM_CHAR, [&](Message& m) { edit->DefWndProc(m); });
  Key(line, Qt::Key_X, "x");
  EXPECT_EQ(line->text(), "x");
  // A posted key arrives at the widget as a key of its own.
  PostMessage(edit, WM_CHAR, 'y', 0);
  PumpMessages();
  EXPECT_EQ(line->text(), "xy");
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

TEST(ScrollBarTest, RangesShowAndHideTheBarAndActionsSendTheirCodes) {
  testing::EnsureQtApp();
  Window w(nullptr, "scroll");
  w.Attr.w = 200;
  w.Attr.h = 100;
  std::vector<std::pair<WPARAM, int>> codes;
  w.Bind(WM_VSCROLL, [&](Message& m) {
    codes.push_back({m.wParam, LOWORD(m.lParam)});
    // The window moves the position itself, here by 5, and ignores other codes. Were the bar to
    // move by its own step as well, the position would differ from 5.
    if (m.wParam == SB_LINEDOWN) w.SetScrollPos(SB_VERT, w.GetScrollPos(SB_VERT) + 5, true);
  });
  ASSERT_TRUE(w.Create());
  w.ShowWindow(SW_SHOWNORMAL);
  const int full = w.GetClientRect().right;
  w.SetScrollRange(SB_VERT, 0, 63, true);
  // The bar takes its width from the client area, which is how its showing and hiding is observed.
  EXPECT_LT(w.GetClientRect().right, full);
  auto* bar = w.Widget()->findChild<QScrollBar*>();
  ASSERT_NE(bar, nullptr);
  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(w.GetScrollPos(SB_VERT), 5);  // where the window put it, not a step of the bar's own
  bar->triggerAction(QAbstractSlider::SliderToMaximum);
  // SB_BOTTOM reached the handler, which did nothing with it, so the position must not follow the
  // bar to 63.
  EXPECT_EQ(w.GetScrollPos(SB_VERT), 5);
  ASSERT_EQ(codes.size(), 2u);
  EXPECT_EQ(codes[0].first, SB_LINEDOWN);
  EXPECT_EQ(codes[1].first, SB_BOTTOM);
  w.SetScrollRange(SB_VERT, 0, 0, true);  // a range of 0 hides the bar
  EXPECT_EQ(w.GetClientRect().right, full);
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// Activates a window as the window system does, and lets Qt pass the focus on.
void Activate(Window& w) {
  SetActiveWindow(&w);
  // Several rounds, since handling one event can queue further ones.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

TEST(FocusTest, WindowSurfacesTakingTheFocusGetSetAndKillFocus) {
  testing::EnsureQtApp();
  std::vector<std::string> log;
  auto make = [&log](Window& w, const std::string& name, const char* menu) {
    w.Attr.menu = menu;
    w.Attr.w = 200;
    w.Attr.h = 150;
    // The name is captured by value because the handler runs long after this call has returned.
    w.Bind(WM_SETFOCUS, [&log, name](Message&) { log.push_back(name + " set"); });
    w.Bind(WM_KILLFOCUS, [&log, name](Message&) { log.push_back(name + " kill"); });
    ASSERT_TRUE(w.Create());
    w.ShowWindow(SW_SHOWNORMAL);
  };
  Window plain(nullptr, "plain");
  Window framed(nullptr, "framed");  // a menu bar above its client area
  make(plain, "plain", "");
  make(framed, "framed", "VerozMenu");
  ASSERT_NE(framed.GetMenu(), nullptr);
  auto* child = new Window(&plain, "child");
  child->Attr.style = WS_CHILD | WS_VISIBLE;
  make(*child, "child", "");
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  // Showing the windows has moved the focus about already; the log starts afresh with framed, the
  // last top-level window shown, holding it.
  log.clear();

  Activate(plain);
  Activate(framed);
  Activate(plain);
  child->SetFocus();
  plain.SetFocus();
  // Five changes of focus give ten entries, and the window losing the focus hears of it before the
  // one gaining it. Moving to a child inside the same top-level window counts as a change like any
  // other.
  EXPECT_EQ(log, (std::vector<std::string>{"framed kill", "plain set", "plain kill", "framed set",
                                           "framed kill", "plain set", "plain kill", "child set",
                                           "child kill", "plain set"}));
  EXPECT_EQ(GetFocus(), &plain);
}

}  // namespace
}  // namespace platform
