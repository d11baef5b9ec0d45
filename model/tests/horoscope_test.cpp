// The horoscope data set on replies fed through a stand-in planet library:
// clock time to universal time, the calls it makes, the parsing of good, failed
// and cut-off replies, and the local sidereal time in both calendars.
#include "model/charthelpers.h"
#include "model/horoscope.h"
#include "model/planetlibrary.h"
#include "model/real6.h"
#include "model/utilities.h"
#include "zerovez/kosmalib.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace model {
namespace {

// Answers the planet-list call with a reply of the test's choosing and records
// every call; Julian days and rounding are the library's own.
class FakeLibrary : public PlanetLibrary {
 public:
  // Arguments are widened to int as they are stored, so the tests can compare them with plain
  // numbers.
  struct JuldayCall {
    int month, day, year;
    double hour;
    int greg;
  };
  // Calls are kept in the order they arrive: the constructor asks for the universal time first
  // (index 0) and the local mean time second (index 1).
  std::vector<JuldayCall> juldays;
  std::int16_t rc = 0;
  std::string reply;
  double calcJdAd = 0;
  // The start value -1 is no flag the tests expect, so a call that did not happen can't pass for
  // one with flag 0.
  int calcFlag = -1, calcPlanets = -1, calcCount = 0;

  // Records the arguments before handing them to the real JULDAY, so JdUT and JdLMT in the data
  // set are true Julian days and can be checked as numbers.
  double Julday(std::int16_t month, std::int16_t day, std::int16_t year, double hour,
                std::int16_t gregFlag) override {
    juldays.push_back({month, day, year, hour, gregFlag});
    return JULDAY(month, day, year, hour, gregFlag);
  }
  // The same reply and return code are given whatever moment is asked for; a test must set both
  // before it builds a Horoscope, because the constructor makes the call.
  std::int16_t Calcserv(std::int16_t, double jdAd, std::int16_t flag, std::int16_t planets,
                        std::string& out) override {
    calcJdAd = jdAd;
    calcFlag = flag;
    calcPlanets = planets;
    ++calcCount;
    out = reply;
    return rc;
  }
  std::int32_t D2l(double x) override { return D2L(x); }
};

// A reply of the library's layout: 6 header fields, then blocks of 12 values.
std::string MakeReply(const std::string& header, const std::vector<long>& lon,
                      const std::vector<long>& speed, int extraBlocks = 3) {
  // The header carries no trailing comma, since each value brings its own in front. With the
  // default three extra blocks a reply has 6 + 12 + 12 + 36 = 66 fields.
  std::string s = header;
  for (long v : lon) s.append(",").append(std::to_string(v));
  for (long v : speed) s.append(",").append(std::to_string(v));
  for (int b = 0; b < extraBlocks; ++b)
    for (int p = 0; p < 12; ++p) s += ",7";
  return s;
}

// Hundredths of an arc second, 360000 to the degree: 120000000 is 333.33 degrees. Each value is
// below the full circle of 129600000, so parsing must return it unchanged.
const std::vector<long> Lons = {1000,     20000000, 30000000, 40000000,  50000000,  60000000,
                                70000000, 80000000, 90000000, 100000000, 110000000, 120000000};
// Positive and negative speeds are mixed, so a parser that drops the minus sign is caught.
const std::vector<long> Speeds = {360000, 4700000, -50000, 40000, 20000, 1000,
                                  -500,   300,     200,    -100,  -1906, -2000};
// Exactly six fields. 240 and 4095 are the same numbers as the 0xF0 and 0x0FFF that the data set
// passes in its call.
const std::string Header = "0,12345.00000000,240,4095,8438000,-1200";

// The defaults describe 14:30 normal time at meridian 15, which is 13:30 universal time. The house
// system is fixed to Placidus here; tests that need another one call the constructor themselves.
Horoscope Build(FakeLibrary& lib, PackedDate date = MakePackedDate(1990, 7, 15),
                PackedTime time = MakePackedTime(14, 30), std::uint8_t kind = TimeNormal,
                bool gregorian = true, double meridian = 15.0, double longitude = 8.5,
                double latitude = 47.25) {
  return Horoscope("Anna", "Zurich", date, time, kind, gregorian, meridian, longitude, latitude,
                   OrbNatal, lib, HousePlacidus);
}

TEST(HoroscopeReply, GoodReplyGivesTwelveLongitudesAndSpeeds) {
  FakeLibrary lib;
  lib.reply = MakeReply(Header, Lons, Speeds);
  const Horoscope h = Build(lib);
  ASSERT_TRUE(h.Valid()) << h.Error;
  for (int p = 0; p < 12; ++p) {
    EXPECT_EQ(h.Lon[p], Lons[p]) << p;
    EXPECT_EQ(h.Speed[p], Speeds[p]) << p;
  }
  // The reply fills indexes 0 to 11. Reading one value too many would leave 360000, the first
  // speed, in Lon[12] and the filler 7 in Speed[12].
  EXPECT_EQ(h.Lon[12], 0);
  EXPECT_EQ(h.Speed[12], 0);
}

TEST(HoroscopeReply, HeaderFieldsAreSkippedUnread) {
  PlanetList a, b;
  ASSERT_EQ(ParsePlanetReply(0, MakeReply(Header, Lons, Speeds), a), "");
  // The two commas in a row enclose an empty field that still counts as one of the six. If it were
  // dropped, the values would move up by one place. 99999999999 does not fit 32 bits and must not
  // be converted.
  ASSERT_EQ(ParsePlanetReply(0, MakeReply("x,,y,z,-,99999999999", Lons, Speeds), b), "");
  EXPECT_EQ(a.Lon, b.Lon);
  EXPECT_EQ(a.Speed, b.Speed);
}

TEST(HoroscopeReply, FullCircleIsReducedToZero) {
  std::vector<long> lon = Lons;
  // 129600000 is 360 times 360000. Left as it is, it would divide into sign 12, one past the last
  // sign 11; reduced to 0 it falls into sign 0.
  lon[1] = 129600000;
  PlanetList list;
  ASSERT_EQ(ParsePlanetReply(0, MakeReply(Header, lon, Speeds), list), "");
  EXPECT_EQ(list.Lon[1], 0);
  EXPECT_EQ(SignOfLongitude(list.Lon[1]), 0);
}

TEST(HoroscopeReply, TokenThatIsNoNumberGivesZero) {
  std::string reply = Header + ",abc";
  // Together with "abc" this makes the 24 values the parser needs. The bad token is no failure: it
  // keeps its place as 0, so the next value is still the 5 at index 1.
  for (int i = 1; i < 24; ++i) reply += ",5";
  PlanetList list;
  ASSERT_EQ(ParsePlanetReply(0, reply, list), "");
  EXPECT_EQ(list.Lon[0], 0);
  EXPECT_EQ(list.Lon[1], 5);
}

TEST(HoroscopeReply, ErrorReplyMakesAnInvalidDataSetWithTheLibraryText) {
  FakeLibrary lib;
  lib.rc = -1;
  // With a failing return code the reply is not parsed as numbers but becomes the error text, word
  // for word.
  lib.reply = "error at planet 5";
  const Horoscope h = Build(lib);
  EXPECT_FALSE(h.Valid());
  EXPECT_EQ(h.Error, "error at planet 5");
  for (int p = 0; p < PlanetCount; ++p) {
    EXPECT_EQ(h.Lon[p], 0);
    EXPECT_EQ(h.Speed[p], 0);
  }
}

TEST(HoroscopeReply, CutOffReplyMakesAnInvalidDataSet) {
  // 6 header fields and 24 values are needed; the later blocks are not read.
  const std::string full = MakeReply(Header, Lons, Speeds, 0);
  PlanetList list;
  EXPECT_EQ(ParsePlanetReply(0, full, list), "");

  // Cutting at the last comma removes one value, leaving 6 header fields and 23 of the 24 values.
  const std::string cut = full.substr(0, full.rfind(','));
  PlanetList untouched;
  // The 42 shows that a failed parse leaves the caller's list as it was, although 23 good values
  // came before the gap.
  untouched.Lon[0] = 42;
  EXPECT_NE(ParsePlanetReply(0, cut, untouched), "");
  EXPECT_EQ(untouched.Lon[0], 42);

  FakeLibrary lib;
  // The return code is still 0 here, so it is the missing values alone that make the data set
  // invalid. Lon[0] stays 0 even though a 1000 was there to be read.
  lib.reply = Header + ",1000,2000";
  const Horoscope h = Build(lib);
  EXPECT_FALSE(h.Valid());
  EXPECT_EQ(h.Lon[0], 0);

  lib.reply = "";
  EXPECT_FALSE(Build(lib).Valid());
}

TEST(HoroscopeTime, ClockTimeBecomesUniversalTime) {
  struct Row {
    int hour, minute;
    std::uint8_t kind;
    double meridian, expected;
  };
  // The meridian takes off 4 minutes a degree, summer time 60 minutes more and war time 120; the
  // GMT kind ignores the meridian. The result is not wrapped into one day: 0:10 summer time gives
  // 10 - 60 - 60 = -110 minutes, and 23:59 at -75 degrees gives 1439 + 300 = 1739 minutes, almost
  // 29 hours.
  const Row rows[] = {
      {14, 30, TimeNormal, 15.0, 13.5},
      {14, 30, TimeSummer, 15.0, 12.5},
      {14, 30, TimeWar, 15.0, 11.5},
      {14, 30, TimeGmt, 15.0, 14.5},
      {0, 10, TimeSummer, 15.0, -110 / 60.0},
      {14, 30, TimeNormal, 7.125, (870 - 28) / 60.0},  // 28.5 minutes to the even 28
      {14, 30, TimeNormal, 7.375, (870 - 30) / 60.0},  // 29.5 minutes to the even 30
      {23, 59, TimeNormal, -75.0, (1439 + 300) / 60.0},
  };
  for (const Row& r : rows)
    EXPECT_DOUBLE_EQ(UniversalHour(MakePackedTime(r.hour, r.minute), r.kind, r.meridian),
                     r.expected)
        << r.hour << ":" << r.minute << " kind " << int(r.kind) << " at " << r.meridian;
}

TEST(HoroscopeTime, JulianDaysAndPlanetCallOfTheMoment) {
  FakeLibrary lib;
  lib.reply = MakeReply(Header, Lons, Speeds);
  // 00:10 summer time at meridian 15 is 22:10 UT of the day before.
  const Horoscope h =
      Build(lib, MakePackedDate(1990, 7, 15), MakePackedTime(0, 10), TimeSummer, true, 15.0, 8.5);
  // Must stop the test on failure, since both entries are indexed below.
  ASSERT_EQ(lib.juldays.size(), 2u);
  EXPECT_EQ(lib.juldays[0].month, 7);
  EXPECT_EQ(lib.juldays[0].day, 15);
  EXPECT_EQ(lib.juldays[0].year, 1990);
  EXPECT_EQ(lib.juldays[0].greg, 1);
  // The call above kept the clock date, 15 July, with an hour of -110/60. The Julian day must
  // still be that of 14 July 22:10, so the negative hour is carried by the day arithmetic and not
  // by changing the date.
  EXPECT_NEAR(h.JdUT, JULDAY(7, 14, 1990, 22 + 10 / 60.0, 1), 1e-9);
  // Local mean time: 8.5 degrees east are 34 minutes later.
  EXPECT_NEAR(lib.juldays[1].hour, -110 / 60.0 + 34 / 60.0, 1e-12);
  // 8.5 degrees times 4 minutes are 34 minutes, here as a fraction of the 1440 minutes in a day.
  EXPECT_NEAR(h.JdLMT - h.JdUT, 34 / 1440.0, 1e-9);

  EXPECT_EQ(lib.calcCount, 1);
  // Universal time: the library adds delta T (no CALC_ET).
  EXPECT_EQ(lib.calcFlag, 0xF0);
  EXPECT_EQ(lib.calcPlanets, 0x0FFF);
  // The planet call gets the day number less a fixed offset, while JdUT keeps the full Julian day.
  EXPECT_DOUBLE_EQ(lib.calcJdAd, h.JdUT - 2433282.0);

  EXPECT_EQ(h.Name.Str(), "Anna");
  EXPECT_EQ(h.Place.Str(), "Zurich");
  EXPECT_EQ(h.TimeKind, TimeSummer);
  EXPECT_EQ(h.OrbKind, OrbNatal);
  EXPECT_EQ(h.GregFlag, 1);
  // The data set keeps the date and time as entered, not the universal 14 July 22:10 worked out
  // from them.
  EXPECT_EQ(h.Date, MakePackedDate(1990, 7, 15));
  EXPECT_EQ(h.Time, MakePackedTime(0, 10));
}

TEST(HoroscopeTime, NamesAreCutToThirtyCharacters) {
  FakeLibrary lib;
  lib.reply = MakeReply(Header, Lons, Speeds);
  const std::string longName(40, 'x');
  const Horoscope h("", longName, MakePackedDate(2000, 1, 1), MakePackedTime(12, 0), TimeGmt, true,
                    0.0, 0.0, 0.0, OrbTransit, lib, HouseEqual);
  EXPECT_EQ(h.Place.Str(), std::string(30, 'x'));
  EXPECT_EQ(h.Name.Str(), "");
}

TEST(HoroscopeTime, FloorRealRoundsTowardMinusInfinityExceptAtNegativeIntegers) {
  struct Row {
    double x, expected;
  };
  // For x < 0 the integer part of x - 1: a negative whole number goes one lower.
  const Row rows[] = {{2.7, 2.0}, {2.0, 2.0}, {0.0, 0.0}, {-0.5, -1.0}, {-2.7, -3.0}, {-2.0, -3.0}};
  for (const Row& r : rows) EXPECT_EQ(FloorReal(r.x), r.expected) << r.x;
}

// The sidereal time as first written, for Gregorian dates only: the date itself
// stepped back one day through the day numbers.
double SiderealTimeByDayNumbers(PackedDate date, double hour, double longitude) {
  // Intermediate results are rounded to the 6-byte real at fixed points, with long double in
  // between. The tests compare for exact equality, so moving or dropping one rounding changes the
  // last bits and breaks them.
  auto r6 = [](long double x) -> long double { return RoundToReal6(static_cast<double>(x)); };
  auto floorR = [](long double x) { return x >= 0 ? std::trunc(x) : std::trunc(x - 1); };
  long double h = RoundToReal6(hour);
  // Afterwards h counts from a noon: 3:00 becomes 15 hours after the previous day's noon, 17:45
  // becomes 5.75 after the same day's. An hour of -3.25 becomes 8.75 after the previous noon, so
  // one step back is enough for it too.
  if (h < 12) {
    h = r6(h + 12);
    date = DayNumberToPackedDate(PackedDateToDayNumber(date) - 1);
  } else {
    h = r6(h - 12);
  }
  long double y = date.Year(), m = date.Month;
  // January and February count as months 13 and 14 of the year before, which puts the leap day at
  // the end of the counted year. The term with m + 1 below relies on this.
  if (m < 3) {
    y -= 1;
    m += 12;
  }
  // For 1 January 2000 at noon, y is 1999 and m is 13: 1.5 + 730134 + 428 + 4 - 19 - 712286 =
  // 18262.5. The y / 400 and y / 100 terms are the Gregorian leap rule, so a Julian date would
  // come out wrong here.
  long double n = r6((date.Day + 0.5L) + std::trunc(365.25L * y) + std::trunc(30.6001L * (m + 1)) +
                     std::trunc(y / 400) - std::trunc(y / 100) - 712286.0L);
  // The half day keeps n off the whole numbers, so the extra step down of floorR at negative
  // integers does not arise; dates before 1950 give a negative n.
  n = r6(floorR(n));
  long double t = r6(n * 0.0657098232L + 18.7045576916L);
  // Takes out whole days of 24 hours. For n = 18262 the line above gives about 1218.697, and 50 *
  // 24 less leaves 18.697.
  t = r6(t - floorR(t / 24) * 24);
  const long double lon = RoundToReal6(longitude);
  // The longitude enters just through the small daily gain of sidereal over solar time, so the
  // hour passed in has to be local mean time already.
  long double lst =
      r6(t - (lon * 4.0L / 60.0L) * 0.065555555555555L / 24 + h * 0.065555555555555L / 24);
  lst = r6(lst + h);
  // The comparison is strict, so an exact 24 stays 24. The test of the replaced values below
  // counts on that.
  if (lst > 24) lst = r6(lst - 24);
  return static_cast<double>(lst);
}

TEST(HoroscopeSiderealTime, GregorianDatesKeepTheValuesOfTheDayNumberMethod) {
  const double hours[] = {-3.25, 0.0, 0.5, 11.99, 12.0, 12.01, 17.75, 23.99, 26.5};
  const double longitudes[] = {-122.42, -0.13, 8.54, 151.2};
  const PackedDate dates[] = {
      MakePackedDate(1582, 10, 15), MakePackedDate(1700, 3, 1), MakePackedDate(1800, 1, 1),
      MakePackedDate(1879, 3, 14),  MakePackedDate(1900, 3, 1), MakePackedDate(1944, 6, 6),
      MakePackedDate(1999, 12, 31), MakePackedDate(2000, 1, 1), MakePackedDate(2000, 3, 1),
      MakePackedDate(2024, 2, 29),  MakePackedDate(2100, 3, 1), MakePackedDate(2399, 12, 31),
  };
  // 12 dates, 9 hours and 4 longitudes give 432 moments, each compared to the last bit. A moment
  // that came out at exactly 24, 12 or 0 would not fit here, since SiderealTime replaces those
  // values.
  for (const PackedDate& d : dates)
    for (double h : hours)
      for (double lon : longitudes)
        EXPECT_EQ(static_cast<double>(SiderealTime(d, h, lon, true)),
                  SiderealTimeByDayNumbers(d, h, lon))
            << d.Year() << "-" << int(d.Month) << "-" << int(d.Day) << " " << h << " " << lon;
}

// Moments whose sidereal time comes out exactly 24, 12 or 0 hours (longitudes
// found by bisection on the 6-byte reals): those three values are replaced by
// 23.99, 12.01 and 0.01. A millionth of a degree of longitude off, the time is
// left as it comes.
TEST(HoroscopeSiderealTime, ExactTwentyFourTwelveAndZeroHoursAreMovedOffTheAxes) {
  struct Row {
    PackedDate date;
    double hour, longitude;  // longitude a 6-byte real, written exactly
    double exact, replaced;
  };
  const Row rows[] = {
      {MakePackedDate(2000, 3, 29), 11.5, -0x1.dccf2f9186p+6, 24.0, 23.989999999990687},
      {MakePackedDate(2002, 3, 30), 11.5, 0x1.0b6b3ba3c2p+6, 24.0, 23.989999999990687},
      {MakePackedDate(1991, 3, 30), 23.5, 0x1.fa0629b5b2p+6, 12.0, 12.009999999994761},
      {MakePackedDate(1998, 3, 29), 23.5, -0x1.f1a61ad822p+6, 12.0, 12.009999999994761},
      {MakePackedDate(2013, 3, 22), 12.01, 0x1.b9cb29c57ep+6, 0.0, 0.010000000000005116},
      {MakePackedDate(2000, 3, 30), -12.5, -0x1.d96bafa02ap+6, 0.0, 0.010000000000005116},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.date.Year() << "-" << int(r.date.Month) << "-"
                                    << int(r.date.Day) << " " << r.hour << " " << r.longitude);
    // These two checks prove the row's premise: the longitude survives the 6-byte rounding, and
    // the plain formula really lands on the exact value. Without them the replacement could go
    // untested.
    ASSERT_EQ(RoundToReal6(r.longitude), r.longitude);
    ASSERT_EQ(SiderealTimeByDayNumbers(r.date, r.hour, r.longitude), r.exact);
    const Real6 lst = SiderealTime(r.date, r.hour, r.longitude, true);
    EXPECT_EQ(static_cast<double>(lst), r.replaced);
    EXPECT_EQ(lst.Bytes, Real6(r.replaced).Bytes);
    // A millionth of a degree moves the result by about 1.8e-10 hours, some six steps of a 6-byte
    // real near 24, so the neighbours must differ from the exact value.
    for (double off : {-1e-6, 1e-6}) {
      const double lon = RoundToReal6(r.longitude + off);
      const double near = static_cast<double>(SiderealTime(r.date, r.hour, lon, true));
      EXPECT_EQ(near, SiderealTimeByDayNumbers(r.date, r.hour, lon)) << off;
      EXPECT_NE(near, r.exact) << off;
      EXPECT_NE(near, r.replaced) << off;
    }
  }
  // Ties the long decimals in the rows to their source: they are what 23.99, 12.01 and 0.01 become
  // as 6-byte reals.
  EXPECT_EQ(static_cast<double>(Real6(23.99)), 23.989999999990687);
  EXPECT_EQ(static_cast<double>(Real6(12.01)), 12.009999999994761);
  EXPECT_EQ(static_cast<double>(Real6(0.01)), 0.010000000000005116);
}

