// The device context of a QPainter: a window's client area in its paint event, a
// memory bitmap, or a printer page (PrinterDC builds on it).
#pragma once

#include <memory>

#include "platform/ui/devicecontext.h"

class QFont;
class QPaintDevice;
class QPainter;

namespace platform {

class PainterDC : public DeviceContext {
 public:
  // Draws with the given painter (which stays the caller's) on a client area of
  // width x height pixels; the device's own resolution gives LOGPIXELSX/Y.
  PainterDC(QPainter& painter, int width, int height);
  // Opens its own painter on the device for its lifetime.
  explicit PainterDC(QPaintDevice* device);
  ~PainterDC() override;

  std::unique_ptr<DeviceContext> CreateCompatibleDC() override;

  // The Qt font a device font becomes on this device.
  QFont QtFont(const DeviceFont& font) const;

 protected:
  // No painter yet (a printer before its first page, a memory context with no
  // bitmap): drawing is dropped and text is measured on a resolution-matched image.
  PainterDC(int width, int height, int dpiX, int dpiY);
  void SetPainter(QPainter* painter);  // not owned
  void SetSize(int width, int height, int dpiX, int dpiY);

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
  void BitmapSelected() override;

 private:
  QFont MakeQtFont(const DeviceFont& font, QPaintDevice* device) const;

  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A device context of the whole screen, for measuring text (and drawing into
// nothing): HORZRES and VERTRES give the screen size.
std::unique_ptr<DeviceContext> CreateScreenDC();

}  // namespace platform
