#include <gtest/gtest.h>

#include <QAction>
#include <QWidget>

#include "platform/ui/application.h"
#include "platform/ui/dialog.h"
#include "platform/ui/kitcontrols.h"
#include "platform/ui/menu.h"
#include "platform/ui/tests/qtapp.h"

namespace platform {
namespace {

// A frame as the program's main window builds it: menu, action bar at the top, a
// status bar of two panes at the bottom, an owned modeless legend.
class Frame : public Window {
 public:
  Frame() : Window(nullptr, "Vaduzadi 2.0") {
    Attr.menu = "VerozMenu";
    Attr.w = 600;
    Attr.h = 400;
    Bind(WM_SIZE, [this](Message&) {
      const RECT r = GetClientRect();
      if (status != nullptr) status->MoveWindow(0, r.bottom - 22, r.right, 22, true);
    });
    Bind(WM_USER, [this](Message& m) {
      const std::string hint = "hint " + std::to_string(m.wParam);
      SendMessage(status, KIT_STATUS_SETPANE, 1, reinterpret_cast<LPARAM>(hint.c_str()));
    });
  }
  void SetupWindow() override {
    const RECT r = GetClientRect();
    status = CreateKitStatusBar(this, 40, 0, r.bottom - 22, r.right, 22, 2);
    actionBar = new Dialog(this, "VerozActionBar");
    actionBar->Create();
    legend = new Dialog(this, "Legende");
    legend->Create();
    CheckMenuItem(GetMenu(), 501, MF_CHECKED);
    CheckMenuItem(GetMenu(), 502, MF_UNCHECKED);
    CheckMenuItem(GetMenu(), 503, MF_UNCHECKED);
  }
  Window* status = nullptr;
  Dialog* actionBar = nullptr;
  Dialog* legend = nullptr;
};

TEST(MainFrameTest, ChildrenFollowTheFrameAndGoWithIt) {
  testing::EnsureQtApp();
  auto* f = new Frame;
  ASSERT_TRUE(f->Create());
  f->ShowWindow(SW_SHOWNORMAL);
  ASSERT_NE(f->status, nullptr);
  EXPECT_TRUE(f->legend->IsVisible());
  EXPECT_TRUE(f->actionBar->Widget()->isVisible());
  EXPECT_EQ(f->actionBar->Widget()->parentWidget(), f->Client());
  EXPECT_TRUE(f->GetMenu()->IsChecked(501));
  // The window switches show check boxes, the commands none.
  for (int id : {501, 502, 503}) EXPECT_TRUE(f->GetMenu()->Item(id)->isCheckable()) << id;
  for (int id : {102, 201, 522, 530, 899})
    EXPECT_FALSE(f->GetMenu()->Item(id)->isCheckable()) << id;

  f->MoveWindow(10, 10, 500, 300, true);
  const RECT r = f->GetClientRect();
  EXPECT_EQ(f->status->Widget()->geometry(), QRect(0, r.bottom - 22, r.right, 22));

  // A hint posted by a button shows once the queue runs.
  PostMessage(f, WM_USER, 302, 0);
  EXPECT_EQ(static_cast<StatusBar*>(f->status->Widget())->PaneText(1), "");
  PumpMessages();
  EXPECT_EQ(static_cast<StatusBar*>(f->status->Widget())->PaneText(1), "hint 302");

  // The bitmap buttons of the action bar are controls reached by id.
  EXPECT_NE(f->actionBar->GetDlgItem(899), nullptr);
  Window* legend = f->legend;
  DestroyWindow(f);
  EXPECT_FALSE(IsWindow(legend));
}

}  // namespace
}  // namespace platform
