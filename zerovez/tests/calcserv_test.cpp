// The calculation service's reply text and NACALC, with ephemeris fixture
// files for the outer planets and Chiron.
#include "zerovez/kosmalib.h"
#include "zerovez/tests/ephe_fixture.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Splits at commas, so the result has one field more than the reply has commas. A trailing comma
// gives an extra empty field, which the exact size checks would catch. At the last field comma is
// npos, and the huge count is cut by substr to the end of the text.
std::vector<std::string> fields(const char* reply) {
  std::vector<std::string> out;
  std::string s(reply);
  size_t start = 0;
  for (;;) {
    const size_t comma = s.find(',', start);
    out.push_back(s.substr(start, comma - start));
    if (comma == std::string::npos) return out;
    start = comma + 1;
  }
}

// The whole field must be a plain integer: "12.5" stops at the dot and is reported, as is an empty
// field. The failure doesn't end the test, and the part already read is still returned.
long as_long(const std::string& s) {
  long v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  EXPECT_TRUE(r.ec == std::errc() && r.ptr == s.data() + s.size()) << s;
  return v;
}

double as_double(const std::string& s) {
  double v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  EXPECT_TRUE(r.ec == std::errc() && r.ptr == s.data() + s.size()) << s;
  return v;
}

// Counts the characters after the first dot: "18263.00071644" has 14 characters with the dot at
// index 5, and 14 - 5 - 1 = 8.
bool has_eight_decimals(const std::string& s) {
  const size_t dot = s.find('.');
  return dot != std::string::npos && s.size() - dot - 1 == 8;
}

class CalcservTest : public testing::Test {
 protected:
  // Files numbered 24 cover JD 2400000 to 2499999, where the moment used by most tests lies:
  // 18263.0 + 2433282 = 2451545.
  void SetUp() override {
    dir_.write_outer(24);
    dir_.write_chiron(24);
    dir_.use();
  }
  zvtest::EpheDir dir_;
  char reply_[1000];
};

// Mask 0x0FFF selects bodies 0 to 11, and flag 0xF8 adds four blocks to the longitudes, so the
// reply has 6 + 5 * 12 = 66 fields.
TEST_F(CalcservTest, MainProgramRequestGivesSixtySixFields) {
  const double jd_ad = 2451545.0 - JdAdOffset;
  ASSERT_EQ(CALCSERV(0, jd_ad, 0xF8, 0x0FFF, reply_), 0);
  const auto f = fields(reply_);
  ASSERT_EQ(f.size(), 66u) << reply_;
  EXPECT_EQ(std::string(reply_).find(' '), std::string::npos);
  EXPECT_EQ(f[0], "0");
  EXPECT_EQ(f[1], "18263.00000000");  // CALC_ET: no delta T added
  EXPECT_EQ(f[2], "248");
  EXPECT_EQ(f[3], "4095");
  double ekl, nut;
  // Read before the loop below, because its CALC calls replace the values the service left behind.
  GETZEROVEZVARS(&ekl, &nut);
  // One degree is 3600 * 100 = 360000 centiseconds of arc, so an obliquity of 23.439 degrees
  // stands in the header as about 8438040.
  EXPECT_EQ(as_long(f[4]), D2L(ekl * 360000.0));
  EXPECT_EQ(as_long(f[5]), D2L(nut * 360000.0));
  EXPECT_NEAR(static_cast<double>(as_long(f[4])) / 360000.0, 23.439, 0.002);

  // Blocks of twelve follow the six header fields: longitude from 6, speed from 18, latitude from
  // 30, relative distance from 42 and distance in astronomical units from 54. Body p stands at the
  // same place in each block.
  for (int p = 0; p < 12; ++p) {
    double l, r, b, s;
    ASSERT_EQ(CALC(static_cast<INT2>(p), jd_ad, 0xF8, &l, &r, &b, &s), 0);
    EXPECT_EQ(as_long(f[6 + p]), D2L(l * 360000.0)) << p;
    EXPECT_EQ(as_long(f[18 + p]), D2L(s * 360000.0)) << p;
    EXPECT_EQ(as_long(f[30 + p]), D2L(b * 360000.0)) << p;
    const long rgeo = as_long(f[42 + p]);
    EXPECT_GE(rgeo, 0) << p;
    EXPECT_LE(rgeo, 999) << p;
    EXPECT_TRUE(has_eight_decimals(f[54 + p])) << f[54 + p];
    // Half a unit of the eighth decimal, the most that rounding the text can take away.
    EXPECT_NEAR(as_double(f[54 + p]), r, 5e-9) << p;
  }
  EXPECT_EQ(as_long(f[42 + 10]), 0);  // nodes have no relative distance
  EXPECT_EQ(as_long(f[42 + 11]), 0);
  // The Sun near perihelion in January is close to its nearest distance.
  EXPECT_GT(as_long(f[42]), 900);
  // The header's obliquity belongs to the moment, not to a neighbour.
  HELUP(jd_ad);
  double ekl2, nut2;
  GETZEROVEZVARS(&ekl2, &nut2);
  EXPECT_EQ(ekl, ekl2);
}

