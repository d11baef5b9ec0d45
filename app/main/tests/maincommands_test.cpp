// The main window's commands reaching their targets: dialogs, reports and
// operations recorded through the command targets, on the record files of a data
// folder with real chart windows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>

#include <optional>
#include <string>
#include <vector>

#include "app/charts/chartwindow.h"
#include "app/main/maincommands.h"
#include "app/main/mainwindow.h"
#include "app/lists/recordlookup.h"
#include "app/main/tests/mainwindow_fixture.h"
#include "engine/dbinterface.h"
#include "model/persons.h"
#include "model/places.h"
#include "model/settings.h"
#include "model/texts.h"
#include "platform/base/profile.h"
#include "platform/ui/help.h"
#include "platform/ui/messagebox.h"

namespace app {
namespace {

using platform::WM_COMMAND;
using platform::WPARAM;

class MainCommandsTest : public testing::MainWindowWithCharts {
 protected:
  // The engine must be initialised before the births are stored, and the targets are replaced
  // before the window starts, so that no command can reach a real dialog.
  void SetUp() override {
    MainWindowWithCharts::SetUp();
    kept_ = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir_.path()));
    engine::DbInit(0, 1 << 22, 0);
    ASSERT_TRUE(engine::DbOk);
    // Birth dates are given as year, month, day, while KitDate takes day, month, year.
    testing::StoreBirth("Muster, Anna", "Zuerich", 1966, 3, 2);
    testing::StoreBirth("Muster, Hans", "Bern", 1964, 7, 21);
    // Hans lives in Zuerich.
    model::PersonRecord hans;
    ASSERT_TRUE(LookUpPerson("Muster, Hans", hans));
    // The residence differs from the birthplace Bern on purpose: a transit dialog that proposes
    // Zuerich can only have taken it from the residence.
    hans.Residence.Assign("Zuerich");
    model::OpenPersonFile();
    model::StorePerson(hans);
    model::ClosePersonFile();
    saved_ = Targets();
    Targets() = Recording();
    // Only the part after the last slash is noted, so expectations do not depend on the folder.
    // For a page without a slash, rfind gives npos, and npos + 1 wraps to 0, which keeps the whole
    // string.
    platform::SetHelpViewer([this](const std::string& page) {
      Note("WinHelp " + page.substr(page.rfind('/') + 1));
      return true;
    });
    StartMainWindow(RecordFileChartRecords());
  }
  // The window goes first, while its targets and the open engine are still there. The lambdas in
  // Targets() and in the help viewer hold a pointer to this fixture and must be gone before it is.
  void TearDown() override {
    platform::DestroyWindow(main);
    main = nullptr;
    Targets() = saved_;
    platform::SetHelpViewer({});
    model::ClosePersonFile();
    model::ClosePlaceFile();
    engine::DbExit();
    // Reorganising leaves this flag false, as the tests below check, so it is set again for the
    // next test.
    engine::IndexEmptyKeys = true;
    model::PersonBuffer = model::PersonRecord{};
    model::PlaceBuffer = model::PlaceRecord{};
    model::LoadSettings();
    QDir::setCurrent(kept_);
    MainWindowWithCharts::TearDown();
  }

