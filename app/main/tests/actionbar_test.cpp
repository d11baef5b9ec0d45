// The action bar as a user works it: the pictures at their places, the hint of
// the button under the mouse, and the command of a press released on its button.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <string>
#include <vector>

#include "app/main/actionbar.h"
#include "app/main/mainwindow.h"
#include "app/main/tests/mainwindow_fixture.h"
#include "app/main/verozapp.h"
#include "platform/ui/dialogtemplate.h"
#include "platform/ui/resources.h"

namespace app {
namespace {

using platform::Window;

class ActionBarTest : public testing::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    main = new MainWindow(nullptr, ProgramTitle);
    // Every command that reaches the main window is noted here instead of run.
    for (int id : ActionBarCommands)
      main->BindCommand(id, [this, id](platform::Message&) { commands.push_back(id); });
    ASSERT_TRUE(main->Create());
    main->ShowWindow(platform::SW_SHOWNORMAL);
    Pump();
  }
  void TearDown() override {
    platform::DestroyWindow(main);
    MainWindowFixture::TearDown();
  }

  static void Pump() {
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
  }
  ActionBar* Bar() const { return dynamic_cast<ActionBar*>(main->ActionBar); }
  QWidget* Button(int id) const {
    Window* b = Bar()->GetDlgItem(id);
    return b != nullptr ? b->Widget() : nullptr;
  }

  MainWindow* main = nullptr;
  std::vector<int> commands;
};

TEST_F(ActionBarTest, ThirteenPictureButtonsAtTheTopOfTheMainWindow) {
  ASSERT_NE(Bar(), nullptr);
  EXPECT_EQ(Bar()->Widget()->parentWidget(), main->Client());
  EXPECT_EQ(Bar()->Widget()->pos(), QPoint(0, 0));
  const auto t = platform::LoadDialogTemplate("VerozActionBar");
  ASSERT_TRUE(t.has_value());
  int lastX = -1;
  for (std::size_t i = 0; i < ActionBarCommands.size(); ++i) {
    const int id = ActionBarCommands[i];
    EXPECT_EQ(Bar()->Buttons[i]->GetId(), id);
    QWidget* b = Button(id);
    ASSERT_NE(b, nullptr) << id;
    EXPECT_EQ(b, Bar()->Buttons[i]->Widget()) << id;
    // Left to right in the order of the commands, all in one row.
    EXPECT_GT(b->x(), lastX) << id;
    lastX = b->x();
    EXPECT_EQ(b->y(), Button(ActionBarCommands[0])->y()) << id;
    // Each shows its picture, not its text.
    const auto* push = dynamic_cast<QPushButton*>(b);
    ASSERT_NE(push, nullptr) << id;
    EXPECT_FALSE(push->icon().isNull()) << id;
    EXPECT_TRUE(push->text().isEmpty()) << id;
    EXPECT_TRUE(platform::ReadBitmapResource(id + 1000).has_value()) << id;
    EXPECT_TRUE(platform::ReadBitmapResource(id + 3000).has_value()) << id;
    EXPECT_EQ(platform::ReadBitmapResource(id + 5000).has_value(), id != 302) << id;
  }
}

TEST_F(ActionBarTest, TheButtonUnderTheMouseShowsItsHint) {
  struct Case {
    int id;
    const char* hint;
  } cases[] = {{302, "Modify Orbs"},
               {201, "Natal Chart"},
               {899, "Exit Program"},
               {203, "Comparison of two Partners (Synastry)"}};
  for (const Case& c : cases) {
    QWidget* b = Button(c.id);
    ASSERT_NE(b, nullptr);
    QTest::mouseMove(b, b->rect().center());
    Pump();
    EXPECT_EQ(main->HintText(), c.hint) << c.id;
  }
  EXPECT_TRUE(commands.empty());
}

TEST_F(ActionBarTest, AReleaseOnThePressedButtonSendsItsCommand) {
  struct Case {
    const char* what;
    int pressed;
    QPoint release;  // relative to the pressed button; null: its centre
    int released;    // the button released over, 0 for the pressed one
    std::vector<int> sent;
  } cases[] = {
      {"click", 899, {}, 0, {899}},
      {"click", 302, {}, 0, {302}},
      {"dragged off the button", 899, {-30, 100}, 0, {}},
      {"dragged onto another button", 899, {}, 898, {}},
      {"dragged away and back", 201, {}, 0, {201}},
  };
  for (const Case& c : cases) {
    commands.clear();
    QWidget* b = Button(c.pressed);
    ASSERT_NE(b, nullptr);
    QPoint at = b->rect().center();
    if (!c.release.isNull()) at = c.release;
    if (c.released != 0)
      at = b->mapFromGlobal(Button(c.released)->mapToGlobal(Button(c.released)->rect().center()));
    QTest::mousePress(b, Qt::LeftButton, {}, b->rect().center());
    if (std::string(c.what) == "dragged away and back") {
      QTest::mouseMove(b, QPoint(-40, 60));
      QTest::mouseMove(b, b->rect().center());
    }
    // The button holds the mouse: the release comes to it wherever it is.
    QTest::mouseRelease(b, Qt::LeftButton, {}, at);
    Pump();
    EXPECT_EQ(commands, c.sent) << c.what << " " << c.pressed;
    EXPECT_FALSE(dynamic_cast<QPushButton*>(b)->isDown()) << c.what;
  }
}

TEST_F(ActionBarTest, KeysAndReleasesWithoutAPressSendNothing) {
  QWidget* b = Button(899);
  ASSERT_NE(b, nullptr);
  b->setFocus(Qt::OtherFocusReason);
  QTest::keyClick(b, Qt::Key_Space);
  QTest::keyClick(b, Qt::Key_Return);
  Pump();
  EXPECT_TRUE(commands.empty());
  // A release of a press that began elsewhere.
  QTest::mouseRelease(b, Qt::LeftButton, {}, b->rect().center());
  Pump();
  EXPECT_TRUE(commands.empty());
  // The right button sends nothing either.
  QTest::mouseClick(b, Qt::RightButton, {}, b->rect().center());
  Pump();
  EXPECT_TRUE(commands.empty());
}

TEST_F(ActionBarTest, ACommandRunsAfterTheButtonIsUpAgain) {
  bool downWhenRun = true;
  main->BindCommand(314, [&](platform::Message&) {
    downWhenRun = dynamic_cast<QPushButton*>(Button(314))->isDown();
  });
  QTest::mouseClick(Button(314), Qt::LeftButton, {}, Button(314)->rect().center());
  Pump();
  EXPECT_FALSE(downWhenRun);
}

TEST_F(ActionBarTest, RendersAsAStripOfPictures) {
  ASSERT_NE(Bar(), nullptr);
  const QPixmap shot = Bar()->Widget()->grab();
  EXPECT_FALSE(shot.isNull());
  EXPECT_GT(shot.width(), 200);
  if (const char* out = std::getenv("VEROZ_SHOTS")) {
    shot.save(QString(out) + "/actionbar.png");
    main->Widget()->window()->grab().save(QString(out) + "/mainwindow.png");
  }
}

}  // namespace
}  // namespace app
