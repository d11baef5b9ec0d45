// The aspectarian: its grid, labels and glyphs laid out from the label font's
// metrics (on the recording device context, worked out by hand), its window,
// placement and Font command, and the switch that decides whether it opens.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>

#include <string>
#include <vector>

#include "app/charts/aspecttable.h"
#include "app/main/mainwindow.h"
#include "app/tests/appqt.h"
#include "app/main/verozapp.h"
#include "model/settings.h"
#include "platform/base/datadir.h"
#include "platform/ui/application.h"
#include "platform/ui/commondialogs.h"
#include "platform/ui/menu.h"
#include "platform/ui/recordingdc.h"

namespace app {
namespace {

using platform::DrawCall;

constexpr centisec Degree = 360000;

void Pump() {
  for (int i = 0; i < 10; ++i) {
    QApplication::processEvents();
    while (platform::PendingMessages() > 0) platform::PumpMessages();
  }
}

struct Line {
  double x1, y1, x2, y2;
  bool operator==(const Line&) const = default;
};
struct Text {
  double x, y;
  std::string text;
  platform::COLORREF color;
  bool operator==(const Text&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Line& l) {
  return os << "(" << l.x1 << "," << l.y1 << ")-(" << l.x2 << "," << l.y2 << ")";
}
std::ostream& operator<<(std::ostream& os, const Text& t) {
  return os << "'" << t.text << "' at " << t.x << "," << t.y << " colour " << t.color;
}

std::vector<Line> Lines(const platform::RecordingDC& dc) {
  std::vector<Line> lines;
  for (const DrawCall& c : dc.Calls())
    if (c.kind == DrawCall::Line)
      lines.push_back({c.rect.left, c.rect.top, c.rect.right, c.rect.bottom});
  return lines;
}
std::vector<Text> Texts(const platform::RecordingDC& dc) {
  std::vector<Text> texts;
  for (const DrawCall& c : dc.Calls())
    if (c.kind == DrawCall::Text) texts.push_back({c.rect.left, c.rect.top, c.text, c.color});
  return texts;
}

class AspectTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::EnsureApp();
    ASSERT_TRUE(dir_.isValid());
    platform::SetProgramDirectory(dir_.path().toStdString() + "/");
    model::LoadSettings();
    ScreenWidth = 1200;
    ScreenHeight = 900;
    // An orb of one degree everywhere: only the pairs placed for it aspect.
    for (auto& kind : model::Settings.Orbs)
      for (auto& planet : kind)
        for (model::Real6& orb : planet) orb = 1.0;
    // Natal planets 25 degrees apart from 10 degrees on; Mars half a degree
    // from the Sun, the node square to Jupiter.
    natal.Name.Assign("Muster, Anna");
    natal.OrbKind = model::OrbNatal;
    for (int p = 0; p < 11; ++p) natal.Lon[static_cast<std::size_t>(p)] = (10 + 25 * p) * Degree;
    natal.Lon[4] = natal.Lon[0] + Degree / 2;
    natal.Lon[10] = natal.Lon[5] + 90 * Degree;
    // Transit planets between the natal ones, but the Sun on the natal Sun.
    transit.Name.Assign("Transit");
    transit.OrbKind = model::OrbTransit;
    for (int p = 0; p < 11; ++p)
      transit.Lon[static_cast<std::size_t>(p)] = (10 + 25 * p) * Degree + 25 * Degree / 2;
    transit.Lon[0] = natal.Lon[0];
    OpenPopups.AspectTableEnabled = true;
    ASSERT_TRUE(frame.Create());
  }
  void TearDown() override {
    platform::SetFontDialogAnswer({});
    OpenPopups.AspectTableEnabled = false;
    platform::SetProgramDirectory("");
  }

