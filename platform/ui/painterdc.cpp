/*
 * Draws and measures for a device context through QPainter, in device pixels. The painter is
 * either borrowed, owned for a paint device, or opened on the bitmap selected into a memory
 * context. Without an active painter the drawing calls do nothing, while measuring falls back to a
 * one-pixel image with the context's resolution. Drawing text and measuring it both take their
 * font from QtFont, so the two agree on the same device.
 */
#include "platform/ui/painterdc.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "platform/ui/bitmapdata.h"
#include "platform/ui/codepage.h"
#include "platform/ui/symbolfont.h"

namespace platform {

namespace {

// A COLORREF holds red in its lowest byte, then green, then blue: 0xFF8000 becomes red 0, green
// 128, blue 255.
QColor QtColor(COLORREF c) {
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                static_cast<int>((c >> 16) & 0xFF));
}

// The lengths are compared first, so std::equal never runs past the end of b. The casts matter for
// letters above 127: tolower is undefined for a negative char.
bool SameFace(const std::string& a, const char* b) {
  return a.size() == std::strlen(b) && std::equal(a.begin(), a.end(), b, [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// The free fonts that stand in for the old system's faces: Liberation's are
// metric-compatible with Arial, Times New Roman and Courier New.
QStringList Families(const std::string& face, std::uint8_t pitchAndFamily) {
  if (SameFace(face, kSymbolFace)) return {EnsureSymbolFont()};
  struct Substitute {
    const char* face;
    QStringList families;
  };
  static const Substitute substitutes[] = {
      {"Arial", {"Liberation Sans", "Arimo", "DejaVu Sans"}},
      {"Helvetica", {"Liberation Sans", "Arimo", "DejaVu Sans"}},
      {"Helv", {"DejaVu Sans"}},
      {"MS Sans Serif", {"DejaVu Sans"}},
      {"System", {"DejaVu Sans"}},
      {"Times New Roman", {"Liberation Serif", "Tinos", "DejaVu Serif"}},
      {"Tms Rmn", {"DejaVu Serif"}},
      {"Courier New", {"Liberation Mono", "Cousine", "DejaVu Sans Mono"}},
      {"Courier", {"DejaVu Sans Mono"}},
      {"Fixedsys", {"DejaVu Sans Mono"}},
      {"Terminal", {"DejaVu Sans Mono"}},
  };
  for (const Substitute& s : substitutes) {
    if (SameFace(face, s.face)) return s.families;
  }
  // A face outside the table is tried under its own name first, then a general font. Pitch is
  // tested before the roman family, so a fixed-pitch roman face falls back to the Mono font, not
  // the Serif one.
  QStringList families;
  if (!face.empty()) families << FromCp1252(face);
  if ((pitchAndFamily & 0x03) == FIXED_PITCH || (pitchAndFamily & 0xF0) == FF_MODERN) {
    families << "DejaVu Sans Mono";
  } else if ((pitchAndFamily & 0xF0) == FF_ROMAN) {
    families << "DejaVu Serif";
  } else {
    families << "DejaVu Sans";
  }
  return families;
}

QFont::StyleHint HintOf(std::uint8_t pitchAndFamily) {
  switch (pitchAndFamily & 0xF0) {
    case FF_ROMAN:
      return QFont::Serif;
    case FF_SWISS:
      return QFont::SansSerif;
    case FF_MODERN:
      return QFont::TypeWriter;
    case FF_SCRIPT:
      return QFont::Cursive;
    case FF_DECORATIVE:
      return QFont::Decorative;
    default:
      return QFont::AnyStyle;
  }
}

// Qt's font sizes in points, from a size in pixels of the device.
double PointsOf(double pixels, const QPaintDevice* device) {
  // 16 pixels at 96 dpi are 12 points. The max avoids a division by zero on a device that reports
  // no resolution.
  return pixels * 72.0 / std::max(1, device->logicalDpiY());
}

}  // namespace

// The painter in use is always reached through painter; owned is filled only when the context made
// that painter itself, and then both point to the same object.
struct PainterDC::Impl {
  QPainter* painter = nullptr;
  std::unique_ptr<QPainter> owned;
  QImage measure;  // the device for measuring while no painter is there
  int width = 0, height = 0, dpiX = 96, dpiY = 96;
  bool memory = false;  // made by CreateCompatibleDC: draws into its bitmap
  // Realised fonts by their description and device size, for the device now in use.
  std::map<std::string, QFont> fonts;
  const QPaintDevice* fontsDevice = nullptr;

  QPaintDevice* Device() {
    if (painter != nullptr && painter->device() != nullptr) return painter->device();
    return &measure;
  }
  void MakeMeasure() {
    measure = QImage(1, 1, QImage::Format_RGB32);
    // Qt wants dots per metre: 96 dpi is 96 / 0.0254, rounded to 3780. Font metrics taken on this
    // image depend on it.
    measure.setDotsPerMeterX(static_cast<int>(std::lround(dpiX / 0.0254)));
    measure.setDotsPerMeterY(static_cast<int>(std::lround(dpiY / 0.0254)));
  }
};

PainterDC::PainterDC(QPainter& painter, int width, int height) : impl_(std::make_unique<Impl>()) {
  QPaintDevice* d = painter.device();
  SetSize(width, height, d ? d->logicalDpiX() : 96, d ? d->logicalDpiY() : 96);
  SetPainter(&painter);
}

PainterDC::PainterDC(QPaintDevice* device) : impl_(std::make_unique<Impl>()) {
  SetSize(device->width(), device->height(), device->logicalDpiX(), device->logicalDpiY());
  impl_->owned = std::make_unique<QPainter>(device);
  SetPainter(impl_->owned.get());
}

PainterDC::PainterDC(int width, int height, int dpiX, int dpiY) : impl_(std::make_unique<Impl>()) {
  SetSize(width, height, dpiX, dpiY);
}

// Only a painter made here is ended; a borrowed one stays active for its owner.
PainterDC::~PainterDC() {
  if (impl_->owned) impl_->owned->end();
}

void PainterDC::SetPainter(QPainter* painter) {
  impl_->painter = painter;
  // Render hints can be set only on an active painter.
  if (painter != nullptr && painter->isActive()) {
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
  }
}

void PainterDC::SetSize(int width, int height, int dpiX, int dpiY) {
  impl_->width = width;
  impl_->height = height;
  impl_->dpiX = dpiX;
  impl_->dpiY = dpiY;
  impl_->MakeMeasure();
}

// The new context takes over size and resolution but has no painter, so it can measure at once and
// draws only after a bitmap has been selected.
std::unique_ptr<DeviceContext> PainterDC::CreateCompatibleDC() {
  std::unique_ptr<PainterDC> dc(
      new PainterDC(impl_->width, impl_->height, impl_->dpiX, impl_->dpiY));
  dc->impl_->memory = true;
  return dc;
}

// A memory context draws into the bitmap selected last.
void PainterDC::BitmapSelected() {
  if (!impl_->memory) return;
  // The old painter must be gone before the next one opens: a QImage takes one active painter at a
  // time, so selecting the same bitmap again would otherwise fail.
  if (impl_->owned) impl_->owned->end();
  impl_->owned.reset();
  impl_->painter = nullptr;
  const Bitmap& b = CurrentBitmap();
  if (b && !b.Data()->image.isNull()) {
    impl_->owned = std::make_unique<QPainter>(&b.Data()->image);
    SetPainter(impl_->owned.get());
  }
}

QFont PainterDC::QtFont(const DeviceFont& df) const {
  QPaintDevice* device = impl_->Device();
  // Cached fonts carry point sizes and stretches worked out for one device, so a change of device
  // empties the cache.
  if (impl_->fontsDevice != device) {
    impl_->fonts.clear();
    impl_->fontsDevice = device;
  }
  // The key is the raw bytes of the description plus the device height and width, so fonts
  // differing in any of these never share an entry.
  std::string key(reinterpret_cast<const char*>(&df.lf), sizeof df.lf);
  key.append(reinterpret_cast<const char*>(&df.height), sizeof df.height);
  key.append(reinterpret_cast<const char*>(&df.width), sizeof df.width);
  if (auto it = impl_->fonts.find(key); it != impl_->fonts.end()) return it->second;
  QFont f = MakeQtFont(df, device);
  // Tested before the insertion, so the cache grows to 65 fonts at most and then starts afresh.
  if (impl_->fonts.size() > 64) impl_->fonts.clear();
  impl_->fonts.emplace(std::move(key), f);
  return f;
}

// Families, weight and slant are set before the size, because the trial measurements below depend
// on them.
QFont PainterDC::MakeQtFont(const DeviceFont& df, QPaintDevice* device) const {
  const LOGFONT& lf = df.lf;
  const std::string face = FaceName(lf);
  QFont f;
  f.setFamilies(Families(face, lf.lfPitchAndFamily));
  f.setStyleHint(HintOf(lf.lfPitchAndFamily));
  if (SameFace(face, kSymbolFace)) f.setStyleStrategy(QFont::NoFontMerging);
  f.setFixedPitch((lf.lfPitchAndFamily & 0x03) == FIXED_PITCH);
  // Weight 0 means no preference and becomes 400; the clamp keeps to the range Qt accepts.
  f.setWeight(
      static_cast<QFont::Weight>(std::clamp<int>(lf.lfWeight == 0 ? 400 : lf.lfWeight, 1, 1000)));
  f.setItalic(lf.lfItalic != 0);
  f.setUnderline(lf.lfUnderline != 0);
  f.setStrikeOut(lf.lfStrikeOut != 0);
  f.setKerning(false);
  // Negative: the character height, which Qt calls the pixel size; positive: the
  // cell height (ascent + descent); 0: the system font's cell.
  double em = -df.height;
  if (df.height >= 0) {
    // The em size follows from a trial at 100 pixels: if the cell is 116 there, a wanted cell of
    // 20 gives 20 * 100 / 116, about 17.2. Height 0 means a 16-pixel cell at 96 dpi, hence 20 at
    // 120 dpi.
    const double cell = df.height > 0 ? df.height : 16.0 * impl_->dpiY / 96.0;
    f.setPointSizeF(PointsOf(100, device));
    const double cellAt100 = QFontMetricsF(f, device).height();
    em = cellAt100 > 0 ? cell * 100 / cellAt100 : cell;
  }
  // Qt rejects a point size of 0 or less, hence the floor of half a pixel.
  f.setPointSizeF(PointsOf(std::max(em, 0.5), device));
  // The natural width is measured at the final size, so this has to come after it is set. A wanted
  // width of 6 against a natural 8 gives a stretch of 75 percent; width 0 keeps the natural one.
  if (df.width > 0) {
    const double natural = QFontMetricsF(f, device).averageCharWidth();
    if (natural > 0)
      f.setStretch(std::clamp(static_cast<int>(std::lround(100 * df.width / natural)), 1, 4000));
  }
  return f;
}

void PainterDC::DeviceLine(DPoint a, DPoint b, const DevicePen& pen) {
  QPainter* p = impl_->painter;
  if (p == nullptr || !p->isActive()) return;
  // Wide pens get round caps, which fill the notch where two separately drawn lines meet at an
  // angle.
  QPen qp(QtColor(pen.color), pen.width, pen.style == PS_DOT ? Qt::DotLine : Qt::SolidLine,
          pen.width > 1.5 ? Qt::RoundCap : Qt::FlatCap);
  p->setPen(qp);
  p->drawLine(QPointF(a.x, a.y), QPointF(b.x, b.y));
}

namespace {

void SetShapeTools(QPainter* p, const DevicePen& pen, const LOGBRUSH& brush) {
  // No outline has to be asked for with NoPen, since Qt draws a pen of width 0 as a one-pixel
  // line.
  if (pen.width <= 0) {
    p->setPen(Qt::NoPen);
  } else {
    p->setPen(
        QPen(QtColor(pen.color), pen.width, pen.style == PS_DOT ? Qt::DotLine : Qt::SolidLine));
  }
  if (brush.null) {
    p->setBrush(Qt::NoBrush);
  } else {
    p->setBrush(QtColor(brush.color));
  }
}

}  // namespace

void PainterDC::DeviceEllipse(const DRect& r, const DevicePen& pen, const LOGBRUSH& brush) {
  QPainter* p = impl_->painter;
  if (p == nullptr || !p->isActive()) return;
  SetShapeTools(p, pen, brush);
  p->drawEllipse(QRectF(r.left, r.top, r.Width(), r.Height()));
}

void PainterDC::DeviceRoundRect(const DRect& r, double rx, double ry, const DevicePen& pen,
                                const LOGBRUSH& brush) {
  QPainter* p = impl_->painter;
  if (p == nullptr || !p->isActive()) return;
  SetShapeTools(p, pen, brush);
  // The radii are in pixels; with Qt::RelativeSize they would be read as percentages.
  p->drawRoundedRect(QRectF(r.left, r.top, r.Width(), r.Height()), rx, ry, Qt::AbsoluteSize);
}

void PainterDC::DeviceText(DPoint topLeft, std::string_view text, const DeviceFont& font,
                           COLORREF color, bool opaque, COLORREF bk) {
  QPainter* p = impl_->painter;
  if (p == nullptr || !p->isActive()) return;
  const QFont f = QtFont(font);
  const QFontMetricsF fm(f, p->device());
  const QString s = FromCp1252(text);
  // Filled before the text is drawn, or it would cover the letters.
  if (opaque) {
    p->fillRect(QRectF(topLeft.x, topLeft.y, fm.horizontalAdvance(s), fm.height()), QtColor(bk));
  }
  p->setFont(f);
  p->setPen(QtColor(color));
  // drawText takes the baseline, not the top edge: a top of 100 with an ascent of 15 draws at 115.
  p->drawText(QPointF(topLeft.x, topLeft.y + fm.ascent()), s);
}

double PainterDC::DeviceTextWidth(std::string_view text, const DeviceFont& font) {
  return QFontMetricsF(QtFont(font), impl_->Device()).horizontalAdvance(FromCp1252(text));
}

DeviceTextMetrics PainterDC::DeviceMetrics(const DeviceFont& font) {
  const QFont f = QtFont(font);
  const QFontMetricsF fm(f, impl_->Device());
  DeviceTextMetrics m;
  m.ascent = fm.ascent();
  m.descent = fm.descent();
  m.height = m.ascent + m.descent;
  // Reverses PointsOf: 12 points at 96 dpi are an em of 16 pixels, so a cell of 19 has an internal
  // leading of 3.
  const double em = f.pointSizeF() * impl_->Device()->logicalDpiY() / 72.0;
  m.internalLeading = std::max(0.0, m.height - em);
  m.externalLeading = std::max(0.0, fm.leading());
  m.aveCharWidth = fm.averageCharWidth();
  m.maxCharWidth = fm.maxWidth();
  return m;
}

int PainterDC::DeviceCaps(int index) const {
  switch (index) {
    case HORZRES:
      return impl_->width;
    case VERTRES:
      return impl_->height;
    case LOGPIXELSX:
      return impl_->dpiX;
    case LOGPIXELSY:
      return impl_->dpiY;
    default:
      return 0;
  }
}

// The source part is scaled to the destination when their sizes differ.
void PainterDC::DeviceBlit(const DRect& dest, const Bitmap& source, const DRect& sourceRect) {
  QPainter* p = impl_->painter;
  if (p == nullptr || !p->isActive() || !source) return;
  p->drawImage(QRectF(dest.left, dest.top, dest.Width(), dest.Height()), source.Data()->image,
               QRectF(sourceRect.left, sourceRect.top, sourceRect.Width(), sourceRect.Height()));
}

namespace {

class ScreenDC : public PainterDC {
 public:
  ScreenDC(int w, int h, int dpi) : PainterDC(w, h, dpi, dpi) {}
};

}  // namespace

// Without a primary screen, or before the application object provides one, the 1024 by 768 size at
// 96 dpi stands. The vertical resolution is used for both axes.
std::unique_ptr<DeviceContext> CreateScreenDC() {
  int w = 1024, h = 768, dpi = 96;
  if (QGuiApplication::primaryScreen() != nullptr) {
    const QRect g = QGuiApplication::primaryScreen()->geometry();
    w = g.width();
    h = g.height();
    dpi = static_cast<int>(std::lround(QGuiApplication::primaryScreen()->logicalDotsPerInchY()));
  }
  return std::make_unique<ScreenDC>(w, h, dpi);
}

}  // namespace platform
