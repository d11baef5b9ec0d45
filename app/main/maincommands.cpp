/*
 * Runs the main window's menu commands. BindMainCommands ties the command numbers to the handlers;
 * a typical handler asks Refused and Missing, calls its dialog or operation through Targets(), and
 * then brings the display up to date. ComputeHoroscopes refreshes the data windows,
 * RebuildCurrentChart replaces the chart on show, and OpenChart adds a new one. The handlers share
 * the names, place, date and current slot kept in MainWindow, and model::PersonBuffer. Printing,
 * import and reorganisation hold a LongOperation, which turns Ready off so that Refused stops
 * further commands; ToggleLegend and ShowHelpIndex do not ask it.
 */
#include "app/main/maincommands.h"

#include <string>

#include "app/dialogs/chartoptions.h"
#include "app/charts/chartwindow.h"
#include "app/dialogs/choosedialogs.h"
#include "app/dialogs/colorsdialog.h"
#include "app/charts/legend.h"
#include "app/main/mainwindow.h"
#include "app/reports/natalreport.h"
#include "app/dialogs/orbtable.h"
#include "app/dialogs/persondialog.h"
#include "app/dialogs/placedialog.h"
#include "app/dialogs/placeimport.h"
#include "app/dialogs/printeroptions.h"
#include "app/dialogs/printoptions.h"
#include "app/lists/recordlookup.h"
#include "app/dialogs/reorganizedialog.h"
#include "app/reports/synastryreport.h"
#include "app/reports/transitreport.h"
#include "app/main/verozapp.h"
#include "engine/dbinterface.h"
#include "model/persons.h"
#include "model/places.h"
#include "model/recordfiles.h"
#include "model/settings.h"
#include "model/texts.h"
#include "platform/ui/application.h"
#include "platform/ui/dialog.h"
#include "platform/ui/help.h"
#include "platform/ui/menu.h"
#include "platform/ui/resources.h"
#include "platform/ui/system.h"

namespace app {

using namespace platform;

namespace {

// These must stay one above the matching chart kinds: the CmdOrbsCurrent handler passes the
// current request's kind + 1 as the orb kind.
constexpr std::uint8_t OrbRadix = 1;
constexpr std::uint8_t OrbTransit = 2;
constexpr std::uint8_t OrbSynastry = 3;
// Goes to RunReorganize together with variable = true; the person and place files pass a record
// length from model and variable = false.
constexpr std::int32_t TextRecordLength = 128;

// True, after a beep, when a command must not run now.
bool Refused(const MainWindow& w) {
  // Handlers ask this before Missing, so a command that is turned away beeps once and does not
  // touch its target.
  if (w.Ready) return false;
  MessageBeep(0);
  return true;
}

// True, after a beep, for a target that is not part of the program yet.
template <class F>
bool Missing(const F& target) {
  if (target) return false;
  MessageBeep(0);
  return true;
}

// Ready is off for the life of a long operation; the window may not outlive it.
class LongOperation {
 public:
  // Must come after Refused and must not be nested: the destructor sets Ready to true whatever it
  // was before, so an inner object would admit commands again while the outer operation still
  // runs.
  explicit LongOperation(MainWindow& w) : window_(&w), w_(w) { w_.Ready = false; }
  ~LongOperation() {
    // The operation pumps messages, so the main window may be destroyed before this runs; w_ would
    // then refer to a dead object and may not be written.
    if (window_) w_.Ready = true;
  }
  LongOperation(const LongOperation&) = delete;
  LongOperation& operator=(const LongOperation&) = delete;

