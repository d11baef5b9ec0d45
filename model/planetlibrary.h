// The three calls of the planet library that a horoscope data set makes, behind
// an interface so that tests can feed their own replies.
#pragma once

#include "zerovez/ourdef.h"

#include <cstdint>
#include <string>

namespace model {

class PlanetLibrary {
 public:
  virtual ~PlanetLibrary() = default;

  // Julian day of the date and hour (the hour may lie outside 0..24);
  // gregFlag 1 reads the date in the Gregorian calendar, 0 in the Julian one.
  virtual double Julday(std::int16_t month, std::int16_t day, std::int16_t year, double hour,
                        std::int16_t gregFlag) = 0;

  // The planet list of jdAd (Julian day - 2433282.0) as the library's text reply;
  // 0 for a reply with positions, -1 when reply holds the library's error text.
  virtual std::int16_t Calcserv(std::int16_t id, double jdAd, std::int16_t flag,
                                std::int16_t planets, std::string& reply) = 0;

  // x rounded to the nearest integer, a half away from zero.
  virtual std::int32_t D2l(double x) = 0;
};

// The library itself, libzerovez.so.
PlanetLibrary& Zerovez();

}  // namespace model
