// The interpretation text window offscreen: its sections and headings for known
// planets, the wrap to its width, the rule, its scrolling by keys and scroll bar,
// its placement, one box at a time, and a missing texts file.
#include "app/charts/textwindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/charts/chartwindow.h"
#include "app/main/mainwindow.h"
#include "app/tests/appqt.h"
#include "app/main/verozapp.h"
#include "engine/dbglue.h"
#include "engine/dbinterface.h"
#include "model/settings.h"
#include "model/texts.h"
#include "platform/base/datadir.h"
#include "platform/base/messagebox.h"
#include "platform/base/messageloop.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/recordingdc.h"
#include "platform/ui/scroller.h"
#include "platform/ui/system.h"
#include "zerovez/kosmalib.h"

namespace app {
namespace {

// 60 * 60 * 100 = 360000. A full circle is 129600000, well within 32 bits.
constexpr std::int32_t Degree = 360000;  // centiseconds

// The text's width in a box of the default width on a screen this wide: two
// fifths of the screen, at least 360 pixels where the screen has them.
int DefaultWrap(int screenWidth) {
  // A screen of 640 gives max(256, min(610, 360)) - 40 = 320, and one of 12000 gives 4800 - 40 =
  // 4760. On a screen of 300 the inner minimum takes over: 270 - 40 = 230.
  return std::max(screenWidth * 2 / 5, std::min(screenWidth - 30, 360)) - 40;
}

// Sun 15°23'45" Aries in the 1st house, Moon 10° Cancer in the 4th, Jupiter
// 15°23'45" Leo (a trine to the Sun); the others far from any aspect to the Sun.
model::Horoscope Natal() {
  // The tests' expected headings and texts depend on these positions, so moving a planet or a cusp
  // changes which sections appear.
  model::Horoscope h;
  h.OrbKind = model::OrbNatal;
  // Houses of 30 degrees from the start of Aries make house and sign run together: the first house
  // is Aries, the fourth Cancer. Cusps are counted from 1.
  for (int c = 1; c <= 12; ++c) h.Cusp[static_cast<std::size_t>(c)] = (c - 1) * 30 * Degree;
  h.Lon = {};
  // 15 * 360000 + 23 * 6000 + 45 * 100 = 5542500.
  h.Lon[0] = 5542500;
  h.Lon[1] = 100 * Degree;
  // Exactly 120 degrees apart, so the trine does not depend on the width of its orb.
  h.Lon[5] = h.Lon[0] + 120 * Degree;
  // Degrees from the Sun between the orbs of its aspects.
  const std::int32_t apart[] = {18, 38, 52, 106, 166, 198, 254, 322};
  // Planets 0, 1 and 5 are placed above; these are the other eight, each paired with the gap at
  // the same index.
  const int others[] = {2, 3, 4, 6, 7, 8, 9, 10};
  for (int i = 0; i < 8; ++i)
    h.Lon[static_cast<std::size_t>(others[i])] =
        model::ReduceToCircle(h.Lon[0] + apart[i] * Degree);
  return h;
}

// Each "@" line carries the six numbers of a key, and the text follows it. The first number picks
// the section: 1 sign, 2 house, 5 aspect, 6 Moon horoscope, 7 synastry. The second is the planet,
// and for signs the fourth counts from 0, so "1 1 0 3 0 0" is the Moon in Cancer. The last is the
// house or the aspect, 4 being the trine. The Moon has no house text, and a test below counts on
// that.
const char* const Texts =
    "# texts of the window tests\n"
    "@ 1 0 0 0 0 0\n"
    "The Sun in Aries starts things. It acts first and asks later, and it likes\n"
    "a race more than a rest.\n"
    "@ 2 0 0 0 0 1\n"
    "The Sun in the first house stands in front.\n"
    "@ 5 0 5 0 0 4\n"
    "A trine of the Sun and Jupiter gives ease.\n"
    "@ 1 1 0 3 0 0\n"
    "The Moon in Cancer keeps a home.\n"
    "@ 6 1 0 3 0 0\n"
    "Moon horoscope: Cancer.\n"
    "@ 7 0 1 0 0 4\n"
    "His Sun in trine with her Moon.\n";

// The fixture changes state of the whole process: working directory, program directory, message
// box hooks, screen size and the database engine. Message boxes are collected in boxes, so a test
// can tell that none or exactly one appeared.
class TextWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::EnsureApp();
    ASSERT_TRUE(dir_.isValid());
    // The text files are written and found relative to the current directory, so the tests run
    // inside the temporary one. The old path is kept for TearDown().
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path().toStdString());
    platform::SetProgramDirectory(dir_.path().toStdString() + "/");
    model::LoadSettings();
    ScreenWidth = 640;
    ScreenHeight = 480;
    // Both hooks capture this, so they have to be removed before the fixture is destroyed.
    // Captions and texts are stored as "caption: text".
    platform::SetMessageBoxAnswer([this](const platform::MessageBoxRequest& r) {
      boxes.push_back(r.caption + ": " + r.text);
      return platform::IDOK;
    });
    // The engine's boxes.
    platform::SetMessageBoxHandler([this](platform::WindowHandle, std::string_view text,
                                          std::string_view caption, unsigned style) {
      boxes.push_back(std::string(caption) + ": " + std::string(text));
      return platform::SafeAnswer(style);
    });
    ASSERT_GT(engine::DbInit(0, 1 << 20, 0), 0);
  }
  // The order matters: the box goes before its parent, and both before the engine shuts down.
  // Deleting parent_ is harmless when it is null. The working directory is left last, before dir_
  // removes the temporary directory.
  void TearDown() override {
    platform::DestroyWindow(OpenPopups.DataBox.Get());
    delete parent_;
    engine::DbExit();
    platform::SetMessageBoxAnswer({});
    platform::SetMessageBoxHandler({});
    platform::SetProgramDirectory("");
    platform::ClearQuit();
    std::filesystem::current_path(previous_);
  }

  // Builds the Ks_Text files in the current directory with the packer program. The stream is a
  // temporary, so the source is flushed and closed before the packer starts. A failed ASSERT in a
  // helper leaves only the helper; the calling test goes on.
  void PackTexts(const char* source = Texts) {
    std::ofstream("texts.src", std::ios::binary) << source;
    const std::string cmd = std::string(VEROZ_TEXTPACK) + " texts.src Ks_Text >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }

  // Creates a plain parent at the first call, unless the test has set parent_ itself. Later calls
  // reuse it, so a new box meets the old one under the same parent. The result comes from
  // OpenPopups and is null if no DataBox is open there.
  DataBox* Show(const model::Horoscope* h1, const model::Horoscope* h2, std::uint8_t kind,
                int planet) {
    if (parent_ == nullptr) {
      parent_ = new platform::Window(nullptr, "chart");
      parent_->Create();
    }
    ShowDataBox(parent_, h1, h2, kind, planet);
    return dynamic_cast<DataBox*>(OpenPopups.DataBox.Get());
  }

  // The lines from the heading on until the two empty lines after its text.
  static std::vector<std::string> Section(const DataBox& box, const std::string& heading) {
    // Returns an empty list if no line equals the heading exactly, trailing blank included, so
    // index the result only where the heading is known to exist.
    const auto& lines = box.Lines();
    std::vector<std::string> out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i] != heading) continue;
      for (std::size_t j = i; j < lines.size(); ++j) {
        out.push_back(lines[j]);
        // The test starts after the heading and its rule. The first of the two empty lines has
        // been added by then, so a text of one line gives four entries: heading, rule, text, empty
        // line.
        if (j > i + 1 && lines[j].empty() && j + 1 < lines.size() && lines[j + 1].empty()) break;
      }
      break;
    }
    return out;
  }

  QTemporaryDir dir_;
  std::filesystem::path previous_;
  platform::Window* parent_ = nullptr;
  std::vector<std::string> boxes;
};