  QTemporaryDir dir_;
  model::Horoscope natal, transit;
  platform::Window frame{nullptr, "frame"};
};

// The label font "-12,...,Arial" on the recording context: cells 15 high and
// characters 7.5 wide, so ch = 15, dw = 75 div 10 = 7, a cell c = 14; with the
// screen offsets 1.73 and 1.09 the grid starts at x0 = 7 + round(24.22) = 31,
// y0 = round(15.26) + 15 + 15 = 45.
TEST_F(AspectTableTest, OneDataSetGivesTheStaircaseWithItsAspects) {
  AspectTable table(&frame, &natal, nullptr);
  platform::RecordingDC dc(400, 400);
  table.Paint(dc, {0, 0, 400, 400});

  std::vector<Line> expected;
  for (int k = 0; k <= 11; ++k) {
    const int w = k >= 10 ? 154 : (k + 1) * 14;
    expected.push_back({31.0, 45.0 + 14 * k, 31.0 + w, 45.0 + 14 * k});
  }
  for (int m = 0; m <= 11; ++m) {
    const int top = m <= 1 ? 45 : 45 + (m - 1) * 14;
    expected.push_back({31.0 + 14 * m, static_cast<double>(top), 31.0 + 14 * m, 199.0});
  }
  EXPECT_EQ(Lines(dc), expected);

  const std::vector<Text> texts = Texts(dc);
  ASSERT_EQ(texts.size(), 1u + 11 + 11 + 2) << ::testing::PrintToString(texts);
  EXPECT_EQ(texts[0], (Text{7, 1, "Muster, Anna", 0}));
  const model::SettingsRecord& s = model::Settings;
  for (int p = 0; p < 11; ++p) {
    const std::string glyph = p == 10 ? "<" : std::string(1, static_cast<char>('Q' + p));
    // Rows left of the grid, columns below it, each in its planet's colour.
    EXPECT_EQ(texts[static_cast<std::size_t>(1 + p)],
              (Text{14, 44.0 + 14 * p, glyph, s.PlanetColor[static_cast<std::size_t>(p)]}));
    EXPECT_EQ(texts[static_cast<std::size_t>(12 + p)],
              (Text{35.0 + 14 * p, 199, glyph, s.PlanetColor[static_cast<std::size_t>(p)]}));
  }
  // Sun conjunct Mars in column Sun, row Mars; Jupiter square node in column
  // Jupiter, row node. The diagonal stays empty.
  EXPECT_EQ(texts[23], (Text{35, 100, "!", s.AspColor[1]}));
  EXPECT_EQ(texts[24], (Text{105, 184, "#", s.AspColor[3]}));
  EXPECT_EQ(texts[23].text[0], 33);
  EXPECT_EQ(texts[24].text[0], 35);
  for (const DrawCall& c : dc.Calls()) {
    if (c.kind == DrawCall::Text) {
      EXPECT_FALSE(c.opaque) << c.text;
    }
  }
}

TEST_F(AspectTableTest, TwoDataSetsGiveTheSquareOfTheFirstAgainstTheSecond) {
  AspectTable table(&frame, &natal, &transit);
  platform::RecordingDC dc(400, 400);
  table.Paint(dc, {0, 0, 400, 400});

  std::vector<Line> expected;
  for (int k = 0; k <= 11; ++k) expected.push_back({31.0, 45.0 + 14 * k, 185.0, 45.0 + 14 * k});
  for (int m = 0; m <= 11; ++m) expected.push_back({31.0 + 14 * m, 45.0, 31.0 + 14 * m, 199.0});
  EXPECT_EQ(Lines(dc), expected);

  const std::vector<Text> texts = Texts(dc);
  ASSERT_EQ(texts.size(), 1u + 11 + 11 + 2);
  EXPECT_EQ(texts[0].text, "Muster, Anna/Transit");
  const model::SettingsRecord& s = model::Settings;
  for (int p = 0; p < 11; ++p) {
    EXPECT_EQ(texts[static_cast<std::size_t>(1 + p)].color, s.TransitChartColor) << p;
    EXPECT_EQ(texts[static_cast<std::size_t>(12 + p)].color, s.FirstChartColor) << p;
  }
  // The transit Sun on the natal Sun in cell (Sun, Sun), and half a degree from
  // the natal Mars in column Mars, row Sun.
  EXPECT_EQ(texts[23], (Text{35, 44, "!", s.AspColor[1]}));
  EXPECT_EQ(texts[24], (Text{91, 44, "!", s.AspColor[1]}));

  // A synastry partner's planets take the partner colour.
  transit.OrbKind = model::OrbSynastry;
  dc.Clear();
  table.Paint(dc, {0, 0, 400, 400});
  EXPECT_EQ(Texts(dc)[1].color, s.PartnerChartColor);
}

TEST_F(AspectTableTest, SwitchesAndOrbsApplyAtEveryPaint) {
  AspectTable table(&frame, &natal, nullptr);
  platform::RecordingDC dc(400, 400);
  model::Settings.AspectSwitches.fill(false);
  table.Paint(dc, {0, 0, 400, 400});
  EXPECT_EQ(Texts(dc).size(), 1u + 22);  // the grid drawn, no aspect in it
  EXPECT_EQ(Lines(dc).size(), 24u);
  model::Settings.AspectSwitches[3] = true;
  dc.Clear();
  table.Paint(dc, {0, 0, 400, 400});
  ASSERT_EQ(Texts(dc).size(), 1u + 22 + 1);
  EXPECT_EQ(Texts(dc).back().text, "#");
}

TEST_F(AspectTableTest, AWiderFontWidensTheGrid) {
  // 20 pixels high: cells 25, characters 12.5 wide, dw = 125 div 10 = 12, c = 24;
  // x0 = 12 + round(41.52) = 54, y0 = round(26.16) + 25 + 25 = 76.
  model::Settings.AspTabFont.lfHeight = -20;
  AspectTable table(&frame, &natal, nullptr);
  platform::RecordingDC dc(600, 600);
  table.Paint(dc, {0, 0, 600, 600});
  const std::vector<Line> lines = Lines(dc);
  ASSERT_EQ(lines.size(), 24u);
  EXPECT_EQ(lines[0], (Line{54, 76, 78, 76}));
  EXPECT_EQ(lines[23], (Line{54 + 11 * 24, 76 + 10 * 24, 54 + 11 * 24, 76 + 11 * 24}));
  EXPECT_EQ(Texts(dc)[0].x, 12);
}

TEST_F(AspectTableTest, ShowReplacesTheOpenOneOnlyWhileSwitchedOn) {
  OpenPopups.AspectTableEnabled = false;
  ShowAspectTable(&frame, &natal, nullptr);
  EXPECT_EQ(OpenPopups.AspectTable.Get(), nullptr);

  OpenPopups.AspectTableEnabled = true;
  ShowAspectTable(&frame, &natal, nullptr);
  auto* first = dynamic_cast<AspectTable*>(OpenPopups.AspectTable.Get());
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->GetClassName(), "AspectWindow");
  EXPECT_EQ(first->Title(), "Aspektarian");
  EXPECT_EQ(first->Parent(), &frame);
  // Beside the chart data window, which opens at 600: no room right of it on
  // this screen, so left of it.
  EXPECT_EQ(first->Attr.x, 600 - 300 - 16);
  EXPECT_EQ(first->Attr.y, 225);
  EXPECT_EQ(first->Attr.w, 300);
  EXPECT_EQ(first->Attr.h, 450);
  ASSERT_NE(first->GetMenu(), nullptr);
  EXPECT_EQ(first->GetMenu()->Text(CmdFont), "&Font");
  EXPECT_TRUE(first->IsVisible());
  first->MoveWindow(100, 120, 320, 400, true);
  Pump();
  platform::WindowPos shown{};
  ASSERT_TRUE(first->GetWindowPlacement(shown));

