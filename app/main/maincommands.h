// The commands of the main window's menu and action bar: one handler per command
// number, bound into the main window's message table.
//
// Commands whose work is a dialog, report or operation of another part of the
// program reach it through CommandTargets: one entry point per target, null
// while that target is not part of the program. A command whose target is null
// beeps and does nothing else.
//
// While the main window is not Ready (a reorganisation, an import or a printout
// runs and pumps messages) every command that would use the record files or
// start a long operation beeps and does nothing, so none runs twice or inside
// another.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/recordfiles.h"
#include "engine/reorganize.h"
#include "model/countedstring.h"
#include "platform/base/kitdate.h"
#include "platform/ui/window.h"

namespace app {

class ChartWindow;
class MainWindow;

struct CommandTargets {
  using Name = model::CountedString<30>;

  // 102, 103: the record dialogs showing name; name receives the one chosen.
  std::function<void(platform::Window* owner, Name& name)> RunPersonDialog;
  std::function<void(platform::Window* owner, Name& name)> RunPlaceDialog;
  // 201, 202, 203: the choose dialogs; true when left with OK. They may change
  // their arguments also when cancelled.
  std::function<bool(platform::Window* parent, Name& name)> RunRadixDialog;
  std::function<bool(platform::Window* parent, Name& name, Name& place, platform::KitDate& date)>
      RunTransitDialog;
  std::function<bool(platform::Window* parent, Name& him, Name& her)> RunPartnerDialog;
  // 302 to 305: the orb table of an OrbKind 1..4.
  std::function<void(platform::Window* parent, std::uint8_t orbKind)> RunOrbTable;
  // 521, 529, 530: the option dialogs.
  std::function<void(platform::Window* owner)> RunPrinterOptions;
  std::function<void(platform::Window* parent)> RunChartOptions;
  std::function<void(platform::Window* parent)> RunColorsDialog;
  // 314: the print option dialog of the chart's kind (1 means print) and its
  // report, which may change the current slot.
  std::function<int(platform::Window* owner, const std::string& name1)> RunNatalPrintDialog;
  std::function<int(platform::Window* owner, const std::string& name1, const std::string& name2)>
      RunTransitPrintDialog;
  std::function<int(platform::Window* owner, const std::string& name1, const std::string& name2)>
      RunSynastryPrintDialog;
  std::function<void(platform::Window* owner, ChartWindow& chart, int& currentSlot)>
      PrintNatalChart;
  std::function<void(platform::Window* owner, ChartWindow& chart, int& currentSlot)>
      PrintTransitChart;
  std::function<void(platform::Window* owner, ChartWindow& chart, int& currentSlot)>
      PrintSynastryChart;
  // 804: the import of additional places.
  std::function<void(platform::Window* owner)> ImportAdditionalPlaces;
  // 810 to 813: the reorganisation of one record file with its progress window;
  // false when the file was not rebuilt (the user has been told).
  std::function<bool(platform::Window* owner, const std::string& name, std::int32_t recLen,
                     std::uint16_t numKeys, const engine::KeyDescription& keys,
                     engine::KeyFunc keyFunc, bool variable, bool reoTurbo)>
      RunReorganize;
};

// The program's targets, as far as they are built; tests put their own.
CommandTargets& Targets();
CommandTargets BuiltCommandTargets();

// Binds every command handler of this file into the window's message table.
void BindMainCommands(MainWindow& w);

// The files a reorganisation command works on.
enum class ReorganizeWhat { All, Persons, Places, Texts };

void RecordPersons(MainWindow& w);                    // 102
void RecordPlaces(MainWindow& w);                     // 103
void MakeChart(MainWindow& w, int command);           // 201, 202, 203
void EditOrbs(MainWindow& w, std::uint8_t orbKind);   // 302 to 305
void PrintCurrentChart(MainWindow& w);                // 314
void ToggleLegend(MainWindow& w);                     // 501
void PrinterOptions(MainWindow& w);                   // 521
void ChooseHouseSystem(MainWindow& w, int system);    // 522 to 527
void ChartOptions(MainWindow& w);                     // 529
void Colors(MainWindow& w);                           // 530
void ImportPlaces(MainWindow& w);                     // 804
void Reorganize(MainWindow& w, ReorganizeWhat what);  // 810 to 813
void ShowHelpIndex(MainWindow& w);                    // 898

}  // namespace app