 private:
  WindowRef window_;
  MainWindow& w_;
};

// Only a is folded, and only A to Z, so b has to be given in lower case: "YES" matches "yes", but
// nothing matches a b of "Yes".
bool EqualsNoCase(std::string a, const char* b) {
  for (char& c : a) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return a == b;
}

}  // namespace

CommandTargets BuiltCommandTargets() {
  // Each target of another part of the program is connected here once it exists.
  CommandTargets t;
  t.RunPersonDialog = [](Window* owner, CommandTargets::Name& name) {
    RunPersonDialog(owner, name);
  };
  t.RunPlaceDialog = [](Window* owner, CommandTargets::Name& name) { RunPlaceDialog(owner, name); };
  t.RunRadixDialog = [](Window* parent, CommandTargets::Name& name) {
    return RunRadixDialog(parent, name);
  };
  t.RunTransitDialog = [](Window* parent, CommandTargets::Name& name, CommandTargets::Name& place,
                          KitDate& date) { return RunTransitDialog(parent, name, place, date); };
  t.RunPartnerDialog = [](Window* parent, CommandTargets::Name& him, CommandTargets::Name& her) {
    return RunPartnerDialog(parent, him, her);
  };
  t.RunNatalPrintDialog = [](Window* owner, const std::string& name1) {
    return RunNatalPrintDialog(owner, name1);
  };
  t.RunTransitPrintDialog = [](Window* owner, const std::string& name1, const std::string& name2) {
    return RunTransitPrintDialog(owner, name1, name2);
  };
  t.RunSynastryPrintDialog = [](Window* owner, const std::string& name1, const std::string& name2) {
    return RunSynastryPrintDialog(owner, name1, name2);
  };
  t.PrintNatalChart = [](Window* owner, ChartWindow& chart, int& slot) {
    PrintNatalChart(owner, chart, slot);
  };
  t.PrintTransitChart = [](Window* owner, ChartWindow& chart, int& slot) {
    PrintTransitChart(owner, chart, slot);
  };
  t.PrintSynastryChart = [](Window* owner, ChartWindow& chart, int& slot) {
    PrintSynastryChart(owner, chart, slot);
  };
  t.RunPrinterOptions = [](Window* owner) { RunPrinterOptions(owner); };
  t.RunOrbTable = [](Window* parent, std::uint8_t kind) { RunOrbTable(parent, kind); };
  t.RunChartOptions = [](Window* parent) { RunChartOptions(parent); };
  t.RunColorsDialog = [](Window* parent) { RunColorsDialog(parent); };
  t.ImportAdditionalPlaces = [](Window* owner) { app::ImportAdditionalPlaces(owner); };
  t.RunReorganize = [](Window* owner, const std::string& name, std::int32_t recLen,
                       std::uint16_t numKeys, const engine::KeyDescription& keys,
                       engine::KeyFunc keyFunc, bool variable, bool reoTurbo) {
    // The target's numKeys is unsigned and is narrowed to a signed 16-bit value here; Reorganize
    // passes 1, which the cast leaves unchanged.
    return app::RunReorganize(owner, name, recLen, static_cast<std::int16_t>(numKeys), keys,
                              keyFunc, variable, reoTurbo);
  };
  return t;
}

// The table is built on the first call and lives until the program ends. Handlers look a target up
// when the command runs, so an entry replaced through this reference takes effect even after the
// commands are bound.
CommandTargets& Targets() {
  static CommandTargets targets = BuiltCommandTargets();
  return targets;
}

void RecordPersons(MainWindow& w) {
  if (Refused(w) || Missing(Targets().RunPersonDialog)) return;
  // The dialog works directly on the name in PersonBuffer. With no chart open, ComputeHoroscopes
  // then uses the person left in that buffer; with a chart open, it recomputes the chart's own
  // data sets instead. It runs however the dialog was left.
  Targets().RunPersonDialog(&w, model::PersonBuffer.Name);
  w.ComputeHoroscopes();
}

void RecordPlaces(MainWindow& w) {
  if (Refused(w) || Missing(Targets().RunPlaceDialog)) return;
  // The place chosen is dropped when the handler ends; neither TransitPlace nor the horoscopes
  // follow it.
  CommandTargets::Name name;
  Targets().RunPlaceDialog(&w, name);
}

// Asks for the data of a chart and opens it in a slot picked by OpenChart. ChartKind changes only
// after OK, so a cancelled dialog leaves the charts as they were.
void MakeChart(MainWindow& w, int command) {
  if (Refused(w)) return;
  CommandTargets& t = Targets();
  switch (command) {
    case CmdNatalChart:
      if (Missing(t.RunRadixDialog) || !t.RunRadixDialog(&w, model::PersonBuffer.Name)) return;
      w.ChartKind = ChartRadix;
      // Copied from the buffer so that a later transit or synastry dialog starts with this person;
      // Name2 is emptied because a radix has no partner.
      w.Name1 = model::PersonBuffer.Name;
      w.Name2.Assign("");
      w.OpenChart(ChartRadix, w.Name1.Str(), "", w.TransitDate, false);
      return;
    case CmdTransits:
      if (Missing(t.RunTransitDialog)) return;
      // The person's residence is the place proposed.
      if (LookUpPerson(w.Name1.View(), model::PersonBuffer))
        w.TransitPlace = model::PersonBuffer.Residence;
      // The dialog edits the window's own fields, so changes may remain in them after a cancel. If
      // the person was not found above, the place proposed is the one from the previous use.
      if (!t.RunTransitDialog(&w, w.Name1, w.TransitPlace, w.TransitDate)) return;
      w.ChartKind = ChartTransit;
      // For a transit the second name of the request is the place, not a person; PrintCurrentChart
      // has to allow for that.
      w.OpenChart(ChartTransit, w.Name1.Str(), w.TransitPlace.Str(), w.TransitDate, false);
      return;
    case CmdSynastry:
      if (Missing(t.RunPartnerDialog) || !t.RunPartnerDialog(&w, w.Name1, w.Name2)) return;
      w.ChartKind = ChartSynastry;
      w.OpenChart(ChartSynastry, w.Name1.Str(), w.Name2.Str(), w.TransitDate, false);
      return;
    default:
      return;
  }
}

void EditOrbs(MainWindow& w, std::uint8_t orbKind) {
  if (Refused(w) || Missing(Targets().RunOrbTable)) return;
  Targets().RunOrbTable(&w, orbKind);
  w.ComputeHoroscopes();
}

// Prints in two steps: the option dialog for the chart's kind, then, on OK, the report of the same
// kind on the chart window.
void PrintCurrentChart(MainWindow& w) {
  if (Refused(w)) return;
  Window* current = w.CurrentChart();
  // CurrentRequest is null exactly when CurrentChart is, so this test also covers the dereference
  // of the request below.
  if (current == nullptr) {
    Dialog nothing(&w, "NoHoroskop");
    ExecModal(nothing);
    return;
  }
  // The names of the chart's data sets; a chart of two has both.
  const ChartRequest& request = *w.CurrentRequest();
  // The slot holds a plain Window. If it is not a ChartWindow, kind and names come from the
  // request and the dialog still runs, but no report follows.
  auto* chart = dynamic_cast<ChartWindow*>(current);
  const std::uint8_t kind = chart != nullptr ? chart->Kind() : request.kind;
  std::string name1 = request.name1;
  // A transit's request.name2 is the place, so resource string 33 stands in for it; the name in
  // the chart's second data set, if there is one, replaces either below.
  std::string name2 = kind == ChartTransit ? LoadString(33) : request.name2;
  if (chart != nullptr && chart->Horoscope1() != nullptr) name1 = chart->Horoscope1()->Name.Str();
  if (chart != nullptr && chart->Horoscope2() != nullptr) name2 = chart->Horoscope2()->Name.Str();

  CommandTargets& t = Targets();
  // Covers both the modal dialog and the report, and the early returns too, since the destructor
  // turns Ready on again on each way out.
  const LongOperation busy(w);
  int result = 0;
  // Points into the static table of Targets(), so it stays valid while the dialog runs, and an
  // entry replaced meanwhile would be the one called.
  const std::function<void(Window*, ChartWindow&, int&)>* report = nullptr;
  switch (kind) {
    case ChartRadix:
      if (Missing(t.RunNatalPrintDialog)) return;
      result = t.RunNatalPrintDialog(&w, name1);
      report = &t.PrintNatalChart;
      break;
    case ChartSynastry:
      if (Missing(t.RunSynastryPrintDialog)) return;
      result = t.RunSynastryPrintDialog(&w, name1, name2);
      report = &t.PrintSynastryChart;
      break;
    case ChartTransit:
      if (Missing(t.RunTransitPrintDialog)) return;
      result = t.RunTransitPrintDialog(&w, name1, name2);
      report = &t.PrintTransitChart;
      break;
    default:
      return;
  }
  // The result is tested first, so a cancelled dialog ends without a beep even when the report's
  // target is null.
  if (result != IDOK || Missing(*report)) return;
  // The dialog ran modally: the chart may have gone meanwhile.
  if (!IsWindow(current) || w.CurrentChart() != current || chart == nullptr) return;
  (*report)(&w, *chart, w.CurrentSlot);
}

// The menu mark is read from the window after the change, not from the intention: if OpenLegend
// yields no window, the item stays unchecked.
void ToggleLegend(MainWindow& w) {
  if (IsWindow(OpenPopups.Legend.Get())) {
    DestroyWindow(OpenPopups.Legend.Get());
    OpenPopups.Legend = nullptr;
  } else {
    OpenLegend(&w);
  }
  CheckMenuItem(w.GetMenu(), CmdLegend,
                IsWindow(OpenPopups.Legend.Get()) ? MF_CHECKED : MF_UNCHECKED);
}

void PrinterOptions(MainWindow& w) {
  if (Refused(w) || Missing(Targets().RunPrinterOptions)) return;
  Targets().RunPrinterOptions(&w);
  w.ComputeHoroscopes();
}

// system is the command's offset from CmdHouseSystem, 0 to 5: the command CmdHouseSystem + 2
// stores 2.
void ChooseHouseSystem(MainWindow& w, int system) {
  if (Refused(w)) return;
  model::Settings.HouseSystem = static_cast<std::uint8_t>(system);
  // The data windows follow at once; open charts keep their cusps until rebuilt.
  w.ComputeHoroscopes();
}

void ChartOptions(MainWindow& w) {
  if (Refused(w) || Missing(Targets().RunChartOptions)) return;
  Targets().RunChartOptions(&w);
  // Replaces the current chart by a new one in the same slot, also after a cancelled dialog;
  // charts in other slots stay as they are.
  w.RebuildCurrentChart();
}

void Colors(MainWindow& w) {
  if (Refused(w) || Missing(Targets().RunColorsDialog)) return;
  Targets().RunColorsDialog(&w);
  w.RebuildCurrentChart();
}

void ImportPlaces(MainWindow& w) {
  if (Refused(w) || Missing(Targets().ImportAdditionalPlaces)) return;
  const LongOperation busy(w);
  Targets().ImportAdditionalPlaces(&w);
}

// Closes the chosen files that are open, rebuilds them one after another, and reopens those that
// were open and came through. With All, a failed person file stays closed while places and texts
// are still rebuilt.
void Reorganize(MainWindow& w, ReorganizeWhat what) {
  if (Refused(w) || Missing(Targets().RunReorganize)) return;
  const LongOperation busy(w);
  // Records with an empty key get no index entry from now on.
  engine::IndexEmptyKeys = false;
  const bool persons = what == ReorganizeWhat::All || what == ReorganizeWhat::Persons;
  const bool places = what == ReorganizeWhat::All || what == ReorganizeWhat::Places;
  const bool texts = what == ReorganizeWhat::All || what == ReorganizeWhat::Texts;
  // Noted before closing, so that a file that was closed when the command started is not opened at
  // its end.
  const bool personsWereOpen = persons && model::PersonFileOpen;
  const bool placesWereOpen = places && model::PlaceFileOpen;
  const bool textsWereOpen = texts && model::TextFileOpen;
  if (personsWereOpen) model::ClosePersonFile();
  if (placesWereOpen) model::ClosePlaceFile();
  if (textsWereOpen) model::CloseTextFile();
  const bool turbo = EqualsNoCase(model::ReadStringSetting("misc", "ReoTurbo", "no", 10), "yes");
  // A run pumps messages and the window may go meanwhile. From then on run returns false without
  // calling the target, so w is not passed on and the files not yet rebuilt stay closed.
  const WindowRef self(&w);
  // A file whose run failed is not reopened as if it were whole.
  auto run = [&](const std::string& name, std::int32_t recLen, engine::KeyFunc key, bool variable) {
    return self && Targets().RunReorganize(&w, name, recLen, 1, model::KeyDescrBuffer, key,
                                           variable, turbo);
  };
  bool personsRebuilt = false;
  bool placesRebuilt = false;
  bool textsRebuilt = false;
  if (persons) {
    // Has to come directly before its run, as do the two calls like it below: run hands over the
    // one shared KeyDescrBuffer, so doing all three first would leave only the last file's
    // description in it.
    model::SetPersonKeyDescription();
    personsRebuilt =
        run(model::PersonFileName, model::PersonRecordLength, model::PersonRecordKey, false);
  }
  if (places) {
    model::SetPlaceKeyDescription();
    placesRebuilt =
        run(model::PlaceFileName, model::PlaceRecordLength, model::PlaceRecordKey, false);
  }
  if (texts) {
    model::SetTextKeyDescription();
    textsRebuilt = run(model::TextFileName, TextRecordLength, model::TextRecordKey, true);
  }
  // Done while busy still exists, so Ready comes back only after the files are open again for
  // other commands.
  if (personsWereOpen && personsRebuilt) model::OpenPersonFile();
  if (placesWereOpen && placesRebuilt) model::OpenPlaceFile();
  if (textsWereOpen && textsRebuilt) model::OpenTextFile(model::TextFileName);
}

void ShowHelpIndex(MainWindow& w) { WinHelp(&w, HelpFileName, HELP_INDEX, 0); }

// The bound lambdas keep a reference to w, which holds because they are stored in w's own message
// table. The bind helper takes only plain handlers of one argument; commands with a further
// argument need their own lambda.
void BindMainCommands(MainWindow& w) {
  auto bind = [&w](int id, void (*handler)(MainWindow&)) {
    w.BindCommand(id, [&w, handler](Message&) { handler(w); });
  };
  bind(CmdRecordPersons, RecordPersons);
  bind(CmdRecordPlaces, RecordPlaces);
  for (int id : {CmdNatalChart, CmdTransits, CmdSynastry})
    w.BindCommand(id, [&w, id](Message&) { MakeChart(w, id); });
  w.BindCommand(CmdOrbsCurrent, [&w](Message&) {
    const ChartRequest* current = w.CurrentRequest();
    // A current chart of kind ChartTransit gives OrbTransit; with no chart open, the radix table
    // is shown.
    EditOrbs(w, current != nullptr ? static_cast<std::uint8_t>(current->kind + 1) : OrbRadix);
  });
  w.BindCommand(CmdOrbsNatal, [&w](Message&) { EditOrbs(w, OrbRadix); });
  w.BindCommand(CmdOrbsTransit, [&w](Message&) { EditOrbs(w, OrbTransit); });
  w.BindCommand(CmdOrbsSynastry, [&w](Message&) { EditOrbs(w, OrbSynastry); });
  bind(CmdPrint, PrintCurrentChart);
  bind(CmdLegend, ToggleLegend);
  bind(CmdPrinterOptions, PrinterOptions);
  // The lambda copies system: it runs long after the loop has ended, when a reference to the
  // counter would dangle. The six command numbers must be consecutive.
  for (int system = 0; system < 6; ++system)
    w.BindCommand(CmdHouseSystem + system,
                  [&w, system](Message&) { ChooseHouseSystem(w, system); });
  bind(CmdChartOptions, ChartOptions);
  bind(CmdColors, Colors);
  bind(CmdImportPlaces, ImportPlaces);
  const std::pair<int, ReorganizeWhat> reorganize[] = {
      {CmdReorganizeAll, ReorganizeWhat::All},
      {CmdReorganizePersons, ReorganizeWhat::Persons},
      {CmdReorganizePlaces, ReorganizeWhat::Places},
      {CmdReorganizeTexts, ReorganizeWhat::Texts}};
  // The name what is a structured binding, which C++17 does not let a lambda capture directly;
  // what = what makes a copy that outlives the loop and the local array.
  for (const auto& [id, what] : reorganize)
    w.BindCommand(id, [&w, what = what](Message&) { Reorganize(w, what); });
  bind(CmdHelp, ShowHelpIndex);
  w.BindCommand(CmdExit, [&w](Message&) { w.CloseWindow(); });
}

}  // namespace app
