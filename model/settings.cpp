/*
 * Loads the chart and print settings from a profile file into one global record, writes them back,
 * and derives colour shades that stand out from a background. Tables tie profile keys to member
 * pointers of the record, and LoadSettings and SaveSettings walk the same tables, so a new entry
 * in one of them is both read and written. LoadSettings starts from a fresh record, reads each
 * group with its defaults and brings the result into range as its last step. Fonts, orbs and
 * window positions are kept as comma-separated text and pass through SplitFields on the way in.
 */
#include "model/settings.h"

#include "model/conversions.h"
#include "model/houses.h"
#include "model/utilities.h"
#include "platform/base/datadir.h"
#include "platform/base/profile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace model {

// ReadOrbRow writes straight into this record, so a load has to work on it and not on a copy.
SettingsRecord Settings;

const std::array<const char*, 6> HouseSystemNames = {"Placidus", "Koch",   "Regiomontanus",
                                                     "Campanus", "Vehlow", "Equal"};
const std::array<const char*, 11> PlanetKeyNames = {"SUN", "MON", "MER", "VEN", "MAR", "JUP",
                                                    "SAT", "URA", "NEP", "PLU", "NOD"};
// Kinds count from 1 to 4; the empty name only fills index 0.
const std::array<const char*, 5> OrbSectionNames = {"", "OrbRadi", "OrbTran", "OrbSyna", "OrbComp"};