TEST(HoroscopeSiderealTime, RunsOnSteadilyAcrossNoonMidnightAndTheDateLine) {
  // A sidereal day is 1.0027 solar ones; the step back before noon and hours
  // outside 0..24 carried into the next or previous day keep the time steady.
  auto lst = [](PackedDate d, double hour, bool greg) {
    return static_cast<double>(SiderealTime(d, hour, 8.5, greg));
  };
  // Undoes the wrap at 24 hours: from 23.9 to 0.3 the plain difference is -23.6, which becomes
  // 0.4.
  auto apart = [](double later, double earlier) {
    double d = later - earlier;
    return d < -12 ? d + 24 : d;
  };
  const double sidereal = 0.0657098232 / 24 + 1;
  const double tolerance = 2e-4;  // hours; the simplified rate
  for (bool greg : {true, false}) {
    const PackedDate d = MakePackedDate(1900, 2, 28);
    // 28 February 1900 is followed by 1 March in the Gregorian calendar and by
    // 29 February in the Julian one.
    const PackedDate next = greg ? MakePackedDate(1900, 3, 1) : MakePackedDate(1900, 2, 29);
    // 11.99 still uses the previous noon and 12.0 the new one, so a wrong step back would show
    // here as a jump.
    EXPECT_NEAR(apart(lst(d, 12.0, greg), lst(d, 11.99, greg)), 0.01 * sidereal, tolerance);
    EXPECT_NEAR(apart(lst(d, 6.0, greg), lst(d, 5.0, greg)), sidereal, tolerance);
    // 24:30 of one day is 0:30 of the next, and below, -1:00 is 23:00 of the day before; both ways
    // of writing a moment must agree within 0.72 seconds.
    EXPECT_NEAR(apart(lst(next, 0.5, greg), lst(d, 24.5, greg)), 0.0, tolerance);
    EXPECT_NEAR(apart(lst(d, -1.0, greg), lst(MakePackedDate(1900, 2, 27), 23.0, greg)), 0.0,
                tolerance);
  }
}

