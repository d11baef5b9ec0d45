// The colours dialog driven through its buttons: a chosen colour taking effect
// at once in an open chart, kept by OK, undone by Cancel without undoing other
// unsaved settings, and the custom colours kept from one choice to the next.
#include "app/dialogs/colorsdialog.h"

#include <QEvent>
#include <QImage>
#include <QObject>

#include <map>

#include "app/charts/chartwindow.h"
#include "app/dialogs/tests/optiondialogs.h"
#include "app/main/verozapp.h"
#include "platform/ui/commondialogs.h"
#include "zerovez/kosmalib.h"

namespace app {
namespace {

using platform::COLORREF;
using platform::RGB;
using testing::WhenShown;

constexpr COLORREF Magenta = RGB(255, 0, 255);

// Counts the paints of a widget.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
  // Returning false lets the event go on to the widget, which would otherwise never draw.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
  int paints = 0;
};

int PixelsOf(const QImage& image, COLORREF c) {
  // COLORREF keeps red in its low byte and QRgb keeps it above green and blue, so the parts are
  // taken out and put together again: 0x030201 becomes 0x010203. The mask in the loop drops the
  // alpha byte.
  const QRgb want = qRgb(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                         static_cast<int>((c >> 16) & 0xFF));
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) == (want & 0xFFFFFF)) ++n;
  return n;
}

void Click(platform::Dialog& d, int id) {
  QTest::mouseClick(d.GetDlgItem(id)->Widget(), Qt::LeftButton);
}

// Answers the colour choice from a queue and records what each choice was offered, so no choice
// waits for a user.
class ColorsDialogTest : public testing::OptionDialogTest {
 protected:
  void SetUp() override {
    OptionDialogTest::SetUp();
    platform::SetColorDialogAnswer([this](platform::CHOOSECOLOR& cc) {
      offered.push_back(cc.rgbResult);
      if (cc.custColors != nullptr) customOffered.push_back(*cc.custColors);
      flags = cc.flags;
      if (answers.empty()) return false;
      const COLORREF c = answers.front();
      answers.erase(answers.begin());
      if (defineCustom) (*cc.custColors)[3] = c;
      cc.rgbResult = c;
      return true;
    });
  }
  void TearDown() override {
    // The answer function captures this fixture and must be gone before the fixture is.
    platform::SetColorDialogAnswer({});
    OptionDialogTest::TearDown();
  }

  std::vector<COLORREF> answers;  // confirmed in turn; none left: the choice is cancelled
  std::vector<COLORREF> offered;
  std::vector<std::array<COLORREF, 16>> customOffered;
  std::uint32_t flags = 0;
  bool defineCustom = false;
};

// The chart window of a natal chart, shown beside the dialog.
class ColorsWithChartTest : public ColorsDialogTest {
 protected:
  void SetUp() override {
    ColorsDialogTest::SetUp();
    // Static storage keeps the path valid after SetUp returns.
    static char ephe[] = VEROZ_SOURCE_DIR "/zerovez/ephe/";
    SET_EPHE_PATH(ephe);
    // Both lookups ignore the name asked for and return fixed records, so the chart needs no
    // record files. The birth in 1950 lies after both changeover dates of the place, 1700 and
    // 1894.
    SetChartRecords({[](std::string_view, model::PersonRecord& p) {
                       p = model::PersonRecord{};
                       p.Name = "Muster, Anna";
                       p.BirthPlace = "Bern";
                       p.BirthDate = model::MakePackedDate(1950, 7, 15);
                       p.BirthTime = model::MakePackedTime(14, 30);
                       p.TimeKind = model::TimeNormal;
                       return true;
                     },
                     [](std::string_view, model::PlaceRecord& p) {
                       p = model::PlaceRecord{};
                       p.Name = "Bern";
                       p.Longitude = 7.44;
                       p.Latitude = 46.95;
                       p.GregorianSince = model::MakePackedDate(1700, 1, 12);
                       p.NormalTimeSince = model::MakePackedDate(1894, 6, 1);
                       p.NormMeridian = 15.0;
                       p.PrevMeridian = 7.5;
                       return true;
                     }});
    ASSERT_TRUE(frame.Create());
    chart = MakeChartWindow(&frame, 1, ChartRadix, "Muster, Anna", "", {1, 1, 2000}, false);
    ASSERT_NE(chart, nullptr);
    ASSERT_TRUE(chart->Create());
    chart->ShowWindow(platform::SW_SHOWNORMAL);
    chart->MoveWindow(10, 10, 500, 500, true);
    counter = std::make_unique<PaintCounter>(chart->Widget());
    // Lets the paints caused by showing and moving the window happen now, so that they are not
    // counted as the effect of a test.
    testing::Settle();
  }
  void TearDown() override {
    // The counter is filtering the chart's widget and goes first; the lookups are withdrawn only
    // after the chart has been disposed of.
    counter.reset();
    chart->Dispose();
    testing::Settle();
    SetChartRecords({});
    ColorsDialogTest::TearDown();
  }
  int SunPixels() const { return PixelsOf(chart->Widget()->grab().toImage(), Magenta); }