TEST_F(TextWindowTest, NatalSunShowsSignHouseAndAspectSections) {
  PackTexts();
  const model::Horoscope h = Natal();
  DataBox* box = Show(&h, nullptr, model::OrbNatal, 0);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->Title(), "Sun");
  // The streamed part is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  const auto& lines = box->Lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Sun  in  15\xB0 23' 45\" Aries") << lines[0];
  EXPECT_EQ(lines[1], std::string(box->RuleLength(), '*'));
  // The heading for the first house ends in a blank, and the comparison needs it.
  EXPECT_EQ(Section(*box, "Sun in the 1st House ").size(), 4u);
  // Wrapping keeps the blank after each word and adds one after the last, so the expected line
  // ends in a blank.
  EXPECT_EQ(Section(*box, "Sun in the 1st House ")[2],
            "The Sun in the first house stands in front. ");
  // The aspects line stands before the aspect sections, with no rule of its own.
  const auto at = std::find(lines.begin(), lines.end(), "Aspects:Sun");
  ASSERT_NE(at, lines.end());
  // The first aspect heading follows directly, where a section heading would have its row of
  // stars.
  EXPECT_EQ(*(at + 1), "Sun in Aries in Trine with Jupiter in Leo");
  EXPECT_EQ(Section(*box, "Sun in Aries in Trine with Jupiter in Leo")[2],
            "A trine of the Sun and Jupiter gives ease. ");
  // Only the Moon has a Moon horoscope.
  for (const std::string& l : lines) EXPECT_EQ(l.find("Moon Horoscope"), std::string::npos);
  // Building the box opens and closes the texts file, so afterwards it is closed and has no user
  // left.
  EXPECT_FALSE(model::TextFileOpen);
  EXPECT_EQ(model::TextFileUsers, 0);
}

