/*
 * Tests dialogs from the template text to the closing result: parsing, building the controls,
 * reading and setting them, and ending modal and modeless dialogs. The fixture writes kTemplate to
 * a temporary resource directory, from which Dialog loads it by name. Execute blocks until the
 * dialog ends, so whatever is to end it is posted or put on a timer beforehand. Create returns at
 * once and lets a test work on the controls directly. The last tests use the parser alone and then
 * measure the program's own templates.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdlib>
#include <string>

#include "platform/ui/application.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialogtemplate.h"
#include "platform/ui/tests/qtapp.h"

namespace platform {
namespace {

// Used both as a resource file and as direct input to the parser. Tests rely on its details:
// control 101 has a length of 31 that differs from the one TestDialog gives it, 201 to 203 form
// one radio group, the check box 301 follows that group, and the ids 1 and 2 are IDOK and
// IDCANCEL.
const char* kTemplate = R"(# a dialog of the tests
DIALOG "TESTDLG"
CAPTION "Test dialog"
STYLE 0x90C80000
RECT 10 10 200 120
FONT 8 "Helv"
CONTROL 101 edit 10 10 100 12 "" len=31 tab
CONTROL 102 int 10 26 40 12 "0" tab
CONTROL 201 radio 10 42 40 10 "One" tab group
CONTROL 202 radio 10 52 40 10 "Two"
CONTROL 203 radio 10 62 40 10 "Three"
CONTROL 301 check 60 42 60 10 "Check" tab
CONTROL 1 button 10 90 40 14 "OK" tab default
CONTROL 2 button 60 90 40 14 "Cancel" tab
CONTROL 199 statusbar 0 108 200 12 ""
)";

class DialogTest : public ::testing::Test {
 protected:
  // Qt widgets can't be made before the application object exists.
  static void SetUpTestSuite() { testing::EnsureQtApp(); }
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkpath("dialogs");
    QFile f(dir.path() + "/dialogs/TESTDLG.dlg");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kTemplate);
    f.close();
    // Templates are looked up as dialogs/<name>.dlg below this directory. The file is closed first
    // so that its text is on disk when a dialog reads it. The setting belongs to the whole process
    // and lasts beyond the test.
    setenv("VEROZ_RESOURCES", dir.path().toLocal8Bit().constData(), 1);
  }
  QTemporaryDir dir;
};

// Counts the calls of its two hooks, so that tests can tell which way a dialog was closed. It can
// refuse to close, or end itself while it is being set up.
class TestDialog : public Dialog {
 public:
  explicit TestDialog(bool allowClose, bool endInSetup = false)
      : Dialog(nullptr, "TESTDLG"), allow_(allowClose), endInSetup_(endInSetup) {
    // The length 11 counts the closing NUL, which leaves room for 10 characters.
    name = new EditControl(this, 101, 11);
  }
  bool CanClose() override {
    // Counted before the decision, so a refused attempt counts too.
    ++canCloseCalls;
    return allow_ && Dialog::CanClose();
  }
  void SetupWindow() override {
    ++setupCalls;
    if (endInSetup_) EndDialog(IDCANCEL);
  }
  EditControl* name;
  int canCloseCalls = 0;
  int setupCalls = 0;

 private:
  bool allow_;
  bool endInSetup_;
};

TEST_F(DialogTest, OkEndsWithOneAfterCanClose) {
  TestDialog d(true);
  // Posted before the dialog exists: the message waits in the queue until the loop inside Execute
  // delivers it.
  PostMessage(&d, WM_COMMAND, IDOK, MAKELONG(0, BN_CLICKED));
  EXPECT_EQ(d.Execute(), IDOK);
  EXPECT_EQ(d.canCloseCalls, 1);
  EXPECT_EQ(d.setupCalls, 1);
}

TEST_F(DialogTest, RefusedOkKeepsTheDialogAndCancelSkipsCanClose) {
  TestDialog d(false);
  PostMessage(&d, WM_COMMAND, IDOK, MAKELONG(0, BN_CLICKED));
  // OK is refused and the dialog stays open, so the Cancel queued behind it decides the result.
  // The count of 1 below comes from OK alone.
  PostMessage(&d, WM_COMMAND, IDCANCEL, MAKELONG(0, BN_CLICKED));
  EXPECT_EQ(d.Execute(), IDCANCEL);
  EXPECT_EQ(d.canCloseCalls, 1);
}

TEST_F(DialogTest, EscapeAndTheCloseBoxCancel) {
  for (bool escape : {true, false}) {
    TestDialog d(true);
    // Execute doesn't return before the dialog ends, so the key or the close request must come
    // from a timer that fires inside its loop.
    QTimer::singleShot(0, [&d, escape] {
      if (escape) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(d.Widget(), &key);
      } else {
        d.Widget()->close();
      }
    });
    EXPECT_EQ(d.Execute(), IDCANCEL) << (escape ? "escape" : "close");
    EXPECT_EQ(d.canCloseCalls, 0);
  }
}

TEST_F(DialogTest, DialogMayEndItselfFromSetupWindow) {
  TestDialog d(true, true);
  // Nothing is queued to end this dialog. If the EndDialog call made during set-up were lost,
  // Execute would go on waiting.
  EXPECT_EQ(d.Execute(), IDCANCEL);
  EXPECT_EQ(d.canCloseCalls, 0);
}

TEST_F(DialogTest, MissingTemplateFails) {
  Dialog d(nullptr, "NOSUCHDIALOG");
  EXPECT_EQ(d.Execute(), -1);
}

TEST_F(DialogTest, ControlsAreReachedByIdWithTheirLengths) {
  TestDialog d(true);
  ASSERT_TRUE(d.Create());
  ASSERT_EQ(d.GetDlgItem(101), d.name);
  EXPECT_NE(d.GetDlgItem(301), nullptr);
  EXPECT_EQ(d.GetDlgItem(999), nullptr);

  // The bound object's length wins over the template's: 10 characters.
  d.SetDlgItemText(101, "abcdefghijklmnop");
  char buffer[32];
  EXPECT_EQ(d.GetDlgItemText(101, buffer, sizeof buffer), 10);
  EXPECT_STREQ(buffer, "abcdefghij");
  // The size includes the NUL: a buffer of 4 takes 3 characters, and the result is the number
  // copied, not the length of the full text.
  EXPECT_EQ(d.GetDlgItemText(101, buffer, 4), 3);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(d.name->GetText(buffer, sizeof buffer), 10);
  // An unknown id gives 0 and empties the buffer, so the text of the call before doesn't remain in
  // it.
  EXPECT_EQ(d.GetDlgItemText(999, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");

  // The arguments are the first and last id of the group and then the one to check; the others in
  // that range are cleared.
  d.CheckRadioButton(201, 203, 202);
  EXPECT_EQ(d.IsDlgButtonChecked(201), 0);
  EXPECT_EQ(d.IsDlgButtonChecked(202), 1);
  d.CheckRadioButton(201, 203, 203);
  EXPECT_EQ(d.IsDlgButtonChecked(202), 0);
  EXPECT_EQ(d.IsDlgButtonChecked(203), 1);
  d.CheckDlgButton(301, 1);
  EXPECT_EQ(d.IsDlgButtonChecked(301), 1);
  EXPECT_EQ(d.Title(), "Test dialog");
}

TEST_F(DialogTest, AClickedRadioButtonClearsTheOthersOfItsGroup) {
  TestDialog d(true);
  ASSERT_TRUE(d.Create());
  d.CheckRadioButton(201, 203, 201);
  auto* three = qobject_cast<QAbstractButton*>(d.GetDlgItem(203)->Widget());
  // Clicks the Qt button itself, so the clearing has to come from the group and not from
  // CheckRadioButton.
  three->click();
  EXPECT_EQ(d.IsDlgButtonChecked(201), 0);
  EXPECT_EQ(d.IsDlgButtonChecked(203), 1);
  three->click();  // a second click keeps it checked
  EXPECT_EQ(d.IsDlgButtonChecked(203), 1);
  // The check box after the group is no member of it.
  d.CheckDlgButton(301, 1);
  qobject_cast<QAbstractButton*>(d.GetDlgItem(202)->Widget())->click();
  EXPECT_EQ(d.IsDlgButtonChecked(203), 0);
  EXPECT_EQ(d.IsDlgButtonChecked(301), 1);
}

TEST_F(DialogTest, EditFocusChangesNotifyTheField) {
  TestDialog d(true);
  std::vector<std::uint16_t> seen;
  d.name->BindNotification(EN_SETFOCUS, [&](Message&) { seen.push_back(EN_SETFOCUS); });
  d.name->BindNotification(EN_KILLFOCUS, [&](Message&) { seen.push_back(EN_KILLFOCUS); });
  ASSERT_TRUE(d.Create());
  d.Widget()->show();
  QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  // The focus events are sent straight to the widget, which makes the test independent of whether
  // the window system activates the dialog.
  QCoreApplication::sendEvent(d.name->Widget(), &in);
  QCoreApplication::sendEvent(d.name->Widget(), &out);
  EXPECT_EQ(seen, (std::vector<std::uint16_t>{EN_SETFOCUS, EN_KILLFOCUS}));
}

TEST_F(DialogTest, AButtonMayCloseItsModelessDialogFromItsClick) {
  auto* d = new Dialog(nullptr, "TESTDLG");
  // The handler destroys the dialog while the button is still handling its mouse release. The Qt
  // widgets must therefore outlive the click, or the button would return into freed memory.
  d->BindCommand(IDOK, [d](Message&) { DestroyWindow(d); });
  ASSERT_TRUE(d->Create());
  d->Widget()->show();
  QWidget* ok = d->GetDlgItem(IDOK)->Widget();
  const QPointF at(5, 5);
  QMouseEvent press(QEvent::MouseButtonPress, at, ok->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, ok->mapToGlobal(at), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(ok, &press);
  QCoreApplication::sendEvent(ok, &release);
  EXPECT_FALSE(IsWindow(d));
  // Carries out deletions put off with deleteLater now, as no event loop runs here that would do
  // it.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A modal dialog runs a loop inside whatever opened it: a handler called by PumpMessages, a Qt
// event handled during the pump, or a handler called by Qt's own event loop. In all three the
// messages 1, 2, 3 must get through to another window in order, whether posted before or after the
// opening.
TEST_F(DialogTest, PostedMessagesArriveInOrderInAModalDialog) {
  enum class Opened { ByAPumpedMessage, ByAnEventThePumpHandles, ByAMessageOfTheEventLoop };
  const struct {
    Opened opened;
    bool postedBefore;  // queued before the dialog opens, else while it runs
    const char* name;
  } cases[] = {
      {Opened::ByAPumpedMessage, false, "pumped message, posted while open"},
      {Opened::ByAPumpedMessage, true, "pumped message, queued before"},
      {Opened::ByAnEventThePumpHandles, false, "event of the pump, posted while open"},
      {Opened::ByAnEventThePumpHandles, true, "event of the pump, queued before"},
      {Opened::ByAMessageOfTheEventLoop, false, "message of the loop, posted while open"},
      {Opened::ByAMessageOfTheEventLoop, true, "message of the loop, queued before"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Window target(nullptr, "target");
    TestDialog d(true);
    std::vector<WPARAM> log;
    target.Bind(WM_USER, [&](Message& m) {
      log.push_back(m.wParam);
      // The last message ends the dialog, so IDOK and the full log together show that all three
      // arrived while it was open.
      if (m.wParam == 3) d.EndDialog(IDOK);
    });
    auto post = [&target] {
      for (WPARAM n : {1, 2, 3}) PostMessage(&target, WM_USER, n, 0);
    };
    int result = 0;
    auto open = [&] {
      // This timer can fire only once the loop inside Execute runs, which puts the messages in the
      // queue with the dialog open.
      if (!c.postedBefore) QTimer::singleShot(0, post);
      result = d.Execute();
    };
    target.Bind(WM_USER + 1, [&](Message&) { open(); });
    // Ends a dialog that never sees its messages, so that the test fails instead of hanging.
    QObject guard;
    // The guard is the timer's context object. It is destroyed before d at the end of the round,
    // which cancels the timer and keeps the lambda from touching a dead dialog.
    QTimer::singleShot(5000, &guard, [&] { d.EndDialog(IDCANCEL); });
    if (c.opened == Opened::ByAnEventThePumpHandles)
      QTimer::singleShot(0, open);
    else
      PostMessage(&target, WM_USER + 1, 0, 0);
    // In the cases opened by a message, 1, 2 and 3 now stand behind the opening message, whose
    // handler is still running when they are due.
    if (c.postedBefore) post();
    if (c.opened == Opened::ByAMessageOfTheEventLoop)
      QCoreApplication::processEvents();
    else
      PumpMessages();
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(log, (std::vector<WPARAM>{1, 2, 3}));
    while (PendingMessages() > 0) PumpMessages();
  }
}

TEST(DialogTemplateTest, ParsesControlsInTabOrder) {
  std::string error;
  const auto t = ParseDialogTemplate(kTemplate, &error);
  ASSERT_TRUE(t) << error;
  EXPECT_EQ(t->name, "TESTDLG");
  EXPECT_EQ(t->style, 0x90C80000u);
  EXPECT_EQ(t->w, 200);
  ASSERT_EQ(t->controls.size(), 9u);
  EXPECT_EQ(t->controls[0].id, 101);
  EXPECT_EQ(t->controls[0].length, 31);
  EXPECT_TRUE(t->controls[0].tabStop);
  EXPECT_TRUE(t->Find(1)->isDefault);
  EXPECT_EQ(t->Find(202)->text, "Two");
}

// Errors name the line, counted from 1, except for a missing DIALOG name, which belongs to no
// line. The large numbers guard against wrapping: 4294967297 is 2^32 + 1 and would turn into the
// valid id 1 if cut to 32 bits, and 2147483648 is one more than an int holds.
TEST(DialogTemplateTest, RefusesMalformedTemplates) {
  const struct {
    const char* source;
    const char* error;
  } cases[] = {
      {"CAPTION \"x\"\n", "DIALOG name missing"},
      {"DIALOG \"A\"\nCONTROL 1 gadget 0 0 1 1 \"\"\n", "line 2: unknown control kind gadget"},
      {"DIALOG \"A\"\nCONTROL 1 edit 0 0 1 \"\"\n", "line 2: unknown or incomplete line CONTROL"},
      {"DIALOG \"A\"\nCONTROL x edit 0 0 1 1 \"\"\n", "line 2: control id expected"},
      {"DIALOG \"A\"\nCONTROL 1 edit 0 0 1 1 \"abc\n", "line 2: unterminated text"},
      {"DIALOG \"A\"\nCONTROL 1 edit 0 0 1 1 \"\" len=-3\n", "line 2: unknown option len=-3"},
      {"DIALOG \"A\"\nRECT 1 2 3 z\n", "line 2: number expected"},
      // Numbers no dialog holds.
      {"DIALOG \"A\"\nRECT --9223372036854775808 0 1 1\n", "line 2: number expected"},
      {"DIALOG \"A\"\nRECT 0 0 99999 1\n", "line 2: number expected"},
      {"DIALOG \"A\"\nRECT 0 0 1 -0x7FFFFFFF\n", "line 2: number expected"},
      {"DIALOG \"A\"\nFONT 30000 \"Helv\"\n", "line 2: unknown or incomplete line FONT"},
      {"DIALOG \"A\"\nCONTROL 4294967297 edit 0 0 1 1 \"\"\n", "line 2: control id expected"},
      {"DIALOG \"A\"\nCONTROL 1 edit 0 2147483648 1 1 \"\"\n", "line 2: number expected"},
      {"DIALOG \"A\"\nCONTROL 1 edit 0 0 1 1 \"\" len=99999999999\n",
       "line 2: unknown option len=99999999999"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseDialogTemplate(c.source, &error)) << c.source;
    EXPECT_EQ(error, c.error) << c.source;
  }
}

// The texts of the program's own templates fit their controls in the font
// the dialogs are shown in: none is clipped.
TEST(DialogTemplates, EveryTextFitsItsControl) {
  testing::EnsureQtApp();
  const char* saved = std::getenv("VEROZ_RESOURCES");
  // Copied because the pointer from getenv may no longer be valid after the variable is removed.
  // Without the variable the dialogs don't come from the fixture's directory. An empty value
  // counts as unset.
  const std::string kept = saved != nullptr ? saved : "";
  unsetenv("VEROZ_RESOURCES");
  for (const char* name :
       {"AspFarben", "ChartPar", "DruckPar", "GetOrte", "Legende", "NAMEERF", "NoHoroskop",
        "ORTEERF", "OrbisTabelle", "Partner", "PrintDlg", "PrinterSetup", "PrnRadix", "PrnSyna",
        "PrnTransit", "Radix", "ReoWin", "Transite"}) {
    Dialog dialog(nullptr, name);
    ASSERT_TRUE(dialog.Create()) << name;
    for (QWidget* w : dialog.Widget()->findChildren<QWidget*>()) {
      QString text;
      int room = w->width();
      // Push buttons are tested first because they are QAbstractButtons too and would otherwise
      // fall into the next branch.
      if (auto* b = qobject_cast<QPushButton*>(w)) {
        text = b->text();
        room -= 6;  // the button's frame
      } else if (auto* box = qobject_cast<QAbstractButton*>(w)) {
        text = box->text();
        // The size hint less the width of the text is what the indicator and its gap take up. With
        // a hint of 70 and a text of 50, 20 pixels go, and a control 60 wide has room for 40.
        room -= box->sizeHint().width() -
                box->fontMetrics().horizontalAdvance(QString(text).remove('&'));
      } else if (auto* l = qobject_cast<QLabel*>(w);
                 l != nullptr && l->pixmap().isNull() && !l->wordWrap()) {
        text = l->text();
      }
      // The & marks the shortcut letter and takes no width. Widgets that matched no branch, such
      // as labels with a picture or with word wrap, have an empty text and are skipped.
      text.remove('&');
      if (text.isEmpty()) continue;
      EXPECT_LE(w->fontMetrics().horizontalAdvance(text), room)
          << name << ": \"" << text.toStdString() << "\" in " << w->width() << " pixels";
    }
  }
  if (!kept.empty()) setenv("VEROZ_RESOURCES", kept.c_str(), 1);
}

}  // namespace
}  // namespace platform