namespace {

constexpr const char* Astrology = "Astrology";
constexpr const char* PrinterOptions = "Printer Options";
constexpr const char* ChartOptions = "Chart Options";
constexpr const char* WindowPosSection = "WindowPos";
constexpr const char* WindowPosDefault = "0,,,,,,,,,,,";

// Ranges that hand-edited values are brought into.
constexpr double FactorMin = 0.1, FactorMax = 10.0;
constexpr double LengthCmMax = 20.0;  // margins, headline and footline
constexpr std::int32_t PenWidthMax = 1000;
constexpr double OffsetMax = 10.0;
constexpr std::int32_t GeometryMax = 20000;
constexpr double OrbMax = 30.0;
constexpr std::int16_t FontSizeMax = 1000;  // height and width
constexpr std::int16_t FontWeightMax = 1000;
constexpr COLORREF ColorMask = 0x00FFFFFF;

const char* const FontDefaultNormal = "-17,0,0,0,400,0,0,0,0,3,2,1,34,Arial";
const char* const FontDefaultTitle = "-23,0,0,0,700,0,1,0,0,3,2,1,34,Arial";
const char* const FontDefaultTable = "-15,0,0,0,400,0,0,0,0,3,2,1,34,Arial";
const char* const FontDefaultSmall = "-12,0,0,0,400,0,0,0,0,3,2,1,34,Arial";

// One row for each planet in the order of PlanetKeyNames, with the fields that go to elements 1 to
// 11 of an orb row. The last row is negative, which is why the orb range has to reach below 0.
const char* const OrbRadiRows[11] = {
    "9,9,6,8,5,3,5,3,3,2,2",
    "9,9,6,8,5,3,5,3,3,2,2",
    "7,7,5,6,4,2,4,2,2,1,1",
    "7,7,5,6,4,2,4,2,2,1,1",
    "6,6,4,5,3,1.5,3,1.5,1.5,1,1",
    "7,7,5,6,4,2,4,2,2,1,1",
    "6,6,4,5,3,1.5,3,1.5,1.5,1,1",
    "5,5,3,4,2,1,2,1,1,1,1",
    "5,5,3,4,2,1,2,1,1,1,1",
    "5,5,3,4,2,1,2,1,1,1,1",
    "-5,-5,-3,-4,-2,-1,-2,-1,-1,-1,-1",
};
const char* const OrbTranRow = "1.5,1.5,1.5,1.5,1.5,1.5,1.5,1.5,1.5,1.5,1.5";
const char* const OrbSynaRow = "4,4,4,4,4,4,4,4,4,4,4";

// Kinds 3 and 4 share one default row. The planet is used as an index unchecked for kind 1, so it
// has to be 0 to 10.
const char* OrbDefault(int kind, int planet) {
  switch (kind) {
    case 1:
      return OrbRadiRows[planet];
    case 2:
      return OrbTranRow;
    default:
      return OrbSynaRow;
  }
}

// The default passes through text with two decimals when it is read, so def should not need more
// than two.
struct RealKey {
  const char* key;
  double SettingsRecord::*field;
  double def;
};
const RealKey PrinterReals[] = {
    {"XFactor", &SettingsRecord::XFactor, 1.00}, {"YFactor", &SettingsRecord::YFactor, 1.00},
    {"LMargin", &SettingsRecord::LMargin, 1.30}, {"RMargin", &SettingsRecord::RMargin, 1.50},
    {"TMargin", &SettingsRecord::TMargin, 2.50}, {"BMargin", &SettingsRecord::BMargin, 1.90},
    {"Head", &SettingsRecord::Head, 1.20},       {"Foot", &SettingsRecord::Foot, 1.20},
};

struct IntKey {
  const char* key;
  std::int32_t SettingsRecord::*field;
  std::int32_t def;
};
const IntKey PenWidths[] = {
    {"ThickCircle", &SettingsRecord::ThickCircle, 80},
    {"ThinCircle", &SettingsRecord::ThinCircle, 10},
    {"MainAspect", &SettingsRecord::MainAspect, 60},
    {"HelpAspect", &SettingsRecord::HelpAspect, 20},
    {"ThickACMC", &SettingsRecord::ThickACMC, 100},
    {"ThickHouse", &SettingsRecord::ThickHouse, 30},
};

// There is no default in this table because LoadSettings passes 0, black, for each of its keys.
struct ColorKey {
  const char* key;
  COLORREF SettingsRecord::*field;
};
const ColorKey FontColors[] = {
    {"ColHead", &SettingsRecord::ColHead},     {"ColTitle", &SettingsRecord::ColTitle},
    {"ColText", &SettingsRecord::ColText},     {"ColAspect", &SettingsRecord::ColAspect},
    {"ColTable", &SettingsRecord::ColTable},   {"ColHoroTab", &SettingsRecord::ColHoroTab},
    {"ColAspTab", &SettingsRecord::ColAspTab},
};

// The text in def stands in for a missing key and also supplies the fields that a shorter stored
// text lacks.
struct FontKey {
  const char* key;
  LOGFONT SettingsRecord::*field;
  const char* def;
};
const FontKey Fonts[] = {
    {"HeadFont", &SettingsRecord::HeadFont, FontDefaultNormal},
    {"TitleFont", &SettingsRecord::TitleFont, FontDefaultTitle},
    {"TextFont", &SettingsRecord::TextFont, FontDefaultNormal},
    {"ElementFont", &SettingsRecord::ElementFont, FontDefaultNormal},
    {"TableFont", &SettingsRecord::TableFont, FontDefaultTable},
    {"HoroTabFont", &SettingsRecord::HoroTabFont, FontDefaultSmall},
    {"AspTabFont", &SettingsRecord::AspTabFont, FontDefaultSmall},
};

struct PrintKey {
  const char* key;
  PrintOptions SettingsRecord::*field;
};
// In the order of the profile, which differs from the order of the record.
const PrintKey PrintSwitches[] = {
    {"PrnRadix", &SettingsRecord::PrnRadix},
    {"PrnTransit", &SettingsRecord::PrnTransit},
    {"PrnSynastry", &SettingsRecord::PrnSynastry},
    {"PrnComposit", &SettingsRecord::PrnComposit},
};

// The device picks the element of a two-element array, so one field can appear in two rows. The
// Element and ElePlanet offsets have printer rows only; their screen elements are neither read,
// clamped nor written through this table.
struct OffsetKey {
  const char* key;
  std::array<double, 2> SettingsRecord::*field;
  int device;
  double def;
};
const OffsetKey Offsets[] = {
    {"PlanetXOfsPrinter", &SettingsRecord::PlanetXOfs, DevicePrinter, -0.30},
    {"PlanetYOfsPrinter", &SettingsRecord::PlanetYOfs, DevicePrinter, 0.60},
    {"PlanetXOfsScreen", &SettingsRecord::PlanetXOfs, DeviceScreen, -0.25},
    {"PlanetYOfsScreen", &SettingsRecord::PlanetYOfs, DeviceScreen, 0.60},
    {"SignXOfsPrinter", &SettingsRecord::SignXOfs, DevicePrinter, -0.40},
    {"SignYOfsPrinter", &SettingsRecord::SignYOfs, DevicePrinter, 0.60},
    {"SignXOfsScreen", &SettingsRecord::SignXOfs, DeviceScreen, -0.40},
    {"SignYOfsScreen", &SettingsRecord::SignYOfs, DeviceScreen, 0.60},
    {"AspXOfsPrinter", &SettingsRecord::AspXOfs, DevicePrinter, 1.55},
    {"AspYOfsPrinter", &SettingsRecord::AspYOfs, DevicePrinter, 0.40},
    {"AspXOfsScreen", &SettingsRecord::AspXOfs, DeviceScreen, 1.73},
    {"AspYOfsScreen", &SettingsRecord::AspYOfs, DeviceScreen, 1.09},
    {"ElementXOfsPrinter", &SettingsRecord::ElementXOfs, DevicePrinter, 0.00},
    {"ElementYOfsPrinter", &SettingsRecord::ElementYOfs, DevicePrinter, -0.10},
    {"ElePlanetXOfsPrinter", &SettingsRecord::ElePlanetXOfs, DevicePrinter, 0.00},
    {"ElePlanetYOfsPrinter", &SettingsRecord::ElePlanetYOfs, DevicePrinter, 0.80},
};

// The profile key is the device prefix followed by name, as in "PrinterCenterX" and
// "ScreenCenterX"; each device has its own default.
struct GeometryKey {
  const char* name;
  std::int32_t ChartGeometry::*field;
  std::int32_t printer;
  std::int32_t screen;
};
const GeometryKey GeometryKeys[] = {
    {"CenterX", &ChartGeometry::CenterX, 10000, 10000},
    {"CenterY", &ChartGeometry::CenterY, 13000, 10000},
    {"CircleChart", &ChartGeometry::CircleChart, 3440, 4800},
    {"CircleTransit", &ChartGeometry::CircleTransit, 6480, 9000},
    {"CircleCusp", &ChartGeometry::CircleCusp, 5200, 7200},
    {"CircleOutSide", &ChartGeometry::CircleOutSide, 6400, 8800},
    {"CircleScale1", &ChartGeometry::CircleScale1, 5520, 7600},
    {"CircleScale2", &ChartGeometry::CircleScale2, 5360, 7400},
    {"CircleScale3", &ChartGeometry::CircleScale3, 5200, 7200},
    {"CirclePlanet", &ChartGeometry::CirclePlanet, 5040, 7000},
    {"CircleAspect", &ChartGeometry::CircleAspect, 3040, 4200},
};
// Indexed by DevicePrinter and DeviceScreen, so the order here has to follow those constants.
constexpr const char* DevicePrefix[2] = {"Printer", "Screen"};

template <typename T>
T Clamp(T v, T lo, T hi) {
  return std::min(std::max(v, lo), hi);
}

// Compares without regard to case for the letters a to z only. The last test tells a prefix from a
// full match: "Equ" against "Equal" stops with one text at its end and the other at "a", which is
// unequal.
bool SameText(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    char x = (*a >= 'a' && *a <= 'z') ? static_cast<char>(*a - 32) : *a;
    char y = (*b >= 'a' && *b <= 'z') ? static_cast<char>(*b - 32) : *b;
    if (x != y) return false;
  }
  return *a == *b;
}

