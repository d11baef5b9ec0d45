// The program's settings: one global record, loaded from and saved to the profile
// file Veroz.INI in the program directory, with the typed readers and writers of
// single profile values and the window placements.
#pragma once

#include "model/countedstring.h"
#include "model/real6.h"
#include "platform/base/wintypes.h"

#include <array>
#include <cstdint>
#include <string>

namespace model {

using platform::COLORREF;
using platform::LOGFONT;
using platform::WindowPos;

constexpr COLORREF ColorBlack = 0;
constexpr COLORREF ColorGray = 8421504;
constexpr COLORREF ColorRed = 255;
constexpr COLORREF ColorGreen = 51200;
constexpr COLORREF ColorBlue = 16711680;
constexpr COLORREF ColorYellow = 51400;
constexpr COLORREF ColorWhite = 16777215;

// The light grey behind the chart wheel on the screen.
constexpr COLORREF ColorChartBackground = 0x00C0C0C0;

// The contrast ratio of two colours from their relative luminances (sRGB, as
// the web's accessibility guidelines define it): 1 (the same) to 21.
double ContrastRatio(COLORREF a, COLORREF b);

// The colour itself when it stands out from the background by the ratio, else
// the nearest shade of it that does: every channel scaled toward black on a
// light background (toward white on a dark one) by as little as it takes.
COLORREF ShadeForContrast(COLORREF color, COLORREF background, double ratio = 3.0);

// ChartDevice: the index of every [printer, screen] pair.
constexpr int DevicePrinter = 0;
constexpr int DeviceScreen = 1;

constexpr const char* ProfileFileName = "Veroz.INI";

// The names of the house systems in the order of their numbers, the profile key
// names of planets 0..10 and the orb section of each OrbKind 1..4 (entry 0 empty).
extern const std::array<const char*, 6> HouseSystemNames;
extern const std::array<const char*, 11> PlanetKeyNames;
extern const std::array<const char*, 5> OrbSectionNames;

// Orbs[OrbKind 1..4][Planet 0..10][Aspect 1..11] in degrees; index 0 of the kind
// and of the aspect is unused.
using OrbTable = std::array<std::array<std::array<Real6, 12>, 11>, 5>;

// One device's chart layout in the 20000 x 20000 drawing space.
struct ChartGeometry {
  std::int32_t CenterX = 0;
  std::int32_t CenterY = 0;
  std::int32_t CircleChart = 0;    // invisible, carries the house numbers
  std::int32_t CircleTransit = 0;  // invisible, carries the transit planets
  std::int32_t CircleCusp = 0;     // where the house-cusp lines end
  std::int32_t CircleOutSide = 0;  // outermost visible circle
  std::int32_t CircleScale1 = 0;   // outer circle of the degree scale
  std::int32_t CircleScale2 = 0;   // middle circle of the scale
  std::int32_t CircleScale3 = 0;   // inner circle of the scale
  std::int32_t CirclePlanet = 0;   // the planet circle
  std::int32_t CircleAspect = 0;   // innermost visible circle, holds the aspect lines
};

// Section switches [1..25] of one report kind; index 0 unused.
using PrintOptions = std::array<bool, 26>;

struct SettingsRecord {
  double XFactor = 0, YFactor = 0;  // printed page width and height factors
  double LMargin = 0, RMargin = 0, TMargin = 0, BMargin = 0;  // centimetres
  double Head = 0, Foot = 0;  // headline and footline heights, centimetres
  // Pen widths in drawing units.
  std::int32_t ThickCircle = 0, ThinCircle = 0, MainAspect = 0, HelpAspect = 0, ThickACMC = 0,
               ThickHouse = 0;
  // Text colours going with the fonts of the same name.
  COLORREF ColHead = 0, ColTitle = 0, ColText = 0, ColAspect = 0, ColTable = 0, ColHoroTab = 0,
           ColAspTab = 0;
  // Printout fonts; HoroTabFont the chart data window's, AspTabFont the
  // aspectarian's.
  LOGFONT HeadFont, TitleFont, TextFont, ElementFont, TableFont, HoroTabFont, AspTabFont;
  std::array<COLORREF, 13> PlanetColor{};
  COLORREF FirstChartColor = 0, PartnerChartColor = 0, TransitChartColor = 0;
  std::uint8_t HouseSystem = 0;  // HousePlacidus .. HouseEqual
  CountedString<30> DefaultName;
  CountedString<30> DefaultPlace;
  std::array<bool, 12> AspectSwitches{};  // [1..11]
  std::array<COLORREF, 12> AspColor{};    // [1..11]
  OrbTable Orbs{};
  PrintOptions PrnRadix{}, PrnSynastry{}, PrnTransit{}, PrnComposit{};
  // Glyph offsets [printer, screen]; the element pairs have printer keys only.
  std::array<double, 2> PlanetXOfs{}, PlanetYOfs{}, SignXOfs{}, SignYOfs{}, AspXOfs{}, AspYOfs{},
      ElementXOfs{}, ElementYOfs{}, ElePlanetXOfs{}, ElePlanetYOfs{};
  std::array<ChartGeometry, 2> Geometry{};  // [printer, screen]
  bool ColorPrint = false;
};

// The one settings record, all zero until the first LoadSettings.
extern SettingsRecord Settings;

// The profile file: the program directory followed by ProfileFileName.
std::string ProfilePath();

// Typed readers and writers of the profile file. A missing key reads like a key
// holding the default; a malformed integer reads 0, a malformed real 1.0.
std::int32_t ReadIntSetting(const char* section, const char* key, std::int32_t def);
double ReadRealSetting(const char* section, const char* key, double def);
// The value cut to size - 1 characters.
std::string ReadStringSetting(const char* section, const char* key, const char* def, int size);
bool WriteIntSetting(const char* section, const char* key, std::int32_t value);
bool WriteRealSetting(const char* section, const char* key, double value);  // 2 decimals
bool WriteStringSetting(const char* section, const char* key, const char* value);

// Font text form: height, width, escapement, orientation, weight, italic,
// underline, strike-out, charset, output precision, clip precision, quality, pitch
// and family, face name, joined by ",". An empty text gives the all-zero font;
// fields missing at the end of a shortened text take those of defaults.
std::string FontText(const LOGFONT& font);
LOGFONT ParseFontText(const std::string& text, const std::string& defaults);
// In section "Printer Options".
void ReadFontSetting(const char* key, const char* def, LOGFONT& font);
bool WriteFontSetting(const char* key, const LOGFONT& font);

// Orb row of planet 0..10 for OrbKind 1..4: eleven reals joined by ",", written
// with one decimal. Values missing at the end of a shortened row take the default's.
void ReadOrbRow(int kind, int planet, const char* def);
std::string OrbRowText(const std::array<Real6, 12>& row);

// Window placements in section "WindowPos": eleven integers joined by ",", the
// first three written unsigned. A normal rectangle with right <= left becomes
// left 1, right 100; with bottom <= top, top 1, bottom 50 (so a missing key
// reads as length 0 with the rectangle 1, 1, 100, 50).
void ReadWindowPos(const char* key, WindowPos& pos);
bool WriteWindowPos(const char* key, const WindowPos& pos);

// Clears Settings and fills every field from the profile file with its defaults;
// hand-edited values are brought into the ranges the program draws and prints
// with.
void LoadSettings();
// Writes every saved field in the fixed key order; false when a write failed.
bool SaveSettings();

}  // namespace model
