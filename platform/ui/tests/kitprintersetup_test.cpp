/*
 * Plays the user of the modal printer setup dialog and checks the result, the device entry and the
 * page setup it leaves behind. The setup call returns only when its dialog closes, so a test first
 * queues the user's actions on a zero timer; they run inside the dialog's own event loop and find
 * it as the active modal widget. The printer list and the message box answers come from
 * replaceable functions that stay in place after a call, so they are reset once a test is done
 * with them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

#include "platform/base/datadir.h"
#include "platform/base/profile.h"
#include "platform/ui/kitprintersetup.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/tests/qtapp.h"

namespace platform {
namespace {

// What the user does in the open setup dialog.
struct Choice {
  // Filled by position in the tests: path of the PDF file, paper, orientation, button.
  std::string path;
  const char* paper = "A4";
  bool landscape = false;
  // Must match the text on a button exactly. With no match nothing is clicked, the dialog stays
  // open and the setup call does not return.
  const char* button = "OK";
};

// Call it before the dialog is opened. Both arguments are copied into the timer's function,
// because it runs after Answer has returned and the caller's temporaries are gone.
void Answer(const Choice& c, const std::function<void()>& then = {}) {
  QTimer::singleShot(0, [c, then] {
    QWidget* d = QApplication::activeModalWidget();
    // An ASSERT in here leaves only this function, not the test that queued it.
    ASSERT_NE(d, nullptr);
    const auto combos = d->findChildren<QComboBox*>();
    ASSERT_EQ(combos.size(), 2);
    combos[0]->setCurrentIndex(combos[0]->count() - 1);  // the PDF file
    combos[1]->setCurrentText(c.paper);
    d->findChildren<QLineEdit*>().front()->setText(QString::fromStdString(c.path));
    // In an exclusive group Qt keeps the checked button checked when asked to uncheck it, so the
    // call that passes true is what switches the orientation.
    for (QRadioButton* r : d->findChildren<QRadioButton*>())
      r->setChecked(r->text() == (c.landscape ? "Landscape" : "Portrait"));
    for (QPushButton* b : d->findChildren<QPushButton*>()) {
      if (b->text() == c.button) b->click();
    }
    // Runs after the click has been dealt with. If OK was refused, the dialog is still open, and a
    // further Answer can be queued for it here.
    if (then) then();
  });
}

class PrinterSetupTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::EnsureQtApp(); }
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    SetProgramDirectory(dir.path().toStdString() + "/");
  }
  // The answer functions refer to local variables of the tests, so they must not outlive them.
  void TearDown() override { SetMessageBoxAnswer({}); }
  // An entry that does not exist reads as an empty string, the given default.
  static std::string Device() {
    char buffer[512];
    GetProfileString("windows", "device", "", buffer, sizeof buffer);
    return buffer;
  }
  QTemporaryDir dir;
};

TEST_F(PrinterSetupTest, OkWritesThePdfEntryPaperAndOrientation) {
  const std::string pdf = dir.path().toStdString() + "/chart.pdf";
  Answer({pdf, "A5", true, "OK"});
  EXPECT_TRUE(DLGPRINTERSETUP(nullptr));
  // The entry has three pieces separated by commas: the name shown in the list, the driver, and
  // the port, which for a PDF is the path of the file.
  EXPECT_EQ(Device(), "PDF file,PDF," + pdf);
  std::string device, driver, port;
  ASSERT_TRUE(SplitDeviceEntry(Device(), device, driver, port));
  EXPECT_EQ(driver, kPdfDriver);
  EXPECT_EQ(port, pdf);
  const PageSetup setup = ReadPageSetup();
  EXPECT_EQ(setup.paper, "A5");
  EXPECT_TRUE(setup.landscape);
}

TEST_F(PrinterSetupTest, CancelWritesNothing) {
  // An entry from before, so that an untouched profile can be told from one that was cleared.
  WriteProfileString("windows", "device", "Old,CUPS,Old");
  Answer({dir.path().toStdString() + "/x.pdf", "Letter", true, "Cancel"});
  EXPECT_FALSE(DLGPRINTERSETUP(nullptr));
  EXPECT_EQ(Device(), "Old,CUPS,Old");
  EXPECT_EQ(ReadPageSetup().paper, "A4");
}

TEST_F(PrinterSetupTest, APdfFileInAMissingFolderIsRefused) {
  int boxes = 0;
  SetMessageBoxAnswer([&](const MessageBoxRequest& r) {
    ++boxes;
    EXPECT_EQ(r.style, MB_OK | MB_ICONSTOP);
    return IDOK;
  });
  // The first answer presses OK and is refused with a box. The dialog stays open, so the second
  // one, queued from within it, has to cancel; otherwise the setup call would not return. Cancel
  // does not check the empty path, hence just one box.
  Answer({dir.path().toStdString() + "/no/such/folder/x.pdf", "A4", false, "OK"}, [] {
    Answer({"", "A4", false, "Cancel"});
  });
  EXPECT_FALSE(DLGPRINTERSETUP(nullptr));
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(Device(), "");
}

// The system's printers, as the seam gives them, come first and the PDF file
// last; the default printer is the one chosen when WIN.INI names none.
TEST_F(PrinterSetupTest, ListsTheSystemsPrintersAndThePdfFileAndWritesThePrintersEntry) {
  SetSetupPrinters(
      [] {
        return std::vector<std::string>{"Laser", "Tinte"};
      },
      [] { return std::string("Tinte"); });
  std::vector<std::string> listed;
  std::string current;
  QTimer::singleShot(0, [&] {
    QWidget* d = QApplication::activeModalWidget();
    ASSERT_NE(d, nullptr);
    const auto combos = d->findChildren<QComboBox*>();
    ASSERT_EQ(combos.size(), 2);
    for (int i = 0; i < combos[0]->count(); ++i)
      listed.push_back(combos[0]->itemText(i).toStdString());
    current = combos[0]->currentText().toStdString();
    // Chooses Laser while Tinte is the default, so the entry written shows that the choice
    // counted.
    combos[0]->setCurrentIndex(0);
    combos[1]->setCurrentText("Letter");
    for (QRadioButton* r : d->findChildren<QRadioButton*>())
      r->setChecked(r->text() == "Landscape");
    for (QPushButton* b : d->findChildren<QPushButton*>())
      if (b->text() == "OK") b->click();
  });
  EXPECT_TRUE(DLGPRINTERSETUP(nullptr));
  // Empty functions take the replacements out again.
  SetSetupPrinters({}, {});
  EXPECT_EQ(listed, (std::vector<std::string>{"Laser", "Tinte", "PDF file"}));
  EXPECT_EQ(current, "Tinte");
  EXPECT_EQ(Device(), PrinterDeviceEntry("Laser"));
  EXPECT_EQ(ReadPageSetup().paper, "Letter");
  EXPECT_TRUE(ReadPageSetup().landscape);
}

TEST_F(PrinterSetupTest, WithoutAnyPrinterThePdfFileIsTheChoice) {
  // No printers and an empty default name leave the PDF file as the only entry, and so the current
  // one.
  SetSetupPrinters([] { return std::vector<std::string>{}; }, [] { return std::string(); });
  std::string current;
  QTimer::singleShot(0, [&] {
    QWidget* d = QApplication::activeModalWidget();
    ASSERT_NE(d, nullptr);
    current = d->findChildren<QComboBox*>().front()->currentText().toStdString();
    for (QPushButton* b : d->findChildren<QPushButton*>())
      if (b->text() == "Cancel") b->click();
  });
  EXPECT_FALSE(DLGPRINTERSETUP(nullptr));
  SetSetupPrinters({}, {});
  EXPECT_EQ(current, "PDF file");
}

// A queue brings its own paper: at the start when no paper was ever chosen,
// and whenever it is chosen; a paper chosen before stays until then. OK on a
// paused queue says so.
TEST_F(PrinterSetupTest, AQueueBringsItsPaperAndAPausedOneIsTold) {
  SetSetupPrinters(
      [] {
        return std::vector<std::string>{"Laser", "Amerika"};
      },
      [] { return std::string("Amerika"); },
      [](const std::string& name) {
        // Amerika has Letter and is paused, Laser has A5 and is not, so both the paper and the
        // message tell which queue was asked.
        SystemPrinterState s;
        s.found = true;
        s.paper = name == "Amerika" ? "Letter" : "A5";
        s.paused = name == "Amerika";
        return s;
      });
  std::vector<std::string> told;
  SetMessageBoxAnswer([&](const MessageBoxRequest& r) {
    told.push_back(r.text);
    return IDOK;
  });
  struct Step {
    const char* stored;  // the paper in WIN.INI, or none
    int choose;          // the printer chosen in the dialog, -1 for none
    const char* shownFirst;
    const char* shownAfter;
  };
  const Step steps[] = {
      {nullptr, -1, "Letter", "Letter"},  // the default queue's paper
      {"A4", -1, "A4", "A4"},             // the user's paper stays
      {"A4", 0, "A4", "A5"},              // until a queue is chosen
      {"A4", 1, "A4", "Letter"},
  };
  for (const Step& step : steps) {
    // Clears the printer written by the round before, so each round starts with the default,
    // Amerika.
    WriteProfileString("windows", "device", nullptr);
    WriteProfileString("windows", "paper", step.stored);
    std::string first, after;
    QTimer::singleShot(0, [&] {
      QWidget* d = QApplication::activeModalWidget();
      ASSERT_NE(d, nullptr);
      const auto combos = d->findChildren<QComboBox*>();
      first = combos[1]->currentText().toStdString();
      if (step.choose >= 0) {
        combos[0]->setCurrentIndex(2);  // the PDF file first: a change of printer follows
        // In the last step Amerika is already current. Without the detour over the PDF file
        // nothing would change, and the paper would stay A4 instead of becoming Letter.
        combos[0]->setCurrentIndex(step.choose);
      }
      after = combos[1]->currentText().toStdString();
      for (QPushButton* b : d->findChildren<QPushButton*>())
        if (b->text() == "OK") b->click();
    });
    told.clear();
    EXPECT_TRUE(DLGPRINTERSETUP(nullptr));
    EXPECT_EQ(first, step.shownFirst) << step.choose;
    EXPECT_EQ(after, step.shownAfter) << step.choose;
    EXPECT_EQ(ReadPageSetup().paper, step.shownAfter) << step.choose;
    // With -1 the default Amerika stays and with 1 it is chosen again, so both end on the paused
    // queue. Only 0 ends on Laser, and then no box may appear.
    const bool paused = step.choose != 0;  // the default printer is Amerika
    ASSERT_EQ(told.size(), paused ? 1u : 0u) << step.choose;
    if (paused) {
      EXPECT_EQ(told[0],
                "The printer Amerika is paused: reports wait in its queue until it is resumed.");
    }
  }
  SetSetupPrinters({}, {});
}

TEST(PrinterEntryTest, EntriesSplitIntoTheirThreePieces) {
  std::string device, driver, port;
  ASSERT_TRUE(SplitDeviceEntry(PrinterDeviceEntry("Laser"), device, driver, port));
  EXPECT_EQ(device, "Laser");
  // A system printer must not be taken for the PDF file, and the driver piece is what tells them
  // apart.
  EXPECT_NE(driver, kPdfDriver);
  EXPECT_FALSE(port.empty());
}

}  // namespace
}  // namespace platform
