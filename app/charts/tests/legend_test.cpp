// The legend: its glyphs and names, its switch and check mark, and its place
// kept across a restart.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QWidget>

#include <string>

#include "app/charts/legend.h"
#include "app/main/mainwindow.h"
#include "app/main/tests/mainwindow_fixture.h"
#include "app/main/verozapp.h"
#include "model/settings.h"
#include "platform/base/profile.h"
#include "platform/ui/menu.h"

namespace app {
namespace {

// Runs the real main window and looks at its legend through OpenPopups, the menu's check mark and
// the profile. A test writes the profile entries it needs, calls Start, then sends commands;
// Restart ends the main window and makes a new one in the same process, so what carries over is
// what was written to the profile.
class LegendTest : public testing::MainWindowFixture {
 protected:
  // The main window goes first, while everything the base fixture set up is still in place.
  void TearDown() override {
    platform::DestroyWindow(main);
    MainWindowFixture::TearDown();
  }
  static void Pump() {
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
  }
  // A failed ASSERT in here leaves Start only, not the test that called it.
  void Start() {
    main = new MainWindow(nullptr, ProgramTitle);
    ASSERT_TRUE(main->Create());
    main->ShowWindow(platform::SW_SHOWNORMAL);
    Pump();
  }
  void Restart() {
    platform::DestroyWindow(main);
    main = nullptr;
    Start();
  }
  void WriteProfile(const char* section, const char* key, const char* value) {
    platform::WritePrivateProfileString(section, key, value, model::ProfilePath());
  }
  // A missing entry reads as an empty string, and a value longer than the buffer is cut to 99
  // characters.
  std::string ReadProfile(const char* section, const char* key) {
    char buffer[100];
    platform::GetPrivateProfileString(section, key, "", buffer, sizeof buffer,
                                      model::ProfilePath());
    return buffer;
  }
  bool Checked() const { return main->GetMenu()->IsChecked(CmdLegend); }
  // SendMessage returns after the command has been handled; Pump then lets Qt finish showing or
  // closing the legend.
  void Command(int id) {
    platform::SendMessage(main, platform::WM_COMMAND, static_cast<platform::WPARAM>(id), 0);
    Pump();
  }