// Switch r (1..count) is off when letter r is "n"; other or missing letters leave
// it on.
template <std::size_t N>
void ReadSwitches(const char* section, const char* key, const char* def, int size,
                  std::array<bool, N>& switches) {
  // The value "yn" leaves switch 1 on, turns 2 off and leaves 3 and above on. Element 0 has no
  // letter and is not touched here; LoadSettings sets it to false itself.
  std::string v = ReadStringSetting(section, key, def, size);
  for (std::size_t r = 1; r < N; ++r) switches[r] = !(r <= v.size() && v[r - 1] == 'n');
}

// Starts at element 1 like ReadSwitches, so letter r written here comes back as switch r.
template <std::size_t N>
std::string SwitchesText(const std::array<bool, N>& switches) {
  std::string text;
  for (std::size_t r = 1; r < N; ++r) text += switches[r] ? 'y' : 'n';
  return text;
}

std::string KeyWithNumber(const char* key, int n) { return key + LongToStr(n); }

std::string GeometryKeyName(int device, const GeometryKey& g) {
  return std::string(DevicePrefix[device]) + g.name;
}

// The fields of a comma-separated text, split with NextToken.
std::vector<std::string> SplitFields(const std::string& text) {
  // NextToken needs a writable, zero-terminated buffer. It remembers its place between calls,
  // since the later ones pass null, so one text has to be split to its end before the next split
  // begins.
  std::vector<char> buf(text.begin(), text.end());
  buf.push_back('\0');
  std::vector<std::string> fields;
  for (char* t = NextToken(buf.data(), ','); t; t = NextToken(nullptr, ',')) fields.emplace_back(t);
  return fields;
}

