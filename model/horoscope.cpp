/*
 * Computes a chart in one pass through the longer constructor. Clock time becomes universal time
 * and a Julian day, and the planet library's text reply for that day is parsed into longitudes and
 * speeds. Local mean time then gives the sidereal time, from which the house cusps follow. A
 * failed planet call does not stop the pass: its reason goes into Error, so callers must check
 * Valid() before using the positions.
 */
#include "model/horoscope.h"

#include "model/conversions.h"
#include "model/planetlibrary.h"
#include "model/settings.h"

#include <cmath>
#include <vector>

namespace model {
namespace {

constexpr int HeaderFields = 6;

// The comma-separated fields of a reply; an empty reply has none.
std::vector<std::string> SplitFields(std::string_view reply) {
  std::vector<std::string> fields;
  if (reply.empty()) return fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = reply.find(',', start);
    // substr cuts an oversized count at the end of the text, so the last field needs no special
    // case when comma is npos. "1,,2" gives three fields, the middle one empty.
    fields.emplace_back(reply.substr(start, comma - start));
    if (comma == std::string_view::npos) return fields;
    start = comma + 1;
  }
}

// Stored as the 6-byte real of the data set.
long double R6(long double x) { return RoundToReal6(static_cast<double>(x)); }

// trunc rounds towards zero, hence the shift for negative x: -0.5 becomes trunc(-1.5) = -1. A
// negative whole number also moves down, -2 giving -3.
long double FloorR6(long double x) { return x >= 0 ? std::trunc(x) : std::trunc(x - 1); }

}  // namespace

centisec ReduceToCircle(centisec v) {
  v %= FullCircle;
  // The remainder keeps the sign of v, so -1 stays -1 after the modulo and becomes 129599999 here.
  return v < 0 ? v + FullCircle : v;
}

std::string ParsePlanetReply(std::int16_t rc, std::string_view reply, PlanetList& list) {
  if (rc != 0) return reply.empty() ? std::string("planet calculation failed") : std::string(reply);
  const std::vector<std::string> fields = SplitFields(reply);
  // At least 6 + 2 * 12 = 30 fields are needed before any is indexed; further ones are ignored.
  if (fields.size() < HeaderFields + 2 * HoroscopePlanets) return "planet list cut short";
  PlanetList parsed;
  for (int p = 0; p < HoroscopePlanets; ++p) {
    parsed.Lon[p] = ReduceToCircle(StrToLong(fields[HeaderFields + p].c_str()));
    parsed.Speed[p] = StrToLong(fields[HeaderFields + HoroscopePlanets + p].c_str());
  }
  list = parsed;
  return {};
}

double UniversalHour(const PackedTime& time, std::uint8_t timeKind, double meridian) {
  std::int32_t minutes =
      (time.HourTens * 10 + time.HourUnits) * 60 + time.MinuteTens * 10 + time.MinuteUnits;
  if (timeKind == TimeSummer)
    minutes -= 60;
  else if (timeKind == TimeWar)
    minutes -= 120;
  // Summer time 00:30 at meridian 15 gives 30 - 60 - 60 = -90 minutes, that is -1.5 hours: the
  // previous day is expressed by a negative hour, not by changing the date.
  if (timeKind != TimeGmt) minutes -= static_cast<std::int32_t>(RoundHalfEven(meridian * 4.0L));
  return minutes / 60.0;
}

double FloorReal(double x) { return static_cast<double>(FloorR6(x)); }

