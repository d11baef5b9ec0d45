#include "platform/base/kitdate.h"

#include <langinfo.h>
#include <locale.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

namespace platform {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The decimal value of the digits of s, or 0 when s is empty or holds anything
// else; values beyond 16 bits stop at 32767.
std::int16_t DigitsValue(std::string_view s) {
  if (s.empty()) return 0;
  long v = 0;
  for (char c : s) {
    if (!IsDigit(c)) return 0;
    v = v * 10 + (c - '0');
    if (v > 32767) v = 32767;
  }
  return static_cast<std::int16_t>(v);
}

// Years before 1583 are Julian (every fourth a leap year), as births then were
// dated everywhere; later years Gregorian.
int DaysInMonth(int month, int year) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = year < 1583 ? year % 4 == 0 : IsLeapYear(year);
  if (month == 2 && leap) return 29;
  return days[month - 1];
}

bool MonthFirst(std::int16_t order) { return order == DateOrderMonthDayYear; }

void AppendTwoDigits(std::string& out, int v) {
  if (v >= 0 && v < 10) out += '0';
  out += std::to_string(v);
}

void AppendSeparator(std::string& out, char sep) {
  if (sep != '\0') out += sep;
}

std::string_view Field(std::string_view s, std::size_t from, std::size_t count) {
  if (from >= s.size()) return {};
  return s.substr(from, count);
}

}  // namespace

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

std::int16_t DATEINTISVALID(const KitDate& date) {
  if (date.Year < 0 || date.Month < 1 || date.Month > 12) return 0;
  return date.Day >= 1 && date.Day <= DaysInMonth(date.Month, date.Year) ? 1 : 0;
}

std::int16_t DATESTRINGISVALID(const char* text, const KitDateFormat& format) {
  if (!text) return 0;
  std::string_view s = text;
  const char sep = format.Separator;
  if (s.size() != 10 || sep == '\0') return 0;
  std::size_t seps = 0;
  for (char c : s) {
    if (c == sep)
      ++seps;
    else if (c == ' ')
      return 0;
  }
  if (seps != 2 || s[2] != sep || s[5] != sep) return 0;
  std::string_view first = s.substr(0, 2), second = s.substr(3, 2), year = s.substr(6, 4);
  for (std::string_view part : {first, second, year})
    for (char c : part)
      if (!IsDigit(c)) return 0;
  KitDate d;
  d.Day = DigitsValue(MonthFirst(format.Order) ? second : first);
  d.Month = DigitsValue(MonthFirst(format.Order) ? first : second);
  d.Year = DigitsValue(year);
  if (d.Year < 1 || d.Year > 2099) return 0;
  return DATEINTISVALID(d);
}

std::string DATEDMYTOSTRING(const KitDate& date, const KitDateFormat& format) {
  std::string out;
  AppendTwoDigits(out, MonthFirst(format.Order) ? date.Month : date.Day);
  AppendSeparator(out, format.Separator);
  AppendTwoDigits(out, MonthFirst(format.Order) ? date.Day : date.Month);
  AppendSeparator(out, format.Separator);
  // Four digits always, so that the text reads back as a valid date.
  if (date.Year >= 0 && date.Year < 1000)
    out += std::string(date.Year < 10 ? 3 : date.Year < 100 ? 2 : 1, '0');
  out += std::to_string(date.Year);
  return out;
}

KitDate DATESTRINGTODMY(const char* text, const KitDateFormat& format) {
  KitDate d;
  if (!text) return d;
  std::string_view s = text;
  std::int16_t first = DigitsValue(Field(s, 0, 2));
  std::int16_t second = DigitsValue(Field(s, 3, 2));
  d.Day = MonthFirst(format.Order) ? second : first;
  d.Month = MonthFirst(format.Order) ? first : second;
  d.Year = DigitsValue(Field(s, 6, std::string_view::npos));
  return d;
}

std::string DATEGETCURRENTDATE(const KitDateFormat& format) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  KitDate d;
  d.Day = static_cast<std::int16_t>(tm.tm_mday);
  d.Month = static_cast<std::int16_t>(tm.tm_mon + 1);
  d.Year = static_cast<std::int16_t>(tm.tm_year + 1900);
  return DATEDMYTOSTRING(d, format);
}

