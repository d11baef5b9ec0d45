/*
 * Exercises the field, status bar, gauge, tool palette and calendar widgets through the functions
 * and messages a program uses on them, and checks the text, values, focus and pixels that come
 * out. A control is built from a template or attached to a window, driven by calls or synthetic
 * events, and read back both through the window and through its concrete widget. The field format
 * is shared by the fields and outlives a test, so the fixture resets it before each one. The range
 * tests also write a dialog resource to disk before creating the dialog, and drain the message
 * queue after moving the focus, because a field takes the focus back through a queued step.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <climits>
#include <cstdlib>
#include <string>

#include "platform/base/datadir.h"
#include "platform/base/profile.h"
#include "platform/ui/application.h"
#include "platform/ui/bitmapdata.h"
#include "platform/ui/dialog.h"
#include "platform/ui/gdiobjects.h"
#include "platform/ui/kitcalendar.h"
#include "platform/ui/kitcontrols.h"
#include "platform/ui/kitfields.h"
#include "platform/ui/tests/qtapp.h"

namespace platform {
namespace {

class KitTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::EnsureQtApp(); }
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    SetProgramDirectory(dir.path().toStdString() + "/");
    // The WIN.INI test leaves its last format behind. Without this reset a test expecting
    // 05.03.1970 would depend on which tests ran before it.
    SetKitFieldFormat(KitFieldFormat{});
  }
  // A window holding a field made the way a template makes it.
  Window* Field(const char* kind, const char* text = "") {
    // The kind decides which widget is made, so the static_cast on Widget() in a test must name
    // the class that fits it. Each call adds another child with id 100; a loop over cases
    // therefore works with the returned pointer and not with a lookup by id.
    ControlTemplate t;
    t.kind = kind;
    t.text = text;
    t.w = 40;
    t.h = 12;
    auto* c = new Control(&holder, 100);
    c->BindTemplate(t, MakeKitWidget(t, nullptr));
    return c;
  }
  // Delivers the press straight to the widget before returning, so neither focus nor an active
  // window is needed. The event carries no text, which suits function keys; typed characters need
  // an event with text, as in TypingIsHeldToTheLayout.
  static void Key(Window* w, int key) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(w->Widget(), &e);
  }
  QTemporaryDir dir;
  // Parent of the fields. Templates work without it being created, but CreateKitStatusBar needs a
  // created parent, so that test calls Create on it first.
  Window holder{nullptr, "holder"};
};

TEST_F(KitTest, IntegerFieldRefusesAnInvertedRangeAndUnreadableTexts) {
  Window* f = Field("int");
  EXPECT_TRUE(INTSETRANGE(f, 0, 180));
  // A refused range must leave the former one standing, which is why the upper bound is still 180
  // below.
  EXPECT_FALSE(INTSETRANGE(f, 10, 9));
  EXPECT_EQ(static_cast<IntegerField*>(f->Widget())->High(), 180);

  const struct {
    const char* text;
    bool ok;
    long value;
  } cases[] = {{"42", true, 42}, {"-7", true, -7},   {"", false, 0},
               {"-", false, 0},  {" 12 ", true, 12}, {"99999999999999", false, 0}};
  // Reading only parses; it does not apply the range. So -7 is read although the range is 0 to
  // 180. Blanks around the number are dropped, a lone sign is no number, and the fourteen digits
  // are refused although a 64-bit long could hold them.
  for (const auto& c : cases) {
    f->SetWindowText(c.text);
    long v = -1;
    EXPECT_EQ(INTGETVALUE(f, &v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  // Setting does not clamp either: -123 lies below the lower bound 0 and is shown as given.
  EXPECT_TRUE(INTSETVALUE(f, -123));
  EXPECT_EQ(f->GetWindowText(), "-123");
  // The kit functions refuse windows that are no such field.
  Window* d = Field("date");
  // A window of the wrong kind is refused as well as a null one, so the functions look at the
  // widget behind the window before using it.
  EXPECT_FALSE(INTSETVALUE(d, 1));
  long v = 0;
  EXPECT_FALSE(INTGETVALUE(nullptr, &v));
}

TEST_F(KitTest, FloatFieldShowsTheTemplatesDecimalsAndReadsItsOwnFormat) {
  // The template text serves as a picture: three digits after the point in 9.999 mean three
  // decimals, so 1.5 is shown as 1.500.
  Window* f = Field("float", "9.999");
  EXPECT_TRUE(FLOATSETVALUE(f, 1.5));
  EXPECT_EQ(f->GetWindowText(), "1.500");
  EXPECT_TRUE(FLOATSETRANGE(f, -9.99, 9.99));
  EXPECT_FALSE(FLOATSETRANGE(f, 1.0, 0.5));

  // As with integers, the range does not limit reading: 10 is read although the upper bound is
  // 9.99. The text 1,5 fails as a whole instead of being read as 1, because the comma is not the
  // decimal sign until the format is changed below.
  const struct {
    const char* text;
    bool ok;
    double value;
  } cases[] = {{"9.99", true, 9.99}, {"-0.5", true, -0.5}, {"10", true, 10.0},
               {"", false, 0},       {"1,5", false, 0},    {"abc", false, 0}};
  for (const auto& c : cases) {
    f->SetWindowText(c.text);
    double v = -1;
    EXPECT_EQ(FLOATGETVALUE(f, &v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
  }
  // The second member is the decimal sign and the third the sign between thousands. The number of
  // decimals still comes from the template, so 2.25 becomes 2,250, and 1'234,5 is read by skipping
  // the apostrophe.
  const FloatFormat comma{'\0', ',', '\''};
  ASSERT_TRUE(FLOATSETFORMAT(f, &comma));
  EXPECT_TRUE(FLOATSETVALUE(f, 2.25));
  EXPECT_EQ(f->GetWindowText(), "2,250");
  f->SetWindowText("1'234,5");
  double v = 0;
  EXPECT_TRUE(FLOATGETVALUE(f, &v));
  EXPECT_DOUBLE_EQ(v, 1234.5);
}

TEST_F(KitTest, DateFieldKeys) {
  Window* w = Field("date");
  auto* f = static_cast<DateField*>(w->Widget());
  f->SetDate(5, 3, 1970);
  EXPECT_EQ(w->GetWindowText(), "05.03.1970");
  int d = 0, m = 0, y = 0;
  EXPECT_TRUE(f->Date(d, m, y));
  // One number stands for all three parts: 5 * 10000 + 3 * 100 + 70 = 50370.
  EXPECT_EQ(d * 10000 + m * 100 + y % 100, 50370);
  // F2 empties the field, and an empty field holds no date, so Date fails from here until a new
  // one is entered.
  Key(w, Qt::Key_F2);
  EXPECT_EQ(w->GetWindowText(), "");
  EXPECT_FALSE(f->Date(d, m, y));
  // F3 enters the current date.
  Key(w, Qt::Key_F3);
  const QDate today = QDate::currentDate();
  ASSERT_TRUE(f->Date(d, m, y));
  EXPECT_EQ(QDate(y, m, d), today);
  // F4 opens the calendar on the date in the field, which is today only because F3 was pressed
  // before.
  Key(w, Qt::Key_F4);
  ASSERT_NE(f->Calendar(), nullptr);
  EXPECT_TRUE(f->Calendar()->isVisible());
  EXPECT_EQ(f->Calendar()->SelectedDate(), today);
  // Picking a day writes it into the field.
  f->Calendar()->OnPicked(QDate(2000, 2, 29));
  EXPECT_EQ(w->GetWindowText(), "29.02.2000");
  // April has thirty days. The text is set by code and not typed, so it gets into the field, and
  // the refusal comes from Date.
  w->SetWindowText("31.04.2000");
  EXPECT_FALSE(f->Date(d, m, y));
}

TEST_F(KitTest, FieldFormatsComeFromWinIniAsTheProgramsPictures) {
  struct Case {
    const char* iDate;
    const char* shortDate;
    const char* sDate;
    const char* sTime;
    const char* expectDate;
    const char* expectTime;
  };
  // The separators come from sDate and sTime, the order from the first letter of sShortDate in
  // either case. The rows with a null iDate still come out day first, since the picture alone
  // decides.
  const Case cases[] = {
      {"1", "dd.MM.yyyy", ".", ":", "24.12.2026", "07:05"},
      {"0", "MM/dd/yyyy", "/", ":", "12/24/2026", "07:05"},
      // Only a picture that starts with d is day first: year first is month first,
      // whatever iDate says.
      {"2", "yyyy-MM-dd", "-", ".", "12-24-2026", "07.05"},
      {"1", "MM/dd/yyyy", "/", ":", "12/24/2026", "07:05"},
      // The year keeps four digits.
      {nullptr, "d.MM.yy", ".", ".", "24.12.2026", "07.05"},
      {nullptr, "D/M/YY", "/", ".", "24/12/2026", "07.05"},
  };
  for (const Case& c : cases) {
    WriteProfileString("intl", "iDate", c.iDate);
    WriteProfileString("intl", "sShortDate", c.shortDate);
    WriteProfileString("intl", "sDate", c.sDate);
    WriteProfileString("intl", "sTime", c.sTime);
    // The format is read and set before the fields of this round are made, and each round makes
    // new ones.
    SetKitFieldFormat(KitFieldFormatFromWinIni());
    Window* w = Field("date");
    auto* date = static_cast<DateField*>(w->Widget());
    // Day 24 cannot be a month, so a mixed-up order shows in the text and cannot be read back as
    // some other valid date.
    date->SetDate(24, 12, 2026);
    EXPECT_EQ(w->GetWindowText(), c.expectDate) << c.shortDate;
    int d = 0, m = 0, y = 0;
    ASSERT_TRUE(date->Date(d, m, y)) << c.shortDate;
    EXPECT_EQ(QDate(y, m, d), QDate(2026, 12, 24)) << c.shortDate;
    Window* t = Field("time");
    static_cast<TimeField*>(t->Widget())->SetTime(7, 5);
    EXPECT_EQ(t->GetWindowText(), c.expectTime) << c.shortDate;
    int h = 0, min = 0;
    EXPECT_TRUE(static_cast<TimeField*>(t->Widget())->Time(h, min));
    // Hours and minutes in one number: 7 * 100 + 5 = 705.
    EXPECT_EQ(h * 100 + min, 705);
  }
}

// Whatever a date field accepts, the kit's conversions read under the same
// picture, to the same date.
TEST_F(KitTest, DateFieldAcceptsExactlyWhatTheConversionsRead) {
  // Starts from the default format, day first with dots, and changes only the date's separator and
  // order.
  KitFieldFormat monthFirst;
  monthFirst.date.Separator = '/';
  monthFirst.date.Order = DateOrderMonthDayYear;
  // The layout is strict: two digits, separator, two digits, separator, four digits, with no blank
  // in place of a zero. The calendar counts too: 2000 is a leap year and 1900 is not. 01.02.2100
  // is a real date but is refused, so the years have an upper limit below 2100. With the month
  // first, 13/01/2026 would have a thirteenth month.
  const struct {
    const char* text;
    bool monthFirst;
    bool ok;
    int day, month, year;
  } cases[] = {
      {"01.02.2026", false, true, 1, 2, 2026},
      {"29.02.2000", false, true, 29, 2, 2000},
      {"1.2.2026", false, false, 0, 0, 0},
      {"01.02.26", false, false, 0, 0, 0},
      {"2026.02.01", false, false, 0, 0, 0},
      {" 1.02.2026", false, false, 0, 0, 0},
      {"01-02-2026", false, false, 0, 0, 0},
      {"31.04.2026", false, false, 0, 0, 0},
      {"29.02.1900", false, false, 0, 0, 0},
      {"01.02.2100", false, false, 0, 0, 0},
      {"", false, false, 0, 0, 0},
      {"02/01/2026", true, true, 1, 2, 2026},
      {"2/1/2026", true, false, 0, 0, 0},
      {"13/01/2026", true, false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const KitFieldFormat f = c.monthFirst ? monthFirst : KitFieldFormat{};
    SetKitFieldFormat(f);
    Window* w = Field("date");
    w->SetWindowText(c.text);
    // Makes sure the unreadable texts really are in the field. Were they filtered on the way in,
    // the refusals below would prove nothing about reading.
    ASSERT_EQ(w->GetWindowText(), c.text);
    int d = 0, m = 0, y = 0;
    EXPECT_EQ(static_cast<DateField*>(w->Widget())->Date(d, m, y), c.ok) << c.text;
    EXPECT_EQ(DATESTRINGISVALID(c.text, f.date) != 0, c.ok) << c.text;
    if (c.ok) {
      // The conversion is called only for texts that passed the check; what it gives for others is
      // left open here.
      const KitDate k = DATESTRINGTODMY(c.text, f.date);
      EXPECT_EQ(d, c.day) << c.text;
      EXPECT_EQ(m, c.month) << c.text;
      EXPECT_EQ(y, c.year) << c.text;
      // Day, month and year in one number, 1022026 for 1 February 2026, so one comparison ties the
      // conversion to the field's own reading.
      EXPECT_EQ(k.Day * 1000000 + k.Month * 10000 + k.Year, d * 1000000 + m * 10000 + y) << c.text;
    }
  }
}

TEST_F(KitTest, TypingIsHeldToTheLayout) {
  // Each character is accepted only if it fits the position it would take. Typing 1.2.2026 loses
  // the first dot at position 1, gives 12. and then 12.20; the next position wants a dot, so the
  // last 2 and the 6 are dropped. With 01/02/2026 the slash is refused after 01, and so is every
  // digit after it, because the dot is still due.
  const struct {
    const char* kind;
    const char* typed;
    const char* shown;
    bool ok;
  } cases[] = {
      {"date", "01.02.2026", "01.02.2026", true},
      {"date", "1.2.2026", "12.20", false},  // each separator too early is refused
      {"date", "01.02.20261", "01.02.2026", true},
      {"date", "01/02/2026", "01", false},
      {"time", "07.30", "07.30", true},
      {"time", "7.30", "73", false},
      {"time", "07.30.15", "07.30", true},
  };
  for (const auto& c : cases) {
    Window* w = Field(c.kind);
    w->Widget()->setFocus();
    for (const char* p = c.typed; *p != '\0'; ++p) {
      // The key code is 0, so the field has only the text of the event to go by.
      QKeyEvent e(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(*p)));
      QCoreApplication::sendEvent(w->Widget(), &e);
    }
    EXPECT_EQ(w->GetWindowText(), c.shown) << c.typed;
    // The variables a and b hold day and month for a date, hours and minutes for a time.
    int a = 0, b = 0, y = 0;
    const bool ok = std::string(c.kind) == "date"
                        ? static_cast<DateField*>(w->Widget())->Date(a, b, y)
                        : static_cast<TimeField*>(w->Widget())->Time(a, b);
    EXPECT_EQ(ok, c.ok) << c.typed;
  }
}

TEST_F(KitTest, TimeFieldAcceptsExactlyWhatTheConversionsRead) {
  Window* t = Field("time");
  auto* f = static_cast<TimeField*>(t->Widget());
  // The default format, the same one the fixture has set for the fields, so field and conversions
  // are judged by one picture.
  const KitTimeFormat format = KitFieldFormat{}.time;
  // The limits are 23 for hours and 59 for minutes, both parts need two digits, and the separator
  // must be the dot of the default format.
  const struct {
    const char* text;
    bool ok;
    int hours, minutes;
  } cases[] = {{"07.30", true, 7, 30}, {"23.59", true, 23, 59}, {"00.00", true, 0, 0},
               {"7.30", false, 0, 0},  {"24.00", false, 0, 0},  {"07.60", false, 0, 0},
               {"07:30", false, 0, 0}, {"07.3", false, 0, 0},   {"7.3", false, 0, 0},
               {" 7.30", false, 0, 0}, {"", false, 0, 0},       {"ab.cd", false, 0, 0}};
  for (const auto& c : cases) {
    t->SetWindowText(c.text);
    ASSERT_EQ(t->GetWindowText(), c.text);
    // Starting at -1 makes midnight a real test: if Time left the values alone, the sum would be
    // -101 and not 0.
    int h = -1, m = -1;
    EXPECT_EQ(f->Time(h, m), c.ok) << c.text;
    EXPECT_EQ(TIMESTRINGISVALID(c.text, format) != 0, c.ok) << c.text;
    if (c.ok) {
      const KitTime k = TIMESTRINGTOHMS(c.text, format);
      EXPECT_EQ(h * 100 + m, c.hours * 100 + c.minutes) << c.text;
      EXPECT_EQ(k.Hours * 100 + k.Minutes, h * 100 + m) << c.text;
    }
  }
}

// Two range fields of any dialog, each taking the focus back on a bad value.
const char* kRangeDialog = R"(DIALOG "RANGES"
CAPTION "Ranges"
STYLE 0x90C80000
RECT 0 0 160 60
CONTROL 101 int 10 10 40 12 "" tab
CONTROL 102 float 10 26 40 12 "9.99" tab
CONTROL 1 button 10 42 40 14 "OK" tab default
CONTROL 3 button 60 42 40 14 "Leave" tab
CONTROL 4 button 110 42 40 14 "Untabbed"
)";

// Dialog for the focus tests. Its two fields are made in the constructor, before Create, and their
// ids 101 and 102 must match the CONTROL lines of kRangeDialog.
class RangeDialog : public Dialog {
 public:
  RangeDialog() : Dialog(nullptr, "RANGES") {
    count = new RangeField<long>(this, 101, 1, 200,
                                 [](Window* w, long* v) { return INTGETVALUE(w, v); });
    orb = new RangeField<double>(this, 102, -9.99, 9.99,
                                 [](Window* w, double* v) { return FLOATGETVALUE(w, v); });
  }
  // An edit control with its own focus guard. The guard is given one function that judges the
  // value and one that is called when the value lets the focus go. The counter is declared before
  // the guard, so it is set up before the guard and outlives it. The reader is a plain function
  // pointer, so the lambdas passed for it must capture nothing.
  template <class Value>
  struct RangeField : EditControl {
    RangeField(Dialog* d, int id, Value low, Value high, bool (*get)(Window*, Value*))
        : EditControl(d, id, 16),
          focus(
              this,
              [this, low, high, get] {
                Value v{};
                // A text that cannot be read fails before the bounds are looked at. Both bounds
                // belong to the range: 1 and 200 pass, 0 and 201 do not.
                return get(this, &v) && low <= v && v <= high;
              },
              [this] { ++accepted; }) {}
    // Counts accepted departures. Tests compare it with an earlier reading and not with a fixed
    // number.
    int accepted = 0;
    RangeFieldFocus focus;
  };
  RangeField<long>* count;
  RangeField<double>* orb;
};

class RangeFocusTest : public KitTest {
 protected:
  void SetUp() override {
    // The base goes first, because it checks that the directory used below exists.
    KitTest::SetUp();
    QDir(dir.path()).mkpath("dialogs");
    QFile f(dir.path() + "/dialogs/RANGES.dlg");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kRangeDialog);
    // Closing flushes the text to disk; the dialogs created later read the file by its name.
    f.close();
    // The last argument replaces the value set by an earlier test, whose directory was a different
    // one.
    setenv("VEROZ_RESOURCES", dir.path().toLocal8Bit().constData(), 1);
  }
  // Qt gives the keyboard focus only within the active window, so the window is activated first.
  // The rounds of event processing let the focus change, and whatever it sets off, arrive before
  // the caller goes on.
  static void FocusTo(Window* w) {
    QApplication::setActiveWindow(w->Widget()->window());
    w->Widget()->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }
  // The limit of twenty rounds keeps two fields that post to each other without end from hanging
  // the test; the checks on PendingMessages then fail instead.
  static void Settle() {
    for (int i = 0; i < 20 && PendingMessages() > 0; ++i) PumpMessages();
  }
};

TEST_F(RangeFocusTest, ABadValueTakesTheFocusBackAGoodOneLetsItGo) {
  RangeDialog d;
  ASSERT_TRUE(d.Create());
  d.Widget()->show();
  // 0 lies within -9.99 to 9.99, so this field lets the focus go and count can get it back in the
  // next round.
  d.orb->SetText("0");
  const struct {
    const char* text;
    bool leaves;
  } cases[] = {{"1", true}, {"200", true}, {"0", false}, {"201", false}, {"", false}, {"x", false}};
  for (const auto& c : cases) {
    FocusTo(d.count);
    // Read once the focus is in the field and before it leaves, so only this round's departure is
    // counted: one more for a good value, none for a bad one.
    const int accepted = d.count->accepted;
    d.count->SetText(c.text);
    FocusTo(d.orb);
    Settle();
    EXPECT_EQ(GetFocus() != d.count, c.leaves) << c.text;
    EXPECT_EQ(d.count->accepted, accepted + (c.leaves ? 1 : 0)) << c.text;
  }
  EXPECT_EQ(PendingMessages(), 0u);
}

TEST_F(RangeFocusTest, TwoFieldsInErrorDoNotPullTheFocusFromEachOther) {
  RangeDialog d;
  ASSERT_TRUE(d.Create());
  d.Widget()->show();
  // Both fields are in error: 0 is below 1, and 99 is above 9.99. When count takes the focus back,
  // the second field loses it with a bad value too. If that made it take the focus back in turn,
  // the two would go on forever.
  d.count->SetText("0");
  d.orb->SetText("99");
  FocusTo(d.count);
  FocusTo(d.orb);
  Settle();
  EXPECT_EQ(PendingMessages(), 0u);
  EXPECT_EQ(GetFocus(), d.count);
  // Mended, the first lets the focus go; the second then holds it in turn.
  d.count->SetText("5");
  FocusTo(d.orb);
  Settle();
  // IDOK is 1, the id of the OK button in the dialog text. The second field still holds 99, so it
  // gets the focus back from the button.
  FocusTo(d.GetDlgItem(IDOK));
  Settle();
  EXPECT_EQ(GetFocus(), d.orb);
}

TEST_F(RangeFocusTest, AFieldClosedBeforeItTookTheFocusBackStopsNoLaterCheck) {
  {
    RangeDialog closed;
    ASSERT_TRUE(closed.Create());
    closed.Widget()->show();
    closed.count->SetText("0");
    FocusTo(closed.count);
    closed.orb->Widget()->setFocus(Qt::TabFocusReason);  // the take-back is still queued
  }
  // Runs what the closed dialog left in the queue, now that its fields are gone.
  Settle();
  RangeDialog next;
  ASSERT_TRUE(next.Create());
  next.Widget()->show();
  next.count->SetText("5");
  // 10 is just above 9.99. If the closed field's take-back still counted as pending, this field's
  // check would be skipped and the focus would stay in count.
  next.orb->SetText("10");
  FocusTo(next.orb);
  FocusTo(next.count);
  Settle();
  EXPECT_EQ(GetFocus(), next.orb);
}

// A click takes its time: the field in error would take the focus back between
// the press and the release and so swallow the click, were the focus to move.
TEST_F(RangeFocusTest, AButtonThatKeepsTheFocusOnClickWorksWhileAFieldIsInError) {
  RangeDialog d;
  ASSERT_TRUE(d.Create());
  d.Widget()->show();
  int clicks = 0;
  d.BindCommand(3, [&clicks](Message&) { ++clicks; });
  Window* leave = d.GetDlgItem(3);
  // Must come before the press, as it changes how the button reacts to the mouse. The field keeps
  // the focus during the click, so no check is set off.
  KeepFocusOnClick(leave);
  d.count->SetText("0");
  FocusTo(d.count);
  QTest::mousePress(leave->Widget(), Qt::LeftButton);
  // Gives a queued take-back every chance to run while the button is held down, which is when it
  // would spoil the click.
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  Settle();
  QTest::mouseRelease(leave->Widget(), Qt::LeftButton);
  Settle();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(GetFocus(), d.count);
  // Tab still reaches it; a button outside the tab order takes no focus at all.
  EXPECT_EQ(leave->Widget()->focusPolicy(), Qt::TabFocus);
  Window* untabbed = d.GetDlgItem(4);
  KeepFocusOnClick(untabbed);
  EXPECT_EQ(untabbed->Widget()->focusPolicy(), Qt::NoFocus);
  // A null window is accepted and does nothing.
  KeepFocusOnClick(nullptr);
}

TEST_F(KitTest, StatusBarPanesAndWholeText) {
  Window* s = Field("statusbar");
  auto* bar = static_cast<StatusBar*>(s->Widget());
  const std::string hint = "Modify Orbs";
  // The pane index travels in wParam and the text pointer in lParam; the answer 1 means the pane
  // took the text.
  EXPECT_EQ(SendMessage(s, KIT_STATUS_SETPANE, 1, reinterpret_cast<LPARAM>(hint.c_str())), 1);
  EXPECT_EQ(bar->PaneText(1), "Modify Orbs");
  EXPECT_EQ(s->GetWindowText(), "Modify Orbs");
  // There is no pane 9, and the message is accepted without effect.
  SendMessage(s, KIT_STATUS_SETPANE, 9, reinterpret_cast<LPARAM>("ignored"));
  s->SetWindowText("whole text");
  EXPECT_EQ(s->GetWindowText(), "whole text");
}

TEST_F(KitTest, AStatusBarMadeByCodeTakesPaneTexts) {
  ASSERT_TRUE(holder.Create());
  // After the parent come id, left, top, width, height and the number of panes. Panes count from
  // 0, so index 1 below is the second of two.
  Window* bar = CreateKitStatusBar(&holder, 40, 0, 78, 200, 22, 2);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetId(), 40);
  EXPECT_EQ(holder.ChildWithId(40), bar);
  SendMessage(bar, KIT_STATUS_SETPANE, 1, reinterpret_cast<LPARAM>("Natal Chart"));
  EXPECT_EQ(static_cast<StatusBar*>(bar->Widget())->PaneText(1), "Natal Chart");
  bar->MoveWindow(0, 100, 300, 22, true);
  EXPECT_EQ(bar->Widget()->geometry(), QRect(0, 100, 300, 22));
  Window unmade(nullptr, "no window");
  // A parent that was never created yields null and no status bar.
  EXPECT_EQ(CreateKitStatusBar(&unmade, 40, 0, 0, 10, 10, 2), nullptr);
}

TEST_F(KitTest, ProgressGaugeRangeInOneLong) {
  Window* p = Field("progress");
  auto* gauge = static_cast<ProgressGauge*>(p->Widget());
  // The low word is the minimum and the high word the maximum: 0x01F4 is 500, so the range is 0 to
  // 500.
  SendMessage(p, KIT_PROGRESS_SETRANGE, 0, 0x01F40000);
  EXPECT_EQ(gauge->minimum(), 0);
  EXPECT_EQ(gauge->maximum(), 500);
  SendMessage(p, KIT_PROGRESS_SETPOS, 250, 0);
  EXPECT_EQ(gauge->value(), 250);
  // A position beyond the range stops at the maximum. Were it ignored, the value would still be
  // 250.
  SendMessage(p, KIT_PROGRESS_SETPOS, 900, 0);
  EXPECT_EQ(gauge->value(), 500);
}

TEST_F(KitTest, ToolPaletteButtonsToggleAndKeepTheirState) {
  auto* owned = new ToolPalette(3, 4, nullptr, Qt::Widget);
  ToolPalette& palette = *owned;
  palette.resize(90, 120);
  Window w(nullptr, "palette");
  w.Attach(owned);  // the window owns its widget
  // Three by four cells take the ids 441 to 452 in order. The picture numbers follow from the id:
  // button 441 has 1441 when up and 5441 when down.
  for (std::int16_t id = 441; id <= 452; ++id) {
    ToolboxButton b;
    b.id = id;
    b.upBitmap = LoadBitmap(1000 + id);  // none for 452
    b.downBitmap = LoadBitmap(5000 + id);
    SendMessage(&w, KIT_TOOLBOX_ADD, 0, reinterpret_cast<LPARAM>(&b));
    // The handles are deleted and the button record goes out of scope right after the message, so
    // the palette must have taken what it needs by the time SendMessage returns.
    DeleteObject(b.upBitmap);
    DeleteObject(b.downBitmap);
  }
  EXPECT_EQ(palette.ButtonCount(), 12);
  SendMessage(&w, KIT_TOOLBOX_SETSTATE, 441, 1);
  SendMessage(&w, KIT_TOOLBOX_SETSTATE, 898, 0);  // no such button: accepted
  EXPECT_EQ(SendMessage(&w, KIT_TOOLBOX_ISDOWN, 441, 0), 1);
  EXPECT_EQ(SendMessage(&w, KIT_TOOLBOX_ISDOWN, 442, 0), 0);
  // A press in the second cell toggles button 442.
  const QPointF at = palette.CellRect(1).center();
  QMouseEvent press(QEvent::MouseButtonPress, at, palette.mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&palette, &press);
  EXPECT_EQ(SendMessage(&w, KIT_TOOLBOX_ISDOWN, 442, 0), 1);
  QCoreApplication::sendEvent(&palette, &press);
  EXPECT_EQ(SendMessage(&w, KIT_TOOLBOX_ISDOWN, 442, 0), 0);
  // The twelfth button has no pictures: its cell stays empty and a press there
  // changes nothing.
  const QPointF twelfth = palette.CellRect(11).center();
  QMouseEvent pressTwelfth(QEvent::MouseButtonPress, twelfth, palette.mapToGlobal(twelfth),
                           Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&palette, &pressTwelfth);
  EXPECT_EQ(SendMessage(&w, KIT_TOOLBOX_ISDOWN, 452, 0), 0);
  const QImage shot = palette.grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRect cell = palette.CellRect(11);
  // The corner pixel stands for the background; any pixel of the cell that differs from it would
  // be a drawing.
  const QRgb ground = shot.pixel(cell.topLeft());
  int others = 0;
  for (int y = cell.top(); y <= cell.bottom(); ++y)
    for (int x = cell.left(); x <= cell.right(); ++x) others += shot.pixel(x, y) != ground;
  EXPECT_EQ(others, 0) << "the twelfth cell draws something";
}

// True when picture stands pixel for pixel somewhere inside area of shot.
bool ShowsPicture(const QImage& shot, const QRect& area, const QImage& picture) {
  // QRect's bottom is the last row inside, hence the + 1. For an area of 10 rows starting at 0 and
  // a picture 8 high, y + 8 <= 10 tries the rows 0, 1 and 2. A picture larger than the area is
  // tried nowhere and gives false.
  for (int y = area.top(); y + picture.height() <= area.bottom() + 1; ++y) {
    for (int x = area.left(); x + picture.width() <= area.right() + 1; ++x) {
      // QImage also compares the format, so the same pixels in another format count as different.
      // That is why the grab is converted to RGB32 first.
      if (shot.copy(x, y, picture.width(), picture.height()) == picture) return true;
    }
  }
  return false;
}

TEST_F(KitTest, ToolPaletteShowsTheBitmapResourcesItsButtonsName) {
  auto* palette = new ToolPalette(3, 4, nullptr, Qt::Widget);
  palette->resize(43, 41);  // as the aspect palette creates it; the buttons widen it
  Window w(nullptr, "palette");
  w.Attach(palette);
  for (std::int16_t id = 441; id <= 452; ++id) {
    ToolboxButton b;
    b.id = id;
    b.upBitmap = LoadBitmap(1000 + id);
    b.downBitmap = LoadBitmap(5000 + id);
    EXPECT_EQ(static_cast<bool>(b.upBitmap), id != 452) << id;
    SendMessage(&w, KIT_TOOLBOX_ADD, 0, reinterpret_cast<LPARAM>(&b));
    // The program deletes its handles; the palette keeps its pictures.
    DeleteObject(b.upBitmap);
    DeleteObject(b.downBitmap);
  }
  SendMessage(&w, KIT_TOOLBOX_SETSTATE, 443, 1);
  const QImage shot = palette->grab().toImage().convertToFormat(QImage::Format_RGB32);
  auto picture = [](int id) { return LoadBitmap(id).Data()->image; };
  // Only 443 is down, which is k = 3: its cell must show 5443 and not 1443. For k = 1 it is 1441
  // and not 5441. Checking both ways catches a palette that draws the wrong state.
  for (int k = 1; k <= 11; ++k) {
    const QRect cell = palette->CellRect(k - 1);
    const bool down = 440 + k == 443;
    EXPECT_TRUE(ShowsPicture(shot, cell, picture((down ? 5440 : 1440) + k))) << k;
    EXPECT_FALSE(ShowsPicture(shot, cell, picture((down ? 1440 : 5440) + k))) << k;
  }
  // The twelfth cell has no picture: neither of the eleventh button's shows there.
  EXPECT_FALSE(ShowsPicture(shot, palette->CellRect(11), picture(1451)));
}

TEST_F(KitTest, CalendarTakesNamesOnlyInFullLists) {
  // Two day names and one month name are too few. The refusal changes nothing, so the English
  // names still stand.
  EXPECT_FALSE(CALSETNAMES("Mo\tDi", "Jan"));
  EXPECT_EQ(CalendarMonthName(0), "January");
  // Seven days from Monday and twelve months, separated by tabs. The byte E4 is the a umlaut in
  // Latin-1, and the header below shows it as proper Unicode text, so the names are converted on
  // the way in.
  ASSERT_TRUE(CALSETNAMES("Montag\tDienstag\tMittwoch\tDonnerstag\tFreitag\tSamstag\tSonntag",
                          "Januar\tFebruar\tM\xE4rz\tApril\tMai\tJuni\tJuli\tAugust\tSeptember\t"
                          "Oktober\tNovember\tDezember"));
  KitCalendar c(nullptr);
  c.SetDate(QDate(2026, 3, 1));
  EXPECT_EQ(c.HeaderText(), QString::fromUtf8("März 2026"));
  // The week starts on Monday at index 0, which puts Sunday at 6.
  EXPECT_EQ(c.DayHeader(6), "Sonntag");
}

}  // namespace
}  // namespace platform
