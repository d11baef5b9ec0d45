// The control kit's date and time records, format records and conversions, and the
// defaults of the regional formats taken from the user's locale.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

struct KitDate {
  std::int16_t Day = 0;
  std::int16_t Month = 0;
  std::int16_t Year = 0;  // with century
};

struct KitTime {
  std::int16_t Hours = 0;
  std::int16_t Minutes = 0;
  std::int16_t Seconds = 0;
};

// Order values of KitDateFormat.
constexpr std::int16_t DateOrderDayMonthName = 100;
constexpr std::int16_t DateOrderDayMonthYear = 101;
constexpr std::int16_t DateOrderMonthDayYear = 102;
constexpr std::int16_t DateOrderYearMonthDay = 103;

struct KitDateFormat {
  std::int16_t FourDigitYear = 1;  // 1: four-digit year
  char Separator = '.';
  std::int16_t Order = DateOrderDayMonthYear;
  std::int16_t Option = 0;  // edit control only
};

struct KitTimeFormat {
  std::int16_t Is24Hour = 1;
  std::int16_t ShowSeconds = 0;
  char Separator = '.';
  std::int16_t Option = 1;  // not read by the conversions
};

// The conversions below read the order 102 as month first and every other order as
// day first; times are always hours and minutes.

// 1 when Text is a valid date under Format: exactly 10 characters, two-digit day
// and month, four-digit year from 1 to 2099, the separator exactly twice and no
// blank unless the separator is one, a day that exists (Julian leap years
// before 1583, Gregorian from then).
std::int16_t DATESTRINGISVALID(const char* text, const KitDateFormat& format);

// 1 when Year >= 0, Month 1..12 and Day within the month (leap years as above).
std::int16_t DATEINTISVALID(const KitDate& date);

// Day and month in two digits, the year in four digits (leading zeros below 1000),
// joined by the separator, day or month first by the order.
std::string DATEDMYTOSTRING(const KitDate& date, const KitDateFormat& format);

// Reads day, month and year from the fixed positions 1-2, 4-5 and 7 to the end
// (month first under order 102); no validation; a field that is missing or not
// digits gives 0.
KitDate DATESTRINGTODMY(const char* text, const KitDateFormat& format);

// Today's date from the system clock, written as DATEDMYTOSTRING writes it.
std::string DATEGETCURRENTDATE(const KitDateFormat& format);

// 1 when Text is two digits of hour 0..23, the separator, two digits of minute
// 0..59 and nothing more.
std::int16_t TIMESTRINGISVALID(const char* text, const KitTimeFormat& format);

// Hours from characters 1-2 when the text is longer than one character, minutes
// from characters 4-5 when it is longer than four; seconds 0.
KitTime TIMESTRINGTOHMS(const char* text, const KitTimeFormat& format);

// Hour and minute in two digits each, joined by the separator.
std::string TIMEHMSTOSTRING(const KitTime& time, const KitTimeFormat& format);

// True for a Gregorian leap year.
bool IsLeapYear(int year);

// The default of a regional-format key of WIN.INI section "intl" ("sDate",
// "sShortDate", "sTime") from the user's locale (LC_ALL, LC_TIME, LANG): the date
// separator, a short date picture "dd<sep>MM<sep>yyyy" or "MM<sep>dd<sep>yyyy", the
// time separator. Under the C or POSIX locale, or for any other key, fallback.
std::string IntlDefault(const std::string& key, const std::string& fallback);

// The same from the locale's strftime pictures of date and time ("%d.%m.%Y",
// "%H:%M:%S"); an empty date picture gives fallback. A separator is the first
// character of the picture that is no conversion when that is ASCII punctuation
// or a blank; otherwise (a letter, a UTF-8 character, none) "." for the date and
// ":" for the time.
std::string IntlDefaultFor(const std::string& key, const std::string& datePicture,
                           const std::string& timePicture, const std::string& fallback);

}  // namespace platform