TEST_F(TextWindowTest, TheMoonHasItsHoroscopeBetweenSignAndHouse) {
  PackTexts();
  const model::Horoscope h = Natal();
  DataBox* box = Show(&h, nullptr, model::OrbNatal, 1);
  ASSERT_NE(box, nullptr);
  std::vector<std::string> headings;
  const auto& lines = box->Lines();
  // A heading is known by the line below it: as long as the rule and beginning with a star. The
  // loop stops one line early because it looks ahead.
  for (std::size_t i = 0; i + 1 < lines.size(); ++i)
    if (!lines[i].empty() && lines[i + 1].size() == box->RuleLength() && lines[i + 1][0] == '*')
      headings.push_back(lines[i]);
  ASSERT_EQ(headings.size(), 2u);  // no house text for the Moon in the file
  // Minutes and seconds are padded to two places, hence the double blanks before each 0.
  EXPECT_EQ(headings[0], "Moon  in  10\xB0  0'  0\" Cancer") << headings[0];
  EXPECT_EQ(headings[1], "Moon Horoscope: Moon in Cancer");
  // The aspects line has no rule below it, so it is not among the headings counted above.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Aspects:Moon"), lines.end());
}

// Without a text for the heading's key, the heading is left out too.
TEST_F(TextWindowTest, HousesReadStNdRdAndTh) {
  // The file holds house texts and no sign text, so the house heading becomes the first line of
  // the box.
  std::string source;
  for (int house = 1; house <= 12; ++house)
    source += "@ 2 0 0 0 0 " + std::to_string(house) + "\nHouse text.\n";
  PackTexts(source.c_str());
  // 11 and 12 take "th" although they end in 1 and 2. The heading for the first house alone has a
  // trailing blank.
  const struct {
    int house;
    const char* heading;
  } cases[] = {{1, "Sun in the 1st House "},  {2, "Sun in the 2nd House"},
               {3, "Sun in the 3rd House"},   {4, "Sun in the 4th House"},
               {11, "Sun in the 11th House"}, {12, "Sun in the 12th House"}};
  for (const auto& c : cases) {
    model::Horoscope h = Natal();
    // Puts the Sun about 15.4 degrees past the cusp, well inside the house. The twelfth gives 330
    // + 15.4 = 345.4 degrees, still below a full circle.
    h.Lon[0] = (c.house - 1) * 30 * Degree + 5542500;
    DataBox* box = Show(&h, nullptr, model::OrbNatal, 0);
    ASSERT_NE(box, nullptr);
    ASSERT_GE(box->Lines().size(), 1u);
    EXPECT_EQ(box->Lines()[0], c.heading) << c.house;
  }
}

