#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <QMenu>
#include <QMenuBar>
#include <QWheelEvent>
#include <vector>
#include <cstdlib>

#include "platform/ui/application.h"
#include "platform/ui/dialog.h"
#include "platform/ui/menu.h"
#include "platform/ui/tests/qtapp.h"
#include "platform/ui/window.h"

namespace platform {
namespace {

const char* kProgressTemplate = R"(DIALOG "PROGRESS"
CAPTION "Working"
STYLE 0x90C80000
RECT 10 10 120 50
CONTROL 2 button 40 20 40 14 "Cancel" tab
)";

// One popup with one item is enough to give a window a menu.
const char* kMenu = "POPUP \"&File\"\nITEM 100 \"E&xit\"\nEND\n";

class OwnedWindowsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::EnsureQtApp(); }
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    for (const auto& [folder, name, text] :
         {std::tuple{"dialogs", "PROGRESS.dlg", kProgressTemplate},
          std::tuple{"menus", "OWNERMENU.menu", kMenu}}) {
      // The folder must exist before the file in it can be opened for writing.
      QDir(dir.path()).mkpath(folder);
      QFile f(dir.path() + "/" + folder + "/" + name);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(text);
    }
    // Set anew for each test, since the directory named before is removed with its fixture.
    setenv("VEROZ_RESOURCES", dir.path().toLocal8Bit().constData(), 1);
  }
  // A shown top-level window that counts the clicks in it.
  static void MakeOwner(Window& owner, bool withMenu, int* clicks) {
    if (withMenu) owner.Attr.menu = "OWNERMENU";
    owner.Attr.w = 300;
    owner.Attr.h = 200;
    // The handler keeps the pointer, so the caller's counter must live as long as clicks can reach
    // the owner.
    owner.Bind(WM_LBUTTONDOWN, [clicks](Message&) { ++*clicks; });
    ASSERT_TRUE(owner.Create());
    owner.ShowWindow(SW_SHOWNORMAL);
  }
  QTemporaryDir dir;
};

// Runs four rounds: owner with or without a menu, and owned windows opened before or after the
// owner is disabled. The order matters because a window could take over the disabled state either
// when the owner changes or when it is created itself.
TEST_F(OwnedWindowsTest, AnOwnedModelessDialogTakesClicksWhileItsOwnerIsDisabled) {
  enum class Made { BeforeTheOwnerIsDisabled, AfterwardsWhileItIsDisabled };
  for (bool withMenu : {false, true}) {
    for (Made made : {Made::BeforeTheOwnerIsDisabled, Made::AfterwardsWhileItIsDisabled}) {
      SCOPED_TRACE(std::string(withMenu ? "owner with menu, " : "owner, ") +
                   (made == Made::BeforeTheOwnerIsDisabled ? "made before" : "made after"));
      Window owner(nullptr, "owner");
      int ownerClicks = 0;
      MakeOwner(owner, withMenu, &ownerClicks);
      auto* progress = new Dialog(&owner, "PROGRESS");
      int cancels = 0;
      progress->BindCommand(IDCANCEL, [&](Message&) { ++cancels; });
      auto* chart = new Window(&owner, "chart");
      int chartClicks = 0;
      chart->Bind(WM_LBUTTONDOWN, [&](Message&) { ++chartClicks; });
      // Shared by both orders, so the two cases differ only in when the owner is disabled.
      auto open = [&] {
        ASSERT_TRUE(progress->Create());
        progress->ShowWindow(SW_SHOW);
        ASSERT_TRUE(chart->Create());
        chart->ShowWindow(SW_SHOW);
      };
      if (made == Made::BeforeTheOwnerIsDisabled) open();
      owner.EnableWindow(false);
      if (made == Made::AfterwardsWhileItIsDisabled) open();

      EXPECT_FALSE(owner.IsWindowEnabled());
      EXPECT_TRUE(progress->IsWindowEnabled());
      QTest::mouseClick(progress->GetDlgItem(IDCANCEL)->Widget(), Qt::LeftButton);
      EXPECT_EQ(cancels, 1);
      EXPECT_TRUE(chart->IsWindowEnabled());
      QTest::mouseClick(chart->Widget(), Qt::LeftButton, {}, QPoint(20, 20));
      EXPECT_EQ(chartClicks, 1);
      QTest::mouseClick(owner.Widget(), Qt::LeftButton, {}, QPoint(50, 50));
      // The click on the disabled owner is lost. The same click counts once the owner is enabled
      // again, which shows that the point (50, 50) does hit it.
      EXPECT_EQ(ownerClicks, 0);

      // A dialog disabled on its own stays disabled when its owner comes back.
      progress->EnableWindow(false);
      owner.EnableWindow(true);
      EXPECT_FALSE(progress->IsWindowEnabled());
      QTest::mouseClick(owner.Widget(), Qt::LeftButton, {}, QPoint(50, 50));
      EXPECT_EQ(ownerClicks, 1);
      progress->EnableWindow(true);
      QTest::mouseClick(progress->GetDlgItem(IDCANCEL)->Widget(), Qt::LeftButton);
      EXPECT_EQ(cancels, 2);
    }
  }
}