  // Each call of a target is noted, with " busy" while the main window is not Ready.
  void Note(const std::string& call) {
    // main is null before the window starts and after TearDown has destroyed it; the suffix is
    // then left out instead of reading Ready.
    calls.push_back(call + (main != nullptr && !main->Ready ? " busy" : ""));
  }
  // Builds the recording targets. Names, place and date arrive by reference, so a lambda hands
  // back a choice by assigning to them, as a real dialog would. Each entry is noted before the
  // assignment and so shows what the window proposed, not what was chosen.
  CommandTargets Recording() {
    using Name = CommandTargets::Name;
    CommandTargets t;
    t.RunPersonDialog = [this](platform::Window*, Name& n) { Note("RunPersonDialog " + n.Str()); };
    t.RunPlaceDialog = [this](platform::Window*, Name& n) { Note("RunPlaceDialog " + n.Str()); };
    t.RunRadixDialog = [this](platform::Window*, Name& n) {
      Note("RunRadixDialog " + n.Str());
      // The choice is written even when answer is false. A cancelled dialog may thus have changed
      // its name, and the window must still make no chart.
      if (chosen) n.Assign(*chosen);
      return answer;
    };
    t.RunTransitDialog = [this](platform::Window*, Name& n, Name& place, platform::KitDate& d) {
      Note("RunTransitDialog " + n.Str() + " / " + place.Str() + " / " + std::to_string(d.Year));
      // Overwrites the date on Cancel too. The year 2026 differs from the 2000 that the tests
      // start with, which shows whether the chosen date was kept.
      d = platform::KitDate{24, 12, 2026};
      return answer;
    };
    t.RunPartnerDialog = [this](platform::Window*, Name& him, Name& her) {
      Note("RunPartnerDialog " + him.Str() + " / " + her.Str());
      if (chosen) her.Assign(*chosen);
      return answer;
    };
    t.RunOrbTable = [this](platform::Window*, std::uint8_t kind) {
      Note("RunOrbTable " + std::to_string(kind));
    };
    t.RunPrinterOptions = [this](platform::Window*) { Note("RunPrinterOptions"); };
    t.RunChartOptions = [this](platform::Window*) { Note("RunChartOptions"); };
    t.RunColorsDialog = [this](platform::Window*) { Note("RunColorsDialog"); };
    t.RunNatalPrintDialog = [this](platform::Window*, const std::string& n1) {
      Note("RunNatalPrintDialog " + n1);
      return printAnswer;
    };
    t.RunTransitPrintDialog = [this](platform::Window*, const std::string& n1,
                                     const std::string& n2) {
      Note("RunTransitPrintDialog " + n1 + " / " + n2);
      return printAnswer;
    };
    t.RunSynastryPrintDialog = [this](platform::Window*, const std::string& n1,
                                      const std::string& n2) {
      Note("RunSynastryPrintDialog " + n1 + " / " + n2);
      return printAnswer;
    };
    // Makes one recorder per report. An entry such as "PrintNatalChart 1 slot 1" holds the chart's
    // own number and then the slot passed in; " other owner" appears if the report was not given
    // the main window as its owner.
    auto report = [this](const char* name) {
      return [this, name](platform::Window* owner, ChartWindow& chart, int& slot) {
        Note(std::string(name) + " " + std::to_string(chart.ChartNumber()) + " slot " +
             std::to_string(slot) + (owner == main ? "" : " other owner"));
      };
    };
    t.PrintNatalChart = report("PrintNatalChart");
    t.PrintTransitChart = report("PrintTransitChart");
    t.PrintSynastryChart = report("PrintSynastryChart");
    t.ImportAdditionalPlaces = [this](platform::Window*) {
      Note("ImportAdditionalPlaces");
      // Runs inside the target, while the window is still carrying out the import command, so a
      // test can act in the middle of a long operation.
      if (duringImport) duringImport();
    };
    // The entry also records state that is visible only during the run: whether a record file is
    // still open and whether empty keys are being indexed. The suffixes come in a fixed order,
    // with " busy" from Note() last. The result is false only for the file named in
    // reorganizeFails.
    t.RunReorganize = [this](platform::Window*, const std::string& name, std::int32_t recLen,
                             std::uint16_t keys, const engine::KeyDescription& descr,
                             engine::KeyFunc, bool variable, bool turbo) {
      Note("RunReorganize " + name + " " + std::to_string(recLen) + " keys " +
           std::to_string(keys) + " of " + std::to_string(descr[0].KeyLength) +
           (variable ? " variable" : " fixed") + (turbo ? " turbo" : "") +
           (model::PersonFileOpen || model::PlaceFileOpen || model::TextFileOpen ? " files open"
                                                                                 : "") +
           (engine::IndexEmptyKeys ? " empty keys indexed" : ""));
      return name != reorganizeFails;
    };
    return t;
  }

