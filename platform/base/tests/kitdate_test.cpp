/*
 * Checks the conversion of dates and times between records and fixed-width text, and the defaults
 * for the separators and the date order taken from locale pictures. Formats are passed to each
 * conversion as values, so those tests share no state. Validation and reading are tested apart,
 * because the reading functions accept text that the validity functions refuse. The locale tests
 * change LC_ALL for the process, or hand the pictures in directly and so need no installed locale.
 */
#include "platform/base/kitdate.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using namespace platform;

namespace {

KitDateFormat DayFirst(char sep = '.') { return KitDateFormat{1, sep, DateOrderDayMonthYear, 0}; }

KitDateFormat MonthFirst(char sep = '/') { return KitDateFormat{1, sep, DateOrderMonthDayYear, 0}; }

}  // namespace

TEST(KitDate, DateTextValidity) {
  // Text must have exactly two, two and four digits with the format's own separator, and a year
  // from 1 to 2099. The leap rule changes with the calendar: 1500 divides by 4 and is a leap year
  // in the Julian calendar, while 1700 and 1900 divide by 100 but not by 400 and are none in the
  // Gregorian.
  struct Case {
    const char* text;
    KitDateFormat format;
    int valid;
  } cases[] = {
      {"15.10.1582", DayFirst(), 1},      {"5.10.1582", DayFirst(), 0},
      {"15.10.82", DayFirst(), 0},        {"15-10-1582", DayFirst(), 0},
      {"15.10.2100", DayFirst(), 0},      {"31.12.2099", DayFirst(), 1},
      {"01.01.0001", DayFirst(), 1},      {"01.01.0000", DayFirst(), 0},
      {"29.02.1900", DayFirst(), 0},      {"29.02.1500", DayFirst(), 1},  // Julian
      {"29.02.1582", DayFirst(), 0},      {"29.02.1700", DayFirst(), 0},
      {"29.02.2000", DayFirst(), 1},      {"29.02.2004", DayFirst(), 1},
      {"31.04.2004", DayFirst(), 0},      {"00.04.2004", DayFirst(), 0},
      {"12.13.2004", DayFirst(), 0},      {"12.1a.2004", DayFirst(), 0},
      {"12.10.2004 ", DayFirst(), 0},     {"1 .10.2004", DayFirst(), 0},
      {"12..0.2004", DayFirst(), 0},      {"12/31/1999", MonthFirst(), 1},
      {"31/12/1999", MonthFirst(), 0},    {"02/29/1996", MonthFirst(), 1},
      {"12 31 1999", MonthFirst(' '), 1}, {"", DayFirst(), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(DATESTRINGISVALID(c.text, c.format), c.valid) << c.text;
  EXPECT_EQ(DATESTRINGISVALID(nullptr, DayFirst()), 0);
}

TEST(KitDate, DateRecordValidity) {
  // Records allow a wider range of years than text does: 0 and 9999 pass here, though "01.01.0000"
  // and "15.10.2100" are refused as text.
  struct Case {
    KitDate d;
    int valid;
  } cases[] = {
      {{31, 4, 2000}, 0}, {{30, 4, 2000}, 1},  {{29, 2, 1900}, 0}, {{29, 2, 2000}, 1},
      {{1, 1, 0}, 1},     {{1, 1, -1}, 0},     {{1, 0, 2000}, 0},  {{1, 13, 2000}, 0},
      {{0, 1, 2000}, 0},  {{31, 12, 9999}, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DATEINTISVALID(c.d), c.valid) << c.d.Day << "." << c.d.Month << "." << c.d.Year;
}

TEST(KitDate, DateTextRoundTripInBothOrders) {
  // The fifth of July is a valid date with day and month swapped too, so only comparing the fields
  // after reading back shows a mixed-up order.
  struct Case {
    KitDate d;
    KitDateFormat format;
    const char* text;
  } cases[] = {
      {{5, 7, 1975}, DayFirst(), "05.07.1975"},
      {{5, 7, 1975}, MonthFirst(), "07/05/1975"},
      {{31, 12, 2099}, DayFirst('-'), "31-12-2099"},
      {{1, 1, 1000}, MonthFirst('.'), "01.01.1000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DATEDMYTOSTRING(c.d, c.format), c.text);
    KitDate back = DATESTRINGTODMY(c.text, c.format);
    EXPECT_EQ(back.Day, c.d.Day) << c.text;
    EXPECT_EQ(back.Month, c.d.Month) << c.text;
    EXPECT_EQ(back.Year, c.d.Year) << c.text;
  }
  // Years below 1000 are written with leading zeros and read back as they were.
  for (const KitDate d : {KitDate{1, 2, 50}, KitDate{2, 4, 747}, KitDate{1, 1, 1}}) {
    const std::string text = DATEDMYTOSTRING(d, DayFirst());
    // Ten characters means the year was padded to four digits: 50 becomes "01.02.0050". Without
    // the padding the validity check would refuse the text, as it does "15.10.82".
    EXPECT_EQ(text.size(), 10u) << text;
    EXPECT_EQ(DATESTRINGISVALID(text.c_str(), DayFirst()), 1) << text;
    EXPECT_EQ(DATESTRINGTODMY(text.c_str(), DayFirst()).Year, d.Year) << text;
  }
  EXPECT_EQ(DATEDMYTOSTRING({2, 4, 747}, DayFirst()), "02.04.0747");
}

TEST(KitDate, DateTextReadsFixedPositionsWithoutValidation) {
  // The day is read at offset 0, the month at 3 and the year from 6 to the end, so a five-digit
  // year comes through whole. No range is checked; callers that need a real date have to ask
  // DATESTRINGISVALID first.
  KitDate d = DATESTRINGTODMY("99.88.12345", DayFirst());
  EXPECT_EQ(d.Day, 99);
  EXPECT_EQ(d.Month, 88);
  EXPECT_EQ(d.Year, 12345);
  // Fields beyond the end of the text read as 0.
  d = DATESTRINGTODMY("12", DayFirst());
  EXPECT_EQ(d.Day, 12);
  EXPECT_EQ(d.Month, 0);
  EXPECT_EQ(d.Year, 0);
  d = DATESTRINGTODMY("ab.cd.efgh", DayFirst());
  EXPECT_EQ(d.Day + d.Month + d.Year, 0);
  // A year too large for 16 bits stops at 32767 instead of wrapping round to some other number.
  d = DATESTRINGTODMY("01.01.99999999", DayFirst());
  EXPECT_EQ(d.Year, 32767);
}

TEST(KitDate, CurrentDateIsTodayInTheFormat) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  // tm_mon counts from 0 and tm_year from 1900, hence the two additions.
  KitDate today{static_cast<std::int16_t>(tm.tm_mday), static_cast<std::int16_t>(tm.tm_mon + 1),
                static_cast<std::int16_t>(tm.tm_year + 1900)};
  std::string text = DATEGETCURRENTDATE(DayFirst());
  // Around midnight the clock may move on between the two readings.
  if (text != DATEDMYTOSTRING(today, DayFirst())) {
    // One more reading is enough: the text was made between the two, moments apart, so its day is
    // that of the first or of the second. If the first falls at 23:59:59 and the text just after
    // midnight, the second gives the new day.
    std::time_t later = std::time(nullptr);
    localtime_r(&later, &tm);
    today = {static_cast<std::int16_t>(tm.tm_mday), static_cast<std::int16_t>(tm.tm_mon + 1),
             static_cast<std::int16_t>(tm.tm_year + 1900)};
  }
  EXPECT_EQ(text, DATEDMYTOSTRING(today, DayFirst()));
  EXPECT_EQ(DATESTRINGISVALID(text.c_str(), DayFirst()), 1);
}

TEST(KitTime, TimeTexts) {
  KitTimeFormat f{1, 0, '.', 1};
  // Valid text is two digits, the separator and two digits, from "00.00" to "23.59"; "24.00" is
  // not taken as midnight.
  struct Case {
    const char* text;
    int valid;
  } cases[] = {
      {"07.30", 1}, {"7.30", 0},  {"24.00", 0},  {"07.60", 0}, {"23.59", 1},
      {"00.00", 1}, {"07:30", 0}, {"07.30 ", 0}, {"0a.30", 0}, {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(TIMESTRINGISVALID(c.text, f), c.valid) << c.text;

  KitTime t = TIMESTRINGTOHMS("07.30", f);
  EXPECT_EQ(t.Hours, 7);
  EXPECT_EQ(t.Minutes, 30);
  EXPECT_EQ(t.Seconds, 0);
  // A field with only one digit reads as 0, not as that digit: "1" gives hour 0, and "12.3" gives
  // hour 12 and minute 0.
  t = TIMESTRINGTOHMS("1", f);
  EXPECT_EQ(t.Hours, 0);
  t = TIMESTRINGTOHMS("12.3", f);
  EXPECT_EQ(t.Hours, 12);
  EXPECT_EQ(t.Minutes, 0);
  EXPECT_EQ(TIMEHMSTOSTRING({7, 5, 0}, f), "07.05");
  EXPECT_EQ(TIMEHMSTOSTRING({23, 59, 0}, KitTimeFormat{1, 0, ':', 1}), "23:59");
}

TEST(IntlDefault, PlainLocaleKeepsTheFallback) {
  // LC_ALL overrides LANG and the other LC_ variables, so the result does not depend on the locale
  // of the machine running the test.
  setenv("LC_ALL", "C", 1);
  EXPECT_EQ(IntlDefault("sDate", "."), ".");
  EXPECT_EQ(IntlDefault("sShortDate", "d.MM.yy"), "d.MM.yy");
  EXPECT_EQ(IntlDefault("sTime", "."), ".");
  setenv("LC_ALL", "POSIX", 1);
  EXPECT_EQ(IntlDefault("sShortDate", "d.MM.yy"), "d.MM.yy");
  // A locale the machine lacks also keeps the fallback.
  setenv("LC_ALL", "xx_NOWHERE.UTF-8", 1);
  EXPECT_EQ(IntlDefault("sShortDate", "d.MM.yy"), "d.MM.yy");
  EXPECT_EQ(IntlDefault("sOther", "z"), "z");
}

TEST(IntlDefault, LocalePicturesGiveSeparatorsAndOrder) {
  // The separator is the character that follows a conversion. The year goes last whatever its
  // place in the picture, and is written with four digits even for %y; only the order of day and
  // month is taken over, so "%Y-%m-%d" gives "MM-dd-yyyy". The fallback "?" appears in no expected
  // value: where letters or UTF-8 bytes follow the conversions, dates get "." and times ":".
  struct Case {
    const char* datePicture;
    const char* timePicture;
    const char* sDate;
    const char* sShortDate;
    const char* sTime;
  } cases[] = {
      {"%d.%m.%Y", "%T", ".", "dd.MM.yyyy", ":"},        // German
      {"%m/%d/%Y", "%r", "/", "MM/dd/yyyy", ":"},        // American
      {"%d/%m/%y", "%H:%M:%S", "/", "dd/MM/yyyy", ":"},  // British
      {"%Y-%m-%d", "%H.%M.%S", "-", "MM-dd-yyyy", "."},  // year first: month before day
      {"%e. %B %Y", "%H:%M", ".", "dd.MM.yyyy", ":"},
      {"%d %b %Y", "%H h %M", " ", "dd MM yyyy", " "},
      // Japanese: the first character after a conversion is a UTF-8 character,
      // whose first byte is no separator.
      {"%Y\xE5\xB9\xB4%m\xE6\x9C\x88%d\xE6\x97\xA5", "%H\xE6\x99\x82%M\xE5\x88\x86", ".",
       "MM.dd.yyyy", ":"},
      {"%dT%mT%Y", "%Hh%M", ".", "dd.MM.yyyy", ":"},  // letters are no separators either
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IntlDefaultFor("sDate", c.datePicture, c.timePicture, "?"), c.sDate) << c.datePicture;
    EXPECT_EQ(IntlDefaultFor("sShortDate", c.datePicture, c.timePicture, "?"), c.sShortDate)
        << c.datePicture;
    EXPECT_EQ(IntlDefaultFor("sTime", c.datePicture, c.timePicture, "?"), c.sTime) << c.timePicture;
  }
  // With no picture at all there is no order to take, so the caller's fallback comes back
  // unchanged.
  EXPECT_EQ(IntlDefaultFor("sShortDate", "", "", "d.MM.yy"), "d.MM.yy");
}
