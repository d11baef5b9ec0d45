/*
 * Pins down the helpers for folded keys, padding, token splitting, dates and regional formats with
 * fixed inputs and the exact result expected of each. Dates are checked in both directions, from
 * packed date to day number or KitDate and back, and an empty PackedDate{} is the answer for input
 * that is no date. The format test works through shared state instead: it writes a WIN.INI, calls
 * InitDateTimeFormats and then reads the globals DatePicture and TimePicture.
 */
#include "model/utilities.h"

#include "platform/base/tests/testenv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

using namespace model;

// Folding is a fixed choice of windows-1252 bytes, not a general removal of accents: small ç
// becomes C while capital Ç stays, and å, ë and ß pass through unchanged. Some literals are split
// because a hex escape takes in every hex digit that follows, so \xE7 and a plain a need separate
// strings.
TEST(Utilities, FoldKey) {
  struct Case {
    const char* text;
    const char* key;
  } cases[] = {
      {"M\xFCller", "MULLER"},            // Müller
      {"\xC4ngstr\xF6m", "ANGSTROM"},     // Ängström
      {"\xC5ngstr\xF6m", "\xC5NGSTROM"},  // Ångström: Å stays
      {"\xE7"
       "a",
       "CA"},  // ça
      {"Stra\xDF"
       "e",
       "STRA\xDF"
       "E"},  // Straße: ß stays
      {"\xC0\xC1\xC4\xE0\xE1\xE2\xE4", "AAAAAAA"},
      {"\xC8\xC9\xE8\xE9\xEA", "EEEEE"},
      {"\xCE\xEC\xED\xEE", "IIII"},
      {"\xD6\xF2\xF3\xF4\xF6", "OOOOO"},
      {"\xDC\xF9\xFA\xFB\xFC", "UUUUU"},
      {"\xD1\xF1", "NN"},
      {"\xC2\xC3\xC7\xCA\xCB\xCC\xCD\xCF\xD2\xD3\xD4\xD5\xD9\xDA\xDB\xE3\xE5\xEB\xEF\xF5\xFF",
       "\xC2\xC3\xC7\xCA\xCB\xCC\xCD\xCF\xD2\xD3\xD4\xD5\xD9\xDA\xDB\xE3\xE5\xEB\xEF\xF5\xFF"},
      {"van der Berg-M\xFCller, Jr.", "VAN DER BERG-MULLER, JR."},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FoldKey(c.text), c.key) << c.text;
}

// The width is a minimum: 30 characters padded to 20 stay 30 and are not cut. RepeatChar holds its
// count within 0 to 255, so 300 gives 255 characters and -4 gives none.
TEST(Utilities, PaddingAndRuns) {
  EXPECT_EQ(PadRight(std::string(30, 'x'), 20), std::string(30, 'x'));
  EXPECT_EQ(PadRight("", 3), "   ");
  EXPECT_EQ(PadRight("ab", 4), "ab  ");
  EXPECT_EQ(RepeatChar('-', 0), "");
  EXPECT_EQ(RepeatChar('-', 3), "---");
  EXPECT_EQ(RepeatChar('-', 300).size(), 255u);
  EXPECT_EQ(RepeatChar('-', -4), "");
}

// Neighbouring separators give an empty token, unlike strtok, which would skip them. The texts are
// arrays because each separator found is overwritten with a zero byte, which a string literal does
// not allow.
TEST(Utilities, NextTokenSplitsInPlaceAndKeepsItsPosition) {
  char text[] = "a,,b";
  EXPECT_STREQ(NextToken(text, ','), "a");
  EXPECT_STREQ(NextToken(nullptr, ','), "");
  EXPECT_STREQ(NextToken(nullptr, ','), "b");
  EXPECT_EQ(NextToken(nullptr, ','), nullptr);
  EXPECT_EQ(NextToken(nullptr, ','), nullptr);
  // Five bytes take in the terminator, so this shows both commas turned to zero and nothing else
  // changed.
  EXPECT_EQ(std::memcmp(text, "a\0\0b", 5), 0);

  // A non-null text starts afresh after the last one ran out. A separator at the very end still
  // leaves one empty token before the null.
  char other[] = "x;y,";
  EXPECT_STREQ(NextToken(other, ','), "x;y");
  EXPECT_STREQ(NextToken(nullptr, ','), "");
  EXPECT_EQ(NextToken(nullptr, ','), nullptr);
  char empty[] = "";
  EXPECT_STREQ(NextToken(empty, ','), "");
  EXPECT_EQ(NextToken(nullptr, ','), nullptr);
}

TEST(Utilities, DayNumbersRoundTripEveryDayFromYearOneTo2999) {
  // Day 366 is 1 January of year 1. The count then runs on by one for each calendar day, so a
  // single wrong leap year would shift every later date and fail here.
  std::int32_t expected = 366;
  for (int year = 1; year <= 2999; ++year) {
    for (int month = 1; month <= 12; ++month) {
      static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
      int last = days[month - 1] + (month == 2 && platform::IsLeapYear(year) ? 1 : 0);
      for (int day = 1; day <= last; ++day, ++expected) {
        PackedDate date = MakePackedDate(year, month, day);
        std::int32_t n = PackedDateToDayNumber(date);
        ASSERT_EQ(n, expected) << year << "-" << month << "-" << day;
        ASSERT_EQ(DayNumberToPackedDate(n), date) << n;
      }
    }
  }
}