void BringIntoRange(SettingsRecord& s) {
  s.XFactor = Clamp(s.XFactor, FactorMin, FactorMax);
  s.YFactor = Clamp(s.YFactor, FactorMin, FactorMax);
  for (double* v : {&s.LMargin, &s.RMargin, &s.TMargin, &s.BMargin, &s.Head, &s.Foot})
    *v = Clamp(*v, 0.0, LengthCmMax);
  for (const IntKey& k : PenWidths) s.*k.field = Clamp(s.*k.field, 0, PenWidthMax);
  // Colours are masked and not clamped: a stored -1 becomes 0xFFFFFFFF as a COLORREF and
  // 0x00FFFFFF, white, after the mask.
  for (const ColorKey& k : FontColors) s.*k.field &= ColorMask;
  for (COLORREF& c : s.AspColor) c &= ColorMask;
  for (COLORREF& c : s.PlanetColor) c &= ColorMask;
  // An orb whose first byte is 0 keeps its bytes as they are; the others are converted to double,
  // clamped to -30 to 30 and converted back.
  for (auto& kind : s.Orbs)
    for (auto& row : kind)
      for (Real6& orb : row)
        if (orb.Bytes[0] != 0) orb = Real6(Clamp(static_cast<double>(orb), -OrbMax, OrbMax));
  // Only the device element named by the table row is clamped, so a field with two rows is handled
  // one element at a time.
  for (const OffsetKey& k : Offsets)
    (s.*k.field)[static_cast<std::size_t>(k.device)] =
        Clamp((s.*k.field)[static_cast<std::size_t>(k.device)], -OffsetMax, OffsetMax);
  for (ChartGeometry& g : s.Geometry)
    for (const GeometryKey& k : GeometryKeys) g.*k.field = Clamp(g.*k.field, 0, GeometryMax);
}

}  // namespace

std::string ProfilePath() { return platform::ProgramDirectory() + ProfileFileName; }

// The size counts the terminating zero, so at most size - 1 characters come back. The buffer
// starts out as zeros and has at least one byte, so a call that writes nothing yields an empty
// string.
std::string ReadStringSetting(const char* section, const char* key, const char* def, int size) {
  std::vector<char> buf(static_cast<std::size_t>(std::max(size, 1)));
  platform::GetPrivateProfileString(section, key, def, buf.data(), size, ProfilePath());
  return buf.data();
}

bool WriteStringSetting(const char* section, const char* key, const char* value) {
  return platform::WritePrivateProfileString(section, key, value, ProfilePath());
}

// The default travels as text and is parsed the same way as a stored value. Size 12 leaves room
// for 11 characters, exactly the length of "-2147483648".
std::int32_t ReadIntSetting(const char* section, const char* key, std::int32_t def) {
  return StrToLong(ReadStringSetting(section, key, LongToStr(def).c_str(), 12).c_str());
}

// The default is turned into text with two decimals first, so a third decimal in def would not
// survive.
double ReadRealSetting(const char* section, const char* key, double def) {
  return StrToReal(ReadStringSetting(section, key, RealToStr(def, 2).c_str(), 12).c_str());
}

bool WriteIntSetting(const char* section, const char* key, std::int32_t value) {
  return WriteStringSetting(section, key, LongToStr(value).c_str());
}

// Two decimals are kept: 0.50 comes back unchanged, 0.125 does not.
bool WriteRealSetting(const char* section, const char* key, double value) {
  return WriteStringSetting(section, key, RealToStr(value, 2).c_str());
}

