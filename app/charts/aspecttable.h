// The aspectarian: the aspects of the current chart as a grid of aspect glyphs.
// One data set gives a staircase of every planet against every other (the
// diagonal empty); two give a square of the first data set's planets (columns)
// against the second's (rows). The aspect switches and orbs of the settings
// apply at every paint.
#pragma once

#include "app/charts/tablewindow.h"
#include "platform/ui/devicecontext.h"

namespace app {

class AspectTable : public TableWindow {
 public:
  AspectTable(platform::Window* parent, model::Horoscope* h1, model::Horoscope* h2);
  ~AspectTable() override;

  const char* GetClassName() const { return "AspectWindow"; }
  void Paint(platform::DeviceContext& dc, const platform::RECT& update) override;

  platform::Pen GridPen;

 protected:
  const char* IconName() const override { return "AspektIcon"; }
};

// While the aspectarian is switched on: replaces the open one by one of parent
// showing h1 and h2 (h2 null for one data set); parent owns the data sets. With
// no first data set the open one only goes. Nothing while it is switched off.
void ShowAspectTable(platform::Window* parent, model::Horoscope* h1, model::Horoscope* h2);

}  // namespace app
