// The class library's scroller: a window's scroll position in units of its own
// (pixels, characters or lines), the ranges, and the page of units that the
// client area shows. The window hands it its WM_VSCROLL, WM_HSCROLL, WM_SIZE and
// keys when it does not answer them itself.
#pragma once

#include "platform/ui/winmessages.h"

namespace platform {

class Window;

class Scroller {
 public:
  // Positions run from 0 to the range, both included.
  Scroller(Window* window, int xUnit, int yUnit, int xRange, int yRange);
  Scroller(const Scroller&) = delete;
  Scroller& operator=(const Scroller&) = delete;

  void SetUnits(int xUnit, int yUnit);
  void SetRange(int xRange, int yRange);
  // The page from the client area: whole units that fit, at least 1.
  void SetPageSize();
  // Sets the window's scroll bars to the ranges and positions.
  void SetSBarRange();

  void ScrollTo(int x, int y);
  void ScrollBy(int dx, int dy) { ScrollTo(XPos + dx, YPos + dy); }
  // A scroll bar's request: the code and the thumb position.
  void VScroll(WPARAM code, int thumb);
  void HScroll(WPARAM code, int thumb);
  // Up, Down, Page Up, Page Down, Home and End scroll vertically, Left and Right
  // horizontally, as the scroll bars would; false for any other key.
  bool KeyDown(WPARAM key);

  Window* GetWindow() const { return window_; }

  int XPos = 0;
  int YPos = 0;
  int XUnit;
  int YUnit;
  int XRange;
  int YRange;
  int XLine = 1;  // units of a line step
  int YLine = 1;
  int XPage = 1;  // units of a page step
  int YPage = 1;
  // Thumb tracking scrolls while the thumb is dragged, not only when it is let go.
  bool TrackMode = true;
  // The paint's origin follows the position; off, the window offsets its drawing itself.
  bool AutoOrg = true;

 private:
  Window* window_;
};

}  // namespace platform