// Writes the 14 fields in the order in which ParseFontText takes them, the face name last. Two
// loops are needed because an initializer list holds one type, and the fields are 16-bit first and
// 8-bit after.
std::string FontText(const LOGFONT& f) {
  std::string text;
  for (std::int16_t v : {f.lfHeight, f.lfWidth, f.lfEscapement, f.lfOrientation, f.lfWeight})
    text += LongToStr(v) + ",";
  for (std::uint8_t v : {f.lfItalic, f.lfUnderline, f.lfStrikeOut, f.lfCharSet, f.lfOutPrecision,
                         f.lfClipPrecision, f.lfQuality, f.lfPitchAndFamily})
    text += LongToStr(v) + ",";
  const char* face = f.lfFaceName.data();
  // The bounded length covers a face name that fills its array without a terminating zero.
  text.append(face, strnlen(face, f.lfFaceName.size()));
  return text;
}

// Builds a font from the text of FontText. Fields missing at the end are taken from the same
// positions of defaults: the text "-20,0" sets height and width, and fields 2 to 13 come from the
// default font. An empty text returns before the defaults are looked at.
LOGFONT ParseFontText(const std::string& text, const std::string& defaults) {
  LOGFONT f;
  if (text.empty()) return f;
  std::vector<std::string> fields = SplitFields(text);
  if (fields.size() < 14 && !defaults.empty()) {
    std::vector<std::string> d = SplitFields(defaults);
    for (std::size_t i = fields.size(); i < d.size() && i < 14; ++i) fields.push_back(d[i]);
  }
  // Guarantees indexes 0 to 13 even when the defaults are short or empty, and drops surplus
  // fields.
  fields.resize(14);
  auto i16 = [&](std::size_t i) { return static_cast<std::int16_t>(StrToLong(fields[i].c_str())); };
  auto u8 = [&](std::size_t i) { return static_cast<std::uint8_t>(StrToLong(fields[i].c_str())); };
  f.lfHeight = i16(0);
  f.lfWidth = i16(1);
  f.lfEscapement = i16(2);
  f.lfOrientation = i16(3);
  f.lfWeight = i16(4);
  f.lfItalic = u8(5);
  f.lfUnderline = u8(6);
  f.lfStrikeOut = u8(7);
  f.lfCharSet = u8(8);
  f.lfOutPrecision = u8(9);
  f.lfClipPrecision = u8(10);
  f.lfQuality = u8(11);
  f.lfPitchAndFamily = u8(12);
  // The last character of the array is left out of the copy to keep room for the terminating zero;
  // a longer name is cut.
  std::size_t n = std::min(fields[13].size(), f.lfFaceName.size() - 1);
  std::copy_n(fields[13].begin(), n, f.lfFaceName.begin());
  return f;
}

void ReadFontSetting(const char* key, const char* def, LOGFONT& font) {
  font = ParseFontText(ReadStringSetting(PrinterOptions, key, def, 80), def ? def : "");
  // Height is allowed on both sides of 0 because a negative lfHeight asks for a character height
  // and a positive one for a cell height. The default fonts use negative values.
  font.lfHeight = Clamp<std::int16_t>(font.lfHeight, -FontSizeMax, FontSizeMax);
  font.lfWidth = Clamp<std::int16_t>(font.lfWidth, -FontSizeMax, FontSizeMax);
  font.lfWeight = Clamp<std::int16_t>(font.lfWeight, 0, FontWeightMax);
}

bool WriteFontSetting(const char* key, const LOGFONT& font) {
  return WriteStringSetting(PrinterOptions, key, FontText(font).c_str());
}

// Fills elements 1 to 11 of one orb row in Settings, each from the stored text, else from def,
// else with 0. With the stored text "5,4" elements 1 and 2 become 5 and 4, and 3 to 11 come from
// def. A kind or planet out of range changes nothing.
void ReadOrbRow(int kind, int planet, const char* def) {
  if (kind < 1 || kind > 4 || planet < 0 || planet > 10) return;
  std::vector<std::string> fields =
      SplitFields(ReadStringSetting(OrbSectionNames[static_cast<std::size_t>(kind)],
                                    PlanetKeyNames[static_cast<std::size_t>(planet)], def, 80));
  std::vector<std::string> defaults = SplitFields(def ? def : "");
  auto& row = Settings.Orbs[static_cast<std::size_t>(kind)][static_cast<std::size_t>(planet)];
  for (std::size_t r = 1; r <= 11; ++r) {
    const std::string* field = r <= fields.size()     ? &fields[r - 1]
                               : r <= defaults.size() ? &defaults[r - 1]
                                                      : nullptr;
    row[r] = Real6(field ? StrToReal(field->c_str()) : 0.0);
  }
}

