// The printing progress dialog: what it shows, the windows it disables and
// enables again, and Cancel.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QWidget>

#include <string>
#include <vector>

#include "app/reports/printprogress.h"
#include "app/tests/appqt.h"
#include "platform/ui/window.h"

namespace app {
namespace {

std::string DialogText(int id) {
  char buffer[128];
  PrintDialog->GetDlgItemText(id, buffer, sizeof buffer);
  return buffer;
}

void PressCancel() {
  auto* button = qobject_cast<QAbstractButton*>(PrintDialog->GetDlgItem(2)->Widget());
  ASSERT_NE(button, nullptr);
  button->click();
}

class PrintProgress : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::EnsureApp();
    main = new platform::Window(nullptr, "Main");
    ASSERT_TRUE(main->Create());
    chart = new platform::Window(main, "Chart");  // a window of its own, owned by main
    ASSERT_TRUE(chart->Create());
    off = new platform::Window(main, "Off");
    ASSERT_TRUE(off->Create());
    off->EnableWindow(false);
  }
  void TearDown() override {
    ClosePrintDlg();
    SetPrintStatusObserver({});
    delete main;
  }
  platform::Window* main = nullptr;
  platform::Window* chart = nullptr;
  platform::Window* off = nullptr;
};

TEST_F(PrintProgress, ShowsDeviceAndPortAndDisablesEveryOtherWindow) {
  ASSERT_TRUE(OpenPrintDlg(main, "HP LaserJet III,HPPCL,LPT1:"));
  ASSERT_NE(PrintDialog, nullptr);
  EXPECT_EQ(DialogText(102), "HP LaserJet III");
  EXPECT_EQ(DialogText(104), "LPT1:");
  EXPECT_FALSE(PrintAborted);
  EXPECT_FALSE(main->IsWindowEnabled());
  EXPECT_FALSE(chart->IsWindowEnabled());
  EXPECT_TRUE(PrintDialog->IsWindowEnabled());
  EXPECT_TRUE(PrintDialog->GetDlgItem(2)->Widget()->isEnabled());
  EXPECT_FALSE(OpenPrintDlg(main, "x,y,z"));  // one printing at a time

  ClosePrintDlg();
  EXPECT_EQ(PrintDialog, nullptr);
  EXPECT_TRUE(main->IsWindowEnabled());
  EXPECT_TRUE(chart->IsWindowEnabled());
  EXPECT_FALSE(off->IsWindowEnabled());  // it was disabled before and stays so
  ClosePrintDlg();                       // closing while closed does nothing
}

TEST_F(PrintProgress, CancelSetsTheFlagThatTheAbortProcedureAnswers) {
  ASSERT_TRUE(OpenPrintDlg(main, "PDF file,PDF,/tmp/x.pdf"));
  EXPECT_TRUE(PrintAbortProc());
  PressCancel();
  EXPECT_TRUE(PrintAborted);
  EXPECT_FALSE(PrintAbortProc());
  PressCancel();  // twice is as once
  EXPECT_TRUE(PrintAborted);
  ASSERT_NE(PrintDialog, nullptr);  // the report closes it
  ClosePrintDlg();
  EXPECT_TRUE(PrintAborted);  // until the next printing
  ASSERT_TRUE(OpenPrintDlg(main, "PDF file,PDF,/tmp/x.pdf"));
  EXPECT_FALSE(PrintAborted);
}

TEST_F(PrintProgress, StatusLineShowsWhatIsPrinted) {
  std::vector<std::string> seen;
  SetPrintStatusObserver([&seen](const std::string& s) { seen.push_back(s); });
  SetPrintStatus("ignored: no dialog open");
  ASSERT_TRUE(OpenPrintDlg(nullptr, "Printer,DRV,COM1:"));
  SetPrintStatus("Natal Chart");
  EXPECT_EQ(DialogText(105), "Natal Chart");
  EXPECT_EQ(seen, std::vector<std::string>{"Natal Chart"});
}

}  // namespace
}  // namespace app