TEST_F(TextWindowTest, SynastryLooksUpHerSamePlanetToo) {
  // The third number is her planet, 0 for the Sun and 1 for the Moon. The last is the aspect, 1
  // for the conjunction and 4 for the trine.
  PackTexts("@ 7 0 0 0 0 1\nHis Sun on her Sun.\n@ 7 0 1 0 0 4\nHis Sun in trine with her Moon.\n");
  model::Horoscope his = Natal();
  model::Horoscope her = Natal();
  her.OrbKind = model::OrbSynastry;
  her.Lon = {};
  her.Lon[0] = his.Lon[0];                 // conjunct his Sun
  her.Lon[1] = his.Lon[0] + 120 * Degree;  // trine his Sun
  // Her other planets stand 21 degrees from his Sun, away from both aspects under test.
  for (int p = 2; p <= 10; ++p) her.Lon[static_cast<std::size_t>(p)] = his.Lon[0] + 21 * Degree;
  DataBox* box = Show(&his, &her, model::OrbSynastry, 0);
  ASSERT_NE(box, nullptr);
  const auto& lines = box->Lines();
  // A section with a text of one line takes five lines: heading, rule, text and two empty ones.
  // The second heading is therefore at index 5 and its text at index 7.
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(lines[0], "His Sun in Conjunktion with Her Sun");
  EXPECT_EQ(lines[2], "His Sun on her Sun. ");
  EXPECT_EQ(lines[5], "His Sun in Trine with Her Moon");
  // A transit chart shows nothing.
  box = Show(&his, &her, model::OrbTransit, 0);
  // The window still opens; it just has no lines.
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->Lines().empty());
}

TEST_F(TextWindowTest, WrapsToTheWidthAndNeverLoopsOrReadsPastTheEnd) {
  PackTexts();
  const model::Horoscope h = Natal();
  DataBox* box = Show(&h, nullptr, 0, 0);  // builds no text
  ASSERT_NE(box, nullptr);
  const int wide = box->WrapWidth();
  ASSERT_EQ(wide, DefaultWrap(640));
  // 400 letters exceed the 320 pixels of the wrap width even at one pixel each.
  const std::string longWord(400, 'W');
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"one word", "word"},
      {"a trailing blank", "two words "},
      {"two blanks", "a  b"},
      {"paragraphs", "first line\r\nsecond line\r\rafter an empty one"},
      {"a word wider than the box", "before " + longWord + " after"},
      {"many words",
       "The Sun in Aries starts things. It acts first and asks later, and it likes a race "
       "more than a rest, and it says so to anyone who asks and to many who do not."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Wrapping appends to the lines already in the box, so the new ones are cut out from this
    // index on.
    const std::size_t before = box->Lines().size();
    box->WrapTextIntoLines(c.text);
    std::vector<std::string> lines(box->Lines().begin() + static_cast<long>(before),
                                   box->Lines().end());
    // Every text, the empty one too, ends in two empty lines. Section() relies on them to find the
    // end of a text.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 1], "");
    EXPECT_EQ(lines[lines.size() - 2], "");
    lines.resize(lines.size() - 2);
    // Each line holds whole words with their blank and fits, unless it is one
    // word alone; the next line's first word would not have fitted.
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string& l = lines[i];
      // True when the first blank is the last character. For an empty line both sides are npos, so
      // it counts as single as well.
      const bool single = l.find(' ') == l.size() - 1;
      if (!single) {
        EXPECT_LE(box->TextWidth(l), wide) << l;
      }
      // Checks that a line was not broken too early. The first line is skipped, as joined is still
      // empty then, and so are texts with a carriage return, whose breaks need not come from the
      // width.
      if (i + 1 < lines.size() && !joined.empty() && c.text.find('\r') == std::string::npos) {
        const std::string next = lines[i + 1].substr(0, lines[i + 1].find(' ') + 1);
        EXPECT_GT(box->TextWidth(l) + box->TextWidth(next), wide) << l;
      }
      joined += l;
    }
    // Joined again, the lines must give the whole text: each carriage return has become a blank, a
    // missing final blank has been added, and other characters, line feeds included, are
    // unchanged. "word" gives "word ".
    std::string expected;
    for (char ch : c.text) expected += ch == '\r' ? ' ' : ch;
    if (!c.text.empty() && c.text.back() != ' ' && c.text.back() != '\r') expected += ' ';
    EXPECT_EQ(joined, expected);
  }
  // A carriage return ends the line even with room to spare.
  const std::size_t before = box->Lines().size();
  box->WrapTextIntoLines("a\rb");
  EXPECT_EQ(box->Lines()[before], "a ");
  EXPECT_EQ(box->Lines()[before + 1], "b ");
  // The word wider than the box stands alone.
  const std::size_t wordAt = box->Lines().size();
  box->WrapTextIntoLines(longWord);
  EXPECT_EQ(box->Lines()[wordAt], longWord + " ");
}