  platform::Window frame{nullptr, "frame"};
  ChartWindow* chart = nullptr;
  std::unique_ptr<PaintCounter> counter;
};

TEST_F(ColorsWithChartTest, AChosenColourShowsAtOnceAndOkKeepsAndSavesIt) {
  model::SaveSettings();
  ASSERT_EQ(SunPixels(), 0);
  answers = {Magenta, RGB(1, 2, 3)};
  int paintsAfterChoice = 0, sunAfterChoice = 0;
  WhenShown<ColorsDialog>([&](ColorsDialog& d) {
    const int paints = counter->paints;
    Click(d, FirstPlanetColorButton);  // Sun
    testing::Settle();
    // Counted before SunPixels, because grabbing the widget makes it paint and would raise the
    // count by itself.
    paintsAfterChoice = counter->paints - paints;
    sunAfterChoice = SunPixels();
    Click(d, FirstAspectColorButton + 3);  // Trine
    Click(d, platform::IDOK);
  });
  EXPECT_EQ(RunColorsDialog(&frame), platform::IDOK);
  EXPECT_GT(paintsAfterChoice, 0);
  EXPECT_GT(sunAfterChoice, 0);
  EXPECT_EQ(model::Settings.PlanetColor[0], Magenta);
  // Aspect buttons start at setting 1, so the button 3 after the first belongs to AspColor[4];
  // planet buttons start at setting 0.
  EXPECT_EQ(model::Settings.AspColor[4], RGB(1, 2, 3));
  // 16711935 is 0xFF00FF; the saved number is the COLORREF itself, which is why the next one reads
  // 0x030201 for red 1, green 2, blue 3.
  EXPECT_EQ(model::ReadIntSetting("Chart Options", "PlanetColor_SUN", 0), 16711935);
  EXPECT_EQ(model::ReadIntSetting("Chart Options", "AspColor4", 0), 0x030201);
  // The choice opened on the setting's colour, in full.
  EXPECT_EQ(offered,
            (std::vector<COLORREF>{model::ColorBlue,
                                   model::ShadeForContrast(model::ColorGreen, model::ColorWhite)}));
  EXPECT_EQ(flags, platform::CC_RGBINIT | platform::CC_FULLOPEN);
  EXPECT_GT(SunPixels(), 0);
}

TEST_F(ColorsWithChartTest, CancelRevertsTheColourAndTheChartButKeepsOtherUnsavedSettings) {
  model::SaveSettings();
  const auto before = ProfileBytes();
  // Chosen from the menu and the aspect tool window since the last save.
  model::Settings.HouseSystem = model::HouseKoch;
  model::Settings.AspectSwitches[9] = true;
  answers = {Magenta};
  WhenShown<ColorsDialog>([&](ColorsDialog& d) {
    Click(d, FirstPlanetColorButton);
    testing::Settle();
    // Shows that the colour did reach the chart, without which finding none after Cancel would
    // prove nothing.
    EXPECT_GT(SunPixels(), 0);
    Click(d, platform::IDCANCEL);
  });
  const int paints = counter->paints;
  EXPECT_EQ(RunColorsDialog(&frame), platform::IDCANCEL);
  testing::Settle();
  EXPECT_GT(counter->paints, paints);
  EXPECT_EQ(SunPixels(), 0);
  EXPECT_EQ(model::Settings.PlanetColor[0], model::ColorBlue);
  EXPECT_EQ(model::Settings.HouseSystem, model::HouseKoch);
  EXPECT_TRUE(model::Settings.AspectSwitches[9]);
  EXPECT_EQ(ProfileBytes(), before);
}

