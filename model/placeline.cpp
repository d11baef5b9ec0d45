#include "model/placeline.h"

#include <charconv>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/base/doscodepage.h"

namespace model {

namespace {

// Fields of a line, as offsets from 0; a number field ends before `end`.
constexpr int NameWidth = 30;
constexpr int CountryStart = 49;
constexpr int CountryWidth = 3;
constexpr int LineEnd = PlaceLineLength - 2;  // the CR
struct NumberField {
  int start;
  int end;
  double range;  // the largest magnitude that is a place's
};
constexpr NumberField LongitudeField{30, 39, 180.0};
constexpr NumberField LatitudeField{39, 49, 90.0};
constexpr NumberField ZoneMeridianField{54, 63, 180.0};
constexpr NumberField PreviousMeridianField{63, LineEnd, 180.0};

bool IsNumberChar(char c) { return c == '-' || c == '.' || (c >= '0' && c <= '9'); }

bool HasLineEnd(const char* line) { return line[LineEnd] == '\r' && line[LineEnd + 1] == '\n'; }

std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The text in windows-1252, or false when a byte is a control character or one
// that windows-1252 does not hold.
bool ReadText(std::string_view oem, std::string& ansi) {
  ansi = platform::OemToAnsi(oem);
  for (std::size_t i = 0; i < oem.size(); ++i) {
    const auto c = static_cast<unsigned char>(oem[i]);
    if (c < 0x20 || c == 0x7F) return false;
    if (ansi[i] == '?' && c != '?') return false;
  }
  ansi = TrimRight(std::move(ansi));
  return true;
}

// Blanks are skipped from the field's first column, even into the next field
// (which then leaves this one empty), never past the end of the line. What
// follows the number up to the field's end must be blank.
bool NumberText(const char* line, const NumberField& f, std::string_view& text) {
  int i = f.start;
  while (i < PlaceLineLength && line[i] == ' ') ++i;
  const int first = i;
  while (i < f.end && IsNumberChar(line[i])) ++i;
  text = {line + first, static_cast<std::size_t>(i - first)};
  for (; i < f.end; ++i)
    if (line[i] != ' ') return false;
  return true;
}

// A decimal number: an optional minus, digits, and a full stop with more digits.
bool ReadNumber(std::string_view text, double range, double& value) {
  std::size_t i = text.starts_with('-') ? 1 : 0;
  const std::size_t digits = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  if (i == digits) return false;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  }
  if (i != text.size()) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && value >= -range && value <= range;
}

bool ReadNumberField(const char* line, const NumberField& f, double& value) {
  std::string_view text;
  return NumberText(line, f, text) && ReadNumber(text, f.range, value);
}

}  // namespace

bool ReadPlaceLine(const char* line, PlaceRecord& rec) {
  if (!HasLineEnd(line)) return false;
  std::string name, country;
  if (!ReadText(std::string_view(line, NameWidth), name) || name.empty()) return false;
  if (!ReadText(std::string_view(line + CountryStart, CountryWidth), country)) return false;
  double longitude = 0, latitude = 0, zone = 0, previous = 0;
  if (!ReadNumberField(line, LongitudeField, longitude) ||
      !ReadNumberField(line, LatitudeField, latitude) ||
      !ReadNumberField(line, ZoneMeridianField, zone) ||
      !ReadNumberField(line, PreviousMeridianField, previous))
    return false;
  rec = PlaceRecord{};
  rec.Name.Assign(name);
  rec.Longitude = longitude;
  rec.Latitude = latitude;
  rec.Country.Assign(country);
  rec.NormMeridian = zone;
  rec.PrevMeridian = previous;
  rec.GregorianSince = MakePackedDate(1583, 1, 1);
  rec.NormalTimeSince = MakePackedDate(1880, 1, 1);
  return true;
}

}  // namespace model
