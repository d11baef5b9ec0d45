/*
 * Keeps the drawing state and turns logical coordinates, pens and fonts into device pixels before
 * it calls the backend's Device functions. The mapping setters feed UpdateScale, whose two signed
 * scales ToDevice and the measuring functions use; lengths take the absolute scale and positions
 * the signed one. Measurements come back from the backend in pixels and are divided by the same
 * scales. The setters return the earlier value, so that a caller can restore it.
 */
#include "platform/ui/devicecontext.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace platform {

namespace {

// Zero counts as positive; the extents passed in are nonzero, since the setters refuse 0.
int Sign(int v) { return v < 0 ? -1 : 1; }

int RoundToInt(double v) { return static_cast<int>(std::lround(v)); }

}  // namespace

DeviceContext::DeviceContext() = default;
DeviceContext::~DeviceContext() = default;

int DeviceContext::SetMapMode(int mode) {
  const int old = mapMode_;
  // Other modes are ignored: the mode stays, and the return value is the mode still in force.
  if (mode == MM_TEXT || mode == MM_ISOTROPIC) {
    mapMode_ = mode;
    UpdateScale();
  }
  return old;
}

SIZE DeviceContext::SetWindowExt(int cx, int cy) {
  const SIZE old = windowExt_;
  // UpdateScale divides by the window extent, and a zero viewport extent would give a zero scale,
  // by which the text measurements divide.
  if (mapMode_ != MM_TEXT && cx != 0 && cy != 0) {
    windowExt_ = {cx, cy};
    UpdateScale();
  }
  return old;
}

SIZE DeviceContext::SetViewportExt(int cx, int cy) {
  // The previous value is the adjusted extent, while the member keeps the requested one, so that a
  // later SetWindowExt starts again from the request.
  const SIZE old = GetViewportExt();
  if (mapMode_ != MM_TEXT && cx != 0 && cy != 0) {
    viewportExt_ = {cx, cy};
    UpdateScale();
  }
  return old;
}

POINT DeviceContext::SetWindowOrg(int x, int y) {
  const POINT old = windowOrg_;
  windowOrg_ = {x, y};
  return old;
}

POINT DeviceContext::SetViewportOrg(int x, int y) {
  const POINT old = viewportOrg_;
  viewportOrg_ = {x, y};
  return old;
}

SIZE DeviceContext::GetViewportExt() const {
  if (mapMode_ == MM_TEXT) return viewportExt_;
  return {RoundToInt(windowExt_.cx * scaleX_), RoundToInt(windowExt_.cy * scaleY_)};
}

// Isotropic: both axes take the smaller of the two requested scales; each axis
// keeps the direction its extents give it.
void DeviceContext::UpdateScale() {
  // MM_TEXT maps one unit to one pixel; the stored extents wait for a return to MM_ISOTROPIC.
  if (mapMode_ == MM_TEXT) {
    scaleX_ = scaleY_ = 1;
    return;
  }
  // With a window of 1000 x 1000 and a viewport of 600 x -400 the scales asked for are 0.6 and
  // 0.4; both axes get 0.4, y as -0.4, and GetViewportExt reports 400 x -400.
  const double ax = std::abs(static_cast<double>(viewportExt_.cx) / windowExt_.cx);
  const double ay = std::abs(static_cast<double>(viewportExt_.cy) / windowExt_.cy);
  const double s = std::min(ax, ay);
  scaleX_ = s * Sign(viewportExt_.cx) * Sign(windowExt_.cx);
  scaleY_ = s * Sign(viewportExt_.cy) * Sign(windowExt_.cy);
}

DPoint DeviceContext::ToDevice(double x, double y) const {
  // With a y scale of -0.4, window origin 0 and viewport origin 400, y = 250 lands at 250 * -0.4 +
  // 400 = 300.
  return {(x - windowOrg_.x) * scaleX_ + viewportOrg_.x,
          (y - windowOrg_.y) * scaleY_ + viewportOrg_.y};
}

