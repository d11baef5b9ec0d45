// The calendar and zone meridian a birth is read in, from the dates of its place,
// and the data set made with them.
#include "model/birth.h"

#include "model/horoscope.h"
#include "model/persons.h"
#include "model/places.h"
#include "zerovez/kosmalib.h"

#include <gtest/gtest.h>

#include <string>

namespace model {
namespace {

// A place whose Gregorian calendar begins in 1701 and whose standard time in 1894.
PlaceRecord Zurich() {
  PlaceRecord p;
  p.Name.Assign("Zuerich");
  p.Longitude = 8.5417;
  p.Latitude = 47.3769;
  p.GregorianSince = MakePackedDate(1701, 1, 12);
  p.NormalTimeSince = MakePackedDate(1894, 6, 1);
  p.NormMeridian = 15.0;
  p.PrevMeridian = 8.5417;
  return p;
}

PersonRecord BornOn(int year, int month, int day) {
  PersonRecord p;
  p.Name.Assign("Muster, Anna");
  p.BirthPlace.Assign("Zuerich");
  p.BirthDate = MakePackedDate(year, month, day);
  p.BirthTime = MakePackedTime(14, 30);
  p.TimeKind = TimeNormal;
  return p;
}

TEST(BirthTest, ThePlaceDatesChooseCalendarAndMeridian) {
  struct Case {
    int year, month, day;
    bool gregorian;
    double meridian;
  } cases[] = {
      {1650, 3, 1, false, 8.5417},   // Julian, local time
      {1701, 1, 11, false, 8.5417},  // the day before the Gregorian calendar
      {1701, 1, 12, true, 8.5417},   // its first day
      {1894, 5, 31, true, 8.5417},   // the last day of local time
      {1894, 6, 1, true, 15.0},      // standard time from this day on
      {1964, 7, 21, true, 15.0},
  };
  const PlaceRecord place = Zurich();
  for (const Case& c : cases) {
    const std::string label =
        std::to_string(c.year) + "-" + std::to_string(c.month) + "-" + std::to_string(c.day);
    const PersonRecord person = BornOn(c.year, c.month, c.day);
    const BirthCalendar calendar = CalendarOfBirth(person, place);
    EXPECT_EQ(calendar.gregorian, c.gregorian) << label;
    EXPECT_NEAR(static_cast<double>(calendar.meridian), c.meridian, 1e-4) << label;
    // The data set is reckoned in them: its moment is the clock time less the meridian.
    const auto h = BirthDataSet(person, place, OrbNatal);
    ASSERT_NE(h, nullptr) << label;
    EXPECT_EQ(h->GregFlag, c.gregorian ? 1 : 0) << label;
    const double hour =
        UniversalHour(person.BirthTime, person.TimeKind, static_cast<double>(calendar.meridian));
    EXPECT_NEAR(h->JdUT,
                JULDAY(static_cast<short>(c.month), static_cast<short>(c.day),
                       static_cast<short>(c.year), hour, c.gregorian ? 1 : 0),
                1e-6)
        << label;
  }
}

TEST(BirthTest, TheDataSetIsOfThePersonAtThePlace) {
  const auto h = BirthDataSet(BornOn(1964, 7, 21), Zurich(), OrbSynastry);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->Name.Str(), "Muster, Anna");
  EXPECT_EQ(h->Place.Str(), "Zuerich");
  EXPECT_NEAR(static_cast<double>(h->Longitude), 8.5417, 1e-4);
  EXPECT_NEAR(static_cast<double>(h->Latitude), 47.3769, 1e-4);
  EXPECT_EQ(h->OrbKind, OrbSynastry);
}

}  // namespace
}  // namespace model
