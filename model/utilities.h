// Small services: key folding, blank filling, a token splitter, day numbers of
// packed dates, and the program's date and time formats.
#pragma once

#include "model/packeddate.h"
#include "platform/base/kitdate.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace model {

// n copies of ch (n from 0 to 255; below 0 gives empty, above 255 gives 255).
std::string RepeatChar(char ch, int n);

// The key form of a windows-1252 text: the accented letters À Á Ä à á â ä, È É è é
// ê, Î ì í î, Ö ò ó ô ö, Ü ù ú û ü, Ñ ñ and ç become A E I O U N C, then a..z
// become upper case; every other byte stays. The length is kept.
std::string FoldKey(std::string_view s);

// s followed by blanks up to length n; s unchanged when it is n or longer.
std::string PadRight(std::string_view s, std::uint8_t n);

// Splits a text in place at delim. A non-null s starts a new text. Each call
// returns the next token (the delimiter after it overwritten with a zero byte,
// empty tokens included), then nullptr once the last token has been returned, and
// nullptr again until a new text is given. One saved position for the program.
char* NextToken(char* s, char delim);

// The day count of the proleptic Gregorian calendar in which 1 January of year 1
// is day 366 (1 January 2000 is day 730485); 0 for a date of length other than 4.
std::int32_t PackedDateToDayNumber(const PackedDate& date);

// The inverse; the empty date for day numbers below 366 and beyond year 25599.
PackedDate DayNumberToPackedDate(std::int32_t n);

// The program's date and time formats, filled once at start by
// InitDateTimeFormats and handed to every kit date or time conversion.
extern platform::KitDateFormat DatePicture;
extern platform::KitTimeFormat TimePicture;

// From WIN.INI section "intl": separator the first character of "sDate" (a zero
// byte when empty); order 101 (day first) when "sShortDate" begins with d or D,
// else 102 (month first); always a four-digit year. Missing keys take the user's
// locale, or "." and "d.MM.yy" under the C locale.
void ReadIntlDate(platform::KitDateFormat& f);

// 24 hours, no seconds, separator the first character of "sTime" (locale or ".").
void ReadIntlTime(platform::KitTimeFormat& f);

void InitDateTimeFormats();

// Day := day, Month := month, Year := century * 100 + year of century; an empty
// date gives the all-zero KitDate.
platform::KitDate* PackedDateToKitDate(const PackedDate& date, platform::KitDate& d);

// Empty unless DATEINTISVALID accepts d; the year as given (0050 is the year 50);
// years beyond 25599 give the empty date.
PackedDate KitDateToPackedDate(const platform::KitDate& d);

}  // namespace model
