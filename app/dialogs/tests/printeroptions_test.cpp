// The printer options dialog driven through its fields and buttons against the
// profile file of a temporary data folder: what it shows, OK storing and saving,
// Cancel restoring what it opened with, the font choice and its colour, values
// out of range and margins that leave the page no room refused with the field
// named, the printer setup, help, and the dialog opening without any printer.
#include "app/dialogs/printeroptions.h"

#include <QComboBox>
#include <QFont>
#include <QLineEdit>
#include <QPushButton>

#include <cstdlib>

#include "app/dialogs/tests/optiondialogs.h"
#include "app/main/verozapp.h"
#include "platform/base/profile.h"
#include "platform/ui/commondialogs.h"
#include "platform/ui/resources.h"

namespace app {
namespace {

using testing::WhenShown;

// Drives the dialog from inside its own modal run. A test first registers a callback with
// WhenShown, then calls RunPrinterOptions, which returns once the callback has clicked OK or
// Cancel. Values seen while the dialog is open are copied to locals, and the result,
// model::Settings and the profile are checked after it has closed. Settings and the font dialog's
// answer are shared by the whole process, so tests save or load settings first to start from a
// known profile.
std::string Hint(PrinterOptionsDialog& d) { return d.GetDlgItem(DialogHintLine)->GetWindowText(); }
platform::Window* Item(PrinterOptionsDialog& d, int id) { return d.GetDlgItem(id); }
void Click(PrinterOptionsDialog& d, int id) { testing::ClickSlowly(Item(d, id)); }

class PrinterOptionsTest : public testing::OptionDialogTest {
 protected:
  // The prepared font answer outlives a test, so it is cleared here, before the base class tears
  // down, lest a later test be answered by it.
  void TearDown() override {
    platform::SetFontDialogAnswer({});
    OptionDialogTest::TearDown();
  }
  // Reads the profile rather than model::Settings. The empty default makes a missing key fail a
  // comparison with the expected text.
  std::string Saved(const char* key) {
    return model::ReadStringSetting("Printer Options", key, "", 120);
  }
};

TEST_F(PrinterOptionsTest, WithoutAPrinterItOpensAndShowsTheSettingsTheirHintsAndTheFaces) {
  // A font that the profile does not set reads as height 0.
  model::WriteStringSetting("Printer Options", "TableFont", "0,0,0,0,400,0,0,0,0,3,2,1,34,Arial");
  model::LoadSettings();
  const struct {
    int id;
    const char* text;
    unsigned hint;
  } cases[] = {
      {101, "1.00", 1032}, {102, "1.00", 1033}, {103, "1.30", 1034},
      {104, "1.50", 1035}, {107, "1.20", 1101}, {108, "1.20", 1102},
  };
  // Starts as the opposite of what is expected, so the check after the run also fails if the
  // callback never ran.
  bool printer = true;
  std::vector<std::string> faces;
  WhenShown<PrinterOptionsDialog>([&](PrinterOptionsDialog& d) {
    printer = d.PrinterOk;
    EXPECT_EQ(platform::GetFocus(), Item(d, 101));
    EXPECT_EQ(Hint(d), platform::LoadString(1032));
    for (const auto& c : cases) {
      EXPECT_EQ(Item(d, c.id)->GetWindowText(), c.text) << c.id;
      // The hint follows the focus, so the field must really receive it before the hint line is
      // read.
      testing::FocusTo(Item(d, c.id)->Widget());
      EXPECT_EQ(Hint(d), platform::LoadString(c.hint)) << c.id;
    }
    // A button without a hint must clear the line and not leave the last field's text standing.
    testing::FocusTo(Item(d, platform::IDOK)->Widget());
    EXPECT_EQ(Hint(d), "");
    for (int k = 0; k < PrinterFonts; ++k)
      faces.push_back(Item(d, FirstFaceName + k)->GetWindowText());
    // With the variable set the picture outlasts the test; otherwise it goes into the test's
    // temporary folder.
    const char* keep = std::getenv("VEROZ_REPORT_PNG_DIR");
    const QString png =
        keep != nullptr ? QString(keep) + "/printeroptions.png" : dir_.path() + "/d.png";
    EXPECT_TRUE(d.Widget()->grab().save(png));
    Click(d, platform::IDCANCEL);
  });
  EXPECT_EQ(RunPrinterOptions(nullptr), platform::IDCANCEL);
  EXPECT_FALSE(printer);  // and yet it opened
  EXPECT_EQ(faces, (std::vector<std::string>{"Arial", "Arial", "Arial", "Arial", "???"}));
}

TEST_F(PrinterOptionsTest, OkStoresTheEightNumbersAndSavesAllSettings) {
  model::SaveSettings();
  // Changed in memory alone. The dialog has no field for it, so finding "Campanus" in the profile
  // at the end shows that OK writes all settings and not just its own section.
  model::Settings.HouseSystem = 3;  // from the menu, not yet saved
  WhenShown<PrinterOptionsDialog>([](PrinterOptionsDialog& d) {
    // Several values sit at the edge of what is accepted: 5.5 for a margin passes here while 5.6
    // is refused in a later test, and a factor of 1.5 passes while 1.6 is refused.
    const std::pair<int, const char*> typed[] = {{101, "0.4"},  {102, "1.5"}, {103, "0"},
                                                 {104, "2.25"}, {105, "5.5"}, {106, "0.5"},
                                                 {107, "4.5"},  {108, "0"}};
    for (const auto& [id, text] : typed) testing::TypeInto(Item(d, id), text);
    Click(d, platform::IDOK);
  });
  EXPECT_EQ(RunPrinterOptions(nullptr), platform::IDOK);
  const model::SettingsRecord& s = model::Settings;
  EXPECT_DOUBLE_EQ(s.XFactor, 0.4);
  EXPECT_DOUBLE_EQ(s.YFactor, 1.5);
  EXPECT_DOUBLE_EQ(s.LMargin, 0);
  EXPECT_DOUBLE_EQ(s.RMargin, 2.25);
  EXPECT_DOUBLE_EQ(s.TMargin, 5.5);
  EXPECT_DOUBLE_EQ(s.BMargin, 0.5);
  EXPECT_DOUBLE_EQ(s.Head, 4.5);
  EXPECT_DOUBLE_EQ(s.Foot, 0);
  // The profile holds two decimals whatever was typed: 0.4 is stored as "0.40" and 0 as "0.00".
  const std::pair<const char*, const char*> saved[] = {
      {"XFactor", "0.40"}, {"YFactor", "1.50"}, {"LMargin", "0.00"}, {"RMargin", "2.25"},
      {"TMargin", "5.50"}, {"BMargin", "0.50"}, {"Head", "4.50"},    {"Foot", "0.00"}};
  for (const auto& [key, value] : saved) EXPECT_EQ(Saved(key), value) << key;
  EXPECT_EQ(model::ReadStringSetting("Astrology", "Houses", "", 20), "Campanus");
}

// The font dialog answers with another face, size and colour.
void AnswerFont(const char* family, int points, platform::COLORREF colour, int* asked = nullptr) {
  // Captures by copy because the dialog asks after this function has returned. The family and the
  // counter are still pointers, so what they point to must live until then.
  platform::SetFontDialogAnswer([=](QFont& font, platform::COLORREF& c) {
    if (asked != nullptr) ++*asked;
    font.setFamily(family);
    font.setPointSize(points);
    font.setBold(true);
    c = colour;
    return true;
  });
}

TEST_F(PrinterOptionsTest, AChosenFontAndColourGoToTheProfileOnOk) {
  model::SaveSettings();
  AnswerFont("DejaVu Serif", 12, model::ColorBlue);
  std::string face;
  WhenShown<PrinterOptionsDialog>([&](PrinterOptionsDialog& d) {
    Click(d, FirstFontButton + 2);  // "Text"
    face = Item(d, FirstFaceName + 2)->GetWindowText();
    Click(d, platform::IDOK);
  });
  EXPECT_EQ(RunPrinterOptions(nullptr), platform::IDOK);
  EXPECT_EQ(face, "DejaVu Serif");
  // Reads the settings back from the profile, so the checks below see what was stored and not what
  // the dialog left in memory.
  model::LoadSettings();
  const model::SettingsRecord& s = model::Settings;
  EXPECT_EQ(std::string(s.TextFont.lfFaceName.data()), "DejaVu Serif");
  // 12 * 120 / 72 = 20; the minus sign marks a character height, as usual in a LOGFONT.
  EXPECT_EQ(s.TextFont.lfHeight, -20);  // 12 points at 120 pixels per inch
  EXPECT_EQ(s.TextFont.lfWeight, 700);
  EXPECT_EQ(s.ColText, model::ColorBlue);
  EXPECT_EQ(std::string(s.HeadFont.lfFaceName.data()), "Arial");
}

TEST_F(PrinterOptionsTest, ChoosingAFontKeepsTheNumbersTyped) {
  AnswerFont("DejaVu Sans", 10, model::ColorRed);
  std::string x, margin;
  WhenShown<PrinterOptionsDialog>([&](PrinterOptionsDialog& d) {
    // Typed before the font is chosen: the point is that updating the dialog after the choice must
    // not put the old numbers back into the fields.
    testing::TypeInto(Item(d, 101), "0.75");
    testing::TypeInto(Item(d, 105), "2.5");
    Click(d, FirstFontButton);
    x = Item(d, 101)->GetWindowText();
    margin = Item(d, 105)->GetWindowText();
    Click(d, platform::IDOK);
  });
  EXPECT_EQ(RunPrinterOptions(nullptr), platform::IDOK);
  EXPECT_EQ(x, "0.75");
  EXPECT_EQ(margin, "2.5");
  EXPECT_DOUBLE_EQ(model::Settings.XFactor, 0.75);
  EXPECT_DOUBLE_EQ(model::Settings.TMargin, 2.5);
  EXPECT_EQ(model::Settings.ColHead, model::ColorRed);
}

TEST_F(PrinterOptionsTest, CancelRestoresTheOpeningSettingsFontsIncludedAndLeavesTheProfile) {
  model::SaveSettings();
  const auto before = ProfileBytes();
  // Changed since the last save: Cancel keeps it (a reload would lose it).
  model::Settings.HouseSystem = 4;
  // A full copy to compare with, since the dialog works on the global settings. The first way of
  // leaving must restore them, or the second would start from changed ones.
  const model::SettingsRecord opened = model::Settings;
  AnswerFont("DejaVu Serif", 20, model::ColorGreen);
  const std::function<void(PrinterOptionsDialog&)> leave[] = {
      [](PrinterOptionsDialog& d) { Click(d, platform::IDCANCEL); },
      [](PrinterOptionsDialog& d) { QTest::keyClick(d.Widget(), Qt::Key_Escape); },
  };
  for (const auto& how : leave) {
    WhenShown<PrinterOptionsDialog>([&how](PrinterOptionsDialog& d) {
      Click(d, FirstFontButton + 1);
      testing::TypeInto(Item(d, 103), "3");
      // 9 is above the largest margin accepted, so this also shows that a bad field does not hold
      // up Cancel or Escape.
      testing::TypeInto(Item(d, 104), "9");  // in error as well
      how(d);
    });
    EXPECT_EQ(RunPrinterOptions(nullptr), platform::IDCANCEL);
    EXPECT_EQ(model::Settings.HouseSystem, 4);
    EXPECT_EQ(model::FontText(model::Settings.TitleFont), model::FontText(opened.TitleFont));
    EXPECT_EQ(model::Settings.ColTitle, opened.ColTitle);
    EXPECT_DOUBLE_EQ(model::Settings.LMargin, opened.LMargin);
    EXPECT_EQ(ProfileBytes(), before);
  }
}

TEST_F(PrinterOptionsTest, OkRefusesAValueOutOfRangeOrMarginsThatLeaveNoRoomNamingTheField) {
  model::SaveSettings();
  const auto before = ProfileBytes();
  const struct {
    const char* name;
    std::vector<std::pair<int, const char*>> typed;
    int focused;
    const char* named;
  } cases[] = {
      {"a margin of 5.6 cm", {{106, "5.6"}}, 106, "\"Bottom Margin\""},
      {"a factor of 1.6", {{102, "1.6"}}, 102, "\"Y-Factor\""},
      {"no number", {{108, ""}}, 108, "\"Footline\""},
      {"too narrow", {{101, "0.5"}, {103, "5.5"}, {104, "4"}}, 103, "5 cm of width"},
      {"too narrow, the right margin the wider",
       {{101, "0.4"}, {103, "1"}, {104, "3"}},
       104,
       "\"Right Margin\""},
      {"too low", {{102, "0.5"}, {105, "4"}, {106, "5.5"}}, 106, "6 cm of height"},
  };
  // Margins can be valid one by one and still fail together: with an X-Factor of 0.4, margins of 1
  // and 3 are refused, while 0 and 2.25 pass in the OK test. The focus then goes to the wider
  // margin: 5.5 against 4 picks field 103, 1 against 3 picks 104.
  for (const auto& c : cases) {
    // Emptied for each case, so that the count of one below covers this case alone.
    boxes.clear();
    bool focused = false, open = false;
    WhenShown<PrinterOptionsDialog>([&](PrinterOptionsDialog& d) {
      for (const auto& [id, text] : c.typed) testing::TypeInto(Item(d, id), text);
      testing::FocusTo(Item(d, platform::IDOK)->Widget());  // a bad field takes it back
      testing::Settle();
      // Enter in the field last typed into stands for pressing OK.
      QTest::keyClick(Item(d, c.typed.back().first)->Widget(), Qt::Key_Return);
      testing::Settle();
      // Must be read before the Cancel below, which closes the dialog that the refusal left open.
      open = d.Widget()->isVisible();
      focused = platform::GetFocus() == Item(d, c.focused);
      Click(d, platform::IDCANCEL);
    });
    EXPECT_EQ(RunPrinterOptions(nullptr), platform::IDCANCEL) << c.name;
    EXPECT_TRUE(open) << c.name;
    EXPECT_TRUE(focused) << c.name;
    // Stops the test here if no box came, as boxes[0] is read next. Exactly one also means that
    // the focus changes did not raise a second message.
    ASSERT_EQ(boxes.size(), 1u) << c.name;
    EXPECT_NE(boxes[0].find(c.named), std::string::npos) << c.name << ": " << boxes[0];
    EXPECT_EQ(ProfileBytes(), before) << c.name;
  }
}

TEST_F(PrinterOptionsTest, SetUpWritesThePdfEntryAndHelpOpensItsPage) {
  // Set before the dialog runs, as the help page expected at the end is built from this name.
  HelpFileName = "Veroz.HLP";
  const std::string pdf = dir_.path().toStdString() + "/out.pdf";
  bool before = true, after = false;
  std::vector<std::string> choices;
  WhenShown<PrinterOptionsDialog>([&](PrinterOptionsDialog& d) {
    before = d.PrinterOk;
    // The setup dialog, once it is the modal one on top of this dialog.
    std::function<void()> answer = [&] {
      // Looks again every 10 ms until a modal widget other than this dialog, with a combo box in
      // it, is active. The function posts itself again by name, so it has to stay alive until the
      // setup dialog has been answered.
      QWidget* setup = QApplication::activeModalWidget();
      if (setup == nullptr || setup == d.Widget() || setup->findChildren<QComboBox*>().isEmpty()) {
        QTimer::singleShot(10, answer);
        return;
      }
      auto* printers = setup->findChildren<QComboBox*>().front();
      for (int i = 0; i < printers->count(); ++i)
        choices.push_back(printers->itemText(i).toStdString());
      // The last entry is taken, and the check on choices.back() confirms that it is the PDF one.
      printers->setCurrentIndex(printers->count() - 1);
      setup->findChildren<QLineEdit*>().front()->setText(QString::fromStdString(pdf));
      const char* keep = std::getenv("VEROZ_REPORT_PNG_DIR");
      EXPECT_TRUE(setup->grab().save(keep != nullptr ? QString(keep) + "/printersetup.png"
                                                     : dir_.path() + "/setup.png"));
      for (QPushButton* b : setup->findChildren<QPushButton*>())
        if (b->text() == "OK") b->click();
    };
    // Queued before the click, because the click does not return until the setup dialog is closed,
    // and that needs this answer.
    QTimer::singleShot(0, answer);
    Click(d, PrinterSetupButton);
    // Read after setup has closed, while this dialog is still open: the new printer must count at
    // once, without reopening.
    after = d.PrinterOk;
    Click(d, platform::IDHELP);
    Click(d, platform::IDCANCEL);
  });
  EXPECT_EQ(RunPrinterOptions(nullptr), platform::IDCANCEL);
  EXPECT_FALSE(before);
  EXPECT_TRUE(after);
  ASSERT_FALSE(choices.empty());
  EXPECT_EQ(choices.back(), "PDF file");
  char entry[512];
  platform::GetProfileString("windows", "device", "", entry, sizeof entry);
  // The entry has the form name, driver, port, with the path typed into the setup dialog as the
  // port.
  EXPECT_EQ(std::string(entry), "PDF file,PDF," + pdf);
  EXPECT_EQ(helpPages,
            std::vector<std::string>{platform::HelpPage("Veroz.HLP", platform::HELP_CONTEXT, 108)});
}

}  // namespace
}  // namespace app
