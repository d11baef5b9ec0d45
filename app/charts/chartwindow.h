// The chart window: one natal, transit or synastry chart wheel in a window of
// its own. It owns the person records it was built from, the one or two data
// sets computed from them, and the fonts and pens of its wheel. The printed
// reports build one more, never shown, with the number 11.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/charts/chartwheel.h"
#include "model/countedstring.h"
#include "model/horoscope.h"
#include "model/packeddate.h"
#include "model/persons.h"
#include "model/places.h"
#include "model/real6.h"
#include "platform/base/kitdate.h"
#include "platform/ui/window.h"

namespace app {

// The chart number of the printed reports' hidden chart window; it has no slot.
constexpr int PrintingChartNumber = 11;

// The records a chart is built from.
using ChartPerson = model::PersonRecord;
using ChartPlace = model::PlaceRecord;

// Where charts find their persons and places by name; each answers false when
// the name is not stored (or unset). The program sets them at start to the
// persons and places files (FindPerson and FindPlace, each file opened when it
// is closed and left open).
struct ChartRecords {
  std::function<bool(std::string_view name, ChartPerson& person)> FindPerson;
  std::function<bool(std::string_view name, ChartPlace& place)> FindPlace;
};
void SetChartRecords(ChartRecords records);

class ChartWindow;

// The popup windows a chart brings up to date: the chart data window, the
// aspectarian, and the interpretation text of a clicked planet (orbKind = the
// chart kind + 1). Unset ones do nothing.
struct ChartPopups {
  std::function<void(ChartWindow& chart, model::Horoscope* h1, model::Horoscope* h2)>
      ShowPlanetTable;
  std::function<void(ChartWindow& chart, model::Horoscope* h1, model::Horoscope* h2)>
      ShowAspectTable;
  std::function<void(ChartWindow& chart, model::Horoscope* h1, model::Horoscope* h2,
                     std::uint8_t orbKind, int planet)>
      ShowDataBox;
};
void SetChartPopups(ChartPopups popups);

// The persons, data sets and title of one chart. name2 is the partner of a
// synastry and unused otherwise; date is the transit date (12:00 GMT).
struct ChartData {
  std::uint8_t Kind = ChartRadix;
  model::PersonRecord Person1;
  model::PersonRecord Person2;  // the partner, the transit moment, or all zero
  model::PlaceRecord Place1;    // person 1's birthplace
  model::PlaceRecord Place2;    // the partner's birthplace, the transit's place
  platform::KitDate Date;
  model::Real6 Meridian;  // of person 1's birth, degrees east
  std::unique_ptr<model::Horoscope> Horoscope1;
  std::unique_ptr<model::Horoscope> Horoscope2;  // null for a natal chart
  std::string Title;                             // windows-1252
};

// Reads the persons and places and computes the data sets. False, with a text
// for the user in error, when a person or a birthplace is not stored or a data
// set could not be computed; nothing is drawn from such a chart.
bool BuildChartData(std::uint8_t kind, std::string_view name1, std::string_view name2,
                    const platform::KitDate& date, ChartData& data, std::string& error);

// The data sets of a chart's persons at its places computed anew, with the
// settings as they stand now (house system, orbs): person 1's, and person 2's for
// a transit or a synastry. One that cannot be computed is null.
struct ChartDataSets {
  std::unique_ptr<model::Horoscope> First;
  std::unique_ptr<model::Horoscope> Second;
};
ChartDataSets RecomputeDataSets(const ChartData& data);

class ChartWindow : public platform::Window {
 public:
  // number: the chart slot 1..10, or PrintingChartNumber.
  ChartWindow(platform::Window* parent, int number, ChartData data, bool blackWhite);
  // Saves the placement of a shown window, destroys the popups opened for it,
  // then sends MsgChartClosed with its number to the parent.
  ~ChartWindow() override;

  void GetWindowClass(platform::WindowClass& wc) override;
  // Restores the placement kept under "Chart#" and the number, and brings the
  // chart data window and the aspectarian up to date.
  void SetupWindow() override;
  void Paint(platform::DeviceContext& dc, const platform::RECT& update) override;
  // Never refuses; a close asked while the window's own click is being handled
  // is carried out when the click is done.
  bool CanClose() override;

  // Closes and frees the window at once. While its own click is being handled
  // (the interpretation text pumps messages) the window is hidden and gives up
  // its slot at once, and the object goes when the click is done. Use this
  // rather than deleting a chart window.
  void Dispose();
  // The click, as a left button release at a client point.
  void Click(platform::POINT at);

  // The wheel as drawn on a device (screen or printer).
  ChartWheel Wheel();
  void Draw(platform::DeviceContext& dc, int device, const platform::RECT& rect);

  int ChartNumber() const { return number_; }
  std::uint8_t Kind() const { return data_.Kind; }
  bool BlackWhite() const { return blackWhite_; }
  const model::PersonRecord& Person1() const { return data_.Person1; }
  const model::PersonRecord& Person2() const { return data_.Person2; }
  const platform::KitDate& Date() const { return data_.Date; }
  const ChartData& Data() const { return data_; }
  model::Real6 Meridian() const { return data_.Meridian; }
  model::Horoscope* Horoscope1() const { return data_.Horoscope1.get(); }
  model::Horoscope* Horoscope2() const { return data_.Horoscope2.get(); }
  const ChartTools& Tools() const { return tools_; }

 private:
  void OnLeftButtonUp(platform::Message& m);
  // Saves the placement, destroys the popups and sends MsgChartClosed; once.
  void Close();
  void ShowTables();
  std::string PlacementKey() const;

  int number_;
  bool blackWhite_;
  ChartData data_;
  ChartTools tools_;
  bool inClick_ = false;
  bool closeAfterClick_ = false;
  bool closed_ = false;
  // Cleared when the object goes, so a click handler that outlived it stops.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// A chart window object for the slot (not yet created on the screen), or null:
// when a person or a birthplace is not stored or a data set is invalid, the user
// is told in a stop box and no window is made. name2 is the partner of a
// synastry; date the transit date. The caller creates and shows the window.
ChartWindow* MakeChartWindow(platform::Window* parent, int number, std::uint8_t kind,
                             std::string_view name1, std::string_view name2,
                             const platform::KitDate& date, bool blackWhite);

// Ends a chart window the way every owner must: a ChartWindow through its
// Dispose, which keeps the object and its data sets until its own click is done;
// any other window (or none) as DestroyWindow does.
void DisposeChartWindow(platform::Window* window);

}  // namespace app
