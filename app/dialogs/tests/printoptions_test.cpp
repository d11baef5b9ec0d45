// The print option dialogs driven through their check boxes and radio buttons:
// what they show, OK storing the boxes and the colour choice in the settings and
// through them in the profile, Cancel changing nothing, and the flags without a
// box keeping the profile's value.
#include "app/dialogs/printoptions.h"

#include <QCheckBox>
#include <QRadioButton>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "app/dialogs/tests/optiondialogs.h"

namespace app {
namespace {

using testing::WhenShown;
using PrintOptionsTest = testing::OptionDialogTest;

// A click on the box or the button itself, near its left end: a check box
// answers only on its mark and its text.
void Click(PrintOptionsDialog& d, int id) {
  QWidget* w = d.GetDlgItem(id)->Widget();
  QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2));
}

// The dialog's picture, kept where VEROZ_PRINTOPTIONS_PNG names a folder.
void Render(PrintOptionsDialog& d) {
  if (const char* dir = std::getenv("VEROZ_PRINTOPTIONS_PNG"))
    d.Widget()->grab().save(QString(dir) + "/" + QString::fromStdString(d.ResourceName()) + ".png");
}

struct Kind {
  const char* name;
  model::PrintOptions model::SettingsRecord::*flags;
  const char* key;
  int flagCount;
  std::function<int()> run;  // runs the dialog, whose names are A and B
  std::vector<int> boxes;    // flags with a check box
};

const Kind Kinds[] = {
    {"transit",
     &model::SettingsRecord::PrnTransit,
     "PrnTransit",
     4,
     [] { return RunTransitPrintDialog(nullptr, "Doe,Jane", "Transit"); },
     {2, 3, 4}},
    {"synastry",
     &model::SettingsRecord::PrnSynastry,
     "PrnSynastry",
     6,
     [] { return RunSynastryPrintDialog(nullptr, "Doe,John", "Doe,Jane"); },
     {2, 3, 4}},
    {"natal",
     &model::SettingsRecord::PrnRadix,
     "PrnRadix",
     14,
     [] { return RunNatalPrintDialog(nullptr, "Doe,Jane"); },
     {2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 14}},
};

TEST_F(PrintOptionsTest, ShowsTheNamesTheFlagsAndTheColourChoice) {
  model::Settings.PrnTransit[3] = false;
  model::Settings.ColorPrint = true;
  WhenShown<PrintOptionsDialog>([](PrintOptionsDialog& d) {
    EXPECT_EQ(d.GetWindowText(), "Print Transit-Chart");
    EXPECT_EQ(d.GetDlgItem(100)->GetWindowText(), "Doe,Jane");
    EXPECT_EQ(d.GetDlgItem(101)->GetWindowText(), "Transit");
    EXPECT_EQ(d.IsDlgButtonChecked(103), 1);
    EXPECT_EQ(d.IsDlgButtonChecked(104), 0);
    EXPECT_EQ(d.IsDlgButtonChecked(105), 1);
    EXPECT_EQ(d.IsDlgButtonChecked(201), 0);
    EXPECT_EQ(d.IsDlgButtonChecked(202), 1);
    EXPECT_EQ(d.GetDlgItem(102), nullptr);  // flag 1 has no box
    Render(d);
    Click(d, platform::IDCANCEL);
  });
  EXPECT_EQ(RunTransitPrintDialog(nullptr, "Doe,Jane", "Transit"), platform::IDCANCEL);

  WhenShown<PrintOptionsDialog>([](PrintOptionsDialog& d) {
    EXPECT_EQ(d.GetWindowText(), "Print Synastry Chart");
    EXPECT_EQ(d.GetDlgItem(101)->GetWindowText(), "Doe,Jane");
    Render(d);
    Click(d, platform::IDCANCEL);
  });
  RunSynastryPrintDialog(nullptr, "Doe,John", "Doe,Jane");

  WhenShown<PrintOptionsDialog>([](PrintOptionsDialog& d) {
    EXPECT_EQ(d.GetWindowText(), "Print Natal Chart");
    EXPECT_EQ(d.GetDlgItem(100)->GetWindowText(), "Doe,Jane");
    EXPECT_EQ(d.GetDlgItem(101), nullptr);
    EXPECT_EQ(d.GetDlgItem(114)->GetWindowText(), "Epilogue");
    Render(d);
    Click(d, platform::IDCANCEL);
  });
  RunNatalPrintDialog(nullptr, "Doe,Jane");
}

// Every box unchecked and OK: the offered flags go off and through the profile
// stay off; the flags without a box keep what the profile gave them.
TEST_F(PrintOptionsTest, OkStoresEveryBoxAndTheProfileKeepsThem) {
  for (const Kind& k : Kinds) {
    SCOPED_TRACE(k.name);
    ASSERT_TRUE(model::WriteStringSetting("Printer Options", k.key, "ynyyyynyyyyynyyyyyyyyyyyy"));
    model::LoadSettings();
    const model::PrintOptions loaded = model::Settings.*k.flags;
    WhenShown<PrintOptionsDialog>([&](PrintOptionsDialog& d) {
      for (int flag : k.boxes) {
        if (d.IsDlgButtonChecked(d.BoxOf(flag)) != 0) Click(d, d.BoxOf(flag));
        EXPECT_EQ(d.IsDlgButtonChecked(d.BoxOf(flag)), 0) << flag;
      }
      Click(d, PrintColorRadio);
      Click(d, platform::IDOK);
    });
    EXPECT_EQ(k.run(), platform::IDOK);
    EXPECT_TRUE(model::Settings.ColorPrint);
    ASSERT_TRUE(model::SaveSettings());
    model::Settings = {};
    model::LoadSettings();
    const model::PrintOptions& after = model::Settings.*k.flags;
    for (int flag = 1; flag <= 25; ++flag) {
      const bool boxed = std::find(k.boxes.begin(), k.boxes.end(), flag) != k.boxes.end();
      const std::size_t i = static_cast<std::size_t>(flag);
      EXPECT_EQ(after[i], boxed ? false : loaded[i]) << flag;
    }
    EXPECT_TRUE(model::Settings.ColorPrint);

    // And checked again, one by one.
    WhenShown<PrintOptionsDialog>([&](PrintOptionsDialog& d) {
      for (int flag : k.boxes) Click(d, d.BoxOf(flag));
      Click(d, PrintBlackWhiteRadio);
      Click(d, platform::IDOK);
    });
    EXPECT_EQ(k.run(), platform::IDOK);
    for (int flag : k.boxes)
      EXPECT_TRUE((model::Settings.*k.flags)[static_cast<std::size_t>(flag)]);
    EXPECT_FALSE(model::Settings.ColorPrint);
  }
}

TEST_F(PrintOptionsTest, CancelAfterChangesLeavesTheSettings) {
  for (const Kind& k : Kinds) {
    SCOPED_TRACE(k.name);
    model::LoadSettings();
    const model::SettingsRecord before = model::Settings;
    WhenShown<PrintOptionsDialog>([&](PrintOptionsDialog& d) {
      for (int flag : k.boxes) Click(d, d.BoxOf(flag));
      Click(d, PrintColorRadio);
      Click(d, platform::IDCANCEL);
    });
    EXPECT_EQ(k.run(), platform::IDCANCEL);
    EXPECT_EQ(model::Settings.*k.flags, before.*k.flags);
    EXPECT_EQ(model::Settings.ColorPrint, before.ColorPrint);
  }
}

}  // namespace
}  // namespace app