TEST_F(TextWindowTest, TheRuleSpansTheDefaultWidthOnAnyScreen) {
  PackTexts();
  const model::Horoscope h = Natal();
  for (int width : {640, 12000}) {
    ScreenWidth = width;
    DataBox* box = Show(&h, nullptr, model::OrbNatal, 0);
    ASSERT_NE(box, nullptr);
    const std::string rule(box->RuleLength(), '*');
    // The rule is the shortest row of stars that reaches the default width: with one star fewer it
    // falls short. The widths are 320 pixels for the first screen and 4760 for the second.
    EXPECT_GE(box->TextWidth(rule), DefaultWrap(width)) << width;
    EXPECT_LT(box->TextWidth(rule.substr(1)), DefaultWrap(width)) << width;
    EXPECT_EQ(box->Lines()[1], rule);
    if (width == 12000) {
      // On the wide screen the rule is longer than a length held in one byte could express.
      EXPECT_GT(box->RuleLength(), 255u);
    }
  }
}

// Beside the chart it tells of where the screen has room; Escape closes it.
TEST_F(TextWindowTest, OpensBesideTheChartAndEscapeClosesIt) {
  PackTexts();
  const model::Horoscope h = Natal();
  ScreenWidth = 1600;
  // Set before Show(), which then keeps this window as the parent. The position and size go into
  // Attr before Create().
  parent_ = new platform::Window(nullptr, "chart");
  parent_->Attr.x = 10;
  parent_->Attr.y = 10;
  parent_->Attr.w = 700;
  parent_->Attr.h = 700;
  ASSERT_TRUE(parent_->Create());
  parent_->ShowWindow(platform::SW_SHOWNORMAL);
  DataBox* box = Show(&h, nullptr, model::OrbNatal, 0);
  ASSERT_NE(box, nullptr);
  // The chart spans about 10 to 710. Two fifths of 1600 are 640, so the box fits on its right and
  // ends near 1350.
  EXPECT_GE(box->Attr.x, parent_->GetWindowRect().right);
  EXPECT_LE(box->Attr.x + box->Attr.w, 1600);
  // Escape destroys the box and leaves the plain pointer dangling. The reference turns false
  // instead, so it can still be tested.
  const platform::WindowRef ref(box);
  platform::SendMessage(box, platform::WM_KEYDOWN, platform::VK_ESCAPE, 0);
  for (int i = 0; i < 5; ++i) {
    QApplication::processEvents();
    platform::PumpMessages();
  }
  EXPECT_FALSE(ref);
  EXPECT_EQ(OpenPopups.DataBox.Get(), nullptr);
}