TEST_F(OwnedWindowsTest, OwnedWindowsStayAboveTheirOwnerAndGoWithIt) {
  for (bool withMenu : {false, true}) {
    SCOPED_TRACE(withMenu ? "owner with menu" : "owner");
    auto* owner = new Window(nullptr, "main");
    int clicks = 0;
    MakeOwner(*owner, withMenu, &clicks);
    // A chart window of the main window, and a popup of the chart window.
    auto* chart = new Window(owner, "chart");
    // With WS_VISIBLE in the style, Create shows the window and no ShowWindow call is needed.
    chart->Attr.style |= WS_VISIBLE;
    ASSERT_TRUE(chart->Create());
    // Owned by the chart and not by the main window, so the checks below also cover an owner's
    // owner.
    auto* popup = new Window(chart, "popup");
    popup->Attr.style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
    popup->Attr.menu = "OWNERMENU";
    ASSERT_TRUE(popup->Create());
    auto* hidden = new Window(owner, "hidden");
    ASSERT_TRUE(hidden->Create());

    // A window with a menu has its widget inside a frame, so window() is used to reach the
    // top-level widget in every case.
    QWidget* ownerTop = owner->Widget()->window();
    QWidget* chartTop = chart->Widget()->window();
    QWidget* popupTop = popup->Widget()->window();
    ASSERT_NE(chartTop, ownerTop);
    ASSERT_NE(popupTop, chartTop);
    // X11 hints a window as transient for its owner only when it is of the dialog type.
    EXPECT_EQ(chartTop->windowHandle()->transientParent(), ownerTop->windowHandle());
    EXPECT_EQ(chartTop->windowHandle()->type(), Qt::Dialog);
    EXPECT_EQ(popupTop->windowHandle()->transientParent(), chartTop->windowHandle());
    EXPECT_EQ(popupTop->windowHandle()->type(), Qt::Dialog);
    // The way back from a top-level widget must lead to the platform window, even though the frame
    // is not its own widget.
    EXPECT_EQ(WindowOf(chartTop), chart);

    // Minimising the owner has to hide the popup as well, although the owner is two steps away
    // from it.
    owner->ShowWindow(SW_MINIMIZE);
    EXPECT_TRUE(owner->IsIconic());
    EXPECT_FALSE(chart->IsVisible());
    EXPECT_FALSE(popup->IsVisible());
    owner->ShowWindow(SW_RESTORE);
    EXPECT_TRUE(chart->IsVisible());
    EXPECT_TRUE(popup->IsVisible());
    EXPECT_FALSE(hidden->IsVisible());  // what was hidden before stays hidden

    // A QPointer turns null when its widget is deleted, so it can be tested after the window
    // objects are gone.
    const QPointer<QWidget> chartWidget = chartTop;
    const QPointer<QWidget> popupWidget = popupTop;
    DestroyWindow(owner);
    EXPECT_FALSE(IsWindow(chart));
    EXPECT_FALSE(IsWindow(popup));
    // Widgets handed to deleteLater go only when their deferred delete event is delivered. No
    // event loop runs here, so it is sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(chartWidget.isNull());
    EXPECT_TRUE(popupWidget.isNull());
  }
}