std::int16_t TIMESTRINGISVALID(const char* text, const KitTimeFormat& format) {
  if (!text) return 0;
  std::string_view s = text;
  if (s.size() != 5 || s[2] != format.Separator) return 0;
  if (!IsDigit(s[0]) || !IsDigit(s[1]) || !IsDigit(s[3]) || !IsDigit(s[4])) return 0;
  int hours = DigitsValue(s.substr(0, 2));
  int minutes = DigitsValue(s.substr(3, 2));
  return hours <= 23 && minutes <= 59 ? 1 : 0;
}

KitTime TIMESTRINGTOHMS(const char* text, const KitTimeFormat&) {
  KitTime t;
  if (!text) return t;
  std::string_view s = text;
  if (s.size() > 1) t.Hours = DigitsValue(s.substr(0, 2));
  if (s.size() > 4) t.Minutes = DigitsValue(s.substr(3, 2));
  return t;
}

std::string TIMEHMSTOSTRING(const KitTime& time, const KitTimeFormat& format) {
  std::string out;
  AppendTwoDigits(out, time.Hours);
  AppendSeparator(out, format.Separator);
  AppendTwoDigits(out, time.Minutes);
  return out;
}

namespace {

// The locale name that rules LC_TIME for the user, as setlocale(LC_TIME, "") would
// choose it.
std::string UserTimeLocaleName() {
  for (const char* var : {"LC_ALL", "LC_TIME", "LANG"}) {
    const char* v = std::getenv(var);
    if (v && *v) return v;
  }
  return "C";
}

bool IsPlainLocale(const std::string& name) {
  return name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0;
}

struct LocaleFormats {
  bool valid = false;
  std::string dateFormat;  // strftime picture, e.g. "%d.%m.%Y"
  std::string timeFormat;
};

LocaleFormats UserLocaleFormats() {
  LocaleFormats f;
  std::string name = UserTimeLocaleName();
  if (IsPlainLocale(name)) return f;
  locale_t loc = newlocale(LC_TIME_MASK, name.c_str(), static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) return f;
  f.dateFormat = nl_langinfo_l(D_FMT, loc);
  f.timeFormat = nl_langinfo_l(T_FMT, loc);
  freelocale(loc);
  f.valid = !f.dateFormat.empty();
  return f;
}

// A separator is one byte of the program's character set: ASCII punctuation or a
// blank. A locale's picture may use a letter or a multi-byte UTF-8 character
// ("%Y年%m月%d日"), of which one byte would be nonsense.
bool IsSeparator(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u == ' ' || (u > ' ' && u < 0x7F && !std::isalnum(u));
}

// The first character of a strftime picture that is no conversion, when it can
// be a separator; else fallback.
char PictureSeparator(const std::string& picture, char fallback) {
  for (std::size_t i = 0; i < picture.size(); ++i) {
    if (picture[i] == '%') {
      ++i;
      // Skip flags and modifiers (%Ey, %-d, ...).
      while (i < picture.size() && std::strchr("_-0^#EO", picture[i])) ++i;
      continue;
    }
    return IsSeparator(picture[i]) ? picture[i] : fallback;
  }
  return fallback;
}

// True when the picture names the month before the day.
bool PictureMonthFirst(const std::string& picture) {
  std::size_t d = picture.find_first_of("de");
  std::size_t m = picture.find_first_of("mbB");
  return m != std::string::npos && d != std::string::npos && m < d;
}

}  // namespace

std::string IntlDefaultFor(const std::string& key, const std::string& datePicture,
                           const std::string& timePicture, const std::string& fallback) {
  if (datePicture.empty()) return fallback;
  if (key == "sTime") return std::string(1, PictureSeparator(timePicture, ':'));
  char sep = PictureSeparator(datePicture, '.');
  if (key == "sDate") return std::string(1, sep);
  if (key != "sShortDate") return fallback;
  std::string s(1, sep);
  return PictureMonthFirst(datePicture) ? "MM" + s + "dd" + s + "yyyy"
                                        : "dd" + s + "MM" + s + "yyyy";
}

std::string IntlDefault(const std::string& key, const std::string& fallback) {
  if (key != "sDate" && key != "sShortDate" && key != "sTime") return fallback;
  LocaleFormats f = UserLocaleFormats();
  if (!f.valid) return fallback;
  return IntlDefaultFor(key, f.dateFormat, f.timeFormat, fallback);
}

}  // namespace platform
