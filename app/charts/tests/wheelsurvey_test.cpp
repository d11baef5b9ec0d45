// A seeded survey of random natal, transit and synastry wheels in the default
// chart window and on a printed page: every text's ink box is measured with the
// symbol font itself, and the charts where two glyphs overlap (or a glyph meets
// a house number, axis label or sign glyph, or a cusp line or circle crosses a
// house number) are counted. Prints the figures; holds them at 1 % at most.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "app/charts/chartwheel.h"
#include "app/tests/appqt.h"
#include "model/houses.h"
#include "model/settings.h"
#include "platform/base/datadir.h"
#include "platform/ui/codepage.h"
#include "platform/ui/painterdc.h"

namespace app {
namespace {

using platform::DPoint;
using platform::DRect;

constexpr centisec Deg = 360000;

enum TextKind { PlanetGlyph, HouseNumber, AxisLabel, SignGlyph, OtherText };

struct Ink {
  TextKind kind;
  DRect box;
  std::string text;
};

TextKind KindOf(const std::string& t) {
  if (t == "a" || t == "b") return AxisLabel;
  if (!t.empty() && t[0] >= '0' && t[0] <= '9') return HouseNumber;
  if (t.size() == 1 && t[0] >= 'A' && t[0] <= 'L') return SignGlyph;
  if (t.size() == 1 && ((t[0] >= 'Q' && t[0] <= 'Z') || t[0] == '<')) return PlanetGlyph;
  return OtherText;
}

// Measures every text's ink with the Qt font it is drawn in and keeps the lines
// and circles; draws nothing.
class InkDC : public platform::PainterDC {
 public:
  InkDC(int width, int height, int dpi)
      : PainterDC(width, height, dpi, dpi), measure_(1, 1, QImage::Format_RGB32) {
    measure_.setDotsPerMeterX(static_cast<int>(std::lround(dpi / 0.0254)));
    measure_.setDotsPerMeterY(static_cast<int>(std::lround(dpi / 0.0254)));
  }
  std::vector<Ink> texts;
  std::vector<std::pair<DPoint, DPoint>> lines;
  std::vector<DRect> circles;

 protected:
  void DeviceText(DPoint topLeft, std::string_view text, const platform::DeviceFont& font,
                  platform::COLORREF, bool, platform::COLORREF) override {
    const QFontMetricsF fm(QtFont(font), &measure_);
    const QRectF r = fm.tightBoundingRect(platform::FromCp1252(text));
    const double baseline = topLeft.y + fm.ascent();
    texts.push_back(
        {KindOf(std::string(text)),
         {topLeft.x + r.left(), baseline + r.top(), topLeft.x + r.right(), baseline + r.bottom()},
         std::string(text)});
  }
  void DeviceLine(DPoint a, DPoint b, const platform::DevicePen&) override {
    lines.emplace_back(a, b);
  }
  void DeviceEllipse(const DRect& r, const platform::DevicePen&,
                     const platform::LOGBRUSH&) override {
    circles.push_back(r);
  }

 private:
  QImage measure_;
};

bool Overlap(const DRect& a, const DRect& b) {
  return std::min(a.right, b.right) > std::max(a.left, b.left) &&
         std::min(a.bottom, b.bottom) > std::max(a.top, b.top);
}

// Whether the segment a-b passes through the box (clipped, Liang-Barsky).
bool Crosses(DPoint a, DPoint b, const DRect& r) {
  double t0 = 0, t1 = 1;
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - r.left, r.right - a.x, a.y - r.top, r.bottom - a.y};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
  }
  return t0 < t1;
}

// Whether the outline of the circle passes through the box.
bool CircleCrosses(const DRect& c, const DRect& r) {
  const double cx = (c.left + c.right) / 2, cy = (c.top + c.bottom) / 2;
  const double radius = (c.right - c.left) / 2;
  const double nx = std::clamp(cx, r.left, r.right), ny = std::clamp(cy, r.top, r.bottom);
  const double nearest = std::hypot(nx - cx, ny - cy);
  const double farthest = std::hypot(std::max(std::abs(r.left - cx), std::abs(r.right - cx)),
                                     std::max(std::abs(r.top - cy), std::abs(r.bottom - cy)));
  return nearest < radius && radius < farthest;
}

