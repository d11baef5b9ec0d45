/*
 * Turns person names into the data of a chart and shows the result as a window with a clickable
 * wheel. BuildChartData looks up persons and places through the finders in Records, computes the
 * data sets, and the window then owns them. Painting lets the wheel code write glyph positions
 * into those data sets, and a click is tested against them before the interpretation text opens
 * through Popups. That text pumps messages, so closing and disposing are deferred by flags until
 * the click returns. Records must be set before a chart can be built.
 */
#include "app/charts/chartwindow.h"

#include <algorithm>
#include <utility>

#include "app/charts/aspecttable.h"
#include "app/charts/planettable.h"
#include "app/charts/popups.h"
#include "app/charts/textwindow.h"
#include "app/main/windowplacement.h"
#include "model/birth.h"
#include "model/settings.h"
#include "model/utilities.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/resources.h"
#include "platform/ui/system.h"

namespace app {
namespace {

using platform::Message;
using platform::RECT;
using platform::Window;

// String-table texts.
constexpr unsigned TextRadix = 31;
constexpr unsigned TextSynastry = 32;
constexpr unsigned TextTransit = 33;
constexpr unsigned TextError = 1005;
constexpr unsigned TextPlaceNotFound = 1010;
constexpr unsigned TextPersonNotFound = 1014;
constexpr int KindTextSize = 20;  // room for 19 characters

constexpr std::uint32_t ChartBackground = 0x00C0C0C0;  // the light grey stock brush
constexpr int CascadeOrigin = 30;
constexpr int CascadeStep = 24;

// With no finders set, every look-up answers false and BuildChartData stops at the first person.
ChartRecords Records;

// A chart brings the chart data window and the aspectarian up to date with its
// own data sets, and a planet click opens the interpretation text.
ChartPopups DefaultPopups() {
  ChartPopups popups;
  popups.ShowPlanetTable = [](ChartWindow& chart, model::Horoscope* h1, model::Horoscope* h2) {
    ShowPlanetTable(&chart, h1, h2);
  };
  popups.ShowAspectTable = [](ChartWindow& chart, model::Horoscope* h1, model::Horoscope* h2) {
    ShowAspectTable(&chart, h1, h2);
  };
  popups.ShowDataBox = [](ChartWindow& chart, model::Horoscope* h1, model::Horoscope* h2,
                          std::uint8_t orbKind,
                          int planet) { ShowDataBox(&chart, h1, h2, orbKind, planet); };
  return popups;
}
// SetChartPopups replaces the whole set: a member left unset there is skipped by the window and
// does not fall back to the default.
ChartPopups Popups = DefaultPopups();
// True while a click is inside the interpretation text, which pumps messages.
bool ClickBusy = false;

std::string KindText(unsigned id) {
  char buffer[KindTextSize] = {};
  platform::LoadString(id, buffer, KindTextSize);
  return buffer;
}

std::string PersonNotFound(std::string_view name) {
  return platform::LoadString(TextPersonNotFound) + ":\n" + std::string(name);
}

// Only the first %s is replaced; a text without one is returned as it stands, without the name.
std::string PlaceNotFound(std::string_view name) {
  std::string text = platform::LoadString(TextPlaceNotFound);
  const std::size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, name);
  return text;
}

bool LookUpPerson(std::string_view name, model::PersonRecord& person) {
  return Records.FindPerson && Records.FindPerson(name, person);
}

bool LookUpPlace(std::string_view name, model::PlaceRecord& place) {
  return Records.FindPlace && Records.FindPlace(name, place);
}

}  // namespace

void SetChartRecords(ChartRecords records) { Records = std::move(records); }
void SetChartPopups(ChartPopups popups) { Popups = std::move(popups); }

