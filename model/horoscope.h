// The horoscope data set of one person and moment: universal and local mean
// time as Julian days, the local sidereal time, the planets' longitudes and daily
// speeds from the planet library, and the house cusps.
#pragma once

#include "model/countedstring.h"
#include "model/houses.h"
#include "model/packeddate.h"
#include "model/real6.h"
#include "zerovez/ourdef.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace model {

class PlanetLibrary;

// TimeKind values: what the clock time of a birth refers to.
constexpr std::uint8_t TimeNormal = 1;
constexpr std::uint8_t TimeSummer = 2;  // one hour ahead
constexpr std::uint8_t TimeWar = 3;     // two hours ahead
constexpr std::uint8_t TimeGmt = 4;     // the clock shows GMT

// OrbKind values: which orb table the aspects of a chart use.
constexpr std::uint8_t OrbNatal = 1;
constexpr std::uint8_t OrbTransit = 2;
constexpr std::uint8_t OrbSynastry = 3;
constexpr std::uint8_t OrbComposite = 4;

constexpr int PlanetCount = 13;  // 0 Sun .. 12 Chiron; entry 12 stays 0
using PlanetArray = std::array<centisec, PlanetCount>;

// What the data set asks the library for: speeds, latitudes, relative and
// absolute distances of planets 0 to 11, at universal time (the library adds
// delta T).
constexpr std::int16_t HoroscopeCalcFlag = 0xF0;
constexpr std::int16_t HoroscopePlanetMask = 0x0FFF;
constexpr int HoroscopePlanets = 12;

// The obliquity the house cusps use, 23.45 degrees.
constexpr centisec HoroscopeObliquity = 8442000;

constexpr centisec FullCircle = 129600000;  // 360 degrees

// v brought into [0, 129600000).
centisec ReduceToCircle(centisec v);

// The longitudes and speeds of a planet-list reply.
struct PlanetList {
  PlanetArray Lon{};    // in [0, 129600000)
  PlanetArray Speed{};  // centisec per day, negative when retrograde
};

// Parses the reply of a planet-list call with the given result code: the six
// header fields are skipped, then 12 longitudes and 12 speeds are read (a token
// that is not a number gives 0, a full circle gives 0). Returns an empty text on
// success, else why the reply holds no positions: the library's own text after a
// failed call, or a note that the reply was cut short. list is untouched then.
std::string ParsePlanetReply(std::int16_t rc, std::string_view reply, PlanetList& list);

// The universal-time hour of a clock time: summer time less one hour, war time
// less two, then, unless the clock shows GMT, less the meridian times 4 minutes
// rounded to whole minutes (a half to even). May lie outside 0..24.
double UniversalHour(const PackedTime& time, std::uint8_t timeKind, double meridian);

// For x >= 0 the integer part of x; for x < 0 the integer part of x - 1.
double FloorReal(double x);

// Local sidereal time in hours for the local-mean-time hour of the date at the
// longitude (degrees east), the date read in the Gregorian calendar when
// gregorian is set, else in the Julian one. The values 24, 12 and 0 come back as
// 23.99, 12.01 and 0.01.
Real6 SiderealTime(const PackedDate& date, Real6 hour, Real6 longitude, bool gregorian = true);

struct Horoscope {
  CountedString<30> Name;
  CountedString<30> Place;
  double JdUT = 0.0;   // Julian day of the moment, universal time
  double JdLMT = 0.0;  // the date with the local-mean-time hour
  std::uint8_t TimeKind = 0;
  Real6 Longitude;            // degrees, east positive
  Real6 Latitude;             // degrees, north positive
  Real6 SiderealTime;         // local sidereal time, hours
  std::int16_t GregFlag = 0;  // 1 Gregorian calendar, 0 Julian
  PackedDate Date;
  PackedTime Time;
  PlanetArray Lon{};
  PlanetArray Speed{};
  // Glyph positions, written by the drawing.
  std::array<std::int32_t, PlanetCount> PlanetX{};
  std::array<std::int32_t, PlanetCount> PlanetY{};
  std::array<std::int32_t, PlanetCount> PlanetRadius{};
  CuspArray Cusp{};              // 1..12 the houses, 13 Ascendant, 14 Midheaven
  std::uint8_t HouseSystem = 0;  // the system Cusp was computed with
  std::uint8_t OrbKind = 0;
  // Empty when the planets were computed; else the reason they were not
  // (the library's text). A data set with a reason must not be drawn or
  // printed: its positions are all 0.
  std::string Error;

  Horoscope() = default;

  // Computes the data set through the planet library with the house system of
  // the settings. meridian is the zone meridian (degrees east) of the clock time.
  Horoscope(std::string_view name, std::string_view place, const PackedDate& date,
            const PackedTime& time, std::uint8_t timeKind, bool gregorian, Real6 meridian,
            Real6 longitude, Real6 latitude, std::uint8_t orbKind);

  // Computes the data set through the library with the house system given.
  // meridian is the zone meridian (degrees east) of the clock time.
  Horoscope(std::string_view name, std::string_view place, const PackedDate& date,
            const PackedTime& time, std::uint8_t timeKind, bool gregorian, Real6 meridian,
            Real6 longitude, Real6 latitude, std::uint8_t orbKind, PlanetLibrary& library,
            std::uint8_t houseSystem);

  bool Valid() const { return Error.empty(); }
};

}  // namespace model