// The count follows Gregorian leap years back to year 1 and has no gap in October 1582, where the
// 14th comes directly before the 15th.
TEST(Utilities, DayNumberSteps) {
  struct Case {
    PackedDate date;
    PackedDate dayBefore;
  } cases[] = {
      {MakePackedDate(1900, 3, 1), MakePackedDate(1900, 2, 28)},
      {MakePackedDate(2001, 1, 1), MakePackedDate(2000, 12, 31)},
      {MakePackedDate(2000, 3, 1), MakePackedDate(2000, 2, 29)},
      {MakePackedDate(1582, 10, 15), MakePackedDate(1582, 10, 14)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DayNumberToPackedDate(PackedDateToDayNumber(c.date) - 1), c.dayBefore);
  // The 1999 years before 2000 hold 1999 * 365 + 484 leap days = 730119 days, and adding the
  // starting 366 gives 730485.
  EXPECT_EQ(PackedDateToDayNumber(MakePackedDate(2000, 1, 1)), 730485);
  EXPECT_EQ(PackedDateToDayNumber(PackedDate{}), 0);
  EXPECT_EQ(DayNumberToPackedDate(0), PackedDate{});
  // 365 is the last number below the first valid day, so it yields the empty date, as does a
  // number far too large.
  EXPECT_EQ(DayNumberToPackedDate(365), PackedDate{});
  EXPECT_EQ(DayNumberToPackedDate(INT32_MAX), PackedDate{});
  EXPECT_LT(MakePackedDate(1999, 12, 31), MakePackedDate(2000, 1, 1));
  EXPECT_LT(PackedDate{}, MakePackedDate(1, 1, 1));
}

TEST(Utilities, KitDatesAndPackedDates) {
  // The starting values differ from the expected 5, 7 and 1975, so a field left unwritten would
  // show.
  platform::KitDate d{7, 3, 0};
  PackedDateToKitDate(MakePackedDate(1975, 7, 5), d);
  EXPECT_EQ(d.Day, 5);
  EXPECT_EQ(d.Month, 7);
  EXPECT_EQ(d.Year, 1975);
  EXPECT_EQ(PackedDateToKitDate(PackedDate{}, d), &d);
  EXPECT_EQ(d.Day + d.Month + d.Year, 0);

  // Years are taken literally: 50 means the year 50, not 1950. Days that their month lacks and the
  // year 30000 give the empty date, yet 29 February 1500 is accepted while the same day in 1900 is
  // not.
  struct Case {
    platform::KitDate d;
    PackedDate expected;
  } cases[] = {
      {{5, 7, 1975}, MakePackedDate(1975, 7, 5)},
      {{1, 1, 50}, MakePackedDate(50, 1, 1)},
      {{1, 1, 1}, MakePackedDate(1, 1, 1)},
      {{1, 1, 100}, MakePackedDate(100, 1, 1)},
      {{29, 2, 1500}, MakePackedDate(1500, 2, 29)},
      {{1, 1, 101}, MakePackedDate(101, 1, 1)},
      {{31, 4, 2000}, PackedDate{}},
      {{29, 2, 1900}, PackedDate{}},
      {{29, 2, 2000}, MakePackedDate(2000, 2, 29)},
      {{1, 1, 30000}, PackedDate{}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(KitDateToPackedDate(c.d), c.expected)
        << c.d.Day << "." << c.d.Month << "." << c.d.Year;
}

TEST(Utilities, RegionalFormatsFromWinIni) {
  testenv::TempDir dir;
  setenv("LC_ALL", "C", 1);
  // A missing entry falls back to a dot, but an entry present with no value gives a zero
  // separator. The order is 101 where the short date begins with the day, in either letter case,
  // or is missing, and 102 where month or year comes first.
  struct Case {
    const char* winIni;
    char dateSep;
    std::int16_t order;
    char timeSep;
  } cases[] = {
      {"", '.', 101, '.'},
      {"[intl]\nsDate=/\nsShortDate=M/d/yyyy\nsTime=:\n", '/', 102, ':'},
      {"[intl]\nsShortDate=Dd.MM.yyyy\n", '.', 101, '.'},
      {"[intl]\nsShortDate=yyyy-MM-dd\nsDate=-\n", '-', 102, '.'},
      {"[intl]\nsDate=\nsTime=\n", '\0', 101, '\0'},
  };
  // The globals outlive each round, so the rows also show that old values are replaced: the third
  // sets no separators and must return to dots after the slash and colon of the second.
  for (const Case& c : cases) {
    dir.Write("WIN.INI", c.winIni);
    InitDateTimeFormats();
    EXPECT_EQ(DatePicture.Separator, c.dateSep) << c.winIni;
    EXPECT_EQ(DatePicture.Order, c.order) << c.winIni;
    EXPECT_EQ(DatePicture.FourDigitYear, 1);
    EXPECT_EQ(DatePicture.Option, 0);
    EXPECT_EQ(TimePicture.Separator, c.timeSep) << c.winIni;
    EXPECT_EQ(TimePicture.Is24Hour, 1);
    EXPECT_EQ(TimePicture.ShowSeconds, 0);
    EXPECT_EQ(TimePicture.Option, 1);
  }
}