// data is reset first and filled step by step, so after a failure it holds whatever was read up to
// that point. error is written only on failure.
bool BuildChartData(std::uint8_t kind, std::string_view name1, std::string_view name2,
                    const platform::KitDate& date, ChartData& data, std::string& error) {
  data = ChartData{};
  data.Kind = kind;
  data.Date = date;
  const model::CountedString<30> first(name1);
  const model::CountedString<30> second(name2);
  if (!LookUpPerson(first.View(), data.Person1)) {
    error = PersonNotFound(first.View());
    return false;
  }
  if (kind == ChartSynastry && !LookUpPerson(second.View(), data.Person2)) {
    error = PersonNotFound(second.View());
    return false;
  }
  // A reference, so the look-up fills data.Place1 itself. Person 1 must be loaded by now, since
  // that record names the birthplace.
  model::PlaceRecord& place = data.Place1;
  if (!LookUpPlace(data.Person1.BirthPlace.View(), place)) {
    error = PlaceNotFound(data.Person1.BirthPlace.View());
    return false;
  }
  data.Meridian = model::CalendarOfBirth(data.Person1, place).meridian;

  const std::string name = data.Person1.Name.Str();
  if (kind == ChartTransit) {
    const std::string transit = KindText(TextTransit);
    data.Person2.Name.Assign(transit);
    // The same text stands in as the place name, which the second place look-up then searches for.
    data.Person2.BirthPlace.Assign(transit);
    data.Person2.BirthDate = model::KitDateToPackedDate(date);
    data.Person2.BirthTime = model::MakePackedTime(12, 0);
    data.Person2.TimeKind = model::TimeGmt;
    data.Title = transit + ":  " + name + "/" + data.Person2.Name.Str();
  } else if (kind == ChartRadix) {
    data.Title = KindText(TextRadix) + ":  " + name;
  } else {
    data.Title = KindText(TextSynastry) + ":  " + name + "/" + data.Person2.Name.Str();
  }

  data.Horoscope1 = model::BirthDataSet(data.Person1, place, model::OrbNatal);
  if (!data.Horoscope1->Valid()) {
    error = data.Horoscope1->Error;
    return false;
  }
  if (kind == ChartRadix) return true;
  // The transit moment is reckoned at person 1's birthplace unless a place of its
  // name is stored; a partner's birthplace must be stored.
  model::PlaceRecord& place2 = data.Place2;
  // Copied before the look-up, so that a transit without a stored place keeps person 1's
  // birthplace. This relies on the finder leaving the record alone when it answers false.
  place2 = place;
  // The look-up is the left operand and so runs for a transit too; only a synastry treats its
  // failure as an error.
  if (!LookUpPlace(data.Person2.BirthPlace.View(), place2) && kind == ChartSynastry) {
    error = PlaceNotFound(data.Person2.BirthPlace.View());
    return false;
  }
  // The orb kind is the chart kind plus one: a transit (1) gives 2, a synastry (2) gives 3.
  data.Horoscope2 = model::BirthDataSet(data.Person2, place2, static_cast<std::uint8_t>(kind + 1));
  if (!data.Horoscope2->Valid()) {
    error = data.Horoscope2->Error;
    return false;
  }
  return true;
}

// Works from the stored records without any look-up and leaves the chart's own data sets
// untouched. The two results are independent: a null First does not prevent Second.
ChartDataSets RecomputeDataSets(const ChartData& data) {
  const auto valid = [](std::unique_ptr<model::Horoscope> h) {
    return h->Valid() ? std::move(h) : nullptr;
  };
  ChartDataSets sets;
  sets.First = valid(model::BirthDataSet(data.Person1, data.Place1, model::OrbNatal));
  if (data.Kind != ChartRadix)
    sets.Second = valid(
        model::BirthDataSet(data.Person2, data.Place2, static_cast<std::uint8_t>(data.Kind + 1)));
  return sets;
}

// The base takes the title before data is moved into data_. From then on data_ is the one to read,
// and it must stay declared ahead of tools_, whose initializer uses its Kind.
ChartWindow::ChartWindow(Window* parent, int number, ChartData data, bool blackWhite)
    : Window(parent, data.Title),
      number_(number),
      blackWhite_(blackWhite),
      data_(std::move(data)),
      tools_(MakeChartTools(data_.Kind, blackWhite)) {
  Attr.style |= platform::WS_VISIBLE | platform::WS_SYSMENU | platform::WS_MINIMIZEBOX |
                platform::WS_MAXIMIZEBOX | platform::WS_THICKFRAME;
  // Four fifths of the screen height, used for both sides: 1080 gives 864 by 864.
  const std::int32_t height = platform::GetSystemMetrics(platform::SM_CYSCREEN) * 4 / 5;
  Attr.h = height;
  Attr.w = height;
  // Without a stored placement the charts cascade, each a step right of and
  // below the one before, as far as the screen lets them.
  const int step = ((number - 1) % 10 + 10) % 10;
  // step runs from 0 to 9: number 1 starts at 30, number 10 at 30 + 24 * 9 = 246, and number 11
  // wraps round to 30.
  Attr.x = CascadeOrigin + CascadeStep * step;
  // On a screen 1080 high the limit is 1080 - 864 - 60 = 156, so number 6 still gets 150 while 7
  // to 10 all stay at 156.
  Attr.y = std::min(
      CascadeOrigin + CascadeStep * step,
      std::max(0, platform::GetSystemMetrics(platform::SM_CYSCREEN) - height - CascadeOrigin * 2));
  Bind(platform::WM_LBUTTONUP, &ChartWindow::OnLeftButtonUp);
}

// alive_ is cleared first: Close then frees the popups even in the middle of a click, and a Click
// still on the stack learns that its object is gone.
ChartWindow::~ChartWindow() {
  *alive_ = false;
  Close();
  // Popups left open by a close during the click go before the data sets they show.
  while (!Children().empty()) delete Children().back();
}

