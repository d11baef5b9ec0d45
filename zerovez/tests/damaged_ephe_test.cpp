// Damaged ephemeris files: whatever the bytes, a position is either a clear
// failure (-1 and a diagnostic) or finite numbers, never a crash or a hang.
#include "platform/base/tests/mutator.h"
#include "zerovez/kosmalib.h"
#include "zerovez/tests/ephe_fixture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>

using zvtest::EpheDir;

namespace {

constexpr double Jd2000 = 2451545.0;  // window: records 642..647 of file 24
constexpr INT2 AllFlags = CALC_ET | CALC_SPEED | CALC_LAT | CALC_RGEO | CALC_RAU;
constexpr INT2 OuterAndChiron = 0x13E0;  // planets 5..9 and 12

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string Installed(const std::string& name) {
  return ReadFile(std::string(VEROZ_SOURCE_DIR) + "/zerovez/ephe/" + name);
}

struct Answer {
  INT2 rc;
  std::string reply;
  std::string diagnostics;
};

Answer Calcserv(double jd) {
  char reply[2048] = "";
  testing::internal::CaptureStderr();
  const INT2 rc = CALCSERV(1, jd - JdAdOffset, AllFlags, OuterAndChiron, reply);
  return {rc, reply, testing::internal::GetCapturedStderr()};
}

// The answer is a failure with the library's text, or numbers only.
void ExpectSound(const Answer& a, const std::string& what) {
  if (a.rc != 0) {
    EXPECT_EQ(a.rc, -1) << what;
    EXPECT_EQ(a.reply.rfind("error at planet ", 0), 0u) << what << ": " << a.reply;
    EXPECT_TRUE(a.diagnostics.empty() || a.diagnostics.rfind("lrz_file_posit: ", 0) == 0 ||
                a.diagnostics.rfind("chi_file_posit: ", 0) == 0)
        << what << ": " << a.diagnostics;
    return;
  }
  EXPECT_EQ(a.reply.find_first_not_of("0123456789,.-"), std::string::npos)
      << what << ": " << a.reply;
  for (int planet : {5, 6, 7, 8, 9, 12}) {
    double v[6];
    testing::internal::CaptureStderr();
    const INT2 rc = HEL(static_cast<INT2>(planet), 0, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
    testing::internal::GetCapturedStderr();
    if (rc != 0) continue;
    for (double x : v) EXPECT_TRUE(std::isfinite(x)) << what << " planet " << planet;
  }
}

// Two folders taken in turn, so that each change of the folder makes the
// library forget its open files and windows.
class DamagedEphemeris : public ::testing::Test {
 protected:
  void Use(int i) { dirs_[i % 2].use(); }
  std::string Path(int i, const std::string& name) { return dirs_[i % 2].path() + name; }
  void WriteBoth(const std::string& outer, const std::string& chiron, int i) {
    WriteFile(Path(i, "LRZ5_24"), outer);
    WriteFile(Path(i, "CHI_24"), chiron);
  }
  ~DamagedEphemeris() override {
    std::string none;
    SET_EPHE_PATH(none.data());
  }

  EpheDir dirs_[2];
};

TEST_F(DamagedEphemeris, CutFilesFailAtEveryLengthClass) {
  const std::string outer = Installed("LRZ5_24");
  const std::string chiron = Installed("CHI_24");
  ASSERT_EQ(outer.size(), 75000u);
  ASSERT_EQ(chiron.size(), 15000u);
  // The window of JD 2451545 ends with record 647: bytes 38820..38879 of the
  // outer file and 7764..7775 of Chiron's.
  const std::size_t cuts[] = {0, 1, 3, 4, 11, 12, 59, 60, 61, 38519, 38520, 38700, 38879};
  int i = 0;
  for (std::size_t cut : cuts) {
    ++i;
    WriteBoth(outer.substr(0, cut), chiron.substr(0, std::min<std::size_t>(cut / 5, 7775)), i);
    Use(i);
    const Answer a = Calcserv(Jd2000);
    EXPECT_EQ(a.rc, -1) << cut;
    EXPECT_EQ(a.reply, "error at planet 5") << cut;
    EXPECT_EQ(a.diagnostics, "lrz_file_posit: short record in " + Path(i, "LRZ5_24") + "\n") << cut;
  }
  // Whole again: the same folder answers.
  ++i;
  WriteBoth(outer, chiron, i);
  Use(i);
  EXPECT_EQ(Calcserv(Jd2000).rc, 0);
}

// Record 644 of file 24 lies in JD 2451545's window: one value of one body
// set to what no position holds.
TEST_F(DamagedEphemeris, ARecordThatHoldsNoPositionFails) {
  const std::string outer = Installed("LRZ5_24");
  const std::string chiron = Installed("CHI_24");
  struct Case {
    const char* what;
    int body;   // 0..4 Jupiter..Pluto, 5 Chiron
    int field;  // 0 longitude, 1 radius, 2 height
    std::uint32_t value;
  } cases[] = {
      {"a negative longitude", 1, 0, 0xFFFFFFFFu},
      {"a longitude beyond one turn", 4, 0, 1296000001u},
      {"a radius of zero", 0, 1, 0u},
      {"a negative radius", 2, 1, 0xFF000000u},
      {"a height above the radius", 3, 2, 0x7FFFFFFFu},
      {"a depth below the radius", 5, 2, 0x80000000u},
  };
  int i = 0;
  for (const Case& c : cases) {
    ++i;
    std::string o = outer, ch = chiron;
    std::string& file = c.body == 5 ? ch : o;
    const std::size_t at =
        c.body == 5 ? 644 * 12 + 4 * c.field : 644 * 60 + 12 * c.body + 4 * c.field;
    for (int b = 0; b < 4; ++b)
      file[at + static_cast<std::size_t>(b)] = static_cast<char>(c.value >> (8 * (3 - b)));
    WriteBoth(o, ch, i);
    Use(i);
    const int planet = c.body == 5 ? 12 : 5 + c.body;
    double v[6];
    testing::internal::CaptureStderr();
    EXPECT_EQ(HEL(static_cast<INT2>(planet), Jd2000 - JdAdOffset, &v[0], &v[1], &v[2], &v[3], &v[4],
                  &v[5]),
              -1)
        << c.what;
    const std::string name = Path(i, c.body == 5 ? "CHI_24" : "LRZ5_24");
    EXPECT_EQ(
        testing::internal::GetCapturedStderr(),
        std::string(c.body == 5 ? "chi" : "lrz") + "_file_posit: damaged record in " + name + "\n")
        << c.what;
  }
}

TEST_F(DamagedEphemeris, ADirectoryInPlaceOfAFileIsNoFile) {
  std::filesystem::create_directory(Path(0, "LRZ5_24"));
  WriteFile(Path(0, "CHI_24"), Installed("CHI_24"));
  Use(0);
  const Answer a = Calcserv(Jd2000);
  EXPECT_EQ(a.rc, -1);
  EXPECT_EQ(a.reply, "error at planet 5");
  EXPECT_EQ(a.diagnostics,
            "lrz_file_posit: file " + Path(0, "LRZ5_24") + " is not a regular file\n");
}

// A named pipe would keep the open waiting for a writer that never comes.
TEST_F(DamagedEphemeris, ANamedPipeInPlaceOfAFileFailsAtOnce) {
  const std::string fifo = Path(1, "CHI_24");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  WriteFile(Path(1, "LRZ5_24"), Installed("LRZ5_24"));
  Use(1);
  auto answer = std::async(std::launch::async, [] {
    char reply[256] = "";
    testing::internal::CaptureStderr();
    const INT2 rc = CALCSERV(1, Jd2000 - JdAdOffset, AllFlags, 0x1000, reply);
    return Answer{rc, reply, testing::internal::GetCapturedStderr()};
  });
  if (answer.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    // Let the stuck open go on, so that the test can end.
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
    ADD_FAILURE() << "the open of a named pipe waits for a writer";
  }
  const Answer a = answer.get();
  EXPECT_EQ(a.rc, -1);
  EXPECT_EQ(a.reply, "error at planet 12");
  EXPECT_EQ(a.diagnostics, "chi_file_posit: file " + fifo + " is not a regular file\n");
}

// Bytes of the installed files, mutated: a bounded run here; VEROZ_MUTATIONS
// sets a longer one.
TEST_F(DamagedEphemeris, MutatedFilesGiveAFailureOrFiniteNumbers) {
  const std::string outer = Installed("LRZ5_24");
  const std::string chiron = Installed("CHI_24");
  const int count = mutation::Count(300);
  const std::uint32_t first = mutation::FirstSeed();
  for (int i = 0; i < count; ++i) {
    const std::uint32_t seed = first + static_cast<std::uint32_t>(i);
    mutation::Mutator m(seed);
    // Half of the runs damage only the records of JD 2451545's window, which
    // every run reads.
    const bool window = m.Below(2) == 0;
    auto damage = [&](const std::string& file, std::size_t at, std::size_t size) {
      if (!window) return m.Mutate(file);
      return file.substr(0, at) + m.Mutate(file.substr(at, size)) + file.substr(at + size);
    };
    const bool both = m.Below(2) == 0;
    WriteBoth(damage(outer, 38520, 360), both ? damage(chiron, 7704, 72) : chiron, i);
    Use(i);
    // Inside the file, near its ends and in the window the mutation hit.
    const double jd = 2400000.0 + m.Below(100000) + m.Below(1000) / 1000.0;
    for (double at : {jd, Jd2000, 2400100.25, 2499900.75}) {
      ExpectSound(Calcserv(at), "seed " + std::to_string(seed));
      if (HasFailure()) return;
    }
  }
}

}  // namespace