DRect DeviceContext::DeviceRect(int left, int top, int right, int bottom) const {
  // A negative scale swaps the corners, so they are sorted: the backend gets left <= right and top
  // <= bottom.
  const DPoint a = ToDevice(left, top);
  const DPoint b = ToDevice(right, bottom);
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

Pen DeviceContext::SelectObject(const Pen& pen) { return std::exchange(pen_, pen); }
Brush DeviceContext::SelectObject(const Brush& brush) { return std::exchange(brush_, brush); }
Font DeviceContext::SelectObject(const Font& font) { return std::exchange(font_, font); }

Bitmap DeviceContext::SelectObject(const Bitmap& bitmap) {
  // The exchange comes first, so that BitmapSelected finds the new bitmap in CurrentBitmap.
  Bitmap old = std::exchange(bitmap_, bitmap);
  BitmapSelected();
  return old;
}

// The mask keeps the three colour bytes and drops the top byte of the COLORREF.
COLORREF DeviceContext::SetTextColor(COLORREF c) { return std::exchange(textColor_, c & 0xFFFFFF); }
COLORREF DeviceContext::SetBkColor(COLORREF c) { return std::exchange(bkColor_, c & 0xFFFFFF); }

int DeviceContext::SetBkMode(int mode) {
  // An unknown mode changes nothing and returns 0.
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  return std::exchange(bkMode_, mode);
}

unsigned DeviceContext::SetTextAlign(unsigned align) { return std::exchange(textAlign_, align); }

DevicePen DeviceContext::CurrentDevicePen() const {
  const LOGPEN& lp = pen_.Data();
  DevicePen p;
  p.style = lp.lopnStyle;
  p.color = lp.lopnColor & 0xFFFFFF;
  // The width follows the x scale and does not fall below one pixel: at 0.4 a pen of 5 is 2 pixels
  // wide, and a pen of 1 stays at 1 instead of 0.4.
  p.width = lp.lopnWidth <= 0 ? 1.0 : std::max(1.0, lp.lopnWidth * std::abs(scaleX_));
  return p;
}

bool DeviceContext::HasNullPen() const { return pen_.Data().lopnStyle == PS_NULL; }

DeviceFont DeviceContext::CurrentDeviceFont() const {
  DeviceFont f;
  f.lf = font_.Data();
  // The absolute scale keeps the sign of lfHeight, which tells character height from cell height:
  // -20 at a y scale of -0.4 is -8.
  f.height = f.lf.lfHeight * std::abs(scaleY_);
  f.width = f.lf.lfWidth * std::abs(scaleX_);
  return f;
}

POINT DeviceContext::MoveTo(int x, int y) { return std::exchange(position_, POINT{x, y}); }

bool DeviceContext::LineTo(int x, int y) {
  // The position moves even when a null pen draws nothing, so the next line starts at the right
  // point.
  const POINT from = std::exchange(position_, POINT{x, y});
  if (!HasNullPen()) DeviceLine(ToDevice(from.x, from.y), ToDevice(x, y), CurrentDevicePen());
  return true;
}

bool DeviceContext::Ellipse(int left, int top, int right, int bottom) {
  DevicePen pen = CurrentDevicePen();
  // CurrentDevicePen gives at least 1, so a width of 0 tells the backend that there is no outline;
  // the brush is still passed on.
  if (HasNullPen()) pen.width = 0;
  DeviceEllipse(DeviceRect(left, top, right, bottom), pen, brush_.Data());
  return true;
}

bool DeviceContext::RoundRect(int left, int top, int right, int bottom, int cornerW, int cornerH) {
  DevicePen pen = CurrentDevicePen();
  if (HasNullPen()) pen.width = 0;
  // The corner sizes are full widths and heights of the corner ellipse, the backend takes radii:
  // 20 at a scale of 0.4 gives 4.
  DeviceRoundRect(DeviceRect(left, top, right, bottom), std::abs(cornerW * scaleX_) / 2,
                  std::abs(cornerH * scaleY_) / 2, pen, brush_.Data());
  return true;
}

bool DeviceContext::TextOut(int x, int y, std::string_view text) {
  const DeviceFont font = CurrentDeviceFont();
  const double width = DeviceTextWidth(text, font);
  DPoint at = ToDevice(x, y);
  // TA_CENTER contains the bit of TA_RIGHT, so it has to be tested first, or centred text would be
  // set as right-aligned. The shift is made in pixels after the mapping, so it goes left even
  // where x is mirrored.
  if ((textAlign_ & TA_CENTER) == TA_CENTER) {
    at.x -= width / 2;
  } else if ((textAlign_ & TA_RIGHT) == TA_RIGHT) {
    at.x -= width;
  }
  DeviceText(at, text, font, textColor_, bkMode_ == OPAQUE, bkColor_);
  return true;
}

SIZE DeviceContext::GetTextExtent(std::string_view text) {
  const DeviceFont font = CurrentDeviceFont();
  const double w = DeviceTextWidth(text, font);
  const double h = DeviceMetrics(font).height;
  // Back to logical units: 50 pixels at a scale of 0.4 are 125 units.
  return {RoundToInt(w / std::abs(scaleX_)), RoundToInt(h / std::abs(scaleY_))};
}

bool DeviceContext::GetTextMetrics(TEXTMETRIC& tm) {
  const DeviceFont font = CurrentDeviceFont();
  const DeviceTextMetrics m = DeviceMetrics(font);
  const double sx = std::abs(scaleX_);
  const double sy = std::abs(scaleY_);
  tm = TEXTMETRIC{};
  tm.tmAscent = RoundToInt(m.ascent / sy);
  tm.tmDescent = RoundToInt(m.descent / sy);
  // Adding the rounded parts keeps height = ascent + descent: 12.4 and 3.4 give 12 + 3 = 15, where
  // rounding 15.8 would give 16.
  tm.tmHeight = tm.tmAscent + tm.tmDescent;
  tm.tmInternalLeading = RoundToInt(m.internalLeading / sy);
  tm.tmExternalLeading = RoundToInt(m.externalLeading / sy);
  tm.tmAveCharWidth = RoundToInt(m.aveCharWidth / sx);
  tm.tmMaxCharWidth = RoundToInt(m.maxCharWidth / sx);
  // Weight 0 in a LOGFONT means "no preference"; the metrics report the normal weight for it.
  tm.tmWeight = font.lf.lfWeight == 0 ? FW_NORMAL : font.lf.lfWeight;
  tm.tmItalic = font.lf.lfItalic;
  tm.tmPitchAndFamily = font.lf.lfPitchAndFamily;
  tm.tmCharSet = font.lf.lfCharSet;
  return true;
}

int DeviceContext::GetDeviceCaps(int index) const { return DeviceCaps(index); }

bool DeviceContext::BitBlt(int x, int y, int w, int h, DeviceContext& src, int sx, int sy,
                           std::uint32_t rop) {
  if (rop != SRCCOPY || !src.bitmap_) return false;
  // Both rectangles go through the mapping of their own context, so with different scales they
  // differ in size in pixels.
  DeviceBlit(DeviceRect(x, y, x + w, y + h), src.bitmap_, src.DeviceRect(sx, sy, sx + w, sy + h));
  return true;
}

}  // namespace platform