// One decimal is written, enough for defaults such as 1.5; a finer value loses its further digits
// on the next load. Element 0 is not part of the text.
std::string OrbRowText(const std::array<Real6, 12>& row) {
  std::string text;
  for (std::size_t r = 1; r <= 11; ++r) {
    if (r > 1) text += ',';
    text += RealToStr(row[r], 1);
  }
  return text;
}

void ReadWindowPos(const char* key, WindowPos& pos) {
  std::vector<std::string> fields =
      SplitFields(ReadStringSetting(WindowPosSection, key, WindowPosDefault, 80));
  for (std::size_t i = 0; i < pos.size(); ++i)
    pos[i] = i < fields.size() ? static_cast<std::int16_t>(StrToLong(fields[i].c_str())) : 0;
  // Only an empty or inverted side is damaged: left or top at 0 or below is
  // the corner of a screen, or a screen left of or above the first.
  enum { Left = 7, Top = 8, Right = 9, Bottom = 10 };
  // Both edges of a damaged side are replaced together, so that the side is sure to have an
  // extent. A text that ends before these fields leaves them all at 0, which gives 1 to 100 across
  // and 1 to 50 down.
  if (pos[Right] <= pos[Left]) {
    pos[Left] = 1;
    pos[Right] = 100;
  }
  if (pos[Bottom] <= pos[Top]) {
    pos[Top] = 1;
    pos[Bottom] = 50;
  }
}

bool WriteWindowPos(const char* key, const WindowPos& pos) {
  std::string text;
  for (std::size_t i = 0; i < pos.size(); ++i) {
    if (i > 0) text += ',';
    // The first three values are written unsigned, the rest signed. A -1 among the first three is
    // stored as 65535, and the cast to 16 bits in ReadWindowPos turns it back into -1.
    text += i < 3 ? LongToStr(static_cast<std::uint16_t>(pos[i])) : LongToStr(pos[i]);
  }
  return WriteStringSetting(WindowPosSection, key, text.c_str());
}

