/*
 * Checks the fixed-width text rows, 128 characters long, that are built from place and person
 * records. The records are made by hand, some go through the encoded byte form with damaged length
 * bytes, and the finished row is compared column by column. In a place row the name fills columns
 * 0 to 29, the country follows after a blank, and two angle fields of 16 characters start at
 * column 36.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/persons.h"
#include "model/places.h"
#include "model/recordrows.h"
#include "model/utilities.h"

namespace model {
namespace {

const CompassWords Words{"East", "West", "South", "North"};

PlaceRecord Place(const char* name, const char* country, double longitude, double latitude) {
  PlaceRecord p;
  ClearPlaceRecord(p);
  p.Name.Assign(name);
  p.Country.Assign(country);
  p.Longitude = longitude;
  p.Latitude = latitude;
  return p;
}

TEST(RecordRows, APlaceRowShowsDegreesMinutesAndTheHemisphere) {
  // Minutes are cut, not rounded: 8 degrees, 59 minutes and 45 seconds show as 59'. A latitude of
  // exactly 0 counts as North.
  struct Case {
    double longitude;
    double latitude;
    const char* angles;
  } cases[] = {
      {-7.5, 46.95, "  7\xB0 30' West    46\xB0 57' North  "},
      {8.0 + 59.0 / 60 + 45.0 / 3600, -33.5, "  8\xB0 59' East    33\xB0 30' South  "},
      {-122.25, 0.0, "122\xB0 15' West     0\xB0  0' North  "},
  };
  for (const Case& c : cases) {
    const std::string row = PlaceRowText(Place("Bern", "CH", c.longitude, c.latitude), Words);
    ASSERT_EQ(row.size(), 128u);
    EXPECT_EQ(row.substr(0, 36), std::string("Bern") + std::string(26, ' ') + " CH   ");
    EXPECT_EQ(row.substr(36, 32), c.angles) << c.longitude;
    EXPECT_EQ(row.find_first_not_of(' ', 68), std::string::npos);
  }
}

TEST(RecordRows, ADamagedLengthByteReadsNoFurtherThanItsField) {
  // A stored record whose name claims 200 characters and whose country 90.
  PlaceBytes bytes = EncodePlaceRecord(Place("Basel", "CH", 7.5, 47.5));
  bytes[4] = 200;
  bytes[57] = 90;
  const PlaceRecord damaged = DecodePlaceRecord(bytes.data());
  const std::string row = PlaceRowText(damaged, Words);
  ASSERT_EQ(row.size(), 128u);
  EXPECT_EQ(row.substr(0, 5), "Basel");
  EXPECT_EQ(row.substr(30, 3), " CH");
  EXPECT_EQ(row.substr(36, 32), "  7\xB0 30' East    47\xB0 30' North  ");

  PersonRecord person;
  ClearPersonRecord(person);
  person.Name.Assign("Muster, Hans");
  person.BirthPlace.Assign("Bern");
  PersonBytes pb = EncodePersonRecord(person);
  // Offsets 4 and 35 hold the length bytes of the name and the birthplace. A length of 255 is far
  // more than the name's 30 columns, yet the birthplace must still start at column 31.
  pb[4] = 255;
  pb[35] = 255;
  const std::string prow = PersonRowText(DecodePersonRecord(pb.data()));
  ASSERT_EQ(prow.size(), 128u);
  EXPECT_EQ(prow.substr(31, 4), "Bern");
}

TEST(RecordRows, APersonRowAndAnUnreadableRow) {
  PersonRecord person;
  ClearPersonRecord(person);
  person.Name.Assign("Muster, Hans");
  person.BirthPlace.Assign("Bern");
  const std::string row = PersonRowText(person);
  EXPECT_EQ(row, PadRight(PadRight("Muster, Hans", 30) + " Bern", 128));
  EXPECT_EQ(UnreadableRowText("MUSTER, HANS"), PadRight("****  MUSTER, HANS", 128));
}

}  // namespace
}  // namespace model
