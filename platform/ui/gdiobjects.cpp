/*
 * Makes the pens, brushes, fonts and bitmaps that the drawing code selects, and reads them back
 * through their handles. Failures come back as null handles, and a null pen, brush or font still
 * reads as a usable default. Stock objects are function-local statics, so repeated requests for
 * one number share one object and compare equal, unlike two pens created alike.
 */
#include "platform/ui/gdiobjects.h"

#include <QImage>
#include <algorithm>
#include <cstring>

#include "platform/ui/bitmapdata.h"
#include "platform/ui/resources.h"

namespace platform {

namespace {

LOGFONT MakeLogFont(int height, int weight, std::uint8_t pitchAndFamily, const char* face) {
  LOGFONT lf;
  lf.lfHeight = static_cast<std::int16_t>(height);
  lf.lfWeight = static_cast<std::int16_t>(weight);
  lf.lfCharSet = ANSI_CHARSET;
  lf.lfPitchAndFamily = pitchAndFamily;
  SetFaceName(lf, face);
  return lf;
}

}  // namespace

const LOGPEN& Pen::Data() const {
  static const LOGPEN black{PS_SOLID, 0, 0};
  return data_ ? *data_ : black;
}

const LOGBRUSH& Brush::Data() const {
  static const LOGBRUSH white{false, 0x00FFFFFF};
  return data_ ? *data_ : white;
}

// The temporary handle dies at the end of the statement, but the reference stays valid because the
// static in GetStockFont holds the same object. That stock font is never null, so this does not
// call itself again.
const LOGFONT& Font::Data() const { return data_ ? *data_ : GetStockFont(SYSTEM_FONT).Data(); }

int Bitmap::Width() const { return data_ ? data_->image.width() : 0; }
int Bitmap::Height() const { return data_ ? data_->image.height() : 0; }

Pen CreatePen(int style, int width, COLORREF color) {
  return Pen(LOGPEN{style, width, color & 0xFFFFFF});
}

Pen CreatePenIndirect(const LOGPEN& lp) {
  return CreatePen(lp.lopnStyle, lp.lopnWidth, lp.lopnColor);
}

Brush CreateSolidBrush(COLORREF color) { return Brush(LOGBRUSH{false, color & 0xFFFFFF}); }

Font CreateFontIndirect(const LOGFONT& lf) { return Font(lf); }

Pen GetStockPen(int id) {
  static const Pen white = CreatePen(PS_SOLID, 0, 0x00FFFFFF);
  static const Pen black = CreatePen(PS_SOLID, 0, 0);
  static const Pen none = CreatePen(PS_NULL, 0, 0);
  switch (id) {
    case WHITE_PEN:
      return white;
    case BLACK_PEN:
      return black;
    case NULL_PEN:
      return none;
    default:
      return Pen();
  }
}

Brush GetStockBrush(int id) {
  // The number is the index, so the order here must follow WHITE_BRUSH (0) to NULL_BRUSH (5). The
  // range test below keeps other numbers out of the array.
  static const Brush brushes[] = {CreateSolidBrush(0xFFFFFF), CreateSolidBrush(0xC0C0C0),
                                  CreateSolidBrush(0x808080), CreateSolidBrush(0x404040),
                                  CreateSolidBrush(0x000000), Brush(LOGBRUSH{true, 0})};
  if (id < WHITE_BRUSH || id > NULL_BRUSH) return Brush();
  return brushes[id];
}

// The stock fonts as a 96-dpi screen has them; heights are cell heights in pixels.
Font GetStockFont(int id) {
  static const Font system(MakeLogFont(16, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "System"));
  static const Font systemFixed(MakeLogFont(16, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Fixedsys"));
  static const Font ansiFixed(MakeLogFont(12, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Courier"));
  static const Font ansiVar(MakeLogFont(13, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "Helv"));
  switch (id) {
    case SYSTEM_FONT:
      return system;
    case SYSTEM_FIXED_FONT:
      return systemFixed;
    case ANSI_FIXED_FONT:
      return ansiFixed;
    case ANSI_VAR_FONT:
      return ansiVar;
    default:
      return Font();
  }
}

Bitmap LoadBitmap(int id) {
  const std::optional<std::string> bytes = ReadBitmapResource(id);
  if (!bytes) return Bitmap();
  // No format is named, so Qt tells PNG from BMP by the bytes themselves.
  QImage image = QImage::fromData(reinterpret_cast<const uchar*>(bytes->data()),
                                  static_cast<int>(bytes->size()));
  if (image.isNull()) return Bitmap();
  auto data = std::make_shared<BitmapData>();
  // The same pixel format as CreateCompatibleBitmap uses; it has no alpha, so transparency in a
  // picture is lost.
  data->image = image.convertToFormat(QImage::Format_RGB32);
  return Bitmap(std::move(data));
}

Bitmap CreateCompatibleBitmap(DeviceContext&, int w, int h) {
  if (w <= 0 || h <= 0) return Bitmap();
  auto data = std::make_shared<BitmapData>();
  data->image = QImage(w, h, QImage::Format_RGB32);
  if (data->image.isNull()) return Bitmap();
  // A new QImage has uninitialised pixels, so the white must be filled in.
  data->image.fill(Qt::white);
  return Bitmap(std::move(data));
}

void SetFaceName(LOGFONT& lf, const std::string& face) {
  // Clearing the whole array first ends the name with a zero, since at most size() - 1 characters
  // are copied over it. It also leaves nothing of a longer earlier name behind.
  lf.lfFaceName.fill('\0');
  const std::size_t n = std::min(face.size(), lf.lfFaceName.size() - 1);
  std::memcpy(lf.lfFaceName.data(), face.data(), n);
}

std::string FaceName(const LOGFONT& lf) {
  const auto end = std::find(lf.lfFaceName.begin(), lf.lfFaceName.end(), '\0');
  return std::string(lf.lfFaceName.begin(), end);
}

}  // namespace platform