// Rebuilds the whole record from the profile; whatever was changed in Settings and not saved is
// lost. The reference s names the global itself, so the rows that ReadOrbRow stores land in the
// same record.
void LoadSettings() {
  Settings = SettingsRecord{};
  SettingsRecord& s = Settings;

  // Size 15 leaves 14 characters, enough for "Regiomontanus" with its 13. A name that matches none
  // leaves Placidus in place.
  std::string houses = ReadStringSetting(Astrology, "Houses", HouseSystemNames[0], 15);
  s.HouseSystem = HousePlacidus;
  for (std::size_t i = 0; i < HouseSystemNames.size(); ++i)
    if (SameText(houses.c_str(), HouseSystemNames[i])) {
      // The position in HouseSystemNames becomes the stored system number, so reordering the names
      // would change the meaning of HouseSystem.
      s.HouseSystem = static_cast<std::uint8_t>(i);
      break;
    }

  for (const RealKey& k : PrinterReals) s.*k.field = ReadRealSetting(PrinterOptions, k.key, k.def);
  for (const IntKey& k : PenWidths) s.*k.field = ReadIntSetting(ChartOptions, k.key, k.def);
  for (const ColorKey& k : FontColors)
    s.*k.field = static_cast<COLORREF>(ReadIntSetting(PrinterOptions, k.key, 0));

  // The default colours are shades that read on the white wheel (the transit's
  // and partner's also on the grey around it); stored colours stay as they are.
  s.AspColor.fill(ColorBlack);
  s.AspColor[0] = 0;
  s.AspColor[1] = ShadeForContrast(ColorYellow, ColorWhite);
  s.AspColor[2] = s.AspColor[3] = ShadeForContrast(ColorRed, ColorWhite);
  s.AspColor[4] = ShadeForContrast(ColorGreen, ColorWhite);
  s.AspColor[5] = ShadeForContrast(ColorBlue, ColorWhite);
  s.AspColor[6] = s.AspColor[7] = s.AspColor[4];
  // The colours computed above are the defaults of these reads, so they have to be set first.
  // Aspects 8 to 11 have no shade of their own and default to black.
  for (int r = 1; r <= 11; ++r)
    s.AspColor[static_cast<std::size_t>(r)] = static_cast<COLORREF>(
        ReadIntSetting(ChartOptions, KeyWithNumber("AspColor", r).c_str(),
                       static_cast<std::int32_t>(s.AspColor[static_cast<std::size_t>(r)])));

  for (const FontKey& k : Fonts) ReadFontSetting(k.key, k.def, s.*k.field);

  for (int kind = 1; kind <= 4; ++kind)
    for (int planet = 0; planet <= 10; ++planet) ReadOrbRow(kind, planet, OrbDefault(kind, planet));

  // By default switches 1 to 5 are on and 6 to 11 are off.
  ReadSwitches(Astrology, "Aspects", "yyyyynnnnnn", 80, s.AspectSwitches);
  s.AspectSwitches[0] = false;

  s.PlanetColor.fill(ColorBlue);
  // These three chart colours have no profile key: each load sets them again and SaveSettings does
  // not write them.
  s.FirstChartColor = ColorBlue;
  s.PartnerChartColor = ShadeForContrast(ColorRed, ColorChartBackground);
  s.TransitChartColor = ShadeForContrast(ColorGreen, ColorChartBackground);
  for (std::size_t p = 0; p < PlanetKeyNames.size(); ++p)
    s.PlanetColor[p] = static_cast<COLORREF>(
        ReadIntSetting(ChartOptions, (std::string("PlanetColor_") + PlanetKeyNames[p]).c_str(),
                       static_cast<std::int32_t>(s.PlanetColor[p])));

  for (const PrintKey& k : PrintSwitches) {
    // Size 30 holds 29 letters, more than the 25 of the default.
    ReadSwitches(PrinterOptions, k.key, "yyyyyyyyyyyyyyyyyyyyyyyyy", 30, s.*k.field);
    (s.*k.field)[0] = false;
  }

  for (const OffsetKey& k : Offsets)
    (s.*k.field)[static_cast<std::size_t>(k.device)] = ReadRealSetting(ChartOptions, k.key, k.def);

  for (int device : {DevicePrinter, DeviceScreen})
    for (const GeometryKey& k : GeometryKeys)
      s.Geometry[static_cast<std::size_t>(device)].*k.field =
          ReadIntSetting(ChartOptions, GeometryKeyName(device, k).c_str(),
                         device == DevicePrinter ? k.printer : k.screen);

  // Size 2 lets a single letter through, so a stored "no" arrives as "n" and also switches colour
  // off; another letter leaves it on.
  s.ColorPrint = ReadStringSetting(PrinterOptions, "ColorPrint", "y", 2) != "n";

  // Has to come last, since the readers above store most numbers as they find them.
  BringIntoRange(s);
}

