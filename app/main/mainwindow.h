// The main window: the program's frame with its menu and status bar, the ten
// chart slots, the two data sets of the chart data window and the aspectarian,
// and the four messages that other windows send it (charts/popups.h).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/charts/chartwindow.h"
#include "app/charts/popups.h"
#include "model/countedstring.h"
#include "model/horoscope.h"
#include "model/packeddate.h"
#include "model/real6.h"
#include "platform/base/kitdate.h"
#include "platform/ui/window.h"

namespace app {

constexpr int ChartSlotCount = 10;
constexpr int StatusBarId = 40;
constexpr int StatusBarHeight = 22;

// Command numbers of the main window's menu and action bar.
enum Command : int {
  CmdRecordPersons = 102,
  CmdRecordPlaces = 103,
  CmdNatalChart = 201,
  CmdTransits = 202,
  CmdSynastry = 203,
  CmdComposite = 204,
  CmdAspectsWindow = 301,
  CmdOrbsCurrent = 302,
  CmdOrbsNatal = 303,
  CmdOrbsTransit = 304,
  CmdOrbsSynastry = 305,
  CmdEditText = 311,
  CmdOutputFile = 312,
  CmdExchangeFile = 313,
  CmdPrint = 314,
  CmdLegend = 501,
  CmdAspectarian = 502,
  CmdChartData = 503,
  CmdPrinterOptions = 521,
  CmdHouseSystem = 522,
  CmdChartOptions = 529,
  CmdColors = 530,
  CmdImportPlaces = 804,
  CmdReorganizeAll = 810,
  CmdReorganizePersons = 811,
  CmdReorganizePlaces = 812,
  CmdReorganizeTexts = 813,
  CmdHelp = 898,
  CmdExit = 899,
};

// What a chart window is built from; the rebuild after the option dialogs makes
// the same chart again from it.
struct ChartRequest {
  int slot = 0;
  std::uint8_t kind = ChartRadix;
  std::string name1;
  std::string name2;  // the partner of a synastry, the transit place of a transit
  platform::KitDate date;
  bool blackWhite = false;
};

class MainWindow;
// Makes the chart window object of a request with the main window as parent, or
// null when it cannot be made. Its destructor sends MsgChartClosed with its number.
// The main window's own makes a ChartWindow.
using ChartFactory = std::function<platform::Window*(MainWindow& parent, const ChartRequest&)>;

class MainWindow : public platform::Window {
 public:
  MainWindow(platform::Window* parent, const std::string& title);
  // The ordered shutdown: placement, settings, child windows, default person and
  // place, chart windows; only while Ready and only for a window that was made.
  ~MainWindow() override;

  void GetWindowClass(platform::WindowClass& wc) override;
  void SetupWindow() override;
  bool CanClose() override;

  platform::Window* CreateStatusBar();
  void SetWaitCursor(std::uint8_t on);
  // The lowest free slot; with all ten taken, the slot after the current one,
  // whose chart is closed first.
  int AllocChartSlot();
  // The data sets shown by the chart data window and the aspectarian, computed
  // anew with the settings as they stand: of the current chart's own persons at
  // its own places; without a chart, of the person buffer's person at the
  // birthplace stored for it. The record buffers are left as they are.
  void ComputeHoroscopes();
  // Closes an open aspect tool window and opens a new one.
  void OpenAspectToolbox();
  // A chart in a new slot, made the current one; returns the slot.
  int OpenChart(std::uint8_t kind, const std::string& name1, const std::string& name2,
                const platform::KitDate& date, bool blackWhite);
  // Closes the current chart and builds it anew in its slot.
  void RebuildCurrentChart();
  // The chart window of the current slot, or null.
  platform::Window* CurrentChart() const;
  const ChartRequest* CurrentRequest() const;

  void SetChartFactory(ChartFactory factory) { makeChart_ = std::move(factory); }
  // The text of status pane 1 (empty without a status bar).
  std::string HintText() const;

  bool Ready = true;
  model::CountedString<30> Name1;
  model::CountedString<30> Name2;
  model::CountedString<30> TransitPlace;
  platform::KitDate TransitDate;
  std::uint8_t ChartKind = ChartRadix;
  std::unique_ptr<model::Horoscope> Horoscope1;
  std::unique_ptr<model::Horoscope> Horoscope2;
  platform::Window* ActionBar = nullptr;
  platform::Window* StatusBar = nullptr;
  int CurrentSlot = 1;
  // Index 1..10; null marks a free slot.
  std::array<platform::Window*, ChartSlotCount + 1> ChartSlots{};

 private:
  void BindCommands();
  void OnSize(platform::Message& m);
  void OnShowHint(platform::Message& m);
  void OnChartClosed(platform::Message& m);
  void OnChartActivated(platform::Message& m);
  void OnAspectsChanged(platform::Message& m);
  void ShowStopBox(unsigned textId, unsigned captionId);
  void ToggleTable(platform::WindowRef& window, bool& enabled, int item);
  void SaveChildWindows();

  ChartFactory makeChart_;
  std::array<ChartRequest, ChartSlotCount + 1> requests_{};
};

}  // namespace app