  // SendMessage returns after the command has been handled; the events it left in the queue are
  // then processed, so that checks see the settled state.
  void Command(int id) {
    platform::SendMessage(main, WM_COMMAND, static_cast<WPARAM>(id), 0);
    QApplication::processEvents();
  }
  // A chart of the kind made directly, the current one; returns its slot.
  int Open(int kind) {
    // The second name depends on the kind: the partner for a synastry, the place for a transit,
    // nothing for a natal chart.
    const char* second = kind == ChartSynastry  ? "Muster, Anna"
                         : kind == ChartTransit ? "Zuerich"
                                                : "";
    return main->OpenChart(static_cast<std::uint8_t>(kind), "Muster, Hans", second,
                           platform::KitDate{1, 1, 2000}, false);
  }
  void CloseCharts() {
    // Slots count from 1 to ChartSlotCount inclusive.
    for (int slot = 1; slot <= ChartSlotCount; ++slot)
      platform::DestroyWindow(main->ChartSlots[slot]);
  }
  // The person and the birthplace of Hans in the buffers, as after choosing him.
  static void ChooseHans() {
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(LookUpPerson("Muster, Hans", model::PersonBuffer));
    ASSERT_TRUE(LookUpPlace("Bern", model::PlaceBuffer));
  }

  // Entries in the order of the calls. Tests clear it before the command they look at, since
  // earlier commands add to it as well.
  std::vector<std::string> calls;
  // What the choosing dialogs return: true for OK, false for Cancel.
  bool answer = true;
  int printAnswer = platform::IDOK;
  // The name a choosing dialog hands back; without a value the proposed name stays as it was.
  std::optional<std::string> chosen;
  std::function<void()> duringImport;
  std::string reorganizeFails;  // the file whose reorganisation fails
  CommandTargets saved_;
  QString kept_;
};

// Each row gives a command, the chart open before it and its visible effects. CmdOrbsCurrent takes
// the orb table from the current chart: 1 for natal or no chart, 2 for transit, 3 for synastry.
// The other orb commands have a fixed table, so CmdOrbsNatal gives 1 even with a synastry chart
// open.
TEST_F(MainCommandsTest, EveryCommandReachesItsTarget) {
  HelpFileName = "Veroz.HLP";
  constexpr int None = -1;
  struct Case {
    int command;
    int chart;  // the kind of a chart open before, None for no chart
    std::vector<std::string> calls;
    bool recomputes = false;    // the data sets of the data windows are made anew
    bool rebuilds = false;      // the current chart is built anew in its slot
    const char* box = nullptr;  // the text of the message box shown
  } cases[] = {
      {CmdRecordPersons, None, {"RunPersonDialog Muster, Hans"}, true},
      {CmdRecordPlaces, None, {"RunPlaceDialog "}},
      {CmdOrbsCurrent, None, {"RunOrbTable 1"}, true},
      {CmdOrbsCurrent, ChartRadix, {"RunOrbTable 1"}, true},
      {CmdOrbsCurrent, ChartTransit, {"RunOrbTable 2"}, true},
      {CmdOrbsCurrent, ChartSynastry, {"RunOrbTable 3"}, true},
      {CmdOrbsNatal, ChartSynastry, {"RunOrbTable 1"}, true},
      {CmdOrbsTransit, None, {"RunOrbTable 2"}, true},
      {CmdOrbsSynastry, None, {"RunOrbTable 3"}, true},
      {CmdPrinterOptions, None, {"RunPrinterOptions"}, true},
      {CmdChartOptions, ChartRadix, {"RunChartOptions"}, false, true},
      {CmdChartOptions, None, {"RunChartOptions"}},
      {CmdColors, ChartSynastry, {"RunColorsDialog"}, false, true},
      {CmdImportPlaces, None, {"ImportAdditionalPlaces busy"}},
      {CmdPrint,
       ChartRadix,
       {"RunNatalPrintDialog Muster, Hans busy", "PrintNatalChart 1 slot 1 busy"}},
      {CmdPrint,
       ChartTransit,
       {"RunTransitPrintDialog Muster, Hans / Transit busy", "PrintTransitChart 1 slot 1 busy"}},
      {CmdPrint,
       ChartSynastry,
       {"RunSynastryPrintDialog Muster, Hans / Muster, Anna busy",
        "PrintSynastryChart 1 slot 1 busy"}},
      {CmdHelp, None, {"WinHelp index.html"}},
      {CmdExchangeFile, ChartRadix, {}},
      {CmdComposite,
       None,
       {},
       false,
       false,
       "Composites are not yet implemented in this version 2.0!"},
      {CmdEditText,
       ChartRadix,
       {},
       false,
       false,
       "The editing of the Texts will be implemented in the Professional Version 2.1!"},
      {CmdOutputFile,
       None,
       {},
       false,
       false,
       "The output of the Horoscope-Chart into a file will be implemented in the professional "
       "Version 2.1!"},
  };
  for (const Case& c : cases) {
    const std::string label = std::to_string(c.command) + " chart " + std::to_string(c.chart);
    CloseCharts();
    if (c.chart != None) {
      ASSERT_EQ(Open(c.chart), 1) << label;
    }
    // A rebuilt chart sits in the same slot and could even get the same address, so the serial
    // number is compared, not the pointer.
    const std::uint64_t chartBefore = Chart(1) != nullptr ? Chart(1)->Serial() : 0;
    ChooseHans();
    // Emptied so that a data set found after the command must have been made by it. ChooseHans()
    // comes before, because without a birth date and time none would be computed.
    main->Horoscope1.reset();
    calls.clear();
    boxes.clear();
    Command(c.command);
    EXPECT_EQ(calls, c.calls) << label;
    EXPECT_EQ(main->Horoscope1 != nullptr, c.recomputes) << label;
    if (c.chart != None) {
      ASSERT_NE(Chart(1), nullptr) << label;
      EXPECT_EQ(Chart(1)->Serial() != chartBefore, c.rebuilds) << label;
      EXPECT_EQ(main->CurrentSlot, 1) << label;
    }
    // The " busy" in an entry shows that Ready was false during the call; here it must be true
    // again.
    EXPECT_TRUE(main->Ready) << label;
    EXPECT_EQ(boxes,
              c.box != nullptr ? std::vector<std::string>{c.box} : std::vector<std::string>{})
        << label;
  }
}