// Writes the current Settings without bringing them into range first, apart from the colour masks
// and the house system. The result is false when at least one write failed.
bool SaveSettings() {
  const SettingsRecord& s = Settings;
  bool ok = true;
  // The write is an argument and has run before the flag is combined, so one failure does not keep
  // the later settings from being written.
  auto track = [&ok](bool written) { ok = written && ok; };

  // A system number beyond the table would index past its end; it is stored as Placidus instead.
  std::uint8_t system = s.HouseSystem < HouseSystemNames.size() ? s.HouseSystem : HousePlacidus;
  track(WriteStringSetting(Astrology, "Houses", HouseSystemNames[system]));
  for (const RealKey& k : PrinterReals) track(WriteRealSetting(PrinterOptions, k.key, s.*k.field));
  for (const IntKey& k : PenWidths) track(WriteIntSetting(ChartOptions, k.key, s.*k.field));
  for (const ColorKey& k : FontColors)
    track(
        WriteIntSetting(PrinterOptions, k.key, static_cast<std::int32_t>(s.*k.field & ColorMask)));
  for (const FontKey& k : Fonts) track(WriteFontSetting(k.key, s.*k.field));
  for (std::size_t kind = 1; kind <= 4; ++kind)
    for (std::size_t planet = 0; planet <= 10; ++planet)
      track(WriteStringSetting(OrbSectionNames[kind], PlanetKeyNames[planet],
                               OrbRowText(s.Orbs[kind][planet]).c_str()));
  for (int r = 1; r <= 11; ++r)
    track(WriteIntSetting(
        ChartOptions, KeyWithNumber("AspColor", r).c_str(),
        static_cast<std::int32_t>(s.AspColor[static_cast<std::size_t>(r)] & ColorMask)));
  for (std::size_t p = 0; p < PlanetKeyNames.size(); ++p)
    track(WriteIntSetting(ChartOptions, (std::string("PlanetColor_") + PlanetKeyNames[p]).c_str(),
                          static_cast<std::int32_t>(s.PlanetColor[p] & ColorMask)));
  track(WriteStringSetting(Astrology, "Aspects", SwitchesText(s.AspectSwitches).c_str()));
  track(WriteStringSetting(PrinterOptions, "ColorPrint", s.ColorPrint ? "y" : "n"));
  for (const PrintKey& k : PrintSwitches)
    track(WriteStringSetting(PrinterOptions, k.key, SwitchesText(s.*k.field).c_str()));
  for (const OffsetKey& k : Offsets)
    track(WriteRealSetting(ChartOptions, k.key, (s.*k.field)[static_cast<std::size_t>(k.device)]));
  for (int device : {DevicePrinter, DeviceScreen})
    for (const GeometryKey& k : GeometryKeys)
      track(WriteIntSetting(ChartOptions, GeometryKeyName(device, k).c_str(),
                            s.Geometry[static_cast<std::size_t>(device)].*k.field));
  return ok;
}

namespace {

// Undoes the sRGB encoding of one channel, 0 to 255, giving linear light from 0 to 1. Near black
// the curve is a straight line, above it a power function.
double Linear(unsigned channel) {
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// A COLORREF keeps red in the low byte, then green, then blue, so 0x0000FF is pure red with a
// luminance of 0.2126. The weights add up to 1, which gives white 1 and black 0.
double Luminance(COLORREF c) {
  return 0.2126 * Linear(c & 0xFF) + 0.7152 * Linear((c >> 8) & 0xFF) +
         0.0722 * Linear((c >> 16) & 0xFF);
}

// Moves each channel towards 0 or towards 255: k = 1 keeps the colour and k = 0 gives black or
// white. At k = 0.5 a channel of 200 becomes 100 when darkened and 228 when lightened, from 255 -
// 55 * 0.5 = 227.5 rounded.
COLORREF Scaled(COLORREF c, double k, bool darker) {
  COLORREF out = 0;
  for (int shift : {0, 8, 16}) {
    const double v = (c >> shift) & 0xFF;
    const double w = darker ? v * k : 255 - (255 - v) * k;
    out |= static_cast<COLORREF>(std::clamp(std::lround(w), 0L, 255L)) << shift;
  }
  return out;
}

}  // namespace

// The WCAG contrast ratio, from 1 for equal luminance to 21 for black on white (1.05 / 0.05). The
// order of the two colours does not matter.
double ContrastRatio(COLORREF a, COLORREF b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

COLORREF ShadeForContrast(COLORREF color, COLORREF background, double ratio) {
  color &= 0xFFFFFF;
  if (ContrastRatio(color, background) >= ratio) return color;
  // At a luminance of about 0.18 black and white contrast equally with the background, near 4.6 to
  // 1. Above it darkening can reach further, below it lightening.
  const bool darker = Luminance(background) > 0.18;
  // The largest factor (the least change) on a 1/1024 grid that reaches it.
  int lo = 0, hi = 1024;
  // The unchanged colour, factor 1024, has already failed, so hi is a factor that misses the
  // ratio, while lo reaches it or is still 0. Halving 1024 takes ten rounds. When even black or
  // white misses the ratio, lo stays 0 and that extreme is returned.
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    if (ContrastRatio(Scaled(color, mid / 1024.0, darker), background) >= ratio)
      lo = mid;
    else
      hi = mid;
  }
  return Scaled(color, lo / 1024.0, darker);
}

}  // namespace model
