// The delivered places file: its records' layout, no city districts, and each
// city's zone meridian chosen as the standard offset in force longest from 1940
// to today, for cities whose zone changed. The expected meridians are read off
// the IANA time zone database (tzdata 2026d) by hand: the spans are given.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace {

// The 74 bytes include the line end: data fills offsets 0 to 71 and CR LF stands at 72 and 73.
constexpr std::size_t RecordLength = 74;

// The meridian is in degrees, east positive, at 15 degrees to the hour: +5:30 gives 82.5 and -11
// gives -165.
struct Place {
  std::string country;
  double zoneMeridian;
};

std::string Trim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Name and country code to the place, from the fixed columns of each record.
std::map<std::string, Place> ReadPlaces(const std::string& bytes) {
  std::map<std::string, Place> places;
  // Bytes left over after the last full record are not read here, so the layout test checks the
  // file size on its own.
  for (std::size_t at = 0; at + RecordLength <= bytes.size(); at += RecordLength) {
    const std::string record = bytes.substr(at, RecordLength);
    const std::string name = Trim(record.substr(0, 30));
    const std::string country = Trim(record.substr(49, 3));
    // The code is part of the key because a name can occur in several countries; a later record
    // with the same name and code replaces the earlier one. A field without a number reads as 0.
    places[name + "|" + country] = {country, std::strtod(record.substr(54, 9).c_str(), nullptr)};
  }
  return places;
}

class DeliveredPlaces : public ::testing::Test {
 protected:
  // Runs anew before each test. Binary mode keeps the CR LF bytes as they are, and a failed
  // assertion here skips the test's body.
  void SetUp() override {
    std::ifstream in(VEROZ_SOURCE_DIR "/resources/places/CITIES.ASC", std::ios::binary);
    ASSERT_TRUE(in) << "no places file";
    bytes_.assign(std::istreambuf_iterator<char>(in), {});
    places_ = ReadPlaces(bytes_);
  }
  std::string bytes_;
  std::map<std::string, Place> places_;
};

TEST_F(DeliveredPlaces, EveryRecordHasItsLengthLineEndAndMeridiansWithinHalfTheWorld) {
  ASSERT_EQ(bytes_.size() % RecordLength, 0u);
  for (std::size_t at = 0; at < bytes_.size(); at += RecordLength) {
    ASSERT_EQ(bytes_.substr(at + RecordLength - 2, 2), "\r\n") << "record at byte " << at;
  }
  for (const auto& [key, place] : places_) {
    EXPECT_LE(std::abs(place.zoneMeridian), 180.0) << key;
  }
}

TEST_F(DeliveredPlaces, TakesTheStandardOffsetInForceLongestSince1940) {
  // Only time from 1940 on counts. Apia had -11:30 for 10 years, then -11 for 61, and +13 since
  // 2011, so -11 wins and gives -165. A zone's present offset keeps gaining: Kathmandu's 46 years
  // of +5:30 from 1940 are matched by +5:45 in 2032.
  const struct {
    const char* key;
    double meridian;
    const char* spans;
  } cases[] = {
      {"Almaty|KZ", 90, "+6 1930-1991 and 1992-2024, +5 since"},
      {"Nuuk|GL", -45, "-3 1916-2023, -2 since"},
      {"Whitehorse|CA", -120, "-9 until 1966, -8 1966-2020, -7 since"},
      {"Vancouver|CA", -120, "-8 since 1884, -7 since 2026"},
      {"Istanbul|TR", 30, "+2 1910-2016 but +3 1978-1985, +3 since"},
      {"Minsk|BY", 45, "+3 1930-1991 (1941-1944 +1), +2 1991-2011, +3 since"},
      {"Novosibirsk|RU", 105, "+7 1930-1991, +6 1991-2016 with +7 in 1992 and 2011-2014, +7 since"},
      {"Kyiv|UA", 45, "+3 1930-1990 (1941-1943 +1), +2 since"},
      {"Kathmandu|NP", 82.5, "+5:30 1920-1986, +5:45 since"},
      {"Caracas|VE", -60, "-4 1965-2007 and since 2016, -4:30 2007-2016"},
      {"Apia|WS", -165, "-11:30 until 1950, -11 1950-2011, +13 since"},
      {"Dublin|IE", 0, "0 with summer time; since 1971 +1 with winter time -1"},
      {"Casablanca|MA", 0, "0 until 2018, since +1 with a saving of -1 in Ramadan"},
      {"London|GB", 0, "0 but 1968-1971 +1"},
      {"Kolkata|IN", 82.5, "+5:30 since 1945"},
      {"Tokyo|JP", 135, "+9 since 1888"},
      {"New York City|US", -75, "-5 since 1883"},
  };
  for (const auto& c : cases) {
    const auto it = places_.find(c.key);
    // Must stop the test, since the next line dereferences the iterator.
    ASSERT_NE(it, places_.end()) << c.key;
    EXPECT_DOUBLE_EQ(it->second.zoneMeridian, c.meridian) << c.key << ": " << c.spans;
  }
}

TEST_F(DeliveredPlaces, LeavesOutCityDistrictsButKeepsTheirCities) {
  for (const auto& [key, place] : places_) {
    EXPECT_EQ(key.find("(Kreis"), std::string::npos) << key;
    // rfind from position 0 finds only a prefix. "Marseille|FR" passes, as a bar and not a space
    // follows the name.
    EXPECT_NE(key.rfind("Marseille 0", 0), 0u) << key;
    EXPECT_NE(key.rfind("Marseille 1", 0), 0u) << key;
  }
  EXPECT_TRUE(places_.count("Marseille|FR"));
  EXPECT_TRUE(places_.count("Winterthur|CH"));
  // The name may be stored in UTF-8 or with ü as the single byte 0x81, as in DOS code pages 437
  // and 850.
  EXPECT_TRUE(places_.count("Zürich|CH") || places_.count("Z\x81rich|CH"));
}

}  // namespace