  // The next replaces it, at the placement the closed one saved.
  const QPointer<QWidget> firstWidget = first->Widget()->window();
  ShowAspectTable(&frame, &natal, &transit);
  EXPECT_TRUE(firstWidget.isNull() || !firstWidget->isVisible());
  auto* second = dynamic_cast<AspectTable*>(OpenPopups.AspectTable.Get());
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Horoscope2, &transit);
  platform::WindowPos pos{};
  ASSERT_TRUE(second->GetWindowPlacement(pos));
  EXPECT_EQ(pos, shown);

  // Closed through its system menu: gone, but still switched on.
  second->Widget()->window()->close();
  Pump();
  EXPECT_FALSE(platform::IsWindow(second));
  EXPECT_EQ(OpenPopups.AspectTable.Get(), nullptr);
  EXPECT_TRUE(OpenPopups.AspectTableEnabled);
  ShowAspectTable(&frame, &natal, nullptr);
  EXPECT_NE(OpenPopups.AspectTable.Get(), nullptr);

  // Without a data set the open one only goes.
  ShowAspectTable(&frame, nullptr, nullptr);
  EXPECT_EQ(OpenPopups.AspectTable.Get(), nullptr);
}

TEST_F(AspectTableTest, GoesWithItsParent) {
  auto* owner = new platform::Window(nullptr, "chart");
  ASSERT_TRUE(owner->Create());
  ShowAspectTable(owner, &natal, nullptr);
  platform::Window* table = OpenPopups.AspectTable.Get();
  ASSERT_NE(table, nullptr);
  platform::DestroyWindow(owner);
  EXPECT_FALSE(platform::IsWindow(table));
  EXPECT_EQ(OpenPopups.AspectTable.Get(), nullptr);
}

TEST_F(AspectTableTest, FontCommandChangesTheSettingButNotTheOpenWindow) {
  ShowAspectTable(&frame, &natal, nullptr);
  auto* table = dynamic_cast<AspectTable*>(OpenPopups.AspectTable.Get());
  ASSERT_NE(table, nullptr);
  const platform::LOGFONT before = table->LabelLogFont;
  platform::SetFontDialogAnswer([](QFont& font, platform::COLORREF& color) {
    font.setFamily("DejaVu Serif");
    font.setBold(true);
    color = 0x000080;
    return true;
  });
  platform::SendMessage(table, platform::WM_COMMAND, CmdFont, 0);
  EXPECT_EQ(platform::FaceName(model::Settings.AspTabFont), "DejaVu Serif");
  EXPECT_EQ(model::Settings.AspTabFont.lfWeight, 700);
  EXPECT_EQ(model::Settings.ColAspTab, 0x000080u);
  EXPECT_EQ(platform::FaceName(table->LabelLogFont), platform::FaceName(before));
  // The next one is built with it, its glyphs in the symbol face.
  ShowAspectTable(&frame, &natal, nullptr);
  table = dynamic_cast<AspectTable*>(OpenPopups.AspectTable.Get());
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(platform::FaceName(table->LabelLogFont), "DejaVu Serif");
  EXPECT_EQ(platform::FaceName(table->GlyphLogFont), "VEROZ");
  EXPECT_EQ(table->GlyphLogFont.lfWeight, 700);

  // Cancelled: nothing changes.
  platform::SetFontDialogAnswer([](QFont&, platform::COLORREF&) { return false; });
  platform::SendMessage(table, platform::WM_COMMAND, CmdFont, 0);
  EXPECT_EQ(model::Settings.ColAspTab, 0x000080u);
  platform::DestroyWindow(table);
}

}  // namespace
}  // namespace app