// Alt and a letter in an owned window without a menu of its own open the main
// window's menu of that letter; a window with its own menu of the letter keeps it.
TEST_F(OwnedWindowsTest, TheMainMenusLettersWorkFromTheOtherWindows) {
  int clicks = 0;
  Window owner(nullptr, "main");
  MakeOwner(owner, true, &clicks);
  auto* popup = new Window(&owner, "popup");
  popup->Attr.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
  ASSERT_TRUE(popup->Create());
  QMenuBar* bar = owner.GetMenu()->Bar();
  ASSERT_EQ(bar->activeAction(), nullptr);
  QTest::keyClick(popup->Widget(), Qt::Key_F, Qt::AltModifier);
  ASSERT_NE(bar->activeAction(), nullptr);
  EXPECT_EQ(bar->activeAction()->text(), "&File");
  if (QMenu* open = bar->activeAction()->menu()) open->close();
  // A letter the main menu lacks goes on to the window.
  int keys = 0;
  popup->Bind(WM_KEYDOWN, [&keys](Message& m) { keys += m.wParam == 'Q'; });
  QTest::keyClick(popup->Widget(), Qt::Key_Q, Qt::AltModifier);
  EXPECT_EQ(keys, 1);
  // A window with a menu of its own keeps its own letter.
  auto* framed = new Window(&owner, "framed");
  framed->Attr.menu = "OWNERMENU";
  framed->Attr.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
  ASSERT_TRUE(framed->Create());
  bar->setActiveAction(nullptr);
  QTest::keyClick(framed->Widget(), Qt::Key_F, Qt::AltModifier);
  EXPECT_EQ(bar->activeAction(), nullptr);
}

// The wheel scrolls a window with a vertical scroll bar three lines a notch.
TEST_F(OwnedWindowsTest, TheWheelScrollsAWindowWithAScrollBar) {
  Window w(nullptr, "list");
  w.Attr.style = WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE;
  w.Attr.w = 200;
  w.Attr.h = 150;
  std::vector<WPARAM> codes;
  w.Bind(WM_VSCROLL, [&codes](Message& m) { codes.push_back(m.wParam); });
  ASSERT_TRUE(w.Create());
  const QPointF at(50, 50);
  QWheelEvent down(at, w.Widget()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(w.Widget(), &down);
  EXPECT_EQ(codes, (std::vector<WPARAM>{SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_ENDSCROLL}));
  codes.clear();
  QWheelEvent up(at, w.Widget()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                 Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(w.Widget(), &up);
  EXPECT_EQ(codes, (std::vector<WPARAM>{SB_LINEUP, SB_LINEUP, SB_LINEUP, SB_ENDSCROLL}));
}

// An owned window made in its owner's set-up is shown only once its owner is,
// right after it: mapped first, the window manager would not know it as the
// owner's and would stack the owner over it. Until then it counts as shown.
TEST_F(OwnedWindowsTest, WindowsMadeInTheirOwnersSetUpAreShownAfterIt) {
  struct Owner : Window {
    Owner() : Window(nullptr, "main") {
      Attr.w = 300;
      Attr.h = 200;
    }
    void SetupWindow() override {
      early = new Window(this, "early");
      early->Attr.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
      early->Create();
    }
    Window* early = nullptr;
  };
  for (bool ownerVisible : {false, true}) {
    SCOPED_TRACE(ownerVisible ? "shown by its creation" : "shown afterwards");
    Owner owner;
    if (ownerVisible) owner.Attr.style |= WS_VISIBLE;
    bool ownerShownFirst = false;
    int shows = 0;
    ASSERT_TRUE(owner.Create());
    ASSERT_NE(owner.early, nullptr);
    owner.early->Bind(WM_SHOWWINDOW, [&](Message& m) {
      if (m.wParam != 1) return;
      ++shows;
      ownerShownFirst = owner.Widget()->isVisible();
    });
    if (!ownerVisible) {
      EXPECT_FALSE(owner.early->Widget()->isVisible());
      EXPECT_TRUE(owner.early->IsVisible());
      owner.ShowWindow(SW_SHOWNORMAL);
      EXPECT_EQ(shows, 1);
      EXPECT_TRUE(ownerShownFirst);
    }
    EXPECT_TRUE(owner.early->Widget()->isVisible());
    EXPECT_TRUE(owner.early->IsVisible());
  }
  // One made once the owner exists shows at once, shown or not the owner.
  Window owner(nullptr, "main");
  ASSERT_TRUE(owner.Create());
  auto* later = new Window(&owner, "later");
  later->Attr.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
  ASSERT_TRUE(later->Create());
  EXPECT_TRUE(later->Widget()->isVisible());
}

}  // namespace
}  // namespace platform
