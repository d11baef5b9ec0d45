/*
 * Checks that the settings load from a profile file, save to it and survive damaged input.
 * LoadSettings fills the global Settings from the profile, with defaults for absent keys, and
 * SaveSettings writes the record back as text. The tests share that one record, so they set up a
 * temporary directory before they load or save, and a load replaces what an earlier test left
 * behind. Saved files are compared byte by byte, partly with a stored default profile. Contrast
 * shades, the typed readers and writers, and window placements are checked as well.
 */
#include "model/settings.h"

#include "model/houses.h"
#include "platform/base/tests/mutator.h"
#include "platform/base/tests/testenv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>

using namespace model;

namespace {

// The profile that SaveSettings writes from the defaults, written out by hand
// from the key tables.
std::string DefaultProfile() {
  // The file is found next to this source and read in binary, so that its bytes compare unchanged.
  // If it cannot be opened the result is an empty string, which the test with mutated profiles
  // asserts against.
  std::ifstream in(std::filesystem::path(__FILE__).parent_path() / "data/default-profile.ini",
                   std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads up to the first zero byte, so the face name must be terminated.
std::string Face(const LOGFONT& f) { return f.lfFaceName.data(); }

// Planets count from 0 and aspects from 1: Orb(1, 0, 1) is the first number of SUN in [OrbRadi],
// and kind 2 is [OrbTran].
double Orb(int kind, int planet, int aspect) {
  return Settings.Orbs[static_cast<std::size_t>(kind)][static_cast<std::size_t>(planet)]
                      [static_cast<std::size_t>(aspect)];
}

}  // namespace

TEST(Settings, DefaultsWithoutAProfileFile) {
  testenv::TempDir dir;
  // Leaves a value behind that the load has to clear, although no file gives a new one.
  Settings.DefaultName = "someone";
  LoadSettings();
  const SettingsRecord& s = Settings;
  EXPECT_EQ(s.HouseSystem, HousePlacidus);
  EXPECT_TRUE(s.DefaultName.Empty());
  struct Real {
    double value, expected;
  } reals[] = {
      {s.XFactor, 1.0},
      {s.YFactor, 1.0},
      {s.LMargin, 1.3},
      {s.RMargin, 1.5},
      {s.TMargin, 2.5},
      {s.BMargin, 1.9},
      {s.Head, 1.2},
      {s.Foot, 1.2},
      {s.PlanetXOfs[0], -0.30},
      {s.PlanetXOfs[1], -0.25},
      {s.AspXOfs[1], 1.73},
      {s.AspYOfs[1], 1.09},
      {s.ElementYOfs[0], -0.10},
      {s.ElementYOfs[1], 0.0},
      {s.ElePlanetYOfs[0], 0.80},
      {Orb(1, 0, 1), 9},
      {Orb(1, 4, 6), 1.5},
      {Orb(1, 5, 4), 6},
      {Orb(1, 10, 1), -5},
      {Orb(2, 7, 11), 1.5},
      {Orb(3, 2, 5), 4},
      {Orb(4, 10, 11), 4},
  };
  for (const Real& r : reals) EXPECT_DOUBLE_EQ(r.value, r.expected);
  EXPECT_EQ(s.ThickCircle, 80);
  EXPECT_EQ(s.ThickACMC, 100);
  EXPECT_EQ(s.ColHead, 0u);
  EXPECT_EQ(s.TitleFont.lfHeight, -23);
  EXPECT_EQ(s.TitleFont.lfWeight, 700);
  EXPECT_EQ(s.TitleFont.lfUnderline, 1);
  EXPECT_EQ(s.TitleFont.lfOutPrecision, 3);
  EXPECT_EQ(s.TitleFont.lfPitchAndFamily, 34);
  EXPECT_EQ(Face(s.TitleFont), "Arial");
  EXPECT_EQ(s.HoroTabFont.lfHeight, -12);
  // The yellow and green shades that reach 3:1 on white.
  constexpr COLORREF DarkYellow = 0x009A9A, DarkGreen = 0x00AD00;
  const COLORREF aspColors[12] = {0,         DarkYellow, ColorRed, ColorRed, DarkGreen, ColorBlue,
                                  DarkGreen, DarkGreen,  0,        0,        0,         0};
  // Aspects count from 1, so element 0 of the colours only fills the place. The first five aspects
  // are switched on by default.
  for (std::size_t r = 1; r <= 11; ++r) {
    EXPECT_EQ(s.AspColor[r], aspColors[r]) << r;
    EXPECT_EQ(s.AspectSwitches[r], r <= 5) << r;
  }
  for (COLORREF c : s.PlanetColor) EXPECT_EQ(c, ColorBlue);
  EXPECT_EQ(s.FirstChartColor, ColorBlue);
  // Red and green shades that reach 3:1 on the grey around the wheel.
  EXPECT_EQ(s.PartnerChartColor, 0x0000D5u);
  EXPECT_EQ(s.TransitChartColor, 0x007B00u);
  for (std::size_t i = 1; i <= 25; ++i)
    EXPECT_TRUE(s.PrnRadix[i] && s.PrnTransit[i] && s.PrnSynastry[i] && s.PrnComposit[i]);
  EXPECT_EQ(s.Geometry[DevicePrinter].CenterY, 13000);
  EXPECT_EQ(s.Geometry[DevicePrinter].CircleAspect, 3040);
  EXPECT_EQ(s.Geometry[DeviceScreen].CircleTransit, 9000);
  EXPECT_EQ(s.Geometry[DeviceScreen].CirclePlanet, 7000);
  EXPECT_TRUE(s.ColorPrint);
}

TEST(Settings, SaveWritesEveryKeyInOrderAndReadsBackUnchanged) {
  testenv::TempDir dir;
  LoadSettings();
  ASSERT_TRUE(SaveSettings());
  const std::string first = dir.Read(ProfileFileName);
  // Covers the order of the keys and the number formats too, not just the values.
  EXPECT_EQ(first, DefaultProfile());
  // A value that lost digits on its way through the text would change the second file.
  LoadSettings();
  ASSERT_TRUE(SaveSettings());
  EXPECT_EQ(dir.Read(ProfileFileName), first);
}

TEST(Settings, ChangedFieldsRoundTripThroughTheFile) {
  testenv::TempDir dir;
  LoadSettings();
  Settings.HouseSystem = HouseCampanus;
  // With the next line this turns the default yyyyynnnnnn into nyyyynnnnny.
  Settings.AspectSwitches[1] = false;
  Settings.AspectSwitches[11] = true;
  Settings.XFactor = 0.95;
  Settings.PlanetYOfs[DeviceScreen] = -1.25;
  // Comes out as the seventh number of a PLU row, whose other numbers keep 4.0.
  Settings.Orbs[3][9][7] = 2.5;
  Settings.AspTabFont.lfHeight = -20;
  std::strcpy(Settings.AspTabFont.lfFaceName.data(), "DejaVu Sans");
  Settings.HoroTabFont.lfWeight = 700;
  Settings.PrnTransit[25] = false;
  Settings.ColorPrint = false;
  Settings.Geometry[DeviceScreen].CircleAspect = 4321;
  Settings.AspColor[9] = 0x123456;
  ASSERT_TRUE(SaveSettings());
  const std::string saved = dir.Read(ProfileFileName);
  EXPECT_NE(saved.find("Houses=Campanus\n"), std::string::npos);
  EXPECT_NE(saved.find("Aspects=nyyyynnnnny\n"), std::string::npos);
  EXPECT_NE(saved.find("AspTabFont=-20,0,0,0,400,0,0,0,0,3,2,1,34,DejaVu Sans\n"),
            std::string::npos);
  EXPECT_NE(saved.find("HoroTabFont=-12,0,0,0,700,0,0,0,0,3,2,1,34,Arial\n"), std::string::npos);
  EXPECT_NE(saved.find("PLU=4.0,4.0,4.0,4.0,4.0,4.0,2.5,4.0,4.0,4.0,4.0\n"), std::string::npos);
  // Has to be a copy, since LoadSettings overwrites Settings.
  SettingsRecord before = Settings;
  LoadSettings();
  EXPECT_EQ(Settings.HouseSystem, HouseCampanus);
  EXPECT_EQ(Settings.AspectSwitches, before.AspectSwitches);
  EXPECT_EQ(Settings.XFactor, 0.95);
  EXPECT_EQ(Settings.PlanetYOfs[DeviceScreen], -1.25);
  EXPECT_EQ(Orb(3, 9, 7), 2.5);
  EXPECT_EQ(Face(Settings.AspTabFont), "DejaVu Sans");
  EXPECT_EQ(Settings.HoroTabFont.lfWeight, 700);
  EXPECT_FALSE(Settings.PrnTransit[25]);
  EXPECT_TRUE(Settings.PrnRadix[25]);
  EXPECT_FALSE(Settings.ColorPrint);
  EXPECT_EQ(Settings.Geometry[DeviceScreen].CircleAspect, 4321);
  EXPECT_EQ(Settings.AspColor[9], 0x123456u);
  // Saving what was read must give the same bytes, which also covers the fields not compared one
  // by one above.
  ASSERT_TRUE(SaveSettings());
  EXPECT_EQ(dir.Read(ProfileFileName), saved);
}

TEST(Settings, HandEditedValues) {
  testenv::TempDir dir;
  // The function holds runs after the load and looks at the global Settings. Text that is no
  // number is treated differently by type: XFactor=abc keeps the default 1.0, while
  // ThickCircle=abc gives 0 and not the default 80. A pen width out of range is cut to its limit,
  // so MainAspect=99999999 becomes 1000.
  struct Case {
    const char* section;
    const char* key;
    const char* value;
    std::function<bool()> holds;
    const char* what;
  } cases[] = {
      {"Astrology", "Houses", "regiomontanus", [] { return Settings.HouseSystem == 2; },
       "lower case name"},
      {"Astrology", "Houses", "Topocentric", [] { return Settings.HouseSystem == 0; },
       "unknown name"},
      {"Astrology", "Aspects", "yyyyyNnnnnn",
       [] { return Settings.AspectSwitches[6] && !Settings.AspectSwitches[7]; }, "upper-case N"},
      {"Astrology", "Aspects", "nnnnn",
       [] {
         // A lower-case n is what switches an aspect off, and a missing letter counts as on: 6 to
         // 11 come on here although their default is off.
         return !Settings.AspectSwitches[5] && Settings.AspectSwitches[6] &&
                Settings.AspectSwitches[11];
       },
       "five letters"},
      {"Printer Options", "XFactor", "abc", [] { return Settings.XFactor == 1.0; },
       "real not a number"},
      {"Chart Options", "ThickCircle", "abc", [] { return Settings.ThickCircle == 0; },
       "int not a number"},
      {"Printer Options", "ColorPrint", "no", [] { return !Settings.ColorPrint; }, "no"},
      {"Printer Options", "ColorPrint", "No", [] { return Settings.ColorPrint; }, "No"},
      {"Printer Options", "PrnSynastry", "ynyn",
       [] {
         // Letters 2 and 4 are n and switch off; 25 has no letter and is on.
         return Settings.PrnSynastry[1] && !Settings.PrnSynastry[2] && !Settings.PrnSynastry[4] &&
                Settings.PrnSynastry[25];
       },
       "short switches"},
      {"Printer Options", "TextFont", "",
       [] { return Settings.TextFont.lfHeight == 0 && Face(Settings.TextFont).empty(); },
       "empty font"},
      {"Printer Options", "TextFont", "-30,0,0",
       [] {
         // Fields left out come from the default font, here the weight 400 and Arial. The empty
         // value above is different: it gives height 0 and no face name.
         return Settings.TextFont.lfHeight == -30 && Settings.TextFont.lfWeight == 400 &&
                Face(Settings.TextFont) == "Arial";
       },
       "shortened font"},
      {"Printer Options", "TextFont",
       "5000,0,0,0,-7,300,0,0,0,3,2,1,34,A very long face name beyond thirty-one",
       [] {
         // Height 5000 is cut to 1000 and weight -7 to 0. The italic field is one byte, so 300
         // becomes 300 - 256 = 44. The face name is cut to 31 characters, which leaves room for
         // the closing zero.
         return Settings.TextFont.lfHeight == 1000 && Settings.TextFont.lfWeight == 0 &&
                Settings.TextFont.lfItalic == 44 &&
                Face(Settings.TextFont) == "A very long face name beyond th";
       },
       "font out of range"},
      {"OrbRadi", "SUN", "1.5,2",
       [] {
         // The two given numbers replace the first two orbs. The rest of the row does not turn to
         // zero: aspects 3 and 11 have 6 and 2.
         return Orb(1, 0, 1) == 1.5 && Orb(1, 0, 2) == 2 && Orb(1, 0, 3) == 6 && Orb(1, 0, 11) == 2;
       },
       "shortened orb row"},
      {"OrbTran", "NOD", "x,1e9,-1e9",
       [] { return Orb(2, 10, 1) == 1 && Orb(2, 10, 2) == 30 && Orb(2, 10, 3) == -30; },
       "orbs out of range"},
      {"Chart Options", "ScreenCircleChart", "-5",
       [] { return Settings.Geometry[1].CircleChart == 0; }, "negative radius"},
      {"Chart Options", "PrinterCenterX", "2147483647",
       [] { return Settings.Geometry[0].CenterX == 20000; }, "huge centre"},
      {"Chart Options", "MainAspect", "99999999", [] { return Settings.MainAspect == 1000; },
       "huge pen"},
      {"Chart Options", "AspColor3", "-1", [] { return Settings.AspColor[3] == 0xFFFFFFu; },
       "colour out of range"},
      {"Printer Options", "LMargin", "-4", [] { return Settings.LMargin == 0; }, "negative margin"},
      {"Printer Options", "YFactor", "0", [] { return Settings.YFactor == 0.1; }, "zero factor"},
      {"Chart Options", "SignXOfsScreen", "1e300", [] { return Settings.SignXOfs[1] == 10; },
       "huge offset"},
  };
  for (const Case& c : cases) {
    // The file holds just one key, so everything else falls back to its default and no case
    // affects the next.
    dir.Write(ProfileFileName, std::string("[") + c.section + "]\n" + c.key + "=" + c.value + "\n");
    LoadSettings();
    EXPECT_TRUE(c.holds()) << c.what;
  }
}

TEST(Settings, NumbersUseAPointUnderACommaLocale) {
  testenv::TempDir dir;
  testenv::CommaLocale comma;
  // Under such a locale the number functions of the C library expect a comma and would stop at the
  // point, reading 0.75 as 0.
  dir.Write(ProfileFileName, "[Printer Options]\nXFactor=0.75\n");
  LoadSettings();
  EXPECT_EQ(Settings.XFactor, 0.75);
  EXPECT_DOUBLE_EQ(Settings.LMargin, 1.3);
  // Without the file the second load gives the defaults, so the saved text can be compared with
  // the default profile to the byte; a comma in a number would show.
  std::remove(dir.File(ProfileFileName).c_str());
  LoadSettings();
  ASSERT_TRUE(SaveSettings());
  EXPECT_EQ(dir.Read(ProfileFileName), DefaultProfile());
}

TEST(Settings, DefaultColoursReachThreeToOneAndStoredOnesStay) {
  struct Case {
    COLORREF color, background, shade;
  };
  // Each shade reaches 3:1 and the next lighter one (one step of 1/1024 less
  // darkening, rounded) does not; colours that reach it stay.
  const Case cases[] = {{ColorYellow, ColorWhite, 0x009A9A},
                        {ColorGreen, ColorWhite, 0x00AD00},
                        {ColorGreen, ColorChartBackground, 0x007B00},
                        {ColorRed, ColorChartBackground, 0x0000D5},
                        {ColorRed, ColorWhite, ColorRed},
                        {ColorBlue, ColorChartBackground, ColorBlue},
                        {ColorWhite, ColorBlack, ColorWhite},
                        {ColorBlack, ColorBlack, 0x5A5A5A}};
  for (const Case& c : cases) {
    // A shade need not be darker than its colour: black on black can reach 3:1 only by getting
    // lighter, which gives 0x5A5A5A.
    const COLORREF shade = ShadeForContrast(c.color, c.background);
    EXPECT_EQ(shade, c.shade) << std::hex << c.color << " on " << c.background;
    EXPECT_GE(ContrastRatio(shade, c.background), 3.0) << std::hex << c.color;
  }
  // These two are one step lighter than the expected shades 0x00AD00 and 0x009A9A, and already
  // fall below the limit.
  EXPECT_LT(ContrastRatio(0x00AE00, ColorWhite), 3.0);
  EXPECT_LT(ContrastRatio(0x00009B9B, ColorWhite), 3.0);
  // The greatest ratio there is: (1 + 0.05) / (0 + 0.05) = 21.
  EXPECT_NEAR(ContrastRatio(ColorBlack, ColorWhite), 21.0, 1e-9);
  EXPECT_NEAR(ContrastRatio(ColorYellow, ColorWhite), 1.79, 0.01);

  // A colour the user chose is kept, however pale.
  testenv::TempDir dir;
  // 51400 is 0xC8C8, which is ColorYellow itself. As a default this aspect would get the darker
  // 0x009A9A.
  dir.Write(ProfileFileName, "[Chart Options]\nAspColor1=51400\n");
  LoadSettings();
  EXPECT_EQ(Settings.AspColor[1], ColorYellow);
  // This aspect is not in the file, so it gets the default shade.
  EXPECT_EQ(Settings.AspColor[4], 0x00AD00u);
}

TEST(Settings, TypedReadersAndWriters) {
  testenv::TempDir dir;
  // There is no profile yet, so the readers return the default they are given.
  EXPECT_EQ(ReadIntSetting("s", "i", -42), -42);
  EXPECT_EQ(ReadRealSetting("s", "r", -0.25), -0.25);
  EXPECT_EQ(ReadRealSetting("s", "r", 1.234), 1.23);  // through its two-decimal text
  ASSERT_TRUE(WriteIntSetting("s", "i", -7));
  ASSERT_TRUE(WriteRealSetting("s", "r", 1.3));
  ASSERT_TRUE(WriteRealSetting("s", "q", -0.25));
  // A new key goes behind the existing ones of its section, and reals are written with two
  // decimals.
  EXPECT_EQ(dir.Read(ProfileFileName), "[s]\ni=-7\nr=1.30\nq=-0.25\n");
  EXPECT_EQ(ReadIntSetting("s", "i", 0), -7);
  EXPECT_EQ(ReadRealSetting("s", "r", 0), 1.3);
  // The size 3 counts the closing zero, so two characters of 1.30 come back.
  EXPECT_EQ(ReadStringSetting("s", "r", "", 3), "1.");

  std::array<Real6, 12> row{};
  // Filling starts at 1, since OrbRowText writes elements 1 to 11 with one decimal each and leaves
  // out element 0.
  for (std::size_t r = 1; r <= 11; ++r) row[r] = static_cast<double>(r) / 2;
  EXPECT_EQ(OrbRowText(row), "0.5,1.0,1.5,2.0,2.5,3.0,3.5,4.0,4.5,5.0,5.5");

  LOGFONT f = ParseFontText("-17,0,0,0,400,0,0,0,0,3,2,1,34,Arial", "");
  EXPECT_EQ(FontText(f), "-17,0,0,0,400,0,0,0,0,3,2,1,34,Arial");
  // The sixth to thirteenth numbers are single bytes in a LOGFONT: 255 fits, while 256 wraps to 0.
  EXPECT_EQ(FontText(ParseFontText("1,2,3,4,5,255,256,7,8,9,10,11,12,Face", "")),
            "1,2,3,4,5,255,0,7,8,9,10,11,12,Face");
}

TEST(Settings, WindowPlacements) {
  testenv::TempDir dir;
  WindowPos pos{};
  ReadWindowPos("MainWindow", pos);
  // The last four of the eleven numbers are left, top, right and bottom. An absent entry reads as
  // zeros, and its empty rectangle is then replaced by 1, 1, 100, 50.
  EXPECT_EQ(pos, (WindowPos{0, 0, 0, 0, 0, 0, 0, 1, 1, 100, 50}));

  // Only an empty or inverted side is repaired; a rectangle at the corner of
  // the screen or on a screen left of and above it is kept.
  const struct {
    // Width and height are repaired separately: 10,20,10,200 has no width, so left and right
    // become 1 and 100, while 20 and 200 stay. An x reads as 0, and a top of 0 with a bottom of 40
    // is kept.
    const char* stored;
    WindowPos read;
  } cases[] = {
      {"22,0,1,-1,-1,-1,-1,0,0,640,480", {22, 0, 1, -1, -1, -1, -1, 0, 0, 640, 480}},
      {"22,0,1,-1,-1,-1,-1,-1280,-200,-600,300",
       {22, 0, 1, -1, -1, -1, -1, -1280, -200, -600, 300}},
      {"22,2,3", {22, 2, 3, 0, 0, 0, 0, 1, 1, 100, 50}},
      {"22,0,1,-1,-1,-1,-1,500,300,200,100", {22, 0, 1, -1, -1, -1, -1, 1, 1, 100, 50}},
      {"22,0,1,-1,-1,-1,-1,10,20,10,200", {22, 0, 1, -1, -1, -1, -1, 1, 20, 100, 200}},
      {"22,0,1,-1,-1,-1,-1,10,x,300,40", {22, 0, 1, -1, -1, -1, -1, 10, 0, 300, 40}},
  };
  for (const auto& c : cases) {
    dir.Write(ProfileFileName, std::string("[WindowPos]\nLegend=") + c.stored + "\n");
    // The entry was written as Legend and is found as legend, since the case of a key name does
    // not matter.
    ReadWindowPos("legend", pos);
    EXPECT_EQ(pos, c.read) << c.stored;
  }

  // The second number is stored as an unsigned 16-bit value, so -1 stands in the file as 65535 and
  // has to read back as -1. The other negative numbers keep their sign in the file.
  WindowPos p{22, -1, 1, -1, -1, -32000, -32000, 10, 20, 630, 470};
  ASSERT_TRUE(WriteWindowPos("PlaceList", p));
  EXPECT_NE(
      dir.Read(ProfileFileName).find("PlaceList=22,65535,1,-1,-1,-32000,-32000,10,20,630,470\n"),
      std::string::npos);
  ReadWindowPos("PlaceList", pos);
  EXPECT_EQ(pos, p);
}

namespace {

void ExpectInRange(double v, double lo, double hi, const std::string& what) {
  // A NaN fails as well, because both comparisons are false for it.
  EXPECT_TRUE(v >= lo && v <= hi) << what << " = " << v;
}

// Every field of the loaded record lies in the range its users rely on.
void ExpectSettingsInRange(const std::string& what) {
  const SettingsRecord& s = Settings;
  EXPECT_LT(s.HouseSystem, HouseSystemNames.size()) << what;
  for (double v : {s.XFactor, s.YFactor}) ExpectInRange(v, 0.1, 10.0, what + " factor");
  for (double v : {s.LMargin, s.RMargin, s.TMargin, s.BMargin, s.Head, s.Foot})
    ExpectInRange(v, 0.0, 20.0, what + " length");
  for (std::int32_t v :
       {s.ThickCircle, s.ThinCircle, s.MainAspect, s.HelpAspect, s.ThickACMC, s.ThickHouse})
    ExpectInRange(v, 0, 1000, what + " pen");
  for (const LOGFONT* f : {&s.HeadFont, &s.TitleFont, &s.TextFont, &s.ElementFont, &s.TableFont,
                           &s.HoroTabFont, &s.AspTabFont}) {
    ExpectInRange(f->lfHeight, -1000, 1000, what + " font height");
    ExpectInRange(f->lfWeight, 0, 1000, what + " font weight");
    // strnlen returns the full array size if there is no zero byte, so this demands a terminated
    // name.
    EXPECT_LT(strnlen(f->lfFaceName.data(), f->lfFaceName.size()), f->lfFaceName.size()) << what;
  }
  for (const auto& kind : s.Orbs)
    for (const auto& row : kind)
      for (const Real6& orb : row)
        if (orb.Bytes[0] != 0) ExpectInRange(static_cast<double>(orb), -30.0, 30.0, what + " orb");
  for (const auto* a :
       {&s.PlanetXOfs, &s.PlanetYOfs, &s.SignXOfs, &s.SignYOfs, &s.AspXOfs, &s.AspYOfs,
        &s.ElementXOfs, &s.ElementYOfs, &s.ElePlanetXOfs, &s.ElePlanetYOfs})
    for (double v : *a) ExpectInRange(v, -10.0, 10.0, what + " offset");
  for (const ChartGeometry& g : s.Geometry)
    for (std::int32_t v :
         {g.CenterX, g.CenterY, g.CircleChart, g.CircleTransit, g.CircleCusp, g.CircleOutSide,
          g.CircleScale1, g.CircleScale2, g.CircleScale3, g.CirclePlanet, g.CircleAspect})
      ExpectInRange(v, 0, 20000, what + " geometry");
  // A COLORREF holds its colour in the low three bytes; the top byte has to be clear.
  for (COLORREF c : s.PlanetColor) EXPECT_EQ(c & 0xFF000000u, 0u) << what;
  for (COLORREF c : s.AspColor) EXPECT_EQ(c & 0xFF000000u, 0u) << what;
}

}  // namespace

// Mutated profiles: the settings come out in range, and what they save reads
// back as the same settings.
TEST(Settings, MutatedProfilesLoadInRangeAndSaveStably) {
  testenv::TempDir dir;
  const std::string profile = DefaultProfile();
  // An empty profile would leave nothing to damage, and the rounds below would prove little.
  ASSERT_FALSE(profile.empty());
  const int count = mutation::Count(60);
  const std::uint32_t first = mutation::FirstSeed();
  for (int i = 0; i < count; ++i) {
    // The seed goes into the messages, so a failing profile can be made again from it.
    const std::uint32_t seed = first + static_cast<std::uint32_t>(i);
    mutation::Mutator m(seed);
    std::string damaged = profile;
    // The changes pile up: each one works on the text that the one before has left.
    for (std::uint32_t k = 1 + m.Below(8); k > 0; --k) damaged = m.Mutate(damaged);
    dir.Write(ProfileFileName, damaged);
    const std::string what = "seed " + std::to_string(seed);
    // The damaged text itself need not survive. It is loaded and saved once, and only this saved
    // form has to load and save again without a change.
    LoadSettings();
    ExpectSettingsInRange(what);
    ASSERT_TRUE(SaveSettings()) << what;
    const std::string saved = dir.Read(ProfileFileName);
    LoadSettings();
    ExpectSettingsInRange(what);
    ASSERT_TRUE(SaveSettings()) << what;
    const std::string again = dir.Read(ProfileFileName);
    // Finds the first difference; with both ends given the search stops at the end of the shorter
    // text, so the position is valid in either. The message shows up to 80 characters, starting 40
    // before it.
    const auto diff = std::mismatch(saved.begin(), saved.end(), again.begin(), again.end());
    const auto at = static_cast<std::size_t>(diff.first - saved.begin());
    EXPECT_TRUE(again == saved) << what << ": first change at byte " << at << ": \""
                                << saved.substr(at > 40 ? at - 40 : 0, 80) << "\" became \""
                                << again.substr(at > 40 ? at - 40 : 0, 80) << "\"";
    // Stops at the first failing seed, before later ones bury its message.
    if (HasFailure()) return;
  }
}