Real6 SiderealTime(const PackedDate& date, Real6 hour, Real6 longitude, bool gregorian) {
  // Hours since the previous noon; the day count is taken one day back instead
  // of the date, which steps back correctly in either calendar.
  long double h = static_cast<double>(hour);
  int dayBack = 0;
  // Hour 10 becomes 22 hours after the noon of the day before; hour 15 becomes 3 hours after the
  // noon of the date itself.
  if (h < 12) {
    h = R6(h + 12);
    dayBack = 1;
  } else {
    h = R6(h - 12);
  }
  long double y = date.Year();
  long double m = date.Month;
  // January and February count as months 13 and 14 of the previous year, which puts the leap day
  // at the end of the counted year, where the truncated products below account for it.
  if (m < 3) {
    y -= 1;
    m += 12;
  }
  // Days from the noon of 1949 December 31 to the noon of the date. The
  // Gregorian leap rule enters by the century terms; without it the Julian day
  // is two days further on.
  const long double calendar = gregorian ? std::trunc(y / 400) - std::trunc(y / 100) : -2.0L;
  // Each R6 rounds an intermediate result to the 6-byte format, so joining or reordering these
  // steps can change the last digits.
  long double n = R6((date.Day + 0.5L) + std::trunc(365.25L * y) + std::trunc(30.6001L * (m + 1)) +
                     calendar - 712286.0L - dayBack);
  n = R6(FloorR6(n));
  // Sidereal time at that noon, hours.
  long double t = R6(n * 0.0657098232L + 18.7045576916L);
  t = R6(t - FloorR6(t / 24) * 24);
  const long double lon = static_cast<double>(longitude);
  // The longitude enters as hours: 15 degrees east is 15 * 4 / 60 = 1 hour. Its term is
  // subtracted, as local noon in the east comes before noon at Greenwich.
  long double lst =
      R6(t - (lon * 4.0L / 60.0L) * 0.065555555555555L / 24 + h * 0.065555555555555L / 24);
  lst = R6(lst + h);
  // One subtraction is enough as long as the sum stays below 48.
  if (lst > 24) lst = R6(lst - 24);
  if (lst == 24) return 23.99;
  if (lst == 12) return 12.01;
  if (lst == 0) return 0.01;
  return static_cast<double>(lst);
}

// Delegates with the shared library from Zerovez() and the house system that Settings holds at the
// moment of the call.
Horoscope::Horoscope(std::string_view name, std::string_view place, const PackedDate& date,
                     const PackedTime& time, std::uint8_t timeKind, bool gregorian, Real6 meridian,
                     Real6 longitude, Real6 latitude, std::uint8_t orbKind)
    : Horoscope(name, place, date, time, timeKind, gregorian, meridian, longitude, latitude,
                orbKind, Zerovez(), Settings.HouseSystem) {}

Horoscope::Horoscope(std::string_view name, std::string_view place, const PackedDate& date,
                     const PackedTime& time, std::uint8_t timeKind, bool gregorian, Real6 meridian,
                     Real6 longitude, Real6 latitude, std::uint8_t orbKind, PlanetLibrary& library,
                     std::uint8_t houseSystem)
    : Name(name),
      Place(place),
      TimeKind(timeKind),
      Longitude(longitude),
      Latitude(latitude),
      GregFlag(gregorian ? 1 : 0),
      Date(date),
      Time(time),
      HouseSystem(houseSystem),
      OrbKind(orbKind) {
  const auto month = static_cast<std::int16_t>(date.Month);
  const auto day = static_cast<std::int16_t>(date.Day);
  const auto year = static_cast<std::int16_t>(date.Year());

  double hour = UniversalHour(time, timeKind, meridian);
  JdUT = library.Julday(month, day, year, hour, GregFlag);
  // hour changes meaning here, from universal to local mean time. JdUT has to be computed before
  // this line, JdLMT and the sidereal time after it.
  hour = static_cast<double>(longitude) * 4.0 / 60.0 + hour;  // local mean time
  JdLMT = library.Julday(month, day, year, hour, GregFlag);

  std::string reply;
  const std::int16_t rc =
      library.Calcserv(0, JdUT - 2433282.0, HoroscopeCalcFlag, HoroscopePlanetMask, reply);
  PlanetList planets;
  // When parsing fails, planets keeps its zero initial values, so Lon and Speed become all 0 while
  // the cusps below are still computed.
  Error = ParsePlanetReply(rc, reply, planets);
  Lon = planets.Lon;
  Speed = planets.Speed;

  // The qualifier is needed: inside the constructor the plain name means the member, which hides
  // the function.
  SiderealTime = model::SiderealTime(date, hour, longitude, gregorian);
  // Hours become centisec at 15 degrees an hour: 6 hours give 6 * 360000 * 15 = 32400000, or 90
  // degrees.
  const centisec armc = library.D2l(static_cast<double>(SiderealTime) * 360000.0 * 15.0);
  const centisec lat = library.D2l(static_cast<double>(latitude) * 360000.0);
  Houses(armc, lat, HoroscopeObliquity, houseSystem, 2, Cusp);
}

}  // namespace model