struct Faults {
  bool planets = false;  // two planet glyphs
  bool others = false;   // a planet glyph and a house number, label or sign glyph
  bool numbers = false;  // a house number and a line or circle
};

Faults Inspect(const InkDC& dc) {
  Faults f;
  for (std::size_t i = 0; i < dc.texts.size(); ++i) {
    const Ink& a = dc.texts[i];
    for (std::size_t j = i + 1; j < dc.texts.size(); ++j) {
      const Ink& b = dc.texts[j];
      if (!Overlap(a.box, b.box)) continue;
      if (a.kind == PlanetGlyph && b.kind == PlanetGlyph) f.planets = true;
      if ((a.kind == PlanetGlyph) != (b.kind == PlanetGlyph)) f.others = true;
    }
    if (a.kind != HouseNumber) continue;
    for (const auto& l : dc.lines)
      if (Crosses(l.first, l.second, a.box)) f.numbers = true;
    for (const DRect& c : dc.circles)
      if (CircleCrosses(c, a.box)) f.numbers = true;
  }
  return f;
}

// Planets as they fall in real charts: Mercury and Venus near the Sun, the rest
// anywhere; cusps of the Placidus system at a random place and time.
model::Horoscope RandomChart(std::mt19937& rng, std::uint8_t orbKind) {
  std::uniform_real_distribution<double> unit(0, 1);
  auto lon = [](double deg) {
    const double d = std::fmod(std::fmod(deg, 360) + 360, 360);
    return static_cast<centisec>(std::lround(d * Deg)) % model::FullCircle;
  };
  model::Horoscope h;
  const double sun = 360 * unit(rng);
  for (std::size_t p = 0; p < model::PlanetCount; ++p) h.Lon[p] = lon(360 * unit(rng));
  h.Lon[0] = lon(sun);
  h.Lon[2] = lon(sun + 56 * unit(rng) - 28);
  h.Lon[3] = lon(sun + 94 * unit(rng) - 47);
  const centisec armc = lon(360 * unit(rng));
  const auto lat = static_cast<centisec>(std::lround((120 * unit(rng) - 60) * Deg));
  model::Houses(armc, lat, static_cast<centisec>(23.44 * Deg), model::HousePlacidus, 2, h.Cusp);
  h.OrbKind = orbKind;
  return h;
}

struct Target {
  const char* name;
  int device, width, height, dpi;
  platform::RECT rect;
};
// The default chart window (four fifths of a 1080-pixel screen, square) and an
// A4 page at 300 dpi, the wheel within the default margins and head and foot
// lines.
const Target Targets[] = {{"screen", model::DeviceScreen, 864, 864, 96, {0, 0, 864, 864}},
                          {"page", model::DevicePrinter, 2480, 3508, 300, {154, 437, 2303, 3142}}};
const ChartKind Kinds[] = {ChartRadix, ChartTransit, ChartSynastry};
const char* KindName(ChartKind k) {
  return k == ChartRadix ? "natal" : k == ChartTransit ? "transit" : "synastry";
}

class WheelSurveyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::EnsureApp();
    char pattern[] = "/tmp/wheel_survey_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    platform::SetProgramDirectory(dir_ + "/");
    model::LoadSettings();
    model::Settings.HouseSystem = model::HousePlacidus;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string dir_;
};

