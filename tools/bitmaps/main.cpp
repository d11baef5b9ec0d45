// Draws the program's bitmap resources from DejaVu Sans's symbols:
//   N + 1000, N + 3000, N + 5000  the action bar's buttons (up, pressed, focused;
//                                 302 has no focused picture),
//   1401..1412, 1420..1431        the legend's planet and sign glyphs,
//   1441..1451, 5441..5451        the aspect palette's buttons (up, pressed),
//   1000                          the splash picture,
// and the icons (icons/): the program's _VerozIcon, the aspectarian's AspektIcon
// and the chart data window's HoroTabIcon.
// The output is committed; the same font gives the same files.
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QtMath>
#include <algorithm>
#include <cstdio>

namespace {

constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
QString family;
QString out;

QFont Font(double pixels) {
  QFont f(family);
  f.setPixelSize(static_cast<int>(pixels));
  f.setStyleStrategy(QFont::NoFontMerging);
  f.setHintingPreference(QFont::PreferFullHinting);
  return f;
}

bool Save(const QImage& image, int id) {
  const QString path = out + "/" + QString::number(id) + ".png";
  if (!image.save(path, "PNG")) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
  }
  return true;
}

enum class Face { Up, Pressed, Focused };

// A bevelled button of 20 x 20 pixels with a symbol in the middle.
QImage Button(const QString& symbol, Face face, QColor ink = Qt::black) {
  QImage image(20, 20, QImage::Format_RGB32);
  image.fill(QColor(192, 192, 192));
  QPainter p(&image);
  const bool down = face == Face::Pressed;
  p.setPen(down ? QColor(128, 128, 128) : Qt::white);
  p.drawLine(0, 0, 19, 0);
  p.drawLine(0, 0, 0, 19);
  p.setPen(down ? Qt::white : QColor(128, 128, 128));
  p.drawLine(1, 19, 19, 19);
  p.drawLine(19, 1, 19, 19);
  if (face == Face::Focused) {
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    p.drawRect(2, 2, 15, 15);
  }
  p.setRenderHint(QPainter::TextAntialiasing, false);
  p.setFont(Font(symbol.size() > 1 ? 10 : 14));
  p.setPen(ink);
  const int shift = down ? 1 : 0;
  p.drawText(QRect(shift, shift, 20, 20), Qt::AlignCenter, symbol);
  return image;
}

// A glyph of the legend: 20 x 20 pixels on the dialog's grey.
QImage Glyph(const QString& symbol) {
  QImage image(20, 20, QImage::Format_RGB32);
  image.fill(QColor(240, 240, 240));
  QPainter p(&image);
  p.setRenderHint(QPainter::TextAntialiasing, false);
  p.setFont(Font(16));
  p.setPen(Qt::black);
  p.drawText(QRect(0, 0, 20, 20), Qt::AlignCenter, symbol);
  return image;
}

const QColor kIconInk(230, 200, 90);

// The disc that every icon is drawn on: 32 x 32 pixels, a golden ring on night blue.
QImage IconDisc() {
  QImage image(32, 32, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setBrush(QColor(16, 24, 64));
  p.setPen(QPen(kIconInk, 2));
  p.drawEllipse(QRect(2, 2, 27, 27));
  return image;
}

// The program's icon: a small wheel with the sun's glyph.
QImage Icon() {
  QImage image = IconDisc();
  QPainter p(&image);
  p.setPen(kIconInk);
  p.setFont(Font(16));
  p.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, QChar(0x2609));
  return image;
}

// The aspectarian's icon: the staircase of its grid with aspects in a few cells.
QImage AspectIcon() {
  QImage image = IconDisc();
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QPen(kIconInk, 1));
  constexpr int x0 = 8, y0 = 8, c = 4, n = 4;  // top left, cell side, rows
  for (int k = 0; k <= n; ++k) p.drawLine(x0, y0 + k * c, x0 + std::min(k + 1, n) * c, y0 + k * c);
  for (int m = 0; m <= n; ++m)
    p.drawLine(x0 + m * c, y0 + std::max(m - 1, 0) * c, x0 + m * c, y0 + n * c);
  const struct {
    int row, column;
    QColor color;
  } marks[] = {{1, 0, QColor(230, 60, 60)},
               {2, 1, QColor(120, 170, 255)},
               {3, 0, QColor(80, 200, 80)},
               {3, 2, QColor(120, 170, 255)}};
  for (const auto& m : marks)
    p.fillRect(x0 + m.column * c + 1, y0 + m.row * c + 1, c - 1, c - 1, m.color);
  return image;
}

