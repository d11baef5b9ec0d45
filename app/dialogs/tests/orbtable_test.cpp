// The orb table dialog driven through its fields and buttons: the table shown,
// OK storing and saving it with one decimal, Cancel leaving settings and profile
// alone, the refusal of an orb the profile cannot keep, and the fields' own
// number format.
#include "app/dialogs/orbtable.h"

#include "app/dialogs/tests/optiondialogs.h"
#include "app/main/verozapp.h"
#include "model/conversions.h"
#include "platform/base/profile.h"

namespace app {
namespace {

using testing::OptionDialogTest;
using testing::WhenShown;

// Reads what the field displays, not the setting behind it. Planets run from 0 to 10 and aspects
// from 1 to 11 in these tests.
std::string Text(OrbTableDialog& d, int planet, int aspect) {
  return d.OrbFields[static_cast<std::size_t>(planet)][static_cast<std::size_t>(aspect)]
      ->GetWindowText();
}

FloatEdit* Field(OrbTableDialog& d, int planet, int aspect) {
  return d.OrbFields[static_cast<std::size_t>(planet)][static_cast<std::size_t>(aspect)];
}

// Reads the stored orb, so a test can tell a value that is merely typed from one that OK has taken
// over. The kind is the same number that RunOrbTable receives.
double Orb(int kind, int planet, int aspect) {
  return model::Settings.Orbs[static_cast<std::size_t>(kind)][static_cast<std::size_t>(planet)]
                             [static_cast<std::size_t>(aspect)];
}

void Click(OrbTableDialog& d, int id) {
  QTest::mouseClick(d.GetDlgItem(id)->Widget(), Qt::LeftButton);
}

using OrbTableTest = OptionDialogTest;

TEST_F(OrbTableTest, WithoutAProfileTheTablesShowTheirDefaults) {
  std::vector<std::string> transit, natalSun, natalNode;
  // The action has to be queued before RunOrbTable, which does not return until the dialog ends.
  // It runs within that call, so capturing the local vectors by reference is sound.
  WhenShown<OrbTableDialog>([&](OrbTableDialog& d) {
    // 11 planets by 11 aspects give the 121 texts compared below.
    for (int planet = 0; planet <= 10; ++planet)
      for (int aspect = 1; aspect <= 11; ++aspect) transit.push_back(Text(d, planet, aspect));
    // Qt and the platform layer each keep their own idea of the focus; both must name the first
    // field.
    EXPECT_EQ(d.Widget()->focusWidget(), Field(d, 0, 1)->Widget());
    EXPECT_EQ(platform::GetFocus(), Field(d, 0, 1));
    EXPECT_EQ(d.GetWindowText(), "Table of Orbs");
    Click(d, platform::IDCANCEL);
  });
  EXPECT_EQ(RunOrbTable(nullptr, 2), platform::IDCANCEL);
  EXPECT_EQ(transit, std::vector<std::string>(121, "1.5"));

  WhenShown<OrbTableDialog>([&](OrbTableDialog& d) {
    for (int aspect = 1; aspect <= 11; ++aspect) {
      natalSun.push_back(Text(d, 0, aspect));
      natalNode.push_back(Text(d, 10, aspect));
    }
    Click(d, platform::IDCANCEL);
  });
  RunOrbTable(nullptr, 1);
  EXPECT_EQ(natalSun, (std::vector<std::string>{"9.0", "9.0", "6.0", "8.0", "5.0", "3.0", "5.0",
                                                "3.0", "3.0", "2.0", "2.0"}));
  // An orb may be negative, and the field shows its sign.
  EXPECT_EQ(natalNode.front(), "-5.0");
  // Nothing was saved, so there is still no profile.
  EXPECT_FALSE(ProfileBytes().has_value());
}

TEST_F(OrbTableTest, OkStoresTheGridWithOneDecimalAndSavesAllSettings) {
  model::SaveSettings();
  // This change exists only in memory. It reaches the profile only if OK saves all the settings
  // and not just the orbs, which the Houses entry below shows.
  model::Settings.HouseSystem = 3;  // chosen from the menu since the last save
  WhenShown<OrbTableDialog>([](OrbTableDialog& d) {
    // Rounding to one decimal makes this 2.4; the -0.04 on the next line becomes zero. 30 is the
    // largest orb accepted and stays as it is.
    testing::TypeInto(Field(d, 0, 4), "2.37");    // Sun, trine
    testing::TypeInto(Field(d, 9, 11), "-0.04");  // Pluto, biquintile
    testing::TypeInto(Field(d, 4, 1), "30");      // Mars, conjunction: the edge
    Click(d, platform::IDOK);
  });
  EXPECT_EQ(RunOrbTable(nullptr, 1), platform::IDOK);
  // The expected value takes the same way through Real6, because 2.4 after that conversion need
  // not equal the double 2.4.
  EXPECT_DOUBLE_EQ(Orb(1, 0, 4), double(model::Real6(2.4)));
  // The comparison treats 0.0 and -0.0 as equal, so the sign left from rounding -0.04 does not
  // matter.
  EXPECT_DOUBLE_EQ(Orb(1, 9, 11), 0.0);
  EXPECT_DOUBLE_EQ(Orb(1, 4, 1), 30.0);
  EXPECT_DOUBLE_EQ(Orb(1, 0, 1), 9.0);
  // One entry holds a planet's whole row, aspects 1 to 11 in order. The fourth number is the trine
  // typed above; the others are the defaults.
  EXPECT_EQ(model::ReadStringSetting("OrbRadi", "SUN", "", 80),
            "9.0,9.0,6.0,2.4,5.0,3.0,5.0,3.0,3.0,2.0,2.0");
  EXPECT_EQ(model::ReadStringSetting("Astrology", "Houses", "", 20), "Campanus");

  // What OK wrote is what the next start reads back.
  const model::SettingsRecord shown = model::Settings;
  // Taken before the settings are loaded again, so that the save below can be compared with what
  // OK itself wrote.
  const auto saved = ProfileBytes();
  model::LoadSettings();
  // Equal tables here mean that the stored orbs were already rounded as the file has them; an
  // unrounded 2.37 in memory would come back as 2.4.
  EXPECT_EQ(model::Settings.Orbs, shown.Orbs);
  model::SaveSettings();
  EXPECT_EQ(ProfileBytes(), saved);
}

TEST_F(OrbTableTest, OkWithoutChangesRewritesTheProfileByteForByte) {
  model::SaveSettings();
  const auto before = ProfileBytes();
  // Without this check two missing files would compare as equal and the test would pass without a
  // profile.
  ASSERT_TRUE(before.has_value());
  WhenShown<OrbTableDialog>([](OrbTableDialog& d) { Click(d, platform::IDOK); });
  EXPECT_EQ(RunOrbTable(nullptr, 3), platform::IDOK);
  EXPECT_EQ(ProfileBytes(), before);
}

TEST_F(OrbTableTest, CancelEscapeAndTheCloseBoxStoreNothing) {
  model::SaveSettings();
  const auto before = ProfileBytes();
  const model::OrbTable orbs = model::Settings.Orbs;
  const std::function<void(OrbTableDialog&)> leave[] = {
      [](OrbTableDialog& d) { Click(d, platform::IDCANCEL); },
      [](OrbTableDialog& d) { QTest::keyClick(d.Widget(), Qt::Key_Escape); },
      [](OrbTableDialog& d) { d.Widget()->close(); },
  };
  for (const auto& how : leave) {
    WhenShown<OrbTableDialog>([&how](OrbTableDialog& d) {
      // 7.5 is a valid orb, so it is the way of leaving, and not a refusal, that keeps it out of
      // the settings.
      testing::TypeInto(Field(d, 1, 2), "7.5");
      how(d);
    });
    EXPECT_EQ(RunOrbTable(nullptr, 1), platform::IDCANCEL);
    EXPECT_EQ(model::Settings.Orbs, orbs);
    EXPECT_EQ(ProfileBytes(), before);
  }
}

TEST_F(OrbTableTest, OkRefusesAnOrbTheProfileCannotKeepAndNamesItsField) {
  model::SaveSettings();
  const auto before = ProfileBytes();
  const model::OrbTable orbs = model::Settings.Orbs;
  // The first two lie outside -30.0 to 30.0. The rest are no numbers here: a comma is not taken as
  // the decimal sign, and a second sign or point is not ignored.
  for (const char* typed : {"30.1", "-30.5", "", "1,5", "--2", "1.2.3"}) {
    boxes.clear();
    bool focused = false;
    WhenShown<OrbTableDialog>([&](OrbTableDialog& d) {
      // The good value comes first in the grid, so it would be stored if OK copied field by field
      // and stopped at the bad one. The unchanged orbs below show that all fields are checked
      // before one is stored.
      testing::TypeInto(Field(d, 0, 2), "4.5");  // a good change before the bad one
      testing::TypeInto(Field(d, 1, 3), typed);  // Moon, square
      QTest::keyClick(Field(d, 1, 3)->Widget(), Qt::Key_Return);  // the default button, OK
      testing::Settle();
      // The focus is read while the dialog is still open, after the message box has been answered
      // and the queue has run.
      focused = platform::GetFocus() == Field(d, 1, 3);
      // Still open, and Cancel still works.
      Click(d, platform::IDCANCEL);
    });
    // The result is that of the Cancel click, which shows that Return did not close the dialog.
    EXPECT_EQ(RunOrbTable(nullptr, 1), platform::IDCANCEL) << typed;
    EXPECT_TRUE(focused) << typed;
    ASSERT_EQ(boxes.size(), 1u) << typed;
    EXPECT_EQ(boxes[0],
              "Table of Orbs: Moon, Square:\nPlease enter an orb from -30.0 to 30.0 degrees.")
        << typed;
    EXPECT_EQ(model::Settings.Orbs, orbs) << typed;
    EXPECT_EQ(ProfileBytes(), before) << typed;
  }
}

TEST_F(OrbTableTest, FieldsReadAPointWhateverTheRegionalDecimalSign) {
  // Swaps the usual signs: a comma for decimals and a point for thousands. Read by these rules,
  // "12.5" would not be twelve and a half.
  platform::WriteProfileString("intl", "sDecimal", ",");
  platform::WriteProfileString("intl", "sThousand", ".");
  const std::string winIni = platform::ProgramDirectory() + "WIN.INI";
  const auto regional = testing::FileBytes(winIni);
  // The file has to exist, or the comparisons below would hold between two missing files.
  ASSERT_TRUE(regional.has_value());
  std::string shown;
  std::optional<std::string> regionalWhileOpen;
  WhenShown<OrbTableDialog>([&](OrbTableDialog& d) {
    shown = Text(d, 0, 5);
    // Read once with the dialog open and again after it, so a change that is undone on closing
    // would be noticed too.
    regionalWhileOpen = testing::FileBytes(winIni);
    testing::TypeInto(Field(d, 0, 5), "12.5");
    Click(d, platform::IDOK);
  });
  EXPECT_EQ(RunOrbTable(nullptr, 4), platform::IDOK);
  EXPECT_EQ(shown, "4.0");
  EXPECT_DOUBLE_EQ(Orb(4, 0, 5), 12.5);
  EXPECT_EQ(regionalWhileOpen, regional);
  EXPECT_EQ(testing::FileBytes(winIni), regional);
}

TEST_F(OrbTableTest, HelpOpensItsPageAndAKindOutsideTheTablesShowsNothing) {
  // The help page asked for below is formed from this name and the context number 109.
  HelpFileName = "Veroz.HLP";
  WhenShown<OrbTableDialog>([](OrbTableDialog& d) {
    Click(d, platform::IDHELP);
    Click(d, platform::IDCANCEL);
  });
  RunOrbTable(nullptr, 2);
  EXPECT_EQ(helpPages,
            std::vector<std::string>{platform::HelpPage("Veroz.HLP", platform::HELP_CONTEXT, 109)});
  int missed = 0;
  // 0 and 5 lie just outside the kinds 1 to 4 that the other tests open.
  for (const std::uint8_t kind : {std::uint8_t{0}, std::uint8_t{5}}) {
    // With no dialog to act on, the action does not run and the counter goes up instead, once for
    // each kind.
    WhenShown<OrbTableDialog>([](OrbTableDialog& d) { d.EndDialog(platform::IDOK); }, &missed);
    EXPECT_EQ(RunOrbTable(nullptr, kind), -1);
    // RunOrbTable returns at once here, so the queued action has not run yet. Settle lets it fire
    // and count; otherwise it would be left waiting for the next dialog.
    testing::Settle();
  }
  EXPECT_EQ(missed, 2);
  EXPECT_FALSE(ProfileBytes().has_value());
}

}  // namespace
}  // namespace app
