#include "app/main/mainwindow.h"

#include <QWidget>

#include "app/main/actionbar.h"
#include "app/charts/aspecttable.h"
#include "app/charts/aspecttool.h"
#include "app/charts/legend.h"
#include "app/main/maincommands.h"
#include "app/charts/planettable.h"
#include "app/lists/recordlookup.h"
#include "app/main/verozapp.h"
#include "app/main/windowplacement.h"
#include "model/persons.h"
#include "model/places.h"
#include "model/settings.h"
#include "model/utilities.h"
#include "platform/ui/application.h"
#include "platform/ui/dialog.h"
#include "platform/ui/help.h"
#include "platform/ui/kitcontrols.h"
#include "platform/ui/menu.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/resources.h"
#include "platform/ui/system.h"

namespace app {

using namespace platform;

namespace {

constexpr const char* ChildWindowsSection = "ChildWindows";

constexpr const char* AstrologySection = "Astrology";

// The kit's status bar of two panes as a child window of the main window.
class StatusBarWindow : public Window {
 public:
  explicit StatusBarWindow(Window* parent) : Window(parent, "") {
    Attr.style = WS_CHILD | WS_VISIBLE;
    Attr.id = StatusBarId;
  }

 protected:
  QWidget* MakeWidget(QWidget* parentWidget) override {
    return new platform::StatusBar(2, parentWidget);
  }
};

// "on" without regard to case.
bool SwitchOn(const char* key) {
  std::string v = model::ReadStringSetting(ChildWindowsSection, key, "on", 5);
  for (char& c : v) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return v == "on";
}

void WriteSwitch(const char* key, bool on) {
  model::WriteStringSetting(ChildWindowsSection, key, on ? "on" : "off");
}

}  // namespace

MainWindow::MainWindow(Window* parent, const std::string& title)
    : Window(parent, title), makeChart_([](MainWindow& self, const ChartRequest& r) -> Window* {
        return MakeChartWindow(&self, r.slot, r.kind, r.name1, r.name2, r.date, r.blackWhite);
      }) {
  TransitDate = DATESTRINGTODMY(DATEGETCURRENTDATE(model::DatePicture).c_str(), model::DatePicture);
  OpenPopups.PlanetTable = nullptr;
  OpenPopups.AspectTable = nullptr;
  model::LoadSettings();
  Attr.menu = "VerozMenu";
  Attr.style |= WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  Attr.x = 10;
  Attr.y = 10;
  Attr.w = static_cast<int>(ScreenWidth / 10 * 9);
  Attr.h = static_cast<int>(ScreenHeight / 3 * 2);
  Bind(WM_SIZE, &MainWindow::OnSize);
  Bind(MsgShowHint, &MainWindow::OnShowHint);
  Bind(MsgChartClosed, &MainWindow::OnChartClosed);
  Bind(MsgChartActivated, &MainWindow::OnChartActivated);
  Bind(MsgAspectsChanged, &MainWindow::OnAspectsChanged);
  // The window's own bindings come second: where both bind a command, they hold.
  BindMainCommands(*this);
  BindCommands();
}

MainWindow::~MainWindow() {
  if (!Ready || !HasWindow()) return;
  const bool normal = !IsIconic() && !IsZoomed();
  if (normal) SaveWindowPos(*this, "MainWindow");
  model::SaveSettings();
  DestroyWindow(OpenPopups.DataBox.Get());
  OpenPopups.DataBox = nullptr;
  DestroyWindow(ActionBar);
  ActionBar = nullptr;
  DestroyWindow(StatusBar);
  StatusBar = nullptr;
  SaveChildWindows();
  Horoscope1.reset();
  Horoscope2.reset();
  // The person and place of the buffers; a buffer that never held one keeps the
  // default read at start.
  const model::CountedString<30>& name =
      model::PersonBuffer.Name.Empty() ? model::Settings.DefaultName : model::PersonBuffer.Name;
  const model::CountedString<30>& place =
      model::PlaceBuffer.Name.Empty() ? model::Settings.DefaultPlace : model::PlaceBuffer.Name;
  model::WriteStringSetting(AstrologySection, "DefaultName", name.Str().c_str());
  model::WriteStringSetting(AstrologySection, "DefaultPlace", place.Str().c_str());
  // Each chart's destructor sends MsgChartClosed, which empties its slot.
  for (int slot = 1; slot <= ChartSlotCount; ++slot) DisposeChartWindow(ChartSlots[slot]);
}

void MainWindow::SaveChildWindows() {
  const bool normal = !IsIconic() && !IsZoomed();
  // The legend's and the aspect tool window's switches are "on" exactly while
  // their windows are open.
  struct Popup {
    WindowRef& window;
    const char* key;
  };
  // The legend and the aspect tool window: the main window keeps their placements.
  for (const Popup& p :
       {Popup{OpenPopups.Legend, "Legend"}, Popup{OpenPopups.AspectToolbox, "AspectWin"}}) {
    Window* window = p.window.Get();
    const bool open = window != nullptr;
    if (open) {
      if (normal) SaveWindowPos(*window, p.key);
      DestroyWindow(window);
    }
    p.window = nullptr;
    WriteSwitch(p.key, open);
  }
  // The two data windows write their own placements when they close. Their
  // switches are the user's: on until the user turns them off, whether or not a
  // chart showed them in this session.
  struct Table {
    WindowRef& window;
    bool enabled;
    const char* key;
  };
  for (const Table& t :
       {Table{OpenPopups.PlanetTable, OpenPopups.PlanetTableEnabled, "PlanetTable"},
        Table{OpenPopups.AspectTable, OpenPopups.AspectTableEnabled, "AspectTable"}}) {
    if (Window* w = t.window.Get()) DestroyWindow(w);
    t.window = nullptr;
    WriteSwitch(t.key, t.enabled);
  }
}

void MainWindow::GetWindowClass(WindowClass& wc) {
  Window::GetWindowClass(wc);
  wc.style |= CS_BYTEALIGNWINDOW;
  wc.cursor = Cursor::Arrow;
  wc.icon = "_VerozIcon";
  wc.background = 0x00FFFFFF;
}

void MainWindow::SetupWindow() {
  Window::SetupWindow();
  RestoreWindowPos(*this, "MainWindow");
  StatusBar = CreateStatusBar();

  OpenPopups.LegendEnabled = SwitchOn("Legend");
  CheckMenuItem(GetMenu(), CmdLegend, OpenPopups.LegendEnabled ? MF_CHECKED : MF_UNCHECKED);
  OpenPopups.Legend = nullptr;
  if (OpenPopups.LegendEnabled) OpenLegend(this);
  OpenPopups.AspectToolbox = nullptr;
  if (SwitchOn("AspectWin")) OpenAspectToolbox();
  OpenPopups.PlanetTableEnabled = SwitchOn("PlanetTable");
  CheckMenuItem(GetMenu(), CmdChartData, OpenPopups.PlanetTableEnabled ? MF_CHECKED : MF_UNCHECKED);
  OpenPopups.AspectTableEnabled = SwitchOn("AspectTable");
  CheckMenuItem(GetMenu(), CmdAspectarian,
                OpenPopups.AspectTableEnabled ? MF_CHECKED : MF_UNCHECKED);

  model::Settings.DefaultName.Assign(
      model::ReadStringSetting(AstrologySection, "DefaultName", "[jetzt]", 30));
  model::Settings.DefaultPlace.Assign(
      model::ReadStringSetting(AstrologySection, "DefaultPlace", "Bern", 30));
  ActionBar = MakeActionBar(this);
}

bool MainWindow::CanClose() { return Window::CanClose() && Ready; }

Window* MainWindow::CreateStatusBar() {
  InvalidateRect(true);
  const RECT client = GetClientRect();
  auto* bar = new StatusBarWindow(this);
  bar->Attr.x = 0;
  bar->Attr.y = client.bottom - StatusBarHeight;
  bar->Attr.w = client.right;
  bar->Attr.h = StatusBarHeight;
  if (!bar->Create()) {
    DestroyWindow(bar);
    return nullptr;
  }
  return bar;
}

std::string MainWindow::HintText() const {
  if (!IsWindow(StatusBar)) return {};
  const auto* bar = dynamic_cast<const platform::StatusBar*>(StatusBar->Widget());
  return bar != nullptr ? bar->PaneText(1) : std::string();
}

void MainWindow::SetWaitCursor(std::uint8_t on) {
  if (on == 1)
    platform::SetCursor(Cursor::Wait);
  else if (on == 0)
    platform::SetCursor(Cursor::Arrow);
}

void MainWindow::OnSize(Message& m) {
  if (!IsWindow(StatusBar)) return;
  const RECT client = GetClientRect();
  StatusBar->MoveWindow(0, client.bottom - StatusBarHeight, client.right, StatusBarHeight, true);
  m.result = 0;
}

void MainWindow::OnShowHint(Message& m) {
  if (!IsWindow(StatusBar)) return;
  char text[61];
  LoadString(static_cast<unsigned>(m.wParam), text, sizeof text);
  SendMessage(StatusBar, KIT_STATUS_SETPANE, 1, reinterpret_cast<LPARAM>(text));
}

void MainWindow::OnChartClosed(Message& m) {
  // Any other number (the printing copy's 11) names no slot and changes nothing.
  if (m.wParam < 1 || m.wParam > static_cast<WPARAM>(ChartSlotCount)) return;
  ChartSlots[m.wParam] = nullptr;
  requests_[m.wParam] = ChartRequest{};
  CurrentSlot = 0;
  for (int slot = ChartSlotCount; slot >= 1; --slot) {
    if (ChartSlots[slot] != nullptr) {
      CurrentSlot = slot;
      break;
    }
  }
  if (CurrentSlot != 0 && ChartSlots[CurrentSlot]->HasWindow()) ChartSlots[CurrentSlot]->SetFocus();
}

void MainWindow::OnChartActivated(Message& m) {
  if (m.wParam >= 1 && m.wParam <= static_cast<WPARAM>(ChartSlotCount))
    CurrentSlot = static_cast<int>(m.wParam);
}

void MainWindow::OnAspectsChanged(Message&) {
  if (Window* chart = CurrentChart()) chart->InvalidateRect(true);
  if (IsWindow(OpenPopups.AspectTable.Get())) OpenPopups.AspectTable.Get()->InvalidateRect(true);
}

Window* MainWindow::CurrentChart() const {
  if (CurrentSlot < 1 || CurrentSlot > ChartSlotCount) return nullptr;
  return ChartSlots[CurrentSlot];
}

const ChartRequest* MainWindow::CurrentRequest() const {
  return CurrentChart() != nullptr ? &requests_[CurrentSlot] : nullptr;
}

int MainWindow::AllocChartSlot() {
  for (int slot = 1; slot <= ChartSlotCount; ++slot) {
    if (ChartSlots[slot] == nullptr) return slot;
  }
  const int victim = CurrentSlot >= ChartSlotCount || CurrentSlot < 1 ? 1 : CurrentSlot + 1;
  DisposeChartWindow(ChartSlots[victim]);
  // A chart that did not say it closed still gives up its slot.
  ChartSlots[victim] = nullptr;
  return victim;
}

int MainWindow::OpenChart(std::uint8_t kind, const std::string& name1, const std::string& name2,
                          const KitDate& date, bool blackWhite) {
  SetWaitCursor(1);
  const int slot = AllocChartSlot();
  ChartRequest request{slot, kind, name1, name2, date, blackWhite};
  Window* chart = makeChart_ ? makeChart_(*this, request) : nullptr;
  ChartSlots[slot] = chart;
  if (chart != nullptr) {
    requests_[slot] = request;
    if (chart->Create())
      chart->ShowWindow(SW_SHOWNORMAL);
    else
      DisposeChartWindow(chart);
  }
  SetWaitCursor(0);
  CurrentSlot = slot;
  return slot;
}

void MainWindow::RebuildCurrentChart() {
  if (CurrentChart() == nullptr) return;
  const ChartRequest kept = requests_[CurrentSlot];
  DisposeChartWindow(ChartSlots[kept.slot]);
  ChartSlots[kept.slot] = nullptr;
  CurrentSlot = kept.slot;
  Window* chart = makeChart_ ? makeChart_(*this, kept) : nullptr;
  ChartSlots[kept.slot] = chart;
  if (chart == nullptr) return;
  requests_[kept.slot] = kept;
  if (chart->Create())
    chart->ShowWindow(SW_SHOWNORMAL);
  else
    DisposeChartWindow(chart);
}

void MainWindow::ComputeHoroscopes() {
  auto* chart = dynamic_cast<ChartWindow*>(CurrentChart());
  const model::PersonRecord& person = model::PersonBuffer;
  if (chart == nullptr && person.BirthDate.Length == 0 && person.BirthTime.Length == 0) return;
  // The old data sets go only once the windows that show them have new ones.
  std::unique_ptr<model::Horoscope> old1 = std::move(Horoscope1);
  std::unique_ptr<model::Horoscope> old2 = std::move(Horoscope2);
  if (chart != nullptr) {
    // The current chart's own persons and places; the dialogs may have put
    // others into the record buffers meanwhile.
    ChartDataSets sets = RecomputeDataSets(chart->Data());
    Horoscope1 = std::move(sets.First);
    Horoscope2 = std::move(sets.Second);
  } else {
    // Without a chart, the person last chosen at the birthplace stored for it.
    ChartData natal;
    std::string error;
    if (BuildChartData(ChartRadix, person.Name.View(), "", TransitDate, natal, error))
      Horoscope1 = std::move(natal.Horoscope1);
  }
  // Each window goes before the data sets it showed; the new ones show these.
  ShowPlanetTable(this, Horoscope1.get(), Horoscope2.get());
  ShowAspectTable(this, Horoscope1.get(), Horoscope2.get());
}

void MainWindow::OpenAspectToolbox() {
  DestroyWindow(OpenPopups.AspectToolbox.Get());
  OpenPopups.AspectToolbox = nullptr;
  auto* palette = new AspectToolbox(this);
  if (!palette->Create()) {
    DestroyWindow(palette);
    return;
  }
  OpenPopups.AspectToolbox = palette;
}

void MainWindow::ShowStopBox(unsigned textId, unsigned captionId) {
  char caption[80];
  char text[255];
  LoadString(captionId, caption, sizeof caption);
  LoadString(textId, text, sizeof text);
  MessageBox(this, text, caption, MB_ICONSTOP | MB_OK);
}

void MainWindow::ToggleTable(WindowRef& window, bool& enabled, int item) {
  // Opening one recomputes from the record files, which a long operation may hold.
  if (!Ready) {
    MessageBeep(0);
    return;
  }
  // The switch as its check mark shows it: on, also while no chart shows the
  // window, it is turned off.
  if (window || enabled) {
    DestroyWindow(window.Get());
    window = nullptr;
    enabled = false;
  } else {
    enabled = true;
    ComputeHoroscopes();
  }
  CheckMenuItem(GetMenu(), item, enabled ? MF_CHECKED : MF_UNCHECKED);
}

void MainWindow::BindCommands() {
  BindCommand(CmdComposite, [this](Message&) { ShowStopBox(1147, 34); });
  BindCommand(CmdEditText, [this](Message&) { ShowStopBox(1156, 1155); });
  BindCommand(CmdOutputFile, [this](Message&) { ShowStopBox(1154, 1153); });
  BindCommand(CmdExchangeFile, [](Message&) {});
  BindCommand(CmdAspectsWindow, [this](Message&) {
    if (IsWindow(OpenPopups.AspectToolbox.Get())) {
      DestroyWindow(OpenPopups.AspectToolbox.Get());
      OpenPopups.AspectToolbox = nullptr;
    } else {
      OpenAspectToolbox();
    }
  });
  BindCommand(CmdAspectarian, [this](Message&) {
    ToggleTable(OpenPopups.AspectTable, OpenPopups.AspectTableEnabled, CmdAspectarian);
  });
  BindCommand(CmdChartData, [this](Message&) {
    ToggleTable(OpenPopups.PlanetTable, OpenPopups.PlanetTableEnabled, CmdChartData);
  });
}

}  // namespace app
