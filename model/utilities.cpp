/*
 * Folds text to its key form, splits text in place, turns packed dates into day numbers and back,
 * and sets up the date and time formats. The two day-number functions share one calendar, with 0
 * and the empty date standing for no date. The formats come from the profile, with the user's
 * locale as the default, so InitDateTimeFormats has to run before code relies on them.
 */
#include "model/utilities.h"

#include "platform/base/profile.h"

#include <array>
#include <cmath>

namespace model {

platform::KitDateFormat DatePicture;
platform::KitTimeFormat TimePicture;

namespace {

constexpr std::array<unsigned char, 256> MakeFoldTable() {
  std::array<unsigned char, 256> t{};
  for (int i = 0; i < 256; ++i) t[static_cast<std::size_t>(i)] = static_cast<unsigned char>(i);
  struct Row {
    char to;
    std::array<unsigned char, 7> from;
    int count;
  };
  constexpr Row rows[] = {
      {'A', {0xC0, 0xC1, 0xC4, 0xE0, 0xE1, 0xE2, 0xE4}, 7},
      {'E', {0xC8, 0xC9, 0xE8, 0xE9, 0xEA}, 5},
      {'I', {0xCE, 0xEC, 0xED, 0xEE}, 4},
      {'O', {0xD6, 0xF2, 0xF3, 0xF4, 0xF6}, 5},
      {'U', {0xDC, 0xF9, 0xFA, 0xFB, 0xFC}, 5},
      {'N', {0xD1, 0xF1}, 2},
      {'C', {0xE7}, 1},
  };
  // The loop stops at count because the rest of from is zero filled and would map the zero byte to
  // a letter.
  for (const Row& r : rows)
    for (int i = 0; i < r.count; ++i)
      t[r.from[static_cast<std::size_t>(i)]] = static_cast<unsigned char>(r.to);
  for (int c = 'a'; c <= 'z'; ++c)
    t[static_cast<std::size_t>(c)] = static_cast<unsigned char>(c - 'a' + 'A');
  return t;
}

constexpr std::array<unsigned char, 256> FoldTable = MakeFoldTable();

// Points into the caller's text, so that buffer must outlive the split, and one split has to
// finish before another begins.
char* tokenPosition = nullptr;

// Truncation toward zero, as the day-number formulas use it.
double Int(double x) { return std::trunc(x); }

std::string ReadIntl(const char* key, const char* partDefault) {
  std::string def = platform::IntlDefault(key, partDefault);
  char buf[10];
  platform::GetProfileString("intl", key, def.c_str(), buf, sizeof buf);
  return buf;
}

}  // namespace

std::string RepeatChar(char ch, int n) {
  n = n < 0 ? 0 : (n > 255 ? 255 : n);
  return std::string(static_cast<std::size_t>(n), ch);
}

std::string FoldKey(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(FoldTable[static_cast<unsigned char>(c)]);
  return out;
}

std::string PadRight(std::string_view s, std::uint8_t n) {
  std::string out(s);
  if (out.size() < n) out.append(n - out.size(), ' ');
  return out;
}

char* NextToken(char* s, char delim) {
  if (s) tokenPosition = s;
  if (!tokenPosition) return nullptr;
  char* token = tokenPosition;
  char* p = token;
  while (*p && *p != delim) ++p;
  // Splitting "a;;b" at ';' gives "a", "", "b", then null. The test for a zero delimiter keeps the
  // position from stepping past the terminator.
  if (*p == delim && delim != '\0') {
    *p = '\0';
    tokenPosition = p + 1;
  } else {
    tokenPosition = nullptr;
  }
  return token;
}

std::int32_t PackedDateToDayNumber(const PackedDate& date) {
  if (date.Length != 4) return 0;
  const double y = date.Year();
  const double m = date.Month;
  const double d = date.Day;
  // Counts 31 days for each earlier month; the branches then correct for short months and leap
  // days. January and February count leap days only up to the year before. 1 January 2000 gives
  // 730001 + 499 - 15 = 730485.
  double n = 365 * y + 31 * (m - 1) + d;
  if (m < 3)
    n += Int(Int((y - 1) / 4) - Int(0.75 * (Int((y - 1) / 100) + 1)));
  else
    n += Int(Int(y / 4) - Int(0.75 * (Int(y / 100) + 1)) - Int(0.4 * m + 2.3));
  return static_cast<std::int32_t>(n);
}

PackedDate DayNumberToPackedDate(std::int32_t n) {
  if (n < 366) return PackedDate{};
  double r = static_cast<double>(n) - 366;
  double y = 1;
  double q = Int(r / 146097);
  y += 400 * q;
  r -= 146097 * q;
  q = Int(r / 36524);
  // The last day of a 400-year cycle gives 4 here: for 31 December 2000 r is 146096, and without
  // the cap the result would be 1 January 2001.
  if (q > 3) q = 3;
  y += 100 * q;
  r -= 36524 * q;
  q = Int(r / 1461);
  y += 4 * q;
  r -= 1461 * q;
  q = Int(r / 365);
  if (q > 3) q = 3;
  y += q;
  r = r - 365 * q + 1;
  // The century is kept in one byte, so 255 * 100 + 99 is the last year that fits.
  if (y > 25599) return PackedDate{};
  const int year = static_cast<int>(y);
  const double l = platform::IsLeapYear(year) ? 1 : 0;
  double m, d;
  if (r > 59 + l) {
    // The 0.014 keeps first days in their month: 1 December of a common year has r = 335, and 275
    // / 30.6 + 3.014 is just over 12.
    m = Int((r - 60 - l) / 30.6 + 3.014);
    d = r - 31 * (m - 1) + Int(0.4 * m + 2.3) - l;
  } else if (r > 31) {
    m = 2;
    d = r - 31;
  } else {
    m = 1;
    d = r;
  }
  return MakePackedDate(year, static_cast<int>(m), static_cast<int>(d));
}

void ReadIntlDate(platform::KitDateFormat& f) {
  std::string sep = ReadIntl("sDate", ".");
  f.Separator = sep.empty() ? '\0' : sep[0];
  f.FourDigitYear = 1;
  std::string picture = ReadIntl("sShortDate", "d.MM.yy");
  // A picture that begins with the year, such as yyyy-MM-dd, counts as month first.
  bool dayFirst = !picture.empty() && (picture[0] == 'd' || picture[0] == 'D');
  f.Order = dayFirst ? platform::DateOrderDayMonthYear : platform::DateOrderMonthDayYear;
  f.Option = 0;
}

void ReadIntlTime(platform::KitTimeFormat& f) {
  f.Is24Hour = 1;
  f.ShowSeconds = 0;
  std::string sep = ReadIntl("sTime", ".");
  f.Separator = sep.empty() ? '\0' : sep[0];
  f.Option = 1;
}

void InitDateTimeFormats() {
  ReadIntlDate(DatePicture);
  ReadIntlTime(TimePicture);
}

platform::KitDate* PackedDateToKitDate(const PackedDate& date, platform::KitDate& d) {
  // Cleared first, so an empty date leaves nothing of d's earlier values.
  d = platform::KitDate{};
  if (date.Length == 4) {
    d.Day = date.Day;
    d.Month = date.Month;
    d.Year = static_cast<std::int16_t>(date.Year());
  }
  return &d;
}

PackedDate KitDateToPackedDate(const platform::KitDate& d) {
  if (!platform::DATEINTISVALID(d) || d.Year > 25599) return PackedDate{};
  // The year as given: the date fields take four digits, so 0050 is the year 50.
  const int year = d.Year;
  return PackedDate{4, static_cast<std::uint8_t>(year / 100), static_cast<std::uint8_t>(year % 100),
                    static_cast<std::uint8_t>(d.Month), static_cast<std::uint8_t>(d.Day)};
}

}  // namespace model