TEST_F(TextWindowTest, ScrollsByLinesAndPagesFromKeysAndTheScrollBar) {
  // The packer joins source lines by blanks; a blank line makes an empty line.
  std::string source = "@ 1 0 0 0 0 0\n";
  // Sixty texts with an empty line after each give far more lines than the box can show, so there
  // is something to scroll.
  for (int i = 0; i < 60; ++i) source += "Line " + std::to_string(i) + "\n\n";
  PackTexts(source.c_str());
  const model::Horoscope h = Natal();
  DataBox* box = Show(&h, nullptr, model::OrbNatal, 0);
  ASSERT_NE(box, nullptr);
  platform::Scroller* s = box->GetScroller();
  ASSERT_NE(s, nullptr);
  EXPECT_FALSE(s->AutoOrg);
  // One scroll unit is one line, so the range is the number of lines.
  EXPECT_EQ(s->YRange, static_cast<int>(box->Lines().size()));
  QWidget* w = box->Widget();
  // The simulated keys need a widget that has the focus.
  testing::FocusTo(w);
  auto key = [&](Qt::Key k) {
    QTest::keyClick(w, k);
    QApplication::processEvents();
  };
  key(Qt::Key_Down);
  key(Qt::Key_Down);
  EXPECT_EQ(s->YPos, 2);
  key(Qt::Key_Up);
  EXPECT_EQ(s->YPos, 1);
  // The page size depends on the window's height and the font, so it is read, not assumed. It must
  // exceed 1 for a page step to differ from a line step.
  const int page = s->YPage;
  ASSERT_GT(page, 1);
  key(Qt::Key_PageDown);
  EXPECT_EQ(s->YPos, 1 + page);
  key(Qt::Key_PageUp);
  EXPECT_EQ(s->YPos, 1);
  key(Qt::Key_End);
  key(Qt::Key_Home);
  key(Qt::Key_Right);
  // Checked from position 1, not 0, so that a Home key that scrolled to the top would be noticed
  // too.
  EXPECT_EQ(s->YPos, 1);  // no other key scrolls
  // A click on the scroll bar's lower end steps one line.
  auto* bar = w->window()->findChild<QScrollBar*>();
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(bar->isVisible());
  QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - 3));
  QApplication::processEvents();
  EXPECT_EQ(s->YPos, 2);
  EXPECT_EQ(bar->value(), 2);

  // The painted lines start at the scroll position, the first at the top.
  const int pitch = box->LineHeight();
  for (int at : {0, 7}) {
    SCOPED_TRACE(at);
    s->ScrollTo(0, at);
    platform::RecordingDC dc(600, 10 * pitch);
    // The rectangle to paint is four lines high on a context of ten, so at least four texts are
    // expected.
    box->Paint(dc, platform::RECT{0, 0, 600, 4 * pitch});
    std::vector<std::string> painted;
    for (const platform::DrawCall& call : dc.Calls()) {
      if (call.kind != platform::DrawCall::Text) continue;
      EXPECT_DOUBLE_EQ(call.rect.left, 10);
      // The top expected is the number of texts drawn so far times the line height, so the third
      // stands at 2 * pitch. Empty lines have to be drawn as texts as well, or the count and the
      // positions would part. The same tops hold at scroll position 7.
      EXPECT_DOUBLE_EQ(call.rect.top, static_cast<double>(painted.size()) * pitch);
      painted.push_back(call.text);
    }
    ASSERT_GE(painted.size(), 4u);
    for (std::size_t i = 0; i < painted.size(); ++i)
      EXPECT_EQ(painted[i], box->Lines()[static_cast<std::size_t>(at) + i]) << i;
  }
  s->ScrollTo(0, 0);
  const QImage image = w->grab().toImage();
  if (const char* out = std::getenv("VEROZ_TEXTWINDOW_PNG")) image.save(out);
  EXPECT_FALSE(image.isNull());
}

TEST_F(TextWindowTest, ANewClickReplacesTheBoxAndThePlacementIsKept) {
  PackTexts();
  const model::Horoscope h = Natal();
  DataBox* first = Show(&h, nullptr, model::OrbNatal, 0);
  ASSERT_NE(first, nullptr);
  const platform::WindowRef firstRef(first);
  // A size unlike the default, so that the next box shows whether it took over the saved
  // placement.
  first->MoveWindow(50, 60, 500, 300, true);
  platform::WINDOWPLACEMENT kept;
  ASSERT_TRUE(first->GetWindowPlacement(kept));
  // The rectangle is stored as left, top, right, bottom, so entry 2 less entry 0 is the width.
  const int keptWidth = kept.rcNormalPosition[2] - kept.rcNormalPosition[0];
  DataBox* second = Show(&h, nullptr, model::OrbNatal, 5);
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(firstRef);
  EXPECT_EQ(second->Title(), "Jupiter");
  int boxesOfParent = 0;
  // Counted among the parent's children, because OpenPopups names a single box and would not
  // reveal an old one left behind.
  for (platform::Window* c : parent_->Children())
    boxesOfParent += dynamic_cast<DataBox*>(c) != nullptr;
  EXPECT_EQ(boxesOfParent, 1);
  // The first box saved its placement, wider than a fifth of the screen: the new
  // one opens there and wraps to it; the rule keeps the default width.
  platform::WINDOWPLACEMENT wp;
  ASSERT_TRUE(second->GetWindowPlacement(wp));
  // A fifth of the 640 pixel screen is 128, so the saved width is accepted.
  EXPECT_EQ(wp.rcNormalPosition[2] - wp.rcNormalPosition[0], keptWidth);
  EXPECT_EQ(wp.rcNormalPosition[0], kept.rcNormalPosition[0]);
  EXPECT_EQ(second->WrapWidth(), keptWidth - 30);
  const auto& lines = second->Lines();
  const auto trine =
      std::find(lines.begin(), lines.end(), "Jupiter in Leo in Trine with Sun in Aries");
  ASSERT_NE(trine, lines.end());
  // The box now wraps to its saved width, yet the rule is still measured against the default of
  // 320 pixels.
  EXPECT_GE(second->TextWidth(*(trine + 1)), DefaultWrap(640));
  EXPECT_EQ(*(trine + 2), "A trine of the Sun and Jupiter gives ease. ");
  // A placement narrower than a fifth of the screen is not taken.
  second->MoveWindow(50, 60, 100, 300, true);
  DataBox* third = Show(&h, nullptr, model::OrbNatal, 0);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->WrapWidth(), DefaultWrap(640));
  // Closing the parent takes the box along.
  delete parent_;
  // Cleared so that TearDown() does not delete the window a second time.
  parent_ = nullptr;
  EXPECT_EQ(OpenPopups.DataBox.Get(), nullptr);
}

