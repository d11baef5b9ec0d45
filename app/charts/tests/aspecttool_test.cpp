// The aspect tool window: buttons pressed exactly for the aspects switched on,
// every release re-reading all eleven into the settings, hints for the cells
// under the mouse and none for the margin, and its placement.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdlib>
#include <vector>

#include "app/charts/aspecttool.h"
#include "app/main/mainwindow.h"
#include "app/tests/appqt.h"
#include "app/main/verozapp.h"
#include "model/settings.h"
#include "platform/base/datadir.h"
#include "platform/ui/application.h"

namespace app {
namespace {

using platform::Message;

// The main window's side: the hints and redraw requests it gets.
class Frame : public platform::Window {
 public:
  // Both handlers only record, so a test can compare what arrived, in order of arrival. A message
  // counts once Pump has run.
  Frame() : Window(nullptr, "frame") {
    Bind(MsgShowHint, [this](Message& m) { hints.push_back(static_cast<int>(m.wParam)); });
    Bind(MsgAspectsChanged, [this](Message&) { ++changes; });
  }
  std::vector<int> hints;
  int changes = 0;
};

// Qt events and platform messages wait in separate queues, and handling one kind can post the
// other. So the two are drained in turn, ten rounds over.
void Pump() {
  for (int i = 0; i < 10; ++i) {
    QApplication::processEvents();
    while (platform::PendingMessages() > 0) platform::PumpMessages();
  }
}

// sendEvent calls the widget's handler before it returns, so what the handler does directly can be
// checked without Pump. buttons is the state after the event: the left button for a press, none
// for a release or a plain move.
void Send(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons buttons = Qt::NoButton) {
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

class AspectToolTest : public ::testing::Test {
 protected:
  // The order matters: the application must exist before frame.Create, and the program directory
  // must point at the empty temporary one before LoadSettings, so that each test starts from the
  // defaults.
  void SetUp() override {
    testing::EnsureApp();
    ASSERT_TRUE(dir_.isValid());
    platform::SetProgramDirectory(dir_.path().toStdString() + "/");
    model::LoadSettings();
    // A fixed screen size, on which the expected window position (800, 300) depends.
    ScreenWidth = 1200;
    ScreenHeight = 900;
    ASSERT_TRUE(frame.Create());
  }
  // The program directory outlives the fixture, while dir_ is deleted with it.
  void TearDown() override { platform::SetProgramDirectory(""); }

  // Entered in OpenPopups by hand, so that the first test can see DestroyWindow clear the entry.
  // Each test ends its box with DestroyWindow.
  AspectToolbox* Open() {
    auto* box = new AspectToolbox(&frame);
    EXPECT_TRUE(box->Create());
    OpenPopups.AspectToolbox = box;
    Pump();
    return box;
  }
  // The middle of cell k (1..12) of the palette.
  static QPoint Middle(const AspectToolbox& box, int k) {
    // Three columns by four rows, filled row by row. With cells of 24 pixels, k = 8 is column 1,
    // row 2, counted from 0: (36, 60). The integer division leaves the margin out.
    const platform::RECT r = box.GetClientRect();
    const int w = r.right / 3, h = r.bottom / 4;
    return QPoint(((k - 1) % 3) * w + w / 2, ((k - 1) / 3) * h + h / 2);
  }
  // Button ids run from 441 for aspect 1 to 451 for aspect 11, so entry 0 is aspect 1.
  std::vector<bool> Pressed(AspectToolbox& box) {
    std::vector<bool> down;
    for (int r = 1; r <= 11; ++r) down.push_back(box.IsButtonDown(440 + r) != 0);
    return down;
  }
  // Index 0 of the switches is no aspect; skipping it lines the list up with Pressed.
  std::vector<bool> Switches() {
    return std::vector<bool>(model::Settings.AspectSwitches.begin() + 1,
                             model::Settings.AspectSwitches.end());
  }

  QTemporaryDir dir_;
  Frame frame;
};

TEST_F(AspectToolTest, OpensWithTheButtonsOfTheAspectsSwitchedOnPressed) {
  auto* box = Open();
  EXPECT_EQ(box->Title(), "Aspects");
  EXPECT_EQ(box->LayoutValue, 1);
  EXPECT_EQ(box->Attr.style, AspectToolboxStyle);
  EXPECT_EQ(box->Attr.x, 800);
  EXPECT_EQ(box->Attr.y, 300);
  // The default "yyyyynnnnnn".
  EXPECT_EQ(Pressed(*box), (std::vector<bool>{true, true, true, true, true, false, false, false,
                                              false, false, false}));
  // Eleven buttons with both pictures, the twelfth with none.
  for (int k = 1; k <= 11; ++k) {
    EXPECT_TRUE(box->UpBitmaps[static_cast<std::size_t>(k)]) << k;
    EXPECT_TRUE(box->DownBitmaps[static_cast<std::size_t>(k)]) << k;
  }
  EXPECT_FALSE(box->UpBitmaps[12]);
  EXPECT_FALSE(box->DownBitmaps[12]);
  // Saves a picture of the palette if the variable names a file; the checks don't depend on it.
  if (const char* out = std::getenv("VEROZ_PALETTE_PNG")) box->Widget()->grab().save(out);
  platform::DestroyWindow(box);
  EXPECT_EQ(OpenPopups.AspectToolbox.Get(), nullptr);

  // A newly opened window must follow the settings of that moment: aspects 6 and 11 are entries 5
  // and 10 of the list.
  model::Settings.AspectSwitches.fill(false);
  model::Settings.AspectSwitches[11] = model::Settings.AspectSwitches[6] = true;
  box = Open();
  EXPECT_EQ(Pressed(*box), (std::vector<bool>{false, false, false, false, false, true, false, false,
                                              false, false, true}));
  platform::DestroyWindow(box);
}

TEST_F(AspectToolTest, EveryReleaseReadsAllElevenButtonsAndAsksForARedraw) {
  auto* box = Open();
  QWidget* palette = box->Widget();
  // A click on the semi-sextile switches it on.
  QTest::mouseClick(palette, Qt::LeftButton, {}, Middle(*box, 6));
  Pump();
  EXPECT_TRUE(box->IsButtonDown(446));
  EXPECT_EQ(Switches(), Pressed(*box));
  EXPECT_TRUE(model::Settings.AspectSwitches[6]);
  EXPECT_EQ(frame.changes, 1);
  // A second click switches it off again.
  QTest::mouseClick(palette, Qt::LeftButton, {}, Middle(*box, 6));
  Pump();
  EXPECT_FALSE(model::Settings.AspectSwitches[6]);
  EXPECT_EQ(frame.changes, 2);

  // Settings changed elsewhere meanwhile: a release on the empty twelfth cell
  // brings them back to the buttons.
  model::Settings.AspectSwitches[2] = false;
  model::Settings.AspectSwitches[9] = true;
  QTest::mouseClick(palette, Qt::LeftButton, {}, Middle(*box, 12));
  Pump();
  EXPECT_EQ(Switches(), Pressed(*box));
  // Aspect 2 is on by default and 9 off, and no click touched their buttons, so the release undoes
  // both changes.
  EXPECT_TRUE(model::Settings.AspectSwitches[2]);
  EXPECT_FALSE(model::Settings.AspectSwitches[9]);
  EXPECT_EQ(frame.changes, 3);
  platform::DestroyWindow(box);
}

// Aspect 8 starts off: the first press switches it on, the second off. Were the double-click event
// to toggle too, it would end switched on. The two releases give two redraw requests.
TEST_F(AspectToolTest, ADoubleClickTogglesOnlyOnItsTwoPresses) {
  auto* box = Open();
  QWidget* palette = box->Widget();
  const QPoint at = Middle(*box, 8);
  Send(palette, QEvent::MouseButtonPress, at, Qt::LeftButton);
  Send(palette, QEvent::MouseButtonRelease, at);
  EXPECT_TRUE(model::Settings.AspectSwitches[8]);
  Send(palette, QEvent::MouseButtonPress, at, Qt::LeftButton);
  Send(palette, QEvent::MouseButtonDblClick, at, Qt::LeftButton);
  Send(palette, QEvent::MouseButtonRelease, at);
  Pump();
  EXPECT_FALSE(box->IsButtonDown(448));
  EXPECT_FALSE(model::Settings.AspectSwitches[8]);
  EXPECT_EQ(frame.changes, 2);
  platform::DestroyWindow(box);
}

TEST_F(AspectToolTest, MovingOverACellShowsItsHintAndTheMarginShowsNone) {
  auto* box = Open();
  QWidget* palette = box->Widget();
  // Cells of 24 x 24 pixels with a margin of 2 right and 3 below.
  palette->resize(3 * 24 + 2, 4 * 24 + 3);
  Pump();
  for (int k = 1; k <= 12; ++k) Send(palette, QEvent::MouseMove, Middle(*box, k));
  // The outermost pixels of the cells: 3 * 24 = 72 and 4 * 24 = 96, so (71, 95) still belongs to
  // cell 12.
  Send(palette, QEvent::MouseMove, QPoint(0, 0));
  Send(palette, QEvent::MouseMove, QPoint(71, 95));
  Pump();
  EXPECT_EQ(frame.hints, (std::vector<int>{441, 442, 443, 444, 445, 446, 447, 448, 449, 450, 451,
                                           452, 441, 452}));
  frame.hints.clear();
  // Right of the cells, right again, below them, and the corner pixel of the 74 x 99 palette.
  for (QPoint margin : {QPoint(72, 5), QPoint(73, 60), QPoint(5, 96), QPoint(73, 98)})
    Send(palette, QEvent::MouseMove, margin);
  Pump();
  EXPECT_TRUE(frame.hints.empty());
  platform::DestroyWindow(box);
}

TEST_F(AspectToolTest, AStoredPlacementIsApplied) {
  // Must be stored before Open, since the placement is applied on opening. Entries 7 and 8,
  // counted from 0, are the ones compared.
  model::WriteStringSetting("WindowPos", "AspectWin", "22,0,1,-1,-1,-1,-1,120,140,192,236");
  auto* box = Open();
  platform::WindowPos pos{};
  ASSERT_TRUE(box->GetWindowPlacement(pos));
  EXPECT_EQ(pos[7], 120);
  EXPECT_EQ(pos[8], 140);
  platform::DestroyWindow(box);
  // It keeps no placement itself.
  model::WriteStringSetting("WindowPos", "AspectWin", nullptr);
  box = Open();
  // Moved first, so that a window that saved its placement on closing would leave an entry. The
  // default "none" comes back only if there is none.
  box->MoveWindow(10, 10, 80, 100, true);
  platform::DestroyWindow(box);
  EXPECT_EQ(model::ReadStringSetting("WindowPos", "AspectWin", "none", 80), "none");
}

}  // namespace
}  // namespace app