TEST_F(MainCommandsTest, TheChooseDialogsMakeTheirCharts) {
  struct Case {
    int command;
    bool ok;
    std::optional<std::string> chosen;  // what the dialog hands back
    std::string dialog;
    int kind;  // of the new chart; -1 for none
    std::string person2;
  } cases[] = {
      {CmdNatalChart, true, "Muster, Anna", "RunRadixDialog Muster, Hans", ChartRadix, ""},
      {CmdNatalChart, false, "Muster, Anna", "RunRadixDialog Muster, Hans", -1, ""},
      // The residence of the person is proposed as the transit place.
      {CmdTransits, true, std::nullopt, "RunTransitDialog Muster, Hans / Zuerich / 2000",
       ChartTransit, "Transit"},
      {CmdTransits, false, std::nullopt, "RunTransitDialog Muster, Hans / Zuerich / 2000", -1, ""},
      {CmdSynastry, true, "Muster, Anna", "RunPartnerDialog Muster, Hans / ", ChartSynastry,
       "Muster, Anna"},
      {CmdSynastry, false, std::nullopt, "RunPartnerDialog Muster, Hans / ", -1, ""},
  };
  for (const Case& c : cases) {
    const std::string label = std::to_string(c.command) + (c.ok ? " OK" : " Cancel");
    CloseCharts();
    // Slot 1 is taken, so a chart made by the command must appear in slot 2, and a cancelled one
    // leaves slot 2 empty and slot 1 current.
    ASSERT_EQ(Open(ChartRadix), 1);  // Muster, Hans in slot 1
    main->Name1.Assign("Muster, Hans");
    main->Name2.Assign("");
    // With no last place to fall back on, the proposed Zuerich must come from the stored
    // residence.
    main->TransitPlace.Assign("");
    // Set again for each case, because an accepted transit dialog leaves 24.12.2026 behind and the
    // next one would propose 2026 instead of 2000.
    main->TransitDate = platform::KitDate{1, 1, 2000};
    model::PersonBuffer.Name.Assign("Muster, Hans");
    answer = c.ok;
    chosen = c.chosen;
    calls.clear();
    boxes.clear();
    Command(c.command);
    EXPECT_EQ(calls, std::vector<std::string>{c.dialog}) << label;
    if (c.kind < 0) {
      EXPECT_EQ(Chart(2), nullptr) << label;
      EXPECT_EQ(main->CurrentSlot, 1) << label;
      continue;
    }
    ASSERT_NE(Chart(2), nullptr) << label;
    EXPECT_EQ(main->CurrentSlot, 2) << label;
    EXPECT_EQ(main->ChartKind, c.kind) << label;
    EXPECT_EQ(Chart(2)->Kind(), c.kind) << label;
    EXPECT_EQ(Chart(2)->Person2().Name.Str(), c.person2) << label;
    EXPECT_TRUE(boxes.empty()) << label;
  }
  // A natal chart is of the chosen person alone.
  answer = true;
  chosen = "Muster, Anna";
  Command(CmdNatalChart);
  EXPECT_EQ(main->Name1.Str(), "Muster, Anna");
  EXPECT_TRUE(main->Name2.Empty());
  // The transit date the dialog chose is proposed next time; for a person who is
  // not stored the place stays the last one.
  Command(CmdTransits);
  calls.clear();
  // This name is not in the person file, so there is no residence to propose and Bern remains. The
  // year 2026 comes from the transit accepted just before.
  main->Name1.Assign("Nobody, Not");
  main->TransitPlace.Assign("Bern");
  answer = false;
  Command(CmdTransits);
  EXPECT_EQ(calls, std::vector<std::string>{"RunTransitDialog Nobody, Not / Bern / 2026"});
}