TEST_F(TextWindowTest, AMissingTextsFileIsSaidOnceAndThePositionsStillShow) {
  // PackTexts() is not called, so the temporary directory holds no texts file.
  const model::Horoscope h = Natal();
  DataBox* box = Show(&h, nullptr, model::OrbNatal, 0);
  ASSERT_NE(box, nullptr);
  // The box has several sections that want a text, yet the missing file is reported a single time.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Database-Error: 9903: Datei nicht gefunden");
  EXPECT_FALSE(platform::QuitPosted());
  const auto& lines = box->Lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Sun  in  15\xB0 23' 45\" Aries");
  // With no file at all, the headings stay. With a file that merely lacks the key, the heading is
  // left out, as HousesReadStNdRdAndTh shows for the sign.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Sun in the 1st House "), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Sun in Aries in Trine with Jupiter in Leo"),
            lines.end());
  // The failed opening must neither create an empty file nor leave a user counted.
  EXPECT_FALSE(std::filesystem::exists("Ks_Text.DAT"));
  EXPECT_EQ(model::TextFileUsers, 0);
}

// The box opens and closes the file inside the report's use and leaves it open.
TEST_F(TextWindowTest, LeavesTheFileOpenForAReportThatHoldsIt) {
  PackTexts();
  // The test plays the report and opens the file first, so the box's own opening and closing are
  // nested inside that use.
  model::OpenTextFile(model::TextFileName);
  ASSERT_TRUE(model::TextFileOpen);
  const model::Horoscope h = Natal();
  ASSERT_NE(Show(&h, nullptr, model::OrbNatal, 0), nullptr);
  EXPECT_TRUE(model::TextFileOpen);
  std::int32_t ref = 0;
  // Looks up the Sun in Aries to show that the file can really be read after the box is built, not
  // just that the flag is set.
  engine::FindKeyRetry(model::TextFile, 1, ref, model::MakeTextKey(1, 0, 0, 0, 0, 0));
  EXPECT_TRUE(engine::DbOk);
  // This closing ends the last use, so now the file really closes.
  model::CloseTextFile();
  EXPECT_FALSE(model::TextFileOpen);
  EXPECT_TRUE(boxes.empty());
}