TEST(HoroscopeSiderealTime, JulianDateGivesTheTimeOfItsGregorianEquivalent) {
  struct Row {
    PackedDate julian, gregorian;
  };
  // Julian 29 February 1900 has no Gregorian twin of the same number: a morning
  // of 1 March steps back onto it.
  const Row rows[] = {
      {MakePackedDate(1582, 10, 4), MakePackedDate(1582, 10, 14)},
      {MakePackedDate(1700, 3, 1), MakePackedDate(1700, 3, 12)},
      {MakePackedDate(1752, 9, 2), MakePackedDate(1752, 9, 13)},
      {MakePackedDate(1900, 3, 1), MakePackedDate(1900, 3, 14)},
      {MakePackedDate(1918, 1, 31), MakePackedDate(1918, 2, 13)},
  };
  // Exact equality is possible because both dates lead to the same day number. The hours before
  // noon also test the step back: 1 March 1700 goes to the Julian 29 February, the Gregorian 12
  // March to 11 March.
  for (const Row& r : rows)
    for (double h : {3.0, 9.02, 11.99, 12.0, 20.5})
      EXPECT_EQ(static_cast<double>(SiderealTime(r.julian, h, 30.335, false)),
                static_cast<double>(SiderealTime(r.gregorian, h, 30.335, true)))
          << r.julian.Year() << "-" << int(r.julian.Month) << "-" << int(r.julian.Day) << " " << h;
}