// The chart data window's icon: the sun's glyph heading lines of figures.
QImage TableIcon() {
  QImage image = IconDisc();
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(kIconInk);
  p.setFont(Font(9));
  p.drawText(QRect(7, 7, 9, 9), Qt::AlignCenter, QChar(0x2609));
  p.drawLine(17, 11, 24, 11);
  for (int y = 16; y <= 22; y += 3) {
    p.drawLine(8, y, 14, y);
    p.drawLine(17, y, 24, y);
  }
  return image;
}

QImage Splash() {
  QImage image(400, 240, QImage::Format_RGB32);
  image.fill(QColor(16, 24, 64));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, false);
  const QPointF centre(120, 120);
  p.setPen(QPen(QColor(230, 200, 90), 2));
  p.drawEllipse(centre, 95, 95);
  p.drawEllipse(centre, 70, 70);
  p.setPen(QPen(QColor(230, 200, 90), 1));
  p.setFont(Font(18));
  for (int s = 0; s < 12; ++s) {
    const double a = qDegreesToRadians(180.0 - 30.0 * s);
    p.drawLine(centre + QPointF(70 * std::cos(a), -70 * std::sin(a)),
               centre + QPointF(95 * std::cos(a), -95 * std::sin(a)));
    const double m = qDegreesToRadians(180.0 - 30.0 * s - 15.0);
    const QPointF at = centre + QPointF(82.5 * std::cos(m), -82.5 * std::sin(m));
    p.drawText(QRectF(at.x() - 12, at.y() - 12, 24, 24), Qt::AlignCenter, QChar(0x2648 + s));
  }
  p.setPen(Qt::white);
  p.setFont(Font(30));
  p.drawText(QRect(230, 70, 170, 50), Qt::AlignLeft | Qt::AlignVCenter, "Vaduzadi");
  p.setFont(Font(20));
  p.drawText(QRect(230, 120, 170, 40), Qt::AlignLeft | Qt::AlignVCenter, "2.0");
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: veroz-bitmaps <resources folder>\n");
    return 2;
  }
  const QString resources = QString::fromLocal8Bit(argv[1]);
  out = resources + "/bitmaps";
  if (!QDir().mkpath(out) || !QDir().mkpath(resources + "/icons")) return 1;
  const int fontId = QFontDatabase::addApplicationFont(kFontFile);
  if (fontId < 0) {
    std::fprintf(stderr, "cannot load %s\n", kFontFile);
    return 1;
  }
  family = QFontDatabase::applicationFontFamilies(fontId).front();

  struct Command {
    int id;
    const char* symbol;  // UTF-8
  };
  const Command commands[] = {{102, "\u263A"}, {103, "\u2302"}, {201, "\u2609"}, {202, "\u2644"},
                              {203, "\u26A4"}, {204, "\u26AD"}, {301, "\u25B3"}, {302, "\u25CE"},
                              {311, "\u270E"}, {312, "\u2630"}, {314, "\u270D"}, {898, "?"},
                              {899, "\u2715"}};
  bool ok = true;
  for (const Command& c : commands) {
    const QString s = QString::fromUtf8(c.symbol);
    ok =
        ok && Save(Button(s, Face::Up), c.id + 1000) && Save(Button(s, Face::Pressed), c.id + 3000);
    if (c.id != 302) ok = ok && Save(Button(s, Face::Focused), c.id + 5000);
  }
  // Planets 0..9, the north and the south node.
  const char16_t planets[] = {0x2609, 0x263D, 0x263F, 0x2640, 0x2642, 0x2643,
                              0x2644, 0x2645, 0x2646, 0x2647, 0x260A, 0x260B};
  for (int i = 0; i < 12; ++i) ok = ok && Save(Glyph(QChar(planets[i])), 1401 + i);
  for (int i = 0; i < 12; ++i)
    ok = ok && Save(Glyph(QChar(static_cast<char16_t>(0x2648 + i))), 1420 + i);
  // Aspects 1..11 in the order of their numbers.
  const char* aspects[] = {"\u260C", "\u260D", "\u25A1",       "\u25B3", "\u2736", "\u22BB",
                           "\u22BC", "\u2220", "\u25A1\u2220", "Q",      "bQ"};
  for (int r = 1; r <= 11; ++r) {
    const QString s = QString::fromUtf8(aspects[r - 1]);
    ok = ok && Save(Button(s, Face::Up), 1440 + r) &&
         Save(Button(s, Face::Pressed, QColor(0, 0, 160)), 5440 + r);
  }
  ok = ok && Save(Splash(), 1000);
  ok = ok && Icon().save(resources + "/icons/_VerozIcon.png", "PNG");
  ok = ok && AspectIcon().save(resources + "/icons/AspektIcon.png", "PNG");
  ok = ok && TableIcon().save(resources + "/icons/HoroTabIcon.png", "PNG");
  return ok ? 0 : 1;
}