TEST_F(ColorsDialogTest, EveryButtonChoosesItsOwnSetting) {
  std::vector<int> ids;
  for (int i = 0; i < 11; ++i) ids.push_back(FirstAspectColorButton + i);
  for (int i = 0; i < 11; ++i) ids.push_back(FirstPlanetColorButton + i);
  // The red part numbers the buttons from 1: the eleven aspect buttons give 1 to 11 and the eleven
  // planet buttons 12 to 22. PlanetColor[0], for example, comes from i = 11 and must hold red 12.
  // A button tied to a neighbour's setting would show a wrong number.
  for (std::size_t i = 0; i < ids.size(); ++i)
    answers.push_back(RGB(static_cast<std::uint8_t>(i + 1), 7, 9));
  WhenShown<ColorsDialog>([&](ColorsDialog& d) {
    for (int id : ids) Click(d, id);
    Click(d, platform::IDOK);
  });
  EXPECT_EQ(RunColorsDialog(nullptr), platform::IDOK);
  for (std::size_t r = 1; r <= 11; ++r)
    EXPECT_EQ(model::Settings.AspColor[r], RGB(static_cast<std::uint8_t>(r), 7, 9)) << r;
  for (std::size_t p = 0; p <= 10; ++p)
    EXPECT_EQ(model::Settings.PlanetColor[p], RGB(static_cast<std::uint8_t>(p + 12), 7, 9)) << p;
  // No button is clicked for entry 11, so it must keep its colour.
  EXPECT_EQ(model::Settings.PlanetColor[11], model::ColorBlue);
}

TEST_F(ColorsDialogTest, ACancelledChoiceChangesNothing) {
  model::SaveSettings();
  const auto before = ProfileBytes();
  const model::SettingsRecord opened = model::Settings;
  WhenShown<ColorsDialog>([&](ColorsDialog& d) {
    // The queue is empty, so the choice is opened and cancelled before OK is clicked.
    Click(d, FirstAspectColorButton + 1);
    EXPECT_EQ(model::Settings.AspColor[2], model::ColorRed);
    Click(d, platform::IDOK);
  });
  EXPECT_EQ(RunColorsDialog(nullptr), platform::IDOK);
  // Makes sure the choice was opened at all; an idle button would leave the settings unchanged
  // too.
  EXPECT_EQ(offered.size(), 1u);
  EXPECT_EQ(model::Settings.AspColor, opened.AspColor);
  EXPECT_EQ(model::Settings.PlanetColor, opened.PlanetColor);
  // OK without a change writes the profile as it was.
  EXPECT_EQ(ProfileBytes(), before);
}

TEST_F(ColorsDialogTest, CustomColoursAreOfferedAgainUntilTheProgramEnds) {
  // The array belongs to the program and not to the dialog, so the test keeps a copy and puts it
  // back at the end for the tests that follow.
  const std::array<COLORREF, 16> initial = CustomColors;
  EXPECT_EQ(initial[1], RGB(0, 0, 48));
  EXPECT_EQ(initial[6], RGB(0, 16, 0));
  EXPECT_EQ(initial[15], RGB(240, 0, 0));
  defineCustom = true;
  // One answer for two rounds: the first choice confirms and changes entry 3, the second is
  // cancelled but has by then recorded the array it was offered.
  answers = {RGB(10, 20, 30)};
  for (int id : {FirstAspectColorButton, FirstPlanetColorButton + 5}) {
    WhenShown<ColorsDialog>([id](ColorsDialog& d) {
      Click(d, id);
      // Closing counts as Cancel and reverts the settings; the custom colours are not among them
      // and stay.
      d.Widget()->close();
    });
    EXPECT_EQ(RunColorsDialog(nullptr), platform::IDCANCEL);
  }
  ASSERT_EQ(customOffered.size(), 2u);
  EXPECT_EQ(customOffered[0], initial);
  EXPECT_EQ(customOffered[1][3], RGB(10, 20, 30));
  EXPECT_EQ(CustomColors[3], RGB(10, 20, 30));
  CustomColors = initial;
}

TEST_F(ColorsDialogTest, HelpOpensItsPage) {
  HelpFileName = "Veroz.HLP";
  WhenShown<ColorsDialog>([](ColorsDialog& d) {
    EXPECT_EQ(d.GetWindowText(), "Select Colors for Aspects and Planets");
    Click(d, platform::IDHELP);
    // Escape still reaches the dialog, so opening help has not ended it.
    QTest::keyClick(d.Widget(), Qt::Key_Escape);
  });
  EXPECT_EQ(RunColorsDialog(nullptr), platform::IDCANCEL);
  EXPECT_EQ(helpPages,
            std::vector<std::string>{platform::HelpPage("Veroz.HLP", platform::HELP_CONTEXT, 128)});
}

}  // namespace
}  // namespace app