TEST_F(MainCommandsTest, PrintingWithoutOkPrintsNothing) {
  Open(ChartRadix);
  Open(ChartSynastry);
  // The message carries the slot to make current. The synastry chart was opened last, so without
  // it slot 2 would be printed.
  platform::SendMessage(main, MsgChartActivated, 1, 0);
  printAnswer = platform::IDCANCEL;
  Command(CmdPrint);
  EXPECT_EQ(calls, std::vector<std::string>{"RunNatalPrintDialog Muster, Hans busy"});
  // The report prints the current chart, whichever slot it is in.
  calls.clear();
  printAnswer = platform::IDOK;
  platform::SendMessage(main, MsgChartActivated, 2, 0);
  Command(CmdPrint);
  EXPECT_EQ(calls,
            (std::vector<std::string>{"RunSynastryPrintDialog Muster, Hans / Muster, Anna busy",
                                      "PrintSynastryChart 2 slot 2 busy"}));
  EXPECT_TRUE(main->Ready);
}

// A house system command sets the system and makes the data sets of the window anew, but leaves
// open charts as they were drawn until they are rebuilt.
TEST_F(MainCommandsTest, AHouseSystemRecomputesTheDataSetsWhileChartsKeepTheirCusps) {
  ChooseHans();
  Open(ChartRadix);
  const auto chartCusps = Chart(1)->Horoscope1()->Cusp;
  // decay_t removes the const of chartCusps; an optional of a const type could not be assigned in
  // the loop.
  std::optional<std::decay_t<decltype(chartCusps)>> previous;
  for (int system = 5; system >= 0; --system) {
    // The system is the offset from CmdHouseSystem, here 5 down to 0. Each result is compared with
    // the one before it, so neighbouring systems must give different cusps for this birth.
    Command(CmdHouseSystem + system);
    EXPECT_EQ(model::Settings.HouseSystem, system);
    ASSERT_NE(main->Horoscope1, nullptr);
    if (previous) {
      EXPECT_NE(main->Horoscope1->Cusp, *previous) << system;
    }
    previous = main->Horoscope1->Cusp;
    EXPECT_EQ(Chart(1)->Horoscope1()->Cusp, chartCusps) << system;
  }
  // Built again, the chart takes the system chosen.
  model::Settings.HouseSystem = 5;
  // The loop ended with system 0 and the setting was then put to 5 directly, which alone changes
  // no chart. The options command rebuilds the current chart, and that picks it up.
  Command(CmdChartOptions);
  ASSERT_NE(Chart(1), nullptr);
  EXPECT_NE(Chart(1)->Horoscope1()->Cusp, chartCusps);
}

