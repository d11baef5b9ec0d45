// The popup windows that exist at most once, how they reach each other and the
// main window: the legend, the aspect tool window, the chart data window, the
// aspectarian and the interpretation text, each empty while closed, and the
// switches of the three that the main window reopens at start. Each popup sets
// its own entry; the main window reads the switches from the profile.
#pragma once

#include "platform/ui/window.h"

namespace app {

// Messages to the main window.
constexpr platform::UINT MsgShowHint = platform::WM_USER;            // wParam: string number
constexpr platform::UINT MsgChartClosed = platform::WM_USER + 1;     // wParam: chart slot
constexpr platform::UINT MsgChartActivated = platform::WM_USER + 2;  // wParam: chart slot
constexpr platform::UINT MsgAspectsChanged = platform::WM_USER + 3;

struct PopupRegistry {
  platform::WindowRef Legend;
  platform::WindowRef AspectToolbox;
  platform::WindowRef PlanetTable;  // the chart data window
  platform::WindowRef AspectTable;  // the aspectarian
  platform::WindowRef DataBox;      // the interpretation text
  bool LegendEnabled = false;
  bool PlanetTableEnabled = false;
  bool AspectTableEnabled = false;
};
inline PopupRegistry OpenPopups;

}  // namespace app
