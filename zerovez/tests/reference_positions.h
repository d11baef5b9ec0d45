// The reference positions that the accuracy test and the benchmark compare the
// library with, and the library's answers for one moment.
#ifndef ZEROVEZ_TESTS_REFERENCE_POSITIONS_H
#define ZEROVEZ_TESTS_REFERENCE_POSITIONS_H

#include "zerovez/kosmalib.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace reference {

// Bodies 0 to 9 and the mean node (planet 10).
constexpr int body_count = 11;

struct Row {
  double jd;                           // dynamical time
  std::array<double, body_count> lon;  // apparent geocentric longitude, degrees
};

constexpr Row rows[] = {
#include "zerovez/tests/reference_positions.inc"
};

// The span the accuracy targets hold for: 1800 January 1 to 2100 January 1.
constexpr double jd_1800 = 2378496.5;
constexpr double jd_2100 = 2488069.5;

inline const char* const body_names[body_count] = {"Sun",     "Moon",    "Mercury",  "Venus",
                                                   "Mars",    "Jupiter", "Saturn",   "Uranus",
                                                   "Neptune", "Pluto",   "Mean node"};

// The flag of the main program: speed, latitude, both distance blocks, time
// already in ephemeris time.
constexpr INT2 service_flag = 0xF8;
constexpr INT2 service_mask = 0x0FFF;

// Difference a - b of two longitudes in degrees, as arc seconds in [-648000, 648000).
inline double arcsec_gap(double a, double b) {
  double d = std::fmod(a - b, 360.0);
  if (d >= 180.0)
    d -= 360.0;
  else if (d < -180.0)
    d += 360.0;
  return d * 3600.0;
}

// Points the library at an ephemeris directory (kept with a trailing slash).
inline void set_ephemeris_dir(std::string dir) {
  static char path[128];
  if (dir.empty() || dir.back() != '/') dir += '/';
  std::strncpy(path, dir.c_str(), sizeof path - 1);
  SET_EPHE_PATH(path);
}

// Points the library at the ephemeris files of the source tree.
inline void use_source_ephemeris(const std::string& source_dir) {
  set_ephemeris_dir(source_dir + "/zerovez/ephe/");
}

// Longitudes of bodies 0 to 10 in degrees from one CALCSERV reply; false when
// the service fails or the reply cannot be read.
inline bool service_longitudes(double jd, std::array<double, body_count>& lon) {
  char reply[1024];
  if (CALCSERV(1, jd - JdAdOffset, service_flag, service_mask, reply) != 0) return false;
  // Fields 0 to 5 are the header; the longitudes in centiseconds follow.
  const char* p = reply;
  const char* const end = reply + std::strlen(reply);
  for (int field = 0; field < 6 + body_count; ++field) {
    if (field >= 6) {
      long cs = 0;
      if (std::from_chars(p, end, cs).ec != std::errc()) return false;
      lon[static_cast<size_t>(field - 6)] = static_cast<double>(cs) / 360000.0;
    }
    p = static_cast<const char*>(std::memchr(p, ',', static_cast<size_t>(end - p)));
    if (p == nullptr) return false;
    ++p;
  }
  return true;
}

}  // namespace reference

#endif