// Each row opens some files, runs a reorganisation and expects the same files open afterwards. In
// the first row persons and texts are open, yet none of the three entries says "files open": all
// files concerned are closed before the first run and reopened only after the last.
TEST_F(MainCommandsTest, ReorganisingReopensExactlyTheFilesThatWereOpen) {
  // The evaluation-texts file, which the program never makes itself.
  engine::KeyDescription keys{};
  // A key length of 6, which appears as "keys 1 of 6" in the entries for Ks_Text.
  keys[0] = {6, 0};
  engine::CreateFileBlock(model::TextFileName, 128, 1, keys);
  ASSERT_TRUE(engine::DbOk) << engine::DbError;
  struct Case {
    int command;
    bool personsOpen, placesOpen, textsOpen;
    const char* turbo;  // ReoTurbo of section "misc", null for none
    std::vector<std::string> calls;
  } cases[] = {
      {CmdReorganizeAll,
       true,
       false,
       true,
       "YES",
       {"RunReorganize Ks_Name 128 keys 1 of 30 fixed turbo busy",
        "RunReorganize Ks_Orte 73 keys 1 of 30 fixed turbo busy",
        "RunReorganize Ks_Text 128 keys 1 of 6 variable turbo busy"}},
      {CmdReorganizePersons,
       false,
       false,
       false,
       nullptr,
       {"RunReorganize Ks_Name 128 keys 1 of 30 fixed busy"}},
      {CmdReorganizePlaces,
       false,
       true,
       false,
       "no",
       {"RunReorganize Ks_Orte 73 keys 1 of 30 fixed busy"}},
      // Only the files concerned are closed for the run.
      {CmdReorganizeTexts,
       true,
       true,
       true,
       "yes",
       {"RunReorganize Ks_Text 128 keys 1 of 6 variable turbo files open busy"}},
      {CmdReorganizePersons,
       false,
       true,
       true,
       nullptr,
       {"RunReorganize Ks_Name 128 keys 1 of 30 fixed files open busy"}},
      {CmdReorganizeAll,
       true,
       true,
       false,
       nullptr,
       {"RunReorganize Ks_Name 128 keys 1 of 30 fixed busy",
        "RunReorganize Ks_Orte 73 keys 1 of 30 fixed busy",
        "RunReorganize Ks_Text 128 keys 1 of 6 variable busy"}},
  };
  for (const Case& c : cases) {
    const std::string label = std::to_string(c.command);
    // A null value removes the entry, so the "YES" of the first case does not carry over to the
    // second. Case does not matter: "YES" and "yes" both give turbo, "no" does not.
    platform::WritePrivateProfileString("misc", "ReoTurbo", c.turbo, model::ProfilePath());
    // Switched on before each case, so that both the missing " empty keys indexed" in the entries
    // and the false afterwards are the work of the command.
    engine::IndexEmptyKeys = true;
    if (c.personsOpen) model::OpenPersonFile();
    if (c.placesOpen) model::OpenPlaceFile();
    if (c.textsOpen) model::OpenTextFile(model::TextFileName);
    ASSERT_EQ(model::TextFileOpen, c.textsOpen) << label;
    calls.clear();
    Command(c.command);
    EXPECT_EQ(calls, c.calls) << label;
    EXPECT_EQ(model::PersonFileOpen, c.personsOpen) << label;
    EXPECT_EQ(model::PlaceFileOpen, c.placesOpen) << label;
    EXPECT_EQ(model::TextFileOpen, c.textsOpen) << label;
    EXPECT_FALSE(engine::IndexEmptyKeys) << label;
    EXPECT_TRUE(main->Ready) << label;
    // The next case expects to start with all files closed and opens only its own.
    model::ClosePersonFile();
    model::ClosePlaceFile();
    model::CloseTextFile();
  }
}

TEST_F(MainCommandsTest, AFileWhoseReorganisationFailedIsNotReopened) {
  engine::KeyDescription keys{};
  keys[0] = {6, 0};
  engine::CreateFileBlock(model::TextFileName, 128, 1, keys);
  ASSERT_TRUE(engine::DbOk) << engine::DbError;
  // The failing file is the second of the three, so the test covers a file finished before the
  // failure and one that is still to come.
  reorganizeFails = model::PlaceFileName;
  model::OpenPersonFile();
  model::OpenPlaceFile();
  model::OpenTextFile(model::TextFileName);
  Command(CmdReorganizeAll);
  EXPECT_EQ(calls.size(), 3u) << "the other files are still rebuilt";
  EXPECT_TRUE(model::PersonFileOpen);
  EXPECT_FALSE(model::PlaceFileOpen);
  EXPECT_TRUE(model::TextFileOpen);
  EXPECT_TRUE(main->Ready);
  model::ClosePersonFile();
  // TearDown closes the person and place files but not this one.
  model::CloseTextFile();
}