TEST_F(WheelSurveyTest, GlyphsAndHouseNumbersStayApartInRandomCharts) {
  constexpr int Charts = 200;  // of each kind
  for (const Target& t : Targets) {
    for (const ChartKind kind : Kinds) {
      std::mt19937 rng(20270103u + static_cast<unsigned>(kind));
      const ChartTools tools = MakeChartTools(kind, false);
      int planets = 0, others = 0, numbers = 0;
      for (int n = 0; n < Charts; ++n) {
        model::Horoscope h1 = RandomChart(rng, model::OrbNatal);
        model::Horoscope h2 = RandomChart(rng, static_cast<std::uint8_t>(kind + 1));
        InkDC dc(t.width, t.height, t.dpi);
        DrawChart(dc, {kind, false, &tools, &h1, kind == ChartRadix ? nullptr : &h2}, t.device,
                  t.rect);
        const Faults f = Inspect(dc);
        planets += f.planets;
        others += f.others;
        numbers += f.numbers;
      }
      std::printf(
          "wheel survey %-6s %-8s %d charts: planet glyphs overlap %.1f%%, glyph on "
          "number/label/sign %.1f%%, number on line/circle %.1f%%\n",
          t.name, KindName(kind), Charts, planets * 100.0 / Charts, others * 100.0 / Charts,
          numbers * 100.0 / Charts);
      EXPECT_LE(planets, Charts / 100) << t.name << " " << KindName(kind);
      EXPECT_LE(others, Charts / 100) << t.name << " " << KindName(kind);
      EXPECT_LE(numbers, Charts / 100) << t.name << " " << KindName(kind);
    }
  }
}

// Six planets within ten degrees, in both rings of a transit wheel: every glyph
// readable, each near its own tick and in the order of the longitudes. With
// VEROZ_WHEEL_PNG set, the wheel is also drawn into that PNG file for a look.
TEST_F(WheelSurveyTest, SixPlanetStelliumIsReadable) {
  const ChartTools tools = MakeChartTools(ChartTransit, false);
  model::Horoscope h1, h2;
  std::mt19937 rng(7);
  h1 = RandomChart(rng, model::OrbNatal);
  h2 = RandomChart(rng, model::OrbTransit);
  const int offsets[6] = {0, 2, 3, 5, 8, 10};  // Sun, Moon, Mercury, Venus, Mars, Jupiter
  for (int p = 0; p < 6; ++p) {
    h1.Lon[static_cast<std::size_t>(p)] = h1.Cusp[13] + (100 + offsets[p]) * Deg;
    h2.Lon[static_cast<std::size_t>(p)] = h1.Cusp[13] + (250 + offsets[p]) * Deg;
  }
  for (const Target& t : Targets) {
    InkDC dc(t.width, t.height, t.dpi);
    const platform::RECT& rect = t.rect;
    DrawChart(dc, {ChartTransit, false, &tools, &h1, &h2}, t.device, rect);
    const Faults f = Inspect(dc);
    EXPECT_FALSE(f.planets) << t.name;
    EXPECT_FALSE(f.others) << t.name;
    const WheelFrame frame = MakeWheelFrame(rect, t.device, h1.Cusp[13]);
    for (const model::Horoscope* h : {&h1, &h2}) {
      // In longitude order along the ring, none far from its tick.
      double last = 0;
      for (int p = 0; p < 6; ++p) {
        const auto i = static_cast<std::size_t>(p);
        const double a =
            std::atan2(frame.CY - h->PlanetY[i], frame.CX - static_cast<double>(h->PlanetX[i]));
        const double off = std::remainder(a - frame.Angle(h->Lon[i]), 2 * std::numbers::pi);
        EXPECT_LT(std::abs(off) * 180 / std::numbers::pi, 25) << t.name << " " << p;
        if (p > 0) {
          EXPECT_GT(std::remainder(a - last, 2 * std::numbers::pi), 0) << t.name << " " << p;
        }
        last = a;
      }
    }
    if (const char* png = std::getenv("VEROZ_WHEEL_PNG")) {
      QImage image(t.width, t.height, QImage::Format_RGB32);
      image.fill(t.device == model::DeviceScreen ? QColor(0xC0, 0xC0, 0xC0) : QColor(Qt::white));
      {
        platform::PainterDC painted(&image);
        DrawChart(painted, {ChartTransit, false, &tools, &h1, &h2}, t.device, rect);
      }
      image.save(QString::fromUtf8(png) + "-" + t.name + ".png");
    }
  }
}

}  // namespace
}  // namespace app