void ChartWindow::Close() {
  if (closed_) return;
  // Set before the message goes out, so that a nested or later call, such as the destructor's
  // after Dispose, does not report the slot twice.
  closed_ = true;
  SaveWindowPos(*this, PlacementKey().c_str());
  // The popups opened for this chart show its data sets: they go first. A close
  // during the click (the interpretation text being built among them) leaves
  // them until the object goes with its data sets.
  if (!inClick_ || !*alive_) {
    while (!Children().empty()) delete Children().back();
  }
  if (Parent() != nullptr)
    platform::SendMessage(Parent(), MsgChartClosed, static_cast<platform::WPARAM>(number_), 0);
}

std::string ChartWindow::PlacementKey() const { return "Chart#" + std::to_string(number_); }

void ChartWindow::GetWindowClass(platform::WindowClass& wc) {
  Window::GetWindowClass(wc);
  wc.background = ChartBackground;
  wc.style |= platform::CS_DBLCLKS;
  wc.icon.clear();
}

void ChartWindow::SetupWindow() {
  Window::SetupWindow();
  RestoreWindowPos(*this, PlacementKey().c_str());
  ShowTables();
}

void ChartWindow::ShowTables() {
  if (Popups.ShowPlanetTable) Popups.ShowPlanetTable(*this, Horoscope1(), Horoscope2());
  if (Popups.ShowAspectTable) Popups.ShowAspectTable(*this, Horoscope1(), Horoscope2());
}

// The wheel only points into this window, so it must not outlive it. The data sets are not const
// because drawing writes glyph positions back.
ChartWheel ChartWindow::Wheel() {
  return ChartWheel{data_.Kind, blackWhite_, &tools_, Horoscope1(), Horoscope2()};
}

void ChartWindow::Draw(platform::DeviceContext& dc, int device, const RECT& rect) {
  DrawChart(dc, Wheel(), device, rect);
}

void ChartWindow::Paint(platform::DeviceContext& dc, const RECT& update) {
  Window::Paint(dc, update);
  Draw(dc, model::DeviceScreen, GetClientRect());
}

// The casts keep the sign of each coordinate: 0xFFFB is read as -5, not 65531.
void ChartWindow::OnLeftButtonUp(Message& m) {
  Click({static_cast<std::int16_t>(platform::LOWORD(m.lParam)),
         static_cast<std::int16_t>(platform::HIWORD(m.lParam))});
}

// ClickBusy is shared by all chart windows, so a click on another chart is also ignored while a
// text is being built. The tables are refreshed even when no planet is hit.
void ChartWindow::Click(platform::POINT at) {
  if (ClickBusy) return;
  ShowTables();
  if (Parent() != nullptr)
    platform::PostMessage(Parent(), MsgChartActivated, static_cast<platform::WPARAM>(number_), 0);
  const int hit = ChartHitTest(Wheel(), GetClientRect(), at);
  if (hit < 0) return;
  // Building the texts pumps messages; a close asked meanwhile waits for the end.
  const std::shared_ptr<bool> alive = alive_;
  ClickBusy = true;
  inClick_ = true;
  const auto orbKind = static_cast<std::uint8_t>(data_.Kind + 1);
  if (Popups.ShowDataBox) Popups.ShowDataBox(*this, Horoscope1(), Horoscope2(), orbKind, hit);
  // Reset before the alive test, because it outlives the window: returning first would leave every
  // chart ignoring clicks.
  ClickBusy = false;
  // Reads the local shared copy; no member may be touched before this test, as the object may have
  // been deleted during the call.
  if (!*alive) return;
  inClick_ = false;
  if (closeAfterClick_) {
    Close();
    DestroyLater();  // still inside this window's own message
  }
}

// A refusal here only postpones: the flag makes Click close and destroy the window once the text
// returns.
bool ChartWindow::CanClose() {
  if (inClick_) {
    closeAfterClick_ = true;
    return false;
  }
  return Window::CanClose();
}

// Outside a click the object is gone on return, so the caller must drop its pointer.
void ChartWindow::Dispose() {
  if (!inClick_) {
    delete this;
    return;
  }
  // The slot is given up now; the object goes when its click is done.
  closeAfterClick_ = true;
  // With the click still running this leaves the popups in place. Click's own Close then returns
  // at once, and the destructor removes them.
  Close();
  if (HasWindow()) ShowWindow(platform::SW_HIDE);
}

ChartWindow* MakeChartWindow(Window* parent, int number, std::uint8_t kind, std::string_view name1,
                             std::string_view name2, const platform::KitDate& date,
                             bool blackWhite) {
  ChartData data;
  std::string error;
  if (!BuildChartData(kind, name1, name2, date, data, error)) {
    platform::MessageBox(parent, error, platform::LoadString(TextError),
                         platform::MB_OK | platform::MB_ICONSTOP);
    return nullptr;
  }
  return new ChartWindow(parent, number, std::move(data), blackWhite);
}

// The window test comes before the cast because dynamic_cast reads the object itself.
void DisposeChartWindow(Window* window) {
  if (!platform::IsWindow(window)) return;
  if (auto* chart = dynamic_cast<ChartWindow*>(window))
    chart->Dispose();
  else
    platform::DestroyWindow(window);
}

}  // namespace app