// A planet click in a natal chart, with the delivered texts: the box opens with
// every section of the planet, and a click on another planet replaces it.
TEST_F(TextWindowTest, APlanetClickOpensTheBoxAndTheNextClickReplacesIt) {
  // Data and index file are both copied into the temporary directory, so the test works on copies
  // of the delivered texts.
  for (const char* ext : {".DAT", ".IX"})
    std::filesystem::copy_file(std::string(VEROZ_TEXTS_DIR) + "Ks_Text" + ext,
                               std::string("Ks_Text") + ext);
  std::string ephe = std::string(VEROZ_SOURCE_DIR) + "/zerovez/ephe/";
  SET_EPHE_PATH(ephe.data());
  model::PlaceRecord bern;
  bern.Name = "Bern";
  bern.Longitude = 7.44;
  bern.Latitude = 46.95;
  bern.GregorianSince = model::MakePackedDate(1700, 1, 12);
  bern.NormalTimeSince = model::MakePackedDate(1894, 6, 1);
  bern.NormMeridian = 15.0;
  bern.PrevMeridian = 7.5;
  model::PersonRecord anna;
  anna.Name = "Muster, Anna";
  anna.BirthPlace = "Bern";
  anna.BirthDate = model::MakePackedDate(1950, 7, 15);
  anna.BirthTime = model::MakePackedTime(14, 30);
  anna.TimeKind = model::TimeSummer;
  // The lookups hold references to the local records anna and bern, so they are valid only while
  // this test runs and are replaced at its end.
  SetChartRecords({[&](std::string_view name, model::PersonRecord& p) {
                     if (name != "Muster, Anna") return false;
                     p = anna;
                     return true;
                   },
                   [&](std::string_view name, model::PlaceRecord& p) {
                     if (name != "Bern") return false;
                     p = bern;
                     return true;
                   }});
  ScreenWidth = 900;
  ScreenHeight = 700;
  parent_ = new platform::Window(nullptr, "main");
  ASSERT_TRUE(parent_->Create());
  ChartWindow* chart = MakeChartWindow(parent_, 1, ChartRadix, "Muster, Anna", "", {}, false);
  ASSERT_NE(chart, nullptr);
  ASSERT_TRUE(chart->Create());
  chart->ShowWindow(platform::SW_SHOWMAXIMIZED);
  testing::FocusTo(chart->Widget());
  ASSERT_FALSE(chart->Widget()->grab().toImage().isNull());  // the paint places the glyphs
  const platform::RECT client = chart->GetClientRect();
  const model::Horoscope& h = *chart->Horoscope1();
  // The chart is drawn in units of which 20000 span the shorter side of the client area. With 700
  // pixels one unit is 0.035 pixels.
  const double scale = std::min(client.right, client.bottom) / 20000.0;
  auto click = [&](int planet) {
    const auto at = static_cast<std::size_t>(planet);
    // Chart units run upwards and window pixels downwards, so y is taken from the bottom edge. At
    // a scale of 0.035 and a height of 700, a glyph stored at 10000, 10000 is clicked at x = 10200
    // * 0.035 = 357 and y = 700 - 9520 * 0.035, cut to 366.
    chart->Click({static_cast<int>((h.PlanetX[at] + 200) * scale),
                  static_cast<int>(client.bottom - (h.PlanetY[at] - 480) * scale)});
    QApplication::processEvents();
    return dynamic_cast<DataBox*>(OpenPopups.DataBox.Get());
  };

  DataBox* venus = click(3);
  ASSERT_NE(venus, nullptr);
  EXPECT_EQ(venus->Title(), "Venus");
  EXPECT_TRUE(venus->IsVisible());
  EXPECT_EQ(venus->Parent(), chart);
  const auto& lines = venus->Lines();
  ASSERT_GE(lines.size(), 6u);
  // rfind() with position 0 tests for a prefix. The degrees that follow come from the computed
  // position and are not fixed in the test.
  EXPECT_EQ(lines[0].rfind("Venus  in  ", 0), 0u) << lines[0];
  // The rule, then the sign text, which names its planet.
  EXPECT_EQ(lines[1].find_first_not_of('*'), std::string::npos) << lines[1];
  std::string signText;
  // Starts below heading and rule and joins the lines up to the first empty one, because the wrap
  // decides on which line the name falls.
  for (std::size_t i = 2; i < lines.size() && !lines[i].empty(); ++i) signText += lines[i];
  EXPECT_NE(signText.find("Venus"), std::string::npos) << signText;
  EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                         [](const std::string& l) { return l.rfind("Venus in the ", 0) == 0; }),
            lines.end());
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  EXPECT_FALSE(model::TextFileOpen);
  const QImage picture = venus->Widget()->grab().toImage();
  if (const char* out = std::getenv("VEROZ_TEXTWINDOW_CHART_PNG")) picture.save(out);

  // Taken before the next click, which destroys this box; venus and lines must not be used after
  // it.
  const platform::WindowRef first(venus);
  DataBox* moon = click(1);
  ASSERT_NE(moon, nullptr);
  EXPECT_FALSE(first);
  EXPECT_EQ(moon->Title(), "Moon");
  EXPECT_NE(std::find_if(
                moon->Lines().begin(), moon->Lines().end(),
                [](const std::string& l) { return l.rfind("Moon Horoscope: Moon in ", 0) == 0; }),
            moon->Lines().end());
  // Closing the chart takes the open box along, since the chart is its parent.
  chart->Dispose();
  QApplication::processEvents();
  EXPECT_EQ(OpenPopups.DataBox.Get(), nullptr);
  // Drops the lookups while the records they refer to still exist.
  SetChartRecords({});
}

}  // namespace
}  // namespace app
