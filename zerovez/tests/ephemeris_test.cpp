// The ephemeris-file reader of the outer planets and Chiron, through HEL and
// CALCSERV, on small files written by the test.
#include "zerovez/kosmalib.h"
#include "zerovez/tests/ephe_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using zvtest::EpheDir;

namespace {

struct Helio {
  INT2 rc;
  double l, r, z, lp, rp, zp;
};

// Takes a full Julian day and subtracts JdAdOffset for HEL. The result starts at zero, so a
// refused call leaves no random values in it.
Helio hel(int planet, double jd) {
  Helio h{};
  h.rc = HEL(static_cast<INT2>(planet), jd - JdAdOffset, &h.l, &h.r, &h.z, &h.lp, &h.rp, &h.zp);
  return h;
}

// Signed difference between -180 and 180 degrees, so 0.1 and 359.9 are 0.2 apart and not 359.8.
double angle_diff(double a, double b) { return std::remainder(a - b, 360.0); }

// Checks a body against the fixture's functions; body index 0..4 Jupiter to
// Pluto, 5 Chiron.
void expect_fixture(int planet, double jd) {
  // Planets 5..9 map to fixture bodies 0..4, and 12 to body 5.
  const int b = planet == 12 ? 5 : planet - 5;
  const Helio h = hel(planet, jd);
  ASSERT_EQ(h.rc, 0) << "planet " << planet << " jd " << jd;
  const double s = zvtest::fixture_s(jd);
  EXPECT_NEAR(angle_diff(h.l, zvtest::fixture_lon(b, jd)), 0.0, 1e-6) << planet;
  EXPECT_NEAR(h.r, zvtest::fixture_rad(b, jd), 1e-6) << planet;
  EXPECT_NEAR(h.z, zvtest::fixture_zet(b, jd), 1e-6) << planet;
  // The derivative of 0.03 s + 0.002 s^2 is 0.03 + 0.004 s. It is divided by 1000 because s counts
  // thousands of days and the rate is per day.
  EXPECT_NEAR(h.rp, (0.03 + 0.004 * s) / 1000.0, 1e-8) << planet;
  EXPECT_NEAR(h.zp, (-0.004 + 0.0006 * s) / 1000.0, 1e-8) << planet;
  // The fixture longitude is linear in time, so the motion over half a day gives the same rate as
  // the derivative. This second call means that the files must also serve jd + 0.5.
  const double h2 = hel(planet, jd + 0.5).l;
  EXPECT_NEAR(angle_diff(h2, h.l) / 0.5, h.lp, 1e-6) << planet;
}

TEST(EphemerisReader, InterpolatesEveryBodyInsideOneFile) {
  EpheDir dir;
  dir.write_outer(24);
  dir.write_chiron(24);
  // (2451520.5 - 2400000.5) / 80 = 644, so j0 is the third of the six records and two lie before
  // it.
  dir.use();
  // j0 = 2451520.5, p = 0.30625: records 642..647 of file 24.
  for (int planet : {5, 6, 7, 8, 9, 12}) expect_fixture(planet, 2451545.0);
}

TEST(EphemerisReader, WindowTakesItsFirstRecordsFromThePreviousFile) {
  EpheDir dir;
  dir.write_outer(24);
  dir.write_outer(25);
  dir.use();
  // j0 = 2500000.5 and 2500080.5: two records and one record of file 24.
  for (double jd : {2500040.5, 2500100.0, 2499999.0})
    for (int planet : {5, 6, 7, 8, 9}) expect_fixture(planet, jd);
}

TEST(EphemerisReader, WindowAcrossFilesFailsWhenThePreviousFileIsMissing) {
  EpheDir dir;
  dir.write_outer(25);
  dir.use();
  testing::internal::CaptureStderr();
  // j0 is 2500000.5 and the window starts two records earlier, at 2499840.5. File 24 is therefore
  // needed although the moment itself lies in file 25.
  EXPECT_EQ(hel(5, 2500020.5).rc, -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "lrz_file_posit: file " + dir.path() + "LRZ5_24 does not exist\n");
}

TEST(EphemerisReader, NegativeFileNumbersAreWrittenWithM) {
  EpheDir dir;
  dir.write_outer(-3);
  dir.use();
  // The file number must be rounded down: -230000.3 / 100000 gives -3, where cutting off the
  // fraction would give -2. The moment lies in record 874 of the file, at p = 0.99.
  expect_fixture(5, -230000.3);
  expect_fixture(9, -230000.3);

  testing::internal::CaptureStderr();
  EXPECT_EQ(hel(6, -50000.0).rc, -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "lrz_file_posit: file " + dir.path() + "LRZ5_M1 does not exist\n");
}

TEST(EphemerisReader, MissingFileStopsTheServiceAtJupiter) {
  EpheDir dir;
  dir.use();
  char reply[800];
  const double jd_ad = 2650000.0 - JdAdOffset;
  testing::internal::CaptureStderr();
  // The list 0x0FFF has bits 0 to 11 set, so planets 0 to 4, which need no file, come before the
  // failure at 5.
  EXPECT_EQ(CALCSERV(0, jd_ad, 0xF8, 0x0FFF, reply), -1);
  // One message only: Saturn and the later planets are not tried.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "lrz_file_posit: file " + dir.path() + "LRZ5_26 does not exist\n");
  EXPECT_STREQ(reply, "error at planet 5");

  // The next call tries the file again.
  dir.write_outer(26);
  EXPECT_EQ(CALCSERV(0, jd_ad, 0xF8, 0x0FFF, reply), 0);
  EXPECT_EQ(std::string(reply).find("error"), std::string::npos);
}

TEST(EphemerisReader, MissingChironFileNamesChiron) {
  EpheDir dir;
  dir.write_outer(27);
  dir.use();
  char reply[800];
  testing::internal::CaptureStderr();
  // The outer planets' file for this date is present, so Chiron's is the one that stops the call.
  EXPECT_EQ(CALCSERV(7, 2750000.0 - JdAdOffset, 0, 0, reply), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "chi_file_posit: file " + dir.path() + "CHI_27 does not exist\n");
  EXPECT_STREQ(reply, "error at planet 12");
}

TEST(EphemerisReader, FailedRefillKeepsThePreviousWindow) {
  EpheDir dir;
  dir.write_outer(24);
  dir.use();
  // The window of a ends at 2499920.5, record 1249, the last one in file 24.
  const double a = 2499700.0;  // j0 2499680.5, all records in file 24
  expect_fixture(5, a);
  // j0 2500000.5 reads two records of file 24, then misses file 25.
  testing::internal::CaptureStderr();
  // Had the records been read straight into the window in use, this failure would leave it half
  // overwritten and the checks below would see wrong positions.
  EXPECT_EQ(hel(5, 2500030.0).rc, -1);
  testing::internal::GetCapturedStderr();
  // The window of a is still whole (no file is read for it now).
  dir.remove("LRZ5_24");
  expect_fixture(5, a);
  // Saturn at the same moment shows that the kept window holds the other bodies of a record too.
  expect_fixture(6, a);
}

TEST(EphemerisReader, ShortRecordIsAFailure) {
  EpheDir dir;
  dir.write_outer(23);
  // j0 2349920.5: records 622..627; record 623 is cut in half.
  dir.truncate("LRZ5_23", 622 * 60 + 60 + 30);
  dir.use();
  testing::internal::CaptureStderr();
  EXPECT_EQ(hel(7, 2350000.0).rc, -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "lrz_file_posit: short record in " + dir.path() + "LRZ5_23\n");
}

TEST(EphemerisPath, TooLongTextKeepsThePreviousDirectory) {
  EpheDir dir;
  dir.use();
  // A text of 128 characters is refused, while one of 127 is accepted below. The folder has no
  // files, so the error message of a failing HEL call shows which directory is in force.
  std::string too_long(128, 'x');
  SET_EPHE_PATH(too_long.data());
  testing::internal::CaptureStderr();
  EXPECT_EQ(hel(8, 2850000.0).rc, -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "lrz_file_posit: file " + dir.path() + "LRZ5_28 does not exist\n");

  // 13 characters, then 113, then the final slash make 127, the longest text accepted.
  std::string longest = "/nonexistent/" + std::string(127 - 14, 'y') + "/";
  ASSERT_EQ(longest.size(), 127u);
  SET_EPHE_PATH(longest.data());
  testing::internal::CaptureStderr();
  EXPECT_EQ(hel(8, 2850000.0).rc, -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "lrz_file_posit: file " + longest + "LRZ5_28 does not exist\n");
}

TEST(EphemerisPath, ChangedDirectoryDropsTheOpenFilesAndWindows) {
  EpheDir full;
  full.write_outer(24);
  full.write_chiron(24);
  EpheDir empty;
  auto missing = [&](const char* prefix) {
    // Comparing with a std::string compares the text; two char pointers would compare addresses.
    return std::string(prefix == std::string("LRZ5_") ? "lrz_file_posit" : "chi_file_posit") +
           ": file " + empty.path() + prefix + "24 does not exist\n";
  };
  // The same moment (served by the window before) and another window of
  // the same files (served by the open streams before).
  for (double jd : {2451545.0, 2452545.0}) {
    // Each round loads the windows from the full folder again, so that there is something to drop
    // when the directory changes.
    full.use();
    expect_fixture(5, 2451545.0);
    expect_fixture(12, 2451545.0);
    empty.use();
    testing::internal::CaptureStderr();
    EXPECT_EQ(hel(5, jd).rc, -1) << jd;
    EXPECT_EQ(hel(12, jd).rc, -1) << jd;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), missing("LRZ5_") + missing("CHI_")) << jd;
  }
  // The failures in the empty folder must not stick: going back to the full one reads the files
  // afresh.
  full.use();
  expect_fixture(7, 2452545.0);
  expect_fixture(12, 2452545.0);
}

TEST(EphemerisPath, SameDirectoryAgainKeepsTheWindow) {
  EpheDir dir;
  dir.write_outer(24);
  dir.use();
  expect_fixture(5, 2451545.0);
  // With the file gone, a reload after the second use() would fail, so Saturn's position can only
  // come from the window filled for Jupiter.
  dir.remove("LRZ5_24");
  dir.use();
  expect_fixture(6, 2451545.0);
}

TEST(EphemerisReader, OtherPlanetsAreRefusedByHel) {
  for (int planet : {-1, 1, 10, 11, 13}) {
    double cells[6] = {7, 7, 7, 7, 7, 7};
    EXPECT_EQ(HEL(static_cast<INT2>(planet), 18263.0, &cells[0], &cells[1], &cells[2], &cells[3],
                  &cells[4], &cells[5]),
              -1)
        << planet;
    // Unchanged output cells are required just for -1 and 1; for 10, 11 and 13 the return code
    // alone is checked.
    if (planet == 1 || planet < 0) {
      for (double c : cells) EXPECT_EQ(c, 7.0) << planet;
    }
  }
}

}  // namespace
