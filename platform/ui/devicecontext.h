// A device context: the drawing state (mapping, selected pen, brush, font and
// bitmap, colours, alignment, current position) and the drawing calls in logical
// units. The mapping to device pixels lives here; a backend below draws, measures
// and answers the device capabilities in device pixels:
//   PainterDC   a QPainter on a widget or image (painterdc.h),
//   PrinterDC   a printer of the system or a PDF file (printerdc.h),
//   RecordingDC fixed font metrics, every call recorded (recordingdc.h).
// A fresh context: MM_TEXT, origins 0, extents 1 x 1, black one-pixel pen, white
// brush, system font, black text on an opaque white background, TA_LEFT | TA_TOP.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/gdidefs.h"
#include "platform/ui/gdiobjects.h"

namespace platform {

// A point and a rectangle in device pixels.
struct DPoint {
  double x = 0;
  double y = 0;
};
struct DRect {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
  double Width() const { return right - left; }
  double Height() const { return bottom - top; }
};

// A pen as the device draws it: width in pixels, at least one.
struct DevicePen {
  int style = PS_SOLID;
  double width = 1;
  COLORREF color = 0;
};

// A font as the device realises it: the LOGFONT with its height and width scaled
// to device pixels (the sign of the height keeps its meaning).
struct DeviceFont {
  LOGFONT lf;
  double height = 0;  // < 0: character height, > 0: cell height, 0: default
  double width = 0;   // average character width, 0: the font's own
};

// Text metrics in device pixels.
struct DeviceTextMetrics {
  double height = 0;
  double ascent = 0;
  double descent = 0;
  double internalLeading = 0;
  double externalLeading = 0;
  double aveCharWidth = 0;
  double maxCharWidth = 0;
};

class DeviceContext {
 public:
  DeviceContext();
  virtual ~DeviceContext();
  DeviceContext(const DeviceContext&) = delete;
  DeviceContext& operator=(const DeviceContext&) = delete;

  // Mapping. In MM_ISOTROPIC the viewport extent is adjusted so that both axes
  // share the smaller scale, each keeping its sign. In MM_TEXT the extents are
  // ignored and stay as they are.
  int SetMapMode(int mode);  // returns the previous mode
  int GetMapMode() const { return mapMode_; }
  SIZE SetWindowExt(int cx, int cy);  // each returns the previous value
  SIZE SetViewportExt(int cx, int cy);
  POINT SetWindowOrg(int x, int y);
  POINT SetViewportOrg(int x, int y);
  SIZE GetWindowExt() const { return windowExt_; }
  SIZE GetViewportExt() const;  // as adjusted, rounded
  POINT GetWindowOrg() const { return windowOrg_; }
  POINT GetViewportOrg() const { return viewportOrg_; }
  // Logical to device, exactly; and device pixels per logical unit (signed).
  DPoint ToDevice(double x, double y) const;
  double ScaleX() const { return scaleX_; }
  double ScaleY() const { return scaleY_; }

  // Objects: each returns the one selected before. A null handle selects the
  // default (black pen, white brush, system font).
  Pen SelectObject(const Pen& pen);
  Brush SelectObject(const Brush& brush);
  Font SelectObject(const Font& font);
  // Memory contexts only: the bitmap drawn into; returns the previous one.
  Bitmap SelectObject(const Bitmap& bitmap);
  const Pen& CurrentPen() const { return pen_; }
  const Brush& CurrentBrush() const { return brush_; }
  const Font& CurrentFont() const { return font_; }
  const Bitmap& CurrentBitmap() const { return bitmap_; }

  // Attributes; each returns the previous value.
  COLORREF SetTextColor(COLORREF c);
  COLORREF SetBkColor(COLORREF c);
  int SetBkMode(int mode);
  unsigned SetTextAlign(unsigned align);
  COLORREF GetTextColor() const { return textColor_; }
  COLORREF GetBkColor() const { return bkColor_; }
  int GetBkMode() const { return bkMode_; }
  unsigned GetTextAlign() const { return textAlign_; }

  // Drawing, in logical units.
  POINT MoveTo(int x, int y);  // returns the previous position
  bool LineTo(int x, int y);
  bool Ellipse(int left, int top, int right, int bottom);
  bool RoundRect(int left, int top, int right, int bottom, int cornerW, int cornerH);
  // Text in windows-1252; the reference point is the top of the text cell at
  // its left end, middle or right end by the alignment. Text stays upright
  // whichever way the mapping turns y.
  bool TextOut(int x, int y, std::string_view text);
  // Width and height of the text's cell in logical units; the height is the
  // cell height whatever the text.
  SIZE GetTextExtent(std::string_view text);
  bool GetTextMetrics(TEXTMETRIC& tm);
  int GetDeviceCaps(int index) const;

  // Copies w x h logical units of src at (sx, sy) to (x, y). Only SRCCOPY from a
  // memory context with a bitmap selected; false otherwise.
  bool BitBlt(int x, int y, int w, int h, DeviceContext& src, int sx, int sy, std::uint32_t rop);
  // A memory context like this device, with no bitmap selected.
  virtual std::unique_ptr<DeviceContext> CreateCompatibleDC() = 0;

 protected:
  // The backend, all in device pixels. DrawText gets the top-left corner of the
  // text cell; the opaque background is DrawText's to paint (bk >= 0).
  virtual void DeviceLine(DPoint a, DPoint b, const DevicePen& pen) = 0;
  virtual void DeviceEllipse(const DRect& r, const DevicePen& pen, const LOGBRUSH& brush) = 0;
  virtual void DeviceRoundRect(const DRect& r, double rx, double ry, const DevicePen& pen,
                               const LOGBRUSH& brush) = 0;
  virtual void DeviceText(DPoint topLeft, std::string_view text, const DeviceFont& font,
                          COLORREF color, bool opaque, COLORREF bk) = 0;
  virtual double DeviceTextWidth(std::string_view text, const DeviceFont& font) = 0;
  virtual DeviceTextMetrics DeviceMetrics(const DeviceFont& font) = 0;
  virtual int DeviceCaps(int index) const = 0;
  virtual void DeviceBlit(const DRect& dest, const Bitmap& source, const DRect& sourceRect) = 0;
  // A bitmap was selected (memory contexts begin drawing into it).
  virtual void BitmapSelected() {}
  // The selected font and pen as the device sees them now.
  DeviceFont CurrentDeviceFont() const;
  DevicePen CurrentDevicePen() const;
  bool HasNullPen() const;

 private:
  void UpdateScale();
  DRect DeviceRect(int left, int top, int right, int bottom) const;

  int mapMode_ = MM_TEXT;
  SIZE windowExt_{1, 1};
  SIZE viewportExt_{1, 1};  // as requested
  POINT windowOrg_{0, 0};
  POINT viewportOrg_{0, 0};
  double scaleX_ = 1;
  double scaleY_ = 1;
  Pen pen_;
  Brush brush_;
  Font font_;
  Bitmap bitmap_;
  COLORREF textColor_ = 0x00000000;
  COLORREF bkColor_ = 0x00FFFFFF;
  int bkMode_ = OPAQUE;
  unsigned textAlign_ = TA_LEFT | TA_TOP;
  POINT position_{0, 0};
};

}  // namespace platform