// A mask of zero is replaced before it is echoed: field 3 shows 8191, or 0x1FFF, with the thirteen
// low bits set.
TEST_F(CalcservTest, MaskZeroSelectsAllThirteenBodies) {
  ASSERT_EQ(CALCSERV(1, 18263.0, CALC_ET | CALC_SPEED | CALC_LAT | CALC_RGEO | CALC_RAU, 0, reply_),
            0);
  const auto f = fields(reply_);
  ASSERT_EQ(f.size(), 6u + 5u * 13u);
  EXPECT_EQ(f[3], "8191");
  // Chiron's heliocentric fixture longitude near 251.5 shows up geocentrically.
  double l, r, b, s;
  // CALC gets flag 0 here, yet its longitude must match a reply made with CALC_ET: CALC takes its
  // time as given, and adding delta T is left to its callers.
  ASSERT_EQ(CALC(12, 18263.0, 0, &l, &r, &b, &s), 0);
  EXPECT_EQ(as_long(f[6 + 12]), D2L(l * 360000.0));
}

// Mask 0x001F selects five bodies, so a reply has 6 + 5 * blocks fields, counting the longitude
// block that is present for every flag. CALC_SPEED | CALC_RAU gives 6 + 5 * 3 = 21; CALC_HELIO
// adds no block.
TEST_F(CalcservTest, FlagSelectsTheBlocks) {
  const struct {
    int flag;
    size_t blocks;
  } cases[] = {{0, 1},         {CALC_SPEED, 2}, {CALC_LAT, 2},
               {CALC_RGEO, 2}, {CALC_RAU, 2},   {CALC_SPEED | CALC_RAU, 3},
               {CALC_HELIO, 1}};
  for (const auto& c : cases) {
    ASSERT_EQ(CALCSERV(2, 18263.0, static_cast<INT2>(c.flag), 0x001F, reply_), 0);
    const auto f = fields(reply_);
    EXPECT_EQ(f.size(), 6 + 5 * c.blocks) << c.flag << ": " << reply_;
    EXPECT_EQ(as_long(f[2]), c.flag);
    EXPECT_EQ(f[3], "31");
  }
  // Only the distance block has decimals.
  ASSERT_EQ(CALCSERV(2, 18263.0, CALC_RAU, 0x0003, reply_), 0);
  const auto f = fields(reply_);
  // Two bodies in two blocks after the header: fields 6 and 7 are longitudes, 8 and 9 distances.
  ASSERT_EQ(f.size(), 10u);
  EXPECT_EQ(f[6].find('.'), std::string::npos);
  EXPECT_TRUE(has_eight_decimals(f[8]));
  EXPECT_TRUE(has_eight_decimals(f[9]));
}

TEST_F(CalcservTest, DeltaTIsAddedUnlessEphemerisTime) {
  ASSERT_EQ(CALCSERV(0, 18263.0, 0, 0x0001, reply_), 0);
  // Delta T is 61.9 s here, and 61.9 / 86400 = 0.00071644 days.
  EXPECT_EQ(fields(reply_)[1], "18263.00071644");
  ASSERT_EQ(CALCSERV(0, 18263.0, CALC_ET, 0x0001, reply_), 0);
  EXPECT_EQ(fields(reply_)[1], "18263.00000000");
  // Bits 13 to 15 select nothing.
  ASSERT_EQ(CALCSERV(-5, 18263.0, CALC_ET, static_cast<INT2>(0xE001), reply_), 0);
  const auto f = fields(reply_);
  EXPECT_EQ(f.size(), 7u);
  EXPECT_EQ(f[0], "-5");
  EXPECT_EQ(f[3], "-8191");
}

TEST_F(CalcservTest, MaskWithoutPlanetsGivesTheHeaderAlone) {
  ASSERT_EQ(CALCSERV(0, 18263.0, 0xF8, 0x0001, reply_), 0);
  double ekl, nut;
  GETZEROVEZVARS(&ekl, &nut);
  // 0x4000 isn't zero, so it doesn't stand for all bodies, and it selects none. With nothing
  // computed for day 1000, the obliquity and nutation of the call above remain.
  ASSERT_EQ(CALCSERV(9, 1000.0, 0xF8, 0x4000, reply_), 0);
  const auto f = fields(reply_);
  ASSERT_EQ(f.size(), 6u);
  EXPECT_EQ(f[1], "1000.00000000");
  EXPECT_EQ(as_long(f[4]), D2L(ekl * 360000.0));  // what the last calculation left
  EXPECT_EQ(as_long(f[5]), D2L(nut * 360000.0));
}

