// The data set of a person's birth at a place: the place's dates decide the
// calendar and the zone meridian the birth is read in.
#pragma once

#include "model/horoscope.h"
#include "model/persons.h"
#include "model/places.h"
#include "model/real6.h"

#include <cstdint>
#include <memory>

namespace model {

struct BirthCalendar {
  bool gregorian = false;
  Real6 meridian;  // degrees east
};

// The Gregorian calendar from the place's GregorianSince on, its standard meridian
// from NormalTimeSince on (packed dates compare as strings), else the meridian
// used before it.
BirthCalendar CalendarOfBirth(const PersonRecord& person, const PlaceRecord& place);

// The data set of the person's birth at the place, with the house system of the
// settings; never null, but invalid (with its Error) when it could not be computed.
std::unique_ptr<Horoscope> BirthDataSet(const PersonRecord& person, const PlaceRecord& place,
                                        std::uint8_t orbKind);

}  // namespace model