  MainWindow* main = nullptr;
};

TEST_F(LegendTest, ShowsTheGlyphsOfPlanetsAndSignsWithTheirNames) {
  Start();
  ASSERT_NE(OpenPopups.Legend.Get(), nullptr);
  auto* legend = dynamic_cast<LegendDialog*>(OpenPopups.Legend.Get());
  ASSERT_NE(legend, nullptr);
  EXPECT_TRUE(legend->IsVisible());
  EXPECT_EQ(legend->GetWindowText(), "Legend");
  const char* planets[] = {"Sun",    "Moon",   "Mercury", "Venus", "Mars",   "Jupiter",
                           "Saturn", "Uranus", "Neptune", "Pluto", "N.Node", "S.Node"};
  const char* signs[] = {"Aries", "Taurus",  "Gemini",      "Cancer",    "Leo",      "Virgo",
                         "Libra", "Scorpio", "Sagittarius", "Capricorn", "Aquarius", "Pisces"};
  // The ASSERTs leave only this call, so one missing glyph does not stop the check of the others.
  auto check = [&](int id, const char* name) {
    platform::Window* item = legend->GetDlgItem(id);
    ASSERT_NE(item, nullptr) << id;
    const auto* picture = dynamic_cast<QLabel*>(item->Widget());
    ASSERT_NE(picture, nullptr) << id;
    EXPECT_FALSE(picture->pixmap().isNull()) << id;
    // The name stands beside its glyph, on the same line.
    bool found = false;
    // Positions are relative to the parent widget, so the comparison relies on a glyph and its
    // name having the same parent.
    for (const QLabel* l : legend->Widget()->findChildren<QLabel*>()) {
      if (l->text() == QString::fromLatin1(name)) {
        found = true;
        EXPECT_GT(l->x(), picture->x()) << name;
        EXPECT_LT(std::abs(l->y() - picture->y()), picture->height()) << name;
      }
    }
    EXPECT_TRUE(found) << name;
  };
  // The ids follow the order of the names: 401 + 4 is 405 for Mars, and 420 + 4 is 424 for Leo.
  for (int i = 0; i < 12; ++i) check(401 + i, planets[i]);
  for (int i = 0; i < 12; ++i) check(420 + i, signs[i]);
  const QPixmap shot = legend->Widget()->grab();
  if (const char* out = std::getenv("VEROZ_SHOTS")) shot.save(QString(out) + "/legend.png");
}

TEST_F(LegendTest, TheCommandTogglesTheLegendAndItsCheckMark) {
  // Written before Start, because the entry decides whether the legend opens with the main window.
  // Without it the legend comes up by itself, as the other tests expect.
  WriteProfile("ChildWindows", "Legend", "off");
  Start();
  EXPECT_EQ(OpenPopups.Legend.Get(), nullptr);
  EXPECT_FALSE(Checked());
  Command(CmdLegend);
  ASSERT_NE(OpenPopups.Legend.Get(), nullptr);
  EXPECT_TRUE(OpenPopups.Legend.Get()->IsVisible());
  EXPECT_TRUE(Checked());
  Command(CmdLegend);
  EXPECT_EQ(OpenPopups.Legend.Get(), nullptr);
  EXPECT_FALSE(Checked());
  Command(CmdLegend);
  ASSERT_NE(OpenPopups.Legend.Get(), nullptr);
  EXPECT_TRUE(Checked());
  // Closed through its own frame, it goes; the check mark stays as it was.
  OpenPopups.Legend.Get()->Widget()->window()->close();
  Pump();
  EXPECT_EQ(OpenPopups.Legend.Get(), nullptr);
  // The mark and the window can differ here. The next command goes by the window: it opens a
  // legend and leaves the mark set, where going by the mark would have switched it off.
  EXPECT_TRUE(Checked());
  // The next command opens it again.
  Command(CmdLegend);
  EXPECT_NE(OpenPopups.Legend.Get(), nullptr);
  EXPECT_TRUE(Checked());
  // Open at the end, it is on for the next start.
  Restart();
  EXPECT_NE(OpenPopups.Legend.Get(), nullptr);
  EXPECT_TRUE(Checked());
  Command(CmdLegend);
  Restart();
  EXPECT_EQ(OpenPopups.Legend.Get(), nullptr);
  // The legend was closed by command before the restart, so the profile says off and the new main
  // window opens none.
  EXPECT_EQ(ReadProfile("ChildWindows", "Legend"), "off");
}

TEST_F(LegendTest, AMovedLegendReopensAtItsPlaceAfterARestart) {
  Start();
  ASSERT_NE(OpenPopups.Legend.Get(), nullptr);
  // The place belongs to the top-level widget with the frame, which need not be the legend's own
  // widget.
  QWidget* top = OpenPopups.Legend.Get()->Widget()->window();
  const QSize size = top->size();
  top->move(321, 234);
  Pump();
  // Read back and not taken as (321, 234), since the window system may put the window elsewhere.
  const QPoint moved = top->pos();
  Restart();
  ASSERT_NE(OpenPopups.Legend.Get(), nullptr);
  EXPECT_EQ(OpenPopups.Legend.Get()->Widget()->window()->pos(), moved);
  EXPECT_EQ(OpenPopups.Legend.Get()->Widget()->window()->size(), size);
  EXPECT_EQ(ReadProfile("WindowPos", "Legend").substr(0, 3), "22,");
  // A legend closed before the end keeps the place it had when last written.
  OpenPopups.Legend.Get()->Widget()->window()->move(400, 300);
  Pump();
  Command(CmdLegend);
  Restart();
  EXPECT_EQ(OpenPopups.Legend.Get(), nullptr);
  Command(CmdLegend);
  ASSERT_NE(OpenPopups.Legend.Get(), nullptr);
  // The move to (400, 300) was never written, because the legend was closed by command before the
  // restart. What counts is the place stored at the first restart.
  EXPECT_EQ(OpenPopups.Legend.Get()->Widget()->window()->pos(), moved);
}

}  // namespace
}  // namespace app
