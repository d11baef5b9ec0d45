/*
 * Keeps a position within 0 and the range and carries its changes to the window. VScroll and
 * HScroll turn scroll bar codes into targets for ScrollTo, which clamps, stores and then moves or
 * repaints; keys first travel through the window as scroll messages. While the window is not
 * created, positions and ranges still change but the page and the bars are left alone.
 */
#include "platform/ui/scroller.h"

#include <algorithm>

#include "platform/ui/window.h"

namespace platform {

namespace {

bool HasBar(const Window* w, std::uint32_t style) { return (w->Attr.style & style) != 0; }

}  // namespace

// Units of at least 1 keep SetPageSize from dividing by zero, and ranges of at least 0 keep the
// bounds of std::clamp in order.
Scroller::Scroller(Window* window, int xUnit, int yUnit, int xRange, int yRange)
    : XUnit(std::max(xUnit, 1)),
      YUnit(std::max(yUnit, 1)),
      XRange(std::max(xRange, 0)),
      YRange(std::max(yRange, 0)),
      window_(window) {}

void Scroller::SetUnits(int xUnit, int yUnit) {
  XUnit = std::max(xUnit, 1);
  YUnit = std::max(yUnit, 1);
  SetPageSize();
}

void Scroller::SetRange(int xRange, int yRange) {
  XRange = std::max(xRange, 0);
  YRange = std::max(yRange, 0);
  SetSBarRange();
  SetPageSize();  // a bar may have come or gone
  // Pulls the position into the new range: at 70 with the range cut to 40 it moves to 40. A
  // position that still fits causes no scrolling.
  ScrollTo(XPos, YPos);
}

void Scroller::SetPageSize() {
  if (window_ == nullptr || !window_->HasWindow()) return;
  const RECT r = window_->GetClientRect();
  // A width of 250 with a unit of 16 gives 15 whole units. The minimum of 1 lets a page step move
  // even in a tiny window.
  XPage = std::max((r.right - r.left) / XUnit, 1);
  YPage = std::max((r.bottom - r.top) / YUnit, 1);
}

void Scroller::SetSBarRange() {
  if (window_ == nullptr || !window_->HasWindow()) return;
  if (HasBar(window_, WS_HSCROLL)) {
    // The range goes first, so that the position is set against the new limits.
    window_->SetScrollRange(SB_HORZ, 0, XRange, false);
    window_->SetScrollPos(SB_HORZ, XPos, true);
  }
  if (HasBar(window_, WS_VSCROLL)) {
    window_->SetScrollRange(SB_VERT, 0, YRange, false);
    window_->SetScrollPos(SB_VERT, YPos, true);
  }
}

void Scroller::ScrollTo(int x, int y) {
  const int newX = std::clamp(x, 0, XRange);
  const int newY = std::clamp(y, 0, YRange);
  // A step against either end stops here, without a repaint.
  if (newX == XPos && newY == YPos) return;
  // The picture moves against the position: from 3 to 5 with a unit of 16, dx is -32.
  const int dx = (XPos - newX) * XUnit;
  const int dy = (YPos - newY) * YUnit;
  // Stored before the window is touched, so that a paint set off by the calls below finds the new
  // position.
  XPos = newX;
  YPos = newY;
  if (window_ == nullptr || !window_->HasWindow()) return;
  // With the origin following the position the picture moves; otherwise the
  // window's paint places its drawing anew.
  if (AutoOrg)
    window_->ScrollWindow(dx, dy);
  else
    window_->InvalidateRect(true);
  if (HasBar(window_, WS_HSCROLL)) window_->SetScrollPos(SB_HORZ, XPos, true);
  if (HasBar(window_, WS_VSCROLL)) window_->SetScrollPos(SB_VERT, YPos, true);
}

void Scroller::VScroll(WPARAM code, int thumb) {
  switch (code) {
    case SB_LINEUP:
      ScrollBy(0, -YLine);
      break;
    case SB_LINEDOWN:
      ScrollBy(0, YLine);
      break;
    case SB_PAGEUP:
      ScrollBy(0, -YPage);
      break;
    case SB_PAGEDOWN:
      ScrollBy(0, YPage);
      break;
    case SB_TOP:
      ScrollTo(XPos, 0);
      break;
    case SB_BOTTOM:
      ScrollTo(XPos, YRange);
      break;
    case SB_THUMBTRACK:
      // The bar's range is 0 to YRange, so the thumb already is a position in units.
      if (TrackMode) ScrollTo(XPos, thumb);
      break;
    case SB_THUMBPOSITION:
      ScrollTo(XPos, thumb);
      break;
    default:
      break;
  }
}

// The horizontal bar shares its codes with the vertical one: line up means left, top means the
// left end.
void Scroller::HScroll(WPARAM code, int thumb) {
  switch (code) {
    case SB_LINEUP:
      ScrollBy(-XLine, 0);
      break;
    case SB_LINEDOWN:
      ScrollBy(XLine, 0);
      break;
    case SB_PAGEUP:
      ScrollBy(-XPage, 0);
      break;
    case SB_PAGEDOWN:
      ScrollBy(XPage, 0);
      break;
    case SB_TOP:
      ScrollTo(0, YPos);
      break;
    case SB_BOTTOM:
      ScrollTo(XRange, YPos);
      break;
    case SB_THUMBTRACK:
      if (TrackMode) ScrollTo(thumb, YPos);
      break;
    case SB_THUMBPOSITION:
      ScrollTo(thumb, YPos);
      break;
    default:
      break;
  }
}

// True means that the key is a scrolling key, even when the position is already at its end.
bool Scroller::KeyDown(WPARAM key) {
  UINT message = WM_VSCROLL;
  WPARAM code = 0;
  switch (key) {
    case VK_UP:
      code = SB_LINEUP;
      break;
    case VK_DOWN:
      code = SB_LINEDOWN;
      break;
    case VK_PRIOR:
      code = SB_PAGEUP;
      break;
    case VK_NEXT:
      code = SB_PAGEDOWN;
      break;
    case VK_HOME:
      code = SB_TOP;
      break;
    case VK_END:
      code = SB_BOTTOM;
      break;
    case VK_LEFT:
      message = WM_HSCROLL;
      code = SB_LINEUP;
      break;
    case VK_RIGHT:
      message = WM_HSCROLL;
      code = SB_LINEDOWN;
      break;
    default:
      return false;
  }
  // As a message, so that a window answering its scroll bars itself sees the key too.
  SendMessage(window_, message, code, 0);
  return true;
}

}  // namespace platform
