// The reading of one line of an additional-places file.
#include "model/placeline.h"
#include "model/tests/placelines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <string_view>

namespace model {
namespace {

using testing::Left;
using testing::Line;
using testing::Right;

// ReadPlaceLine gets a bare pointer and no length, so it must be handed a full line of 74 bytes:
// name 30 columns, longitude 9, latitude 10, country 3, two blanks, zone meridian 9, previous
// meridian 9, then CR LF at indexes 72 and 73. The row of limits shows that the bounds belong to
// the range: -180, 90 and 180 are all taken.
TEST(ReadPlaceLine, ReadsTheColumnsOfALine) {
  struct Case {
    const char* what;
    std::string line;
    double lon, lat, zone, prev;
  } cases[] = {
      {"two blanks before a west longitude", Line("Bern", "  -8.2500", "46.95"), -8.25, 46.95, 15,
       7},
      {"a zone meridian of 15.0", Line("Bern", "7.44", "46.95", "CH", "15.0"), 7.44, 46.95, 15, 7},
      {"half and quarter hours", Line("Kolkata", "88.363", "22.5626", "IN", "82.5", "80.292"),
       88.363, 22.5626, 82.5, 80.292},
      {"", Line("Kathmandu", "85.3206", "27.7017", "NP", "86.25", "85.321"), 85.3206, 27.7017,
       86.25, 85.321},
      {"fields filled to their last column",
       Line("San Francisco", "-122.4194", "-37.774900", "US", "-120.0000", "-122.4194"), -122.4194,
       -37.7749, -120, -122.4194},
      {"the limits", Line("Edge", "-180", "90", "XX", "180", "-180"), -180, 90, 180, -180},
      {"numbers written from the field's first column",
       Left("Bern", 30) + Left("7.44", 9) + Left("46.95", 10) + "CH   " + Left("15", 9) +
           Left("7", 9) + "\r\n",
       7.44, 46.95, 15, 7},
      {"columns 53 and 54 are not read", Line("Bern", "7.44", "46.95", "CH#", "15", "7"), 7.44,
       46.95, 15, 7},
  };
  for (const Case& c : cases) {
    // Left and Right pad but never cut, so a test value wider than its field would lengthen the
    // line and shift the columns after it. The size check stops such a row before it is read.
    ASSERT_EQ(c.line.size(), 74u) << c.what;
    PlaceRecord rec;
    ASSERT_TRUE(ReadPlaceLine(c.line.data(), rec)) << c.what << ": " << c.line;
    // The values come back at the precision of a six-byte real with 39 fraction bits. Between 128
    // and 180 half a unit of that is 2^-33, about 1.2e-10, so 1e-9 allows for the rounding but not
    // for a lost decimal place such as 80.292 read as 80.29.
    EXPECT_NEAR(static_cast<double>(rec.Longitude), c.lon, 1e-9) << c.what;
    EXPECT_NEAR(static_cast<double>(rec.Latitude), c.lat, 1e-9) << c.what;
    EXPECT_NEAR(static_cast<double>(rec.NormMeridian), c.zone, 1e-9) << c.what;
    EXPECT_NEAR(static_cast<double>(rec.PrevMeridian), c.prev, 1e-9) << c.what;
  }
}

TEST(ReadPlaceLine, ConvertsTheNameAndCountryAndSetsTheDates) {
  // In the DOS code page 0x94 is ö and 0x8E is Ä, while the record holds 0xF6 and 0xC4 for them.
  // The blanks after Rhein run on into the padding of the column, and both have to go.
  const std::string line = Line("K\x94ln am Rhein   ", "6.95", "50.93", "D\x8E", "15", "6");
  PlaceRecord rec;
  // A value left in the link must not survive the reading: the reader itself sets it to 0, the
  // value a live record has in the place file.
  rec.FreeChainLink = 77;
  ASSERT_TRUE(ReadPlaceLine(line.data(), rec));
  EXPECT_EQ(rec.Name.Str(), "K\xF6ln am Rhein");  // windows-1252 ö, trailing blanks gone
  EXPECT_EQ(rec.Country.Str(), "D\xC4");
  EXPECT_EQ(rec.FreeChainLink, 0);
  EXPECT_EQ(rec.GregorianSince.Year(), 1583);
  EXPECT_EQ(rec.GregorianSince.Month, 1);
  EXPECT_EQ(rec.GregorianSince.Day, 1);
  EXPECT_EQ(rec.NormalTimeSince.Year(), 1880);
  EXPECT_EQ(rec.NormalTimeSince.Month, 1);
  EXPECT_EQ(rec.NormalTimeSince.Day, 1);
  // The key is built from the converted name: ö becomes a plain O and the letters become capitals,
  // so the conversion has to come first.
  EXPECT_EQ(MakePlaceKey(rec.Name.View()), "KOLN AM RHEIN");
}

// Every letter of the code page that windows-1252 holds passes, a question
// mark too.
TEST(ReadPlaceLine, TakesEveryCharacterTheRecordsHold) {
  // A hex escape runs on over every hex digit that follows, so the literal is split after 0x9A, or
  // the b and e of "ber" would become part of the number. 0xC6 tells the code pages apart: it is ã
  // in page 850 but a box drawing character in page 437.
  const struct {
    const char* name;
    const char* ansi;
  } cases[] = {
      {"S\xC6o Paulo", "S\xE3o Paulo"},  // ã
      {"\x9A"
       "ber\xA4o",
       "\xDC"
       "ber\xF1o"},  // Ü, ñ
      {"Where?", "Where?"},
      {"L'Isle-sur-la-Sorgue", "L'Isle-sur-la-Sorgue"},
  };
  for (const auto& c : cases) {
    const std::string line = Line(c.name, "7", "47");
    PlaceRecord rec;
    ASSERT_TRUE(ReadPlaceLine(line.data(), rec)) << c.name;
    EXPECT_EQ(rec.Name.Str(), c.ansi);
  }
}

TEST(ReadPlaceLine, RejectsALineThatIsNoPlace) {
  // Right turns the empty text into ten blanks, so the column is there at its full width but holds
  // no number.
  std::string blankLatitude = Line("Bern", "7.44", "");
  std::string noLineEnd = Line("Bern", "7.44", "46.95");
  // Only the CR at index 72 is overwritten. The LF and all the fields stay good, so nothing but
  // the check of the line end can reject this line.
  noLineEnd[72] = ' ';
  std::string lfOnly = Line("Bern", "7.44", "46.95");
  lfOnly[72] = '\n';
  struct Case {
    const char* what;
    // Names in UTF-8 fail through what their bytes mean in the DOS code page: ü is 0xC3 0xBC, two
    // box drawing characters there. The name with a zero byte needs its length of 5 given, because
    // a view made from the plain literal would end after "Be".
    std::string line;
  } cases[] = {
      {"a blank name", Line("", "7.44", "46.95")},
      {"a name of blanks", Line("        ", "7.44", "46.95")},
      {"a minus after the digits", Line("Bern", "5-", "46.95")},
      {"a minus alone", Line("Bern", "-", "46.95")},
      {"two full stops", Line("Bern", "1.2.3", "46.95")},
      {"a full stop first", Line("Bern", ".5", "46.95")},
      {"a blank latitude", blankLatitude},
      {"a blank zone meridian", Line("Bern", "7.44", "46.95", "CH", "")},
      {"a blank previous meridian", Line("Bern", "7.44", "46.95", "CH", "15", "")},
      {"a longitude beyond 180", Line("Bern", "180.0001", "46.95")},
      {"a huge longitude", Line("Bern", "999999999", "46.95")},
      {"a latitude beyond 90", Line("Bern", "7.44", "-90.5")},
      {"a huge latitude", Line("Bern", "7.44", "9999999999")},
      {"a zone meridian beyond 180", Line("Bern", "7.44", "46.95", "CH", "195")},
      {"a previous meridian beyond 180", Line("Bern", "7.44", "46.95", "CH", "15", "-999999")},
      // What follows a number inside its field.
      {"a decimal comma in the longitude", Line("Bern", "8,2500", "46.95")},
      {"a decimal comma in the latitude", Line("Bern", "8.25", "47,5000")},
      {"letters after the digits", Line("Bern", "7.44abc", "46.95")},
      {"an exponent", Line("Bern", "1e2", "46.95")},
      {"a second number", Line("Bern", "7 44", "46.95")},
      {"a sign after blanks", Line("Bern", "7.44", "46.95", "CH", "15 -", "7")},
      {"a decimal comma in the previous meridian",
       Line("Bern", "7.44", "46.95", "CH", "15", "7,4")},
      {"a letter before the line end", Line("Bern", "7.44", "46.95", "CH", "15", "7.4x")},
      // Characters the places file cannot hold.
      {"a name in UTF-8", Line("Z\xC3\xBCrich", "8.55", "47.37")},
      {"a name in UTF-8, Polish", Line("\xC5\x81\xC3\xB3\x64\xC5\xBA", "19.46", "51.77")},
      {"a name in UTF-8, Japanese", Line("\xE6\x9D\xB1\xE4\xBA\xAC", "139.69", "35.69")},
      {"a box drawing character", Line("Bern \xB3", "7.44", "46.95")},
      {"a tab in the name", Line("Bern\tCity", "7.44", "46.95")},
      {"a zero byte in the name", Line(std::string_view("Be\0rn", 5), "7.44", "46.95")},
      {"a control character in the country", Line("Bern", "7.44", "46.95", "C\x01")},
      {"a block in the country", Line("Bern", "7.44", "46.95", "\xDB")},
      {"no CR LF at the end", noLineEnd},
      {"LF for CR", lfOnly},
      {"a line of 0xFF", std::string(74, '\xFF')},
      {"a line of 0xFF with CR LF", std::string(72, '\xFF') + "\r\n"},
      {"a line of zero bytes with CR LF", std::string(72, '\0') + "\r\n"},
      {"a line of blanks with CR LF", std::string(72, ' ') + "\r\n"},
      {"a line of CR LF pairs",
       [] {
         std::string l;
         // 37 pairs make 74 bytes and leave CR LF at indexes 72 and 73, so the line end is right
         // and the rejection has to come from the fields.
         for (int i = 0; i < 37; ++i) l += "\r\n";
         return l;
       }()},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(c.line.size(), 74u) << c.what;
    PlaceRecord rec;
    EXPECT_FALSE(ReadPlaceLine(c.line.data(), rec)) << c.what << ": " << c.line;
  }
}

// Lines of random printable characters are no places, whatever their columns
// hold (a line only passes when all four number fields happen to be numbers).
TEST(ReadPlaceLine, RandomPrintableLinesAreNoPlaces) {
  std::mt19937 random(29);
  // These are the printable ASCII characters, all of them allowed in a name, and the line end is
  // set correctly below. That leaves the number fields to reject the line.
  std::uniform_int_distribution<int> printable(0x20, 0x7E);
  int taken = 0;
  for (int n = 0; n < 20000; ++n) {
    std::string line(74, ' ');
    for (int i = 0; i < 72; ++i)
      line[static_cast<std::size_t>(i)] = static_cast<char>(printable(random));
    line[72] = '\r';
    line[73] = '\n';
    PlaceRecord rec;
    if (ReadPlaceLine(line.data(), rec)) ++taken;
  }
  // The number fields cover 37 columns, and digits, full stop, minus and blank are 13 of the 95
  // characters drawn. The chance that all 37 fit is near 10^-32, so the count can be expected to
  // be exactly 0.
  EXPECT_EQ(taken, 0);
}

// Any byte at any column of a good line: the line is rejected, or read into a
// place whose values are in range and whose name holds no stand-in character.
TEST(ReadPlaceLine, DamagedLinesGiveAPlaceInRangeOrNone) {
  const std::string good = Line("Z\x81rich", "8.5417", "47.3769", "CH", "15", "8.542");
  std::mt19937 random(28);
  std::uniform_int_distribution<int> column(0, 73), byte(0, 255), count(1, 4);
  for (int n = 0; n < 50000; ++n) {
    std::string line = good;
    // The same column may be drawn twice and a byte may equal the one already there, so a line can
    // come through unchanged. That is why being read is a valid outcome too.
    for (int k = count(random); k > 0; --k)
      line[static_cast<std::size_t>(column(random))] = static_cast<char>(byte(random));
    PlaceRecord rec;
    if (!ReadPlaceLine(line.data(), rec)) continue;
    ASSERT_LE(std::abs(static_cast<double>(rec.Longitude)), 180.0) << line;
    ASSERT_LE(std::abs(static_cast<double>(rec.Latitude)), 90.0) << line;
    ASSERT_LE(std::abs(static_cast<double>(rec.NormMeridian)), 180.0) << line;
    ASSERT_LE(std::abs(static_cast<double>(rec.PrevMeridian)), 180.0) << line;
    ASSERT_FALSE(rec.Name.Str().empty()) << line;
    // The cast matters where char is signed: ü is 0xFC, which would be negative and count as less
    // than 0x20.
    for (const char c : rec.Name.Str() + rec.Country.Str())
      ASSERT_TRUE(c == '?' || static_cast<unsigned char>(c) >= 0x20) << line;
    // A line that was read must still have its CR LF, so damage to either of the two bytes always
    // has to lead to rejection.
    ASSERT_EQ(line[72], '\r');
    ASSERT_EQ(line[73], '\n');
  }
}

}  // namespace
}  // namespace model
