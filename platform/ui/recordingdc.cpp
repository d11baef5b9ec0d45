/*
 * Draws nothing: each line, ellipse, round rectangle, text or blit becomes a DrawCall appended to
 * calls_, so the list keeps drawing order. Text is measured by plain arithmetic on the font's
 * height and width, without a real font, so results don't depend on installed fonts. Recorded text
 * boxes and measured widths share FixedMetrics and therefore agree.
 */
#include "platform/ui/recordingdc.h"

#include <cmath>

namespace platform {

RecordingDC::RecordingDC(int width, int height, int dpiX, int dpiY)
    : width_(width), height_(height), dpiX_(dpiX), dpiY_(dpiY) {}

// The new context has the same size and resolution; calls recorded here are not copied to it.
std::unique_ptr<DeviceContext> RecordingDC::CreateCompatibleDC() {
  return std::make_unique<RecordingDC>(width_, height_, dpiX_, dpiY_);
}

// A positive height is the whole cell, a negative one the character height without internal
// leading, and zero gives a cell of 16. Heights 20 and -16 both yield cell 20, ascent 16, descent
// 4, internal leading 4 and average width 10.
DeviceTextMetrics RecordingDC::FixedMetrics(const DeviceFont& font) {
  DeviceTextMetrics m;
  const double cell = font.height > 0   ? font.height
                      : font.height < 0 ? std::round(1.25 * -font.height)
                                        : 16.0;
  const double charHeight = font.height < 0 ? -font.height : std::round(0.8 * cell);
  m.height = cell;
  m.ascent = std::round(0.8 * cell);
  // Taken as the remainder, so ascent and descent add up to the cell despite rounding.
  m.descent = cell - m.ascent;
  m.internalLeading = cell - charHeight;
  m.externalLeading = std::round(cell / 8);
  m.aveCharWidth = font.width > 0 ? font.width : 0.5 * cell;
  m.maxCharWidth = cell;
  return m;
}

void RecordingDC::DeviceLine(DPoint a, DPoint b, const DevicePen& pen) {
  DrawCall c;
  c.kind = DrawCall::Line;
  // Holds the two end points as given, so right may be less than left.
  c.rect = {a.x, a.y, b.x, b.y};
  c.pen = pen;
  calls_.push_back(c);
}

void RecordingDC::DeviceEllipse(const DRect& r, const DevicePen& pen, const LOGBRUSH& brush) {
  DrawCall c;
  c.kind = DrawCall::Ellipse;
  c.rect = r;
  c.pen = pen;
  c.brush = brush;
  calls_.push_back(c);
}

void RecordingDC::DeviceRoundRect(const DRect& r, double rx, double ry, const DevicePen& pen,
                                  const LOGBRUSH& brush) {
  DrawCall c;
  c.kind = DrawCall::RoundRect;
  c.rect = r;
  c.rx = rx;
  c.ry = ry;
  c.pen = pen;
  c.brush = brush;
  calls_.push_back(c);
}

void RecordingDC::DeviceText(DPoint topLeft, std::string_view text, const DeviceFont& font,
                             COLORREF color, bool opaque, COLORREF bk) {
  const DeviceTextMetrics m = FixedMetrics(font);
  DrawCall c;
  c.kind = DrawCall::Text;
  c.rect = {topLeft.x, topLeft.y, topLeft.x + DeviceTextWidth(text, font), topLeft.y + m.height};
  c.text = std::string(text);
  c.font = font;
  c.color = color;
  c.opaque = opaque;
  c.bk = bk;
  calls_.push_back(c);
}

// Counts bytes, with no kerning: five at width 10 measure 50.
double RecordingDC::DeviceTextWidth(std::string_view text, const DeviceFont& font) {
  return static_cast<double>(text.size()) * FixedMetrics(font).aveCharWidth;
}

DeviceTextMetrics RecordingDC::DeviceMetrics(const DeviceFont& font) { return FixedMetrics(font); }

int RecordingDC::DeviceCaps(int index) const {
  switch (index) {
    case HORZRES:
      return width_;
    case VERTRES:
      return height_;
    case LOGPIXELSX:
      return dpiX_;
    case LOGPIXELSY:
      return dpiY_;
    default:
      return 0;
  }
}

// Keeps only the two rectangles; the bitmap itself is not recorded.
void RecordingDC::DeviceBlit(const DRect& dest, const Bitmap&, const DRect& sourceRect) {
  DrawCall c;
  c.kind = DrawCall::Blit;
  c.rect = dest;
  c.source = sourceRect;
  calls_.push_back(c);
}

}  // namespace platform
