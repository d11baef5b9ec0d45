// A device context for tests: fixed font metrics that need no font files, and a
// log of every drawing call in device pixels.
//
// Metrics for a font whose device height is h (cell height c = h when h > 0,
// c = round(1.25 * -h) when h < 0, c = 16 when h = 0): ascent round(0.8 c),
// descent c - ascent, internal leading c - character height (h < 0: -h, else
// round(0.8 c)), external leading round(c / 8), every character 0.5 c wide
// (lfWidth, when set, instead), maximum character width c.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/devicecontext.h"

namespace platform {

struct DrawCall {
  enum Kind { Line, Ellipse, RoundRect, Text, Blit } kind = Line;
  DRect rect;             // Line: from (left, top) to (right, bottom); Text: the text cell
  double rx = 0, ry = 0;  // RoundRect: corner radii
  DevicePen pen;
  LOGBRUSH brush;
  std::string text;
  DeviceFont font;
  COLORREF color = 0;  // text colour
  bool opaque = false;
  COLORREF bk = 0;
  DRect source;  // Blit: the source rectangle in the bitmap
};

class RecordingDC : public DeviceContext {
 public:
  RecordingDC(int width, int height, int dpiX = 96, int dpiY = 96);
  std::unique_ptr<DeviceContext> CreateCompatibleDC() override;

  const std::vector<DrawCall>& Calls() const { return calls_; }
  void Clear() { calls_.clear(); }

  static DeviceTextMetrics FixedMetrics(const DeviceFont& font);

 protected:
  void DeviceLine(DPoint a, DPoint b, const DevicePen& pen) override;
  void DeviceEllipse(const DRect& r, const DevicePen& pen, const LOGBRUSH& brush) override;
  void DeviceRoundRect(const DRect& r, double rx, double ry, const DevicePen& pen,
                       const LOGBRUSH& brush) override;
  void DeviceText(DPoint topLeft, std::string_view text, const DeviceFont& font, COLORREF color,
                  bool opaque, COLORREF bk) override;
  double DeviceTextWidth(std::string_view text, const DeviceFont& font) override;
  DeviceTextMetrics DeviceMetrics(const DeviceFont& font) override;
  int DeviceCaps(int index) const override;
  void DeviceBlit(const DRect& dest, const Bitmap& source, const DRect& sourceRect) override;

 private:
  int width_, height_, dpiX_, dpiY_;
  std::vector<DrawCall> calls_;
};

}  // namespace platform
