/*
 * Runs the number, date, progress and toolbox controls inside a small dialog whose resource the
 * fixture writes to a temporary directory. Range checks take place as the focus leaves a field,
 * and their effect arrives through posted messages, so the tests move the focus, pump the queue
 * and only then ask where the focus is. Hints are read from the dialog's status line. The later
 * tests look at the values passed to the platform controls and at the locale's calendar names.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QProgressBar>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>

#include "app/dialogs/kitcontrols.h"
#include "app/tests/appqt.h"
#include "platform/ui/application.h"
#include "platform/ui/kitcalendar.h"
#include "platform/ui/resources.h"
#include "platform/ui/system.h"

namespace app {
namespace {

// The ids 120 to 123 must match those the Options constructor passes, since that is how each
// control object finds its line in the resource.
const char* kOptions = R"(DIALOG "KITTEST"
CAPTION "Options"
STYLE 0x90C80000
RECT 0 0 200 100
CONTROL 120 float 10 10 30 10 "9.99" style=0x2000 tab
CONTROL 121 int 10 24 30 10 "" tab
CONTROL 122 date 10 38 50 10 "" tab
CONTROL 123 progress 10 52 100 10 ""
CONTROL 1 button 10 70 40 14 "OK" tab default
CONTROL 299 statusbar 0 88 200 10 ""
)";

class Options : public platform::Dialog {
 public:
  Options() : Dialog(nullptr, "KITTEST") {
    // The limits belong to the range: 9.99 and -9.99 may be left, 10 may not. The last argument is
    // the string id of the hint.
    offset = new HintFloatEdit(this, 120, -9.99, 9.99, 1062);
    width = new HintIntegerEdit(this, 121, 1, 200, 1063);
    date = new DateEdit(this, 122);
    gauge = new ProgressBar(this, 123);
  }
  std::string Hint() const { return GetDlgItem(DialogHintLine)->GetWindowText(); }
  HintFloatEdit* offset;
  HintIntegerEdit* width;
  DateEdit* date;
  ProgressBar* gauge;
};

class KitControlsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::EnsureApp(); }
  void SetUp() override {
    // The dialog object d already exists here, built before its resource file. The file and the
    // environment variable have to be in place by the time Create is called.
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkpath("dialogs");
    QFile f(dir.path() + "/dialogs/KITTEST.dlg");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kOptions);
    f.close();
    setenv("VEROZ_RESOURCES", dir.path().toLocal8Bit().constData(), 1);
    ASSERT_TRUE(d.Create());
    d.Widget()->show();
  }
  // A refused field takes the focus back through the message queue, so one look right after the
  // focus change would come too early.
  static void Settle() {
    for (int i = 0; i < 5; ++i) platform::PumpMessages();
  }
  // Members go in reverse order, so the dialog d is destroyed before the directory is removed.
  QTemporaryDir dir;
  Options d;
};

TEST_F(KitControlsTest, HintFloatFieldKeepsTheFocusOutsideItsRange) {
  const struct {
    const char* text;
    bool leaves;
  } cases[] = {{"9.99", true}, {"-9.99", true}, {"10", false}, {"", false}, {"x", false}};
  // 5 lies within 1 to 200, so the width field lets the focus go back to the offset field in the
  // next round.
  d.width->SetText("5");
  for (const auto& c : cases) {
    testing::FocusTo(d.offset->Widget());
    EXPECT_EQ(d.Hint(), platform::LoadString(1062).substr(0, 150)) << c.text;
    d.offset->SetText(c.text);
    testing::FocusTo(d.width->Widget());
    Settle();
    // For "10" the focus first goes to the width field and comes back while the queue is pumped,
    // so left is false.
    const bool left = platform::GetFocus() != d.offset;
    EXPECT_EQ(left, c.leaves) << c.text;
    // Leaving cleared the line and the next field shows its own hint; staying keeps the first.
    EXPECT_EQ(d.Hint(), platform::LoadString(c.leaves ? 1063 : 1062)) << c.text;
  }
}

TEST_F(KitControlsTest, HintIntegerFieldChecksItsRangeOnLeaving) {
  // 0 and 201 are the nearest values outside 1 to 200; an empty text and one with a letter are no
  // numbers at all.
  for (const char* text : {"0", "201", "", "12a"}) {
    d.width->SetText(text);
    testing::FocusTo(d.width->Widget());
    testing::FocusTo(d.offset->Widget());
    Settle();
    EXPECT_EQ(platform::GetFocus(), d.width) << text;
  }
  // 200 is the upper limit itself and must let the focus go.
  d.width->SetText("200");
  testing::FocusTo(d.width->Widget());
  testing::FocusTo(d.GetDlgItem(platform::IDOK)->Widget());
  Settle();
  EXPECT_EQ(platform::GetFocus(), d.GetDlgItem(platform::IDOK));
  EXPECT_EQ(d.Hint(), "");
  std::int32_t v = 0;
  EXPECT_TRUE(d.width->GetValue(v));
  EXPECT_EQ(v, 200);
}

TEST_F(KitControlsTest, TwoFieldsInErrorDoNotPullTheFocusFromEachOther) {
  d.offset->SetText("99");
  d.width->SetText("");
  testing::FocusTo(d.offset->Widget());
  testing::FocusTo(d.width->Widget());
  // The cap of 20 rounds turns an endless exchange of focus between the two fields into a failed
  // check instead of a test that hangs. The queue must run dry, with the focus in the field that
  // was left first.
  for (int i = 0; i < 20 && platform::PendingMessages() > 0; ++i) platform::PumpMessages();
  EXPECT_EQ(platform::PendingMessages(), 0u);
  EXPECT_EQ(platform::GetFocus(), d.offset);
}

// A dialog closed while a field in error waits to take the focus back leaves
// no field behind that stops the range checks of the dialogs that follow.
TEST_F(KitControlsTest, ADialogClosedWithAFieldInErrorStopsNoLaterCheck) {
  // Something left over from a closed dialog would disturb the dialogs after it, so each round
  // closes one in error and then checks a new one.
  for (int round = 0; round < 3; ++round) {
    auto closed = std::make_unique<Options>();
    ASSERT_TRUE(closed->Create());
    closed->Widget()->show();
    closed->offset->SetText("99");
    testing::FocusTo(closed->offset->Widget());
    // No messages are pumped between this and the reset, so what the field has posted is still
    // queued when its dialog is destroyed. The Settle after the reset then runs the queue without
    // that dialog.
    closed->width->Widget()->setFocus(Qt::TabFocusReason);
    closed.reset();  // closed before the focus went back
    Settle();

    auto next = std::make_unique<Options>();
    ASSERT_TRUE(next->Create());
    next->Widget()->show();
    next->width->SetText("0");
    testing::FocusTo(next->width->Widget());
    testing::FocusTo(next->offset->Widget());
    Settle();
    EXPECT_EQ(platform::GetFocus(), next->width) << round;
  }
}

TEST_F(KitControlsTest, NumberFieldsPassTheKitsResults) {
  EXPECT_TRUE(d.width->SetRange(1, 200));
  // A lower limit above the upper one is refused, and 17 is still accepted afterwards.
  EXPECT_FALSE(d.width->SetRange(5, 4));
  EXPECT_TRUE(d.width->SetValue(17));
  std::int32_t i = 0;
  EXPECT_TRUE(d.width->GetValue(i));
  EXPECT_EQ(i, 17);
  // The field shows two decimals, so -1.234 becomes the text -1.23, and GetValue below reads that
  // text and not the number given.
  EXPECT_TRUE(d.offset->SetValue(-1.234));
  EXPECT_EQ(d.offset->GetWindowText(), "-1.23");
  EXPECT_TRUE(d.offset->SetFormat(platform::FloatFormat{'\0', '.', '\''}));
  double f = 0;
  EXPECT_TRUE(d.offset->GetValue(f));
  EXPECT_DOUBLE_EQ(f, -1.23);
}

TEST_F(KitControlsTest, RightClickOnADateFieldOpensItsCalendar) {
  auto* field = static_cast<platform::DateField*>(d.date->Widget());
  EXPECT_EQ(field->Calendar(), nullptr);
  const QPointF at(5, 5);
  // Only the press is sent, without a release: the press alone has to open the calendar.
  QMouseEvent press(QEvent::MouseButtonPress, at, field->mapToGlobal(at), Qt::RightButton,
                    Qt::RightButton, Qt::NoModifier);
  QCoreApplication::sendEvent(field, &press);
  Settle();
  ASSERT_NE(field->Calendar(), nullptr);
  EXPECT_TRUE(field->Calendar()->isVisible());
}

TEST_F(KitControlsTest, ProgressRangeTravelsInOneLong) {
  platform::LPARAM sent = 0;
  // The handler notes the value and passes the message on; the bar's maximum, checked below,
  // depends on that second step.
  d.gauge->Bind(platform::KIT_PROGRESS_SETRANGE, [&](platform::Message& m) {
    sent = m.lParam;
    d.gauge->DefWndProc(m);
  });
  d.gauge->SetRange(0, 500);
  // The upper limit sits in the high word and the lower in the low word: 500 is 0x01F4 and 0 is
  // 0x0000, which gives 0x01F40000.
  EXPECT_EQ(sent, 0x01F40000);
  d.gauge->SetPosition(125);
  auto* bar = static_cast<QProgressBar*>(d.gauge->Widget());
  EXPECT_EQ(bar->maximum(), 500);
  EXPECT_EQ(bar->value(), 125);
}

TEST_F(KitControlsTest, ToolboxWindowIsAPaletteOfToggleButtons) {
  platform::Window owner(nullptr, "main");
  ASSERT_TRUE(owner.Create());
  auto* box = new ToolboxWindow(&owner, "Aspects", 3, 4);
  EXPECT_EQ(box->Attr.style & ToolboxStyle, ToolboxStyle);
  EXPECT_EQ(box->LayoutValue, 2);
  ASSERT_TRUE(box->Create());
  // Twelve buttons with the ids 441 to 452 fill the 3 by 4 box.
  for (std::int16_t k = 1; k <= 12; ++k) {
    ToolboxButton b;
    b.id = static_cast<std::int16_t>(440 + k);
    box->AddButton(b);
  }
  // This presses 441 to 445 and releases 446 to 451. Button 452 is not touched and must read as
  // up, the state it was added with.
  for (int r = 1; r <= 11; ++r) box->SetButtonState(440 + r, r <= 5 ? 1 : 0);
  // No button has the id 898; the call must leave the others as they are.
  box->SetButtonState(898, 0);
  EXPECT_NE(box->IsButtonDown(441), 0);
  EXPECT_NE(box->IsButtonDown(445), 0);
  EXPECT_EQ(box->IsButtonDown(446), 0);
  EXPECT_EQ(box->IsButtonDown(452), 0);
  EXPECT_TRUE(box->IsVisible());
}

TEST(CalendarNamesTest, ComeFromTheLocale) {
  testing::EnsureApp();
  LoadCalendarNames();
  // The calendar's names are the locale's, cut to 20 characters, so both sides agree for longer
  // names too.
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(platform::CalendarDayName(i), platform::LocaleDayName(i).substr(0, 20));
  for (int i = 0; i < 12; ++i)
    EXPECT_EQ(platform::CalendarMonthName(i), platform::LocaleMonthName(i).substr(0, 20));
}

}  // namespace
}  // namespace app