TEST_F(CalcservTest, NacalcFillsAllThirteenBodies) {
  INT4 lon[13], spe[13];
  ASSERT_EQ(NACALC(18263.0, lon, spe), 0);
  // NACALC takes universal time and adds delta T itself, so the CALC calls compared with it need
  // the corrected moment.
  const double jd_et = 18263.0 + DELTAT(18263.0);
  for (int p = 0; p < 13; ++p) {
    double l, r, b, s;
    ASSERT_EQ(CALC(static_cast<INT2>(p), jd_et, CALC_SPEED, &l, &r, &b, &s), 0);
    EXPECT_EQ(lon[p], D2L(l * 360000.0)) << p;
    EXPECT_EQ(spe[p], D2L(s * 360000.0)) << p;
  }
  INT4 lon2[13];
  ASSERT_EQ(NACALC(18263.0, lon2, nullptr), 0);
  for (int p = 0; p < 13; ++p) EXPECT_EQ(lon2[p], lon[p]);
}

// A moment outside every file fails as a missing file does (the message names
// the first record of the window); one outside the theories fails at the first
// body, with no file tried.
TEST_F(CalcservTest, FarMomentsFailAtTheFirstBodyWithoutAPosition) {
  // The body named in the error depends on the mask: for 3e6, bodies 0 to 4 succeed and 5 is the
  // first to need a file. File numbers are the Julian day over 100000: 3e6 + 2433282 = 5433282
  // gives 54, and -2e6 + 2433282 = 433282 gives 4.
  const struct {
    double jd_ad;
    INT2 plalist;
    const char* error;
    const char* message;
  } cases[] = {
      {3e6, 0x0FFF, "error at planet 5", "lrz_file_posit: file %LRZ5_54 does not exist\n"},
      {-2e6, 0x1000, "error at planet 12", "chi_file_posit: file %CHI_4 does not exist\n"},
      {1e8, 0x0FFF, "error at planet 0", ""},
      {1e12, 0x1000, "error at planet 12", ""},
      {-1e12, 0x0002, "error at planet 1", ""},
      {std::nan(""), 0x0FFF, "error at planet 0", ""},
      {HUGE_VAL, 0, "error at planet 0", ""},
  };
  for (const auto& c : cases) {
    // The percent sign holds the place of the fixture folder, whose path is known at run time.
    std::string message = c.message;
    if (const size_t at = message.find('%'); at != std::string::npos)
      message.replace(at, 1, dir_.path());
    testing::internal::CaptureStderr();
    EXPECT_EQ(CALCSERV(0, c.jd_ad, 0xF8, c.plalist, reply_), -1) << c.jd_ad;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), message) << c.jd_ad;
    EXPECT_STREQ(reply_, c.error) << c.jd_ad;
  }
}

// The file reader refuses a day that no 32-bit day number holds.
TEST_F(CalcservTest, FileReaderRefusesDaysWithoutADayNumber) {
  const struct {
    INT2 planet;
    double jd_ad;
    const char* message;
  } cases[] = {
      {5, 1e12, "lrz_file_posit: no file for JD 1000002433120.5\n"},
      {12, -1e12, "chi_file_posit: no file for JD -999997566879.5\n"},
      {5, std::nan(""), "lrz_file_posit: no file for JD nan\n"},
      {9, HUGE_VAL, "lrz_file_posit: no file for JD inf\n"},
  };
  for (const auto& c : cases) {
    double v[6];
    testing::internal::CaptureStderr();
    EXPECT_EQ(HEL(c.planet, c.jd_ad, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]), -1) << c.jd_ad;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message) << c.jd_ad;
  }
}

// Bodies 5 to 9 and 12 need files and the folder has none, so the result is -1 although the other
// bodies are still filled in. The mark -1 can't be mistaken for a longitude, which is never
// negative.
TEST(Nacalc, MarksMissingBodiesAndGoesOn) {
  zvtest::EpheDir empty;
  empty.use();
  INT4 lon[13], spe[13];
  testing::internal::CaptureStderr();
  EXPECT_EQ(NACALC(2950000.0 - JdAdOffset, lon, spe), -1);
  testing::internal::GetCapturedStderr();
  for (int p = 0; p < 13; ++p) {
    const bool from_files = (p >= 5 && p <= 9) || p == 12;
    if (from_files) {
      EXPECT_EQ(lon[p], -1) << p;
      EXPECT_EQ(spe[p], 0) << p;
    } else {
      EXPECT_GE(lon[p], 0) << p;
      // The upper end is included since rounding can reach a full turn: 359.999999 degrees is
      // 129599999.64, which rounds to 129600000.
      EXPECT_LE(lon[p], 129600000) << p;
    }
  }
}

}  // namespace
