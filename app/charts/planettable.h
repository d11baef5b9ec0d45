// The chart data window: the current chart in text. A header line per data set
// (name, date, time), for one data set the birthplace and the local sidereal
// time; each planet with its glyph, its place in its sign in degrees, minutes
// and seconds, an "R" while it moves backwards, and its sign glyph; for one data
// set the twelve house cusps under the name of their house system, for two the
// second data set's planets in a second block of columns.
#pragma once

#include <string>

#include "app/charts/tablewindow.h"
#include "platform/ui/devicecontext.h"

namespace app {

class PlanetTable : public TableWindow {
 public:
  PlanetTable(platform::Window* parent, model::Horoscope* h1, model::Horoscope* h2);
  ~PlanetTable() override;

  const char* GetClassName() const { return "HoroTabWindow"; }
  void Paint(platform::DeviceContext& dc, const platform::RECT& update) override;

 protected:
  const char* IconName() const override { return "HoroTabIcon"; }

 private:
  struct Layout {
    int dw = 0;  // the column unit
    int lh = 0;  // the line height
    int y1 = 0;  // the top of the planet rows
  };
  // Name; date; time of data set k (1 or 2).
  std::string HeaderLine(int k) const;
  void DrawPlanetColumns(platform::DeviceContext& dc, const Layout& l, int k,
                         const int (&columns)[6]);
  void DrawCusps(platform::DeviceContext& dc, const Layout& l, int ch);
};

// The default width of the chart data window: its columns in the font of its setting.
int PlanetTableWidth();

// As ShowAspectTable, for the chart data window.
void ShowPlanetTable(platform::Window* parent, model::Horoscope* h1, model::Horoscope* h2);

}  // namespace app
