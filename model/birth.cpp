/*
 * Combines a person record and a place record into a computed chart, with CalendarOfBirth settling
 * the calendar and meridian before BirthDataSet hands them to the Horoscope constructor.
 */
#include "model/birth.h"

namespace model {

BirthCalendar CalendarOfBirth(const PersonRecord& person, const PlaceRecord& place) {
  BirthCalendar c;
  // The changeover day itself already counts as Gregorian; NormalTimeSince is inclusive in the
  // same way.
  c.gregorian = person.BirthDate >= place.GregorianSince;
  c.meridian = person.BirthDate >= place.NormalTimeSince ? place.NormMeridian : place.PrevMeridian;
  return c;
}

std::unique_ptr<Horoscope> BirthDataSet(const PersonRecord& person, const PlaceRecord& place,
                                        std::uint8_t orbKind) {
  const BirthCalendar c = CalendarOfBirth(person, place);
  return std::make_unique<Horoscope>(person.Name.View(), person.BirthPlace.View(), person.BirthDate,
                                     person.BirthTime, person.TimeKind, c.gregorian, c.meridian,
                                     place.Longitude, place.Latitude, orbKind);
}

}  // namespace model