TEST(HoroscopeSiderealTime, DataSetUsesItsCalendarForTheHouses) {
  FakeLibrary lib;
  lib.reply = MakeReply(Header, Lons, Speeds);
  const Horoscope julian = Build(lib, MakePackedDate(1900, 3, 1), MakePackedTime(9, 0), TimeNormal,
                                 false, 30.0, 30.335, 59.934);
  const Horoscope gregorian = Build(lib, MakePackedDate(1900, 3, 14), MakePackedTime(9, 0),
                                    TimeNormal, true, 30.0, 30.335, 59.934);
  EXPECT_EQ(julian.GregFlag, 0);
  EXPECT_NEAR(julian.JdUT, gregorian.JdUT, 1e-9);
  EXPECT_EQ(static_cast<double>(julian.SiderealTime), static_cast<double>(gregorian.SiderealTime));
  // The cusps follow from sidereal time, latitude and obliquity, so equal moments and places give
  // the same array, element by element.
  EXPECT_EQ(julian.Cusp, gregorian.Cusp);
}

TEST(HoroscopeHouses, DataSetKeepsTheSystemItsCuspsWereComputedWith) {
  FakeLibrary lib;
  lib.reply = MakeReply(Header, Lons, Speeds);
  for (std::uint8_t system : {HousePlacidus, HouseKoch, HouseEqual}) {
    const Horoscope h("Anna", "Zurich", MakePackedDate(1990, 7, 15), MakePackedTime(14, 30),
                      TimeNormal, true, 15.0, 8.5, 47.25, OrbNatal, lib, system);
    EXPECT_EQ(h.HouseSystem, system);
  }
}

}  // namespace
}  // namespace model