TEST_F(MainCommandsTest, WhileALongOperationRunsNoOtherStarts) {
  Open(ChartRadix);
  // Covers the commands that open a dialog, start an operation, change the house system or rebuild
  // a chart. The import is in the list too: if it were let through, it would call duringImport
  // again from within itself.
  const int guarded[] = {CmdImportPlaces,
                         CmdReorganizeAll,
                         CmdReorganizePersons,
                         CmdReorganizePlaces,
                         CmdReorganizeTexts,
                         CmdPrint,
                         CmdRecordPersons,
                         CmdRecordPlaces,
                         CmdNatalChart,
                         CmdTransits,
                         CmdSynastry,
                         CmdOrbsCurrent,
                         CmdOrbsNatal,
                         CmdOrbsTransit,
                         CmdOrbsSynastry,
                         CmdPrinterOptions,
                         CmdHouseSystem + 3,
                         CmdChartOptions,
                         CmdColors};
  const std::uint8_t system = model::Settings.HouseSystem;
  // The import pumps messages: the user's commands arrive meanwhile.
  duringImport = [&] {
    // Posted, not sent: the commands wait in the queue until the pump below delivers them, while
    // the import is still running.
    for (int id : guarded) platform::PostMessage(main, WM_COMMAND, static_cast<WPARAM>(id), 0);
    platform::PostMessage(main, WM_COMMAND, CmdExit, 0);
    // A bounded number of rounds, twice the 20 messages posted, so that the test ends even if the
    // queue does not run dry.
    for (int i = 0; i < 40; ++i) platform::PumpMessages();
  };
  Command(CmdImportPlaces);
  EXPECT_EQ(calls, std::vector<std::string>{"ImportAdditionalPlaces busy"});
  EXPECT_EQ(model::Settings.HouseSystem, system);
  // The exit command must be ignored as well, or the window would vanish under the running import.
  EXPECT_TRUE(platform::IsWindow(main));
  EXPECT_NE(Chart(1), nullptr);
  EXPECT_EQ(Chart(2), nullptr);
  EXPECT_TRUE(main->Ready);
  // Once it is done, the commands run again.
  duringImport = nullptr;
  calls.clear();
  Command(CmdOrbsNatal);
  EXPECT_EQ(calls, std::vector<std::string>{"RunOrbTable 1"});
}

TEST_F(MainCommandsTest, ACommandWhoseTargetIsNotBuiltDoesNothing) {
  // Leaves each target unset; TearDown puts the saved ones back. The house system commands are not
  // in the list below, as they work without a target.
  Targets() = CommandTargets{};
  Open(ChartRadix);
  const std::uint64_t chart = Chart(1)->Serial();
  for (int id : {CmdRecordPersons, CmdRecordPlaces, CmdNatalChart, CmdTransits, CmdSynastry,
                 CmdOrbsCurrent, CmdOrbsNatal, CmdOrbsTransit, CmdOrbsSynastry, CmdPrint,
                 CmdPrinterOptions, CmdChartOptions, CmdColors, CmdImportPlaces, CmdReorganizeAll,
                 CmdReorganizePersons, CmdReorganizePlaces, CmdReorganizeTexts}) {
    ChooseHans();
    main->Horoscope1.reset();
    engine::IndexEmptyKeys = true;
    Command(id);
    EXPECT_EQ(main->Horoscope1, nullptr) << id;
    ASSERT_NE(Chart(1), nullptr) << id;
    EXPECT_EQ(Chart(1)->Serial(), chart) << id;
    EXPECT_EQ(Chart(2), nullptr) << id;
    // A reorganisation without a target must stop before it touches the engine flag, and Ready
    // must not be left false.
    EXPECT_TRUE(engine::IndexEmptyKeys) << id;
    EXPECT_TRUE(main->Ready) << id;
  }
  EXPECT_TRUE(boxes.empty());
}

}  // namespace
}  // namespace app
