// The chart options dialog driven through its fields and buttons: the settings
// and hints shown, the ranges kept on leaving a field and on OK, OK storing and
// saving, Cancel restoring what the dialog opened with, and Cancel and Help
// working while a field holds a bad value.
#include "app/dialogs/chartoptions.h"

#include "app/dialogs/tests/optiondialogs.h"
#include "app/main/verozapp.h"
#include "model/houses.h"
#include "platform/base/profile.h"
#include "platform/ui/resources.h"

namespace app {
namespace {

using testing::WhenShown;

std::string Hint(ChartOptionsDialog& d) { return d.GetDlgItem(DialogHintLine)->GetWindowText(); }
platform::Window* Item(ChartOptionsDialog& d, int id) { return d.GetDlgItem(id); }
void Click(ChartOptionsDialog& d, int id) {
  QTest::mouseClick(Item(d, id)->Widget(), Qt::LeftButton);
}

using ChartOptionsTest = testing::OptionDialogTest;

// The callback is handed over before the dialog runs, because the modal run returns only once the
// dialog is closed; a callback that did not close it would leave the test hanging.
TEST_F(ChartOptionsTest, FieldsShowTheirSettingsAndTheirHintsWhileFocused) {
  // Hints are not unique to a field: 151 and 171 share 1063, and 161 and 181 share 1073, so a
  // right hint alone does not prove that the right field has the focus.
  const struct {
    int id;
    const char* text;
    unsigned hint;
  } cases[] = {
      {130, "80", 1038},    {131, "10", 1039},     {135, "30", 1043},    {151, "10000", 1063},
      {152, "13000", 1064}, {171, "10000", 1063},  {172, "10000", 1064}, {161, "3040", 1073},
      {181, "4200", 1073},  {191, "-0.300", 1059}, {192, "0.600", 1060}, {201, "-0.250", 1059},
      {195, "1.550", 1104}, {206, "1.090", 1105},  {197, "0.000", 1149}, {198, "-0.100", 1150},
      {199, "0.000", 1059}, {200, "0.800", 1060},
  };
  WhenShown<ChartOptionsDialog>([&](ChartOptionsDialog& d) {
    EXPECT_EQ(platform::GetFocus(), Item(d, 130));
    // One hint is compared as literal text. The loop takes its expected text from the string table
    // by number, which alone would not show a wrong entry in that table.
    EXPECT_EQ(Hint(d), "Linewidth Main-Circle");
    for (const auto& c : cases) {
      EXPECT_EQ(Item(d, c.id)->GetWindowText(), c.text) << c.id;
      testing::FocusTo(Item(d, c.id)->Widget());
      EXPECT_EQ(Hint(d), platform::LoadString(c.hint)) << c.id;
    }
    EXPECT_EQ(Item(d, 206 + 1), nullptr);  // no screen fields for the element offsets
    testing::FocusTo(Item(d, platform::IDOK)->Widget());
    EXPECT_EQ(Hint(d), "");
    Click(d, platform::IDCANCEL);
  });
  EXPECT_EQ(RunChartOptions(nullptr), platform::IDCANCEL);
}

TEST_F(ChartOptionsTest, AFieldOutsideItsRangeKeepsTheFocusWhenLeft) {
  // Where bad and good are neighbours they mark a limit: 20001 against 20000 is the top of field
  // 151, 0 against 1 the bottom of 130, -9.991 against -9.99 the bottom of 202. The empty text and
  // 1,5 are refused for their form, not their size.
  const struct {
    int id;
    const char* bad;
    const char* good;
  } cases[] = {
      {151, "20001", "20000"}, {171, "-1", "0"},    {130, "0", "1"},          {135, "201", "200"},
      {133, "", "5"},          {191, "10", "9.99"}, {202, "-9.991", "-9.99"}, {200, "1,5", "1.5"},
  };
  WhenShown<ChartOptionsDialog>([&](ChartOptionsDialog& d) {
    for (const auto& c : cases) {
      testing::TypeInto(Item(d, c.id), c.bad);
      testing::FocusTo(Item(d, platform::IDOK)->Widget());
      // The focus is read after Settle, so the check sees where it comes to rest and not where the
      // move first put it.
      testing::Settle();
      EXPECT_EQ(platform::GetFocus(), Item(d, c.id)) << c.bad;
      testing::TypeInto(Item(d, c.id), c.good);
      testing::FocusTo(Item(d, platform::IDOK)->Widget());
      testing::Settle();
      EXPECT_EQ(platform::GetFocus(), Item(d, platform::IDOK)) << c.good;
      EXPECT_EQ(Hint(d), "") << c.good;
    }
    Click(d, platform::IDCANCEL);
  });
  RunChartOptions(nullptr);
}

// Enter presses OK without leaving the field; a click on Cancel or Help takes
// its time, during which a field that takes the focus back would swallow it.
TEST_F(ChartOptionsTest, EnterOnABadValueKeepsTheDialogAndCancelAndHelpStillWork) {
  // Saving first gives the profile a known content, so equal bytes at the end mean that neither
  // the refused OK nor Cancel changed it.
  model::SaveSettings();
  const auto before = ProfileBytes();
  const model::SettingsRecord opened = model::Settings;
  HelpFileName = "Veroz.HLP";
  // Both start false, so a callback that never ran fails the test; the second refusal is and-ed
  // in, so both refusals must hold.
  bool open = false, focused = false;
  std::string hint;
  WhenShown<ChartOptionsDialog>([&](ChartOptionsDialog& d) {
    testing::TypeInto(Item(d, 151), "21000");
    QTest::keyClick(Item(d, 151)->Widget(), Qt::Key_Return);
    testing::Settle();
    open = d.Widget()->isVisible();
    focused = platform::GetFocus() == Item(d, 151);
    hint = Hint(d);
    // A click on OK is refused the same way.
    testing::ClickSlowly(Item(d, platform::IDOK));
    open = open && d.Widget()->isVisible();
    focused = focused && platform::GetFocus() == Item(d, 151);
    testing::ClickSlowly(Item(d, platform::IDHELP));
    // Field 151 still holds 21000 here, so Help and Cancel must get through while its check would
    // fail.
    testing::ClickSlowly(Item(d, platform::IDCANCEL));
  });
  EXPECT_EQ(RunChartOptions(nullptr), platform::IDCANCEL);
  EXPECT_TRUE(open);
  EXPECT_TRUE(focused);
  EXPECT_EQ(hint, platform::LoadString(1063));
  EXPECT_EQ(helpPages,
            std::vector<std::string>{platform::HelpPage("Veroz.HLP", platform::HELP_CONTEXT, 126)});
  EXPECT_EQ(model::Settings.Geometry[0].CenterX, opened.Geometry[0].CenterX);
  EXPECT_EQ(ProfileBytes(), before);
}

TEST_F(ChartOptionsTest, OkRefusesAValueFromTheProfileOutsideItsRange) {
  // Written to the profile and loaded, the 0 reaches field 135 without being typed. The focus
  // starts in 130, so no check on leaving 135 runs and the refusal has to come from OK itself.
  model::WriteIntSetting("Chart Options", "ThickHouse", 0);
  model::LoadSettings();
  const auto before = ProfileBytes();
  bool focused = false;
  std::string hint;
  WhenShown<ChartOptionsDialog>([&](ChartOptionsDialog& d) {
    Click(d, platform::IDOK);
    testing::Settle();
    focused = platform::GetFocus() == Item(d, 135);
    hint = Hint(d);
    testing::TypeInto(Item(d, 135), "25");
    Click(d, platform::IDOK);
  });
  EXPECT_EQ(RunChartOptions(nullptr), platform::IDOK);
  EXPECT_TRUE(focused);
  EXPECT_EQ(hint, "Linewidth Houses");
  EXPECT_EQ(model::Settings.ThickHouse, 25);
  EXPECT_NE(ProfileBytes(), before);
}

TEST_F(ChartOptionsTest, OkStoresEveryFieldAndSavesAllSettings) {
  model::SaveSettings();
  model::Settings.HouseSystem = model::HouseVehlow;  // from the menu, not yet saved
  WhenShown<ChartOptionsDialog>([](ChartOptionsDialog& d) {
    testing::TypeInto(Item(d, 151), "12345");
    testing::TypeInto(Item(d, 181), "4000");
    testing::TypeInto(Item(d, 132), "7");
    testing::TypeInto(Item(d, 195), "1.5");
    testing::TypeInto(Item(d, 200), "-2.25");
    testing::TypeInto(Item(d, 204), "9.99");
    Click(d, platform::IDOK);
  });
  EXPECT_EQ(RunChartOptions(nullptr), platform::IDOK);
  const model::SettingsRecord& s = model::Settings;
  EXPECT_EQ(s.Geometry[0].CenterX, 12345);
  EXPECT_EQ(s.Geometry[1].CircleAspect, 4000);
  EXPECT_EQ(s.MainAspect, 7);
  EXPECT_DOUBLE_EQ(s.AspXOfs[0], 1.5);
  EXPECT_DOUBLE_EQ(s.ElePlanetYOfs[0], -2.25);
  EXPECT_DOUBLE_EQ(s.SignYOfs[1], 9.99);
  // Its field was not touched, so OK must write back the value it was filled with.
  EXPECT_EQ(s.ThickCircle, 80);
  // For these settings index 0 is saved under the Printer keys and index 1 under the Screen keys.
  // Offsets are written with two decimals, so 1.5 comes back as 1.50, while whole numbers stay
  // plain.
  const struct {
    const char* key;
    const char* value;
  } saved[] = {
      {"PrinterCenterX", "12345"}, {"ScreenCircleAspect", "4000"},    {"MainAspect", "7"},
      {"AspXOfsPrinter", "1.50"},  {"ElePlanetYOfsPrinter", "-2.25"}, {"SignYOfsScreen", "9.99"},
  };
  for (const auto& k : saved)
    EXPECT_EQ(model::ReadStringSetting("Chart Options", k.key, "", 20), k.value) << k.key;
  EXPECT_EQ(model::ReadStringSetting("Astrology", "Houses", "", 20), "Vehlow");
}

// The fields show offsets with three decimals and the profile holds two, so equal bytes show that
// the trip through the field texts loses nothing that is saved.
TEST_F(ChartOptionsTest, OkWithoutChangesRewritesTheProfileByteForByte) {
  model::SaveSettings();
  const auto before = ProfileBytes();
  // Without this, two reads of a missing profile would compare equal and the test would pass for
  // nothing.
  ASSERT_TRUE(before.has_value());
  WhenShown<ChartOptionsDialog>([](ChartOptionsDialog& d) { Click(d, platform::IDOK); });
  EXPECT_EQ(RunChartOptions(nullptr), platform::IDOK);
  EXPECT_EQ(ProfileBytes(), before);
}

TEST_F(ChartOptionsTest, CancelRestoresTheOpeningSettingsAndLeavesTheProfile) {
  model::SaveSettings();
  const auto before = ProfileBytes();
  // Chosen from the menu and the aspect tool window since the last save.
  model::Settings.HouseSystem = model::HouseRegiomontanus;
  model::Settings.AspectSwitches[7] = true;
  const model::SettingsRecord opened = model::Settings;
  const std::function<void(ChartOptionsDialog&)> leave[] = {
      [](ChartOptionsDialog& d) { Click(d, platform::IDCANCEL); },
      [](ChartOptionsDialog& d) { QTest::keyClick(d.Widget(), Qt::Key_Escape); },
      [](ChartOptionsDialog& d) { d.Widget()->close(); },
  };
  // The three ways run in turn on the same settings, so a later round also relies on the one
  // before having restored them.
  for (const auto& how : leave) {
    WhenShown<ChartOptionsDialog>([&how](ChartOptionsDialog& d) {
      testing::TypeInto(Item(d, 176), "5000");
      testing::TypeInto(Item(d, 131), "500");  // in error as well
      how(d);
    });
    EXPECT_EQ(RunChartOptions(nullptr), platform::IDCANCEL);
    EXPECT_EQ(model::Settings.HouseSystem, model::HouseRegiomontanus);
    EXPECT_TRUE(model::Settings.AspectSwitches[7]);
    EXPECT_EQ(model::Settings.Geometry[1].CircleOutSide, opened.Geometry[1].CircleOutSide);
    EXPECT_EQ(model::Settings.ThinCircle, opened.ThinCircle);
    EXPECT_EQ(ProfileBytes(), before);
  }
}

TEST_F(ChartOptionsTest, OffsetsReadAPointWhateverTheRegionalDecimalSign) {
  // With a comma as decimal sign and a point for thousands, a regional reading of -1.25 would give
  // -125; the test expects -1.25.
  platform::WriteProfileString("intl", "sDecimal", ",");
  platform::WriteProfileString("intl", "sThousand", ".");
  const std::string winIni = platform::ProgramDirectory() + "WIN.INI";
  const auto regional = testing::FileBytes(winIni);
  std::optional<std::string> whileOpen;
  std::string shown;
  WhenShown<ChartOptionsDialog>([&](ChartOptionsDialog& d) {
    // Read once while the dialog is open and once after it, so that even a temporary change of the
    // regional signs would show.
    whileOpen = testing::FileBytes(winIni);
    shown = Item(d, 191)->GetWindowText();
    testing::TypeInto(Item(d, 191), "-1.25");
    Click(d, platform::IDOK);
  });
  EXPECT_EQ(RunChartOptions(nullptr), platform::IDOK);
  EXPECT_EQ(shown, "-0.300");
  EXPECT_DOUBLE_EQ(model::Settings.PlanetXOfs[0], -1.25);
  EXPECT_EQ(whileOpen, regional);
  EXPECT_EQ(testing::FileBytes(winIni), regional);
}

}  // namespace
}  // namespace app
