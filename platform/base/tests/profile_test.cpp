/*
 * Checks reading and writing of profile files against real files in a temporary folder, comparing
 * whole file contents after writes so that a change to any other line shows. The plain cases come
 * first, then input that must be refused or left alone: bad names, missing folders, pipes,
 * directories and files over the size limit. The last test runs seeded mutations of a sample
 * profile and checks that reads stay within the buffer and that a write leaves the other keys
 * alone.
 */
#include "platform/base/profile.h"

#include "platform/base/tests/mutator.h"
#include "platform/base/tests/testenv.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <iterator>
#include <vector>

using namespace platform;

namespace {

// Reads one value and checks that the returned length is that of the text in the buffer. The
// buffer starts with text, so a call that returned 0 without writing would fail the check. The
// size must lie between 1 and 80: the buffer holds no more, and with 0 nothing is written, which
// is why that case calls the function directly.
std::string Get(const char* section, const char* key, const char* def, const std::string& file,
                int size = 80) {
  char buf[80] = "untouched";
  int n = GetPrivateProfileString(section, key, def, buf, size, file);
  EXPECT_EQ(n, static_cast<int>(std::strlen(buf)));
  return buf;
}

}  // namespace

TEST(Profile, MissingFileSectionOrKeyGivesDefault) {
  testenv::TempDir dir;
  std::string file = dir.File("Veroz.INI");
  EXPECT_EQ(Get("Astrology", "Houses", "Placidus", file), "Placidus");
  dir.Write("Veroz.INI", "[Astrology]\nHouses=Koch\n");
  EXPECT_EQ(Get("Printer Options", "Houses", "dflt", file), "dflt");
  EXPECT_EQ(Get("Astrology", "Aspects", "yyyyy", file), "yyyyy");
  EXPECT_EQ(Get("Astrology", "Aspects", nullptr, file), "");
}

TEST(Profile, NamesMatchWithoutRegardToCaseAndBlanksAroundValuesAreDropped) {
  testenv::TempDir dir;
  // Both sections hold the key, so a search that ignored the headers would give "Koch" twice.
  dir.Write("Veroz.INI",
            "; comment\r\n[ASTROLOGY]\r\n  houses =  Koch  \r\n[Other]\r\nHouses=Equal\r\n");
  std::string file = dir.File("Veroz.INI");
  EXPECT_EQ(Get("Astrology", "HOUSES", "x", file), "Koch");
  EXPECT_EQ(Get("other", "houses", "x", file), "Equal");
}

TEST(Profile, ValueIsCutToBufferSizeLessOne) {
  testenv::TempDir dir;
  dir.Write("Veroz.INI", "[s]\nk=abcdefghij\n");
  std::string file = dir.File("Veroz.INI");
  // One byte of the size goes to the terminating zero: 5 leaves four characters and 1 leaves none.
  // The default is cut in the same way.
  EXPECT_EQ(Get("s", "k", "", file, 5), "abcd");
  EXPECT_EQ(Get("s", "k", "", file, 1), "");
  EXPECT_EQ(Get("s", "missing", "0123456789", file, 3), "01");
  char buf[4] = "xyz";
  EXPECT_EQ(GetPrivateProfileString("s", "k", "", buf, 0, file), 0);
  EXPECT_STREQ(buf, "xyz");
}

TEST(Profile, WritesReplaceInPlaceAppendToSectionAndAddSections) {
  testenv::TempDir dir;
  std::string file = dir.File("Veroz.INI");
  ASSERT_TRUE(WritePrivateProfileString("Astrology", "Houses", "Koch", file));
  EXPECT_EQ(dir.Read("Veroz.INI"), "[Astrology]\nHouses=Koch\n");
  // A new section is set off by a blank line, because the last line is not blank. The first write
  // added none, as the file had no lines yet.
  ASSERT_TRUE(WritePrivateProfileString("Chart Options", "ThickCircle", "80", file));
  // The key goes after the last line with content, so the blank line stays between the sections.
  ASSERT_TRUE(WritePrivateProfileString("astrology", "Aspects", "yyyyynnnnnn", file));
  // The whole line is replaced, so the key takes the spelling of this call, while the section
  // header keeps its own.
  ASSERT_TRUE(WritePrivateProfileString("Astrology", "HOUSES", "Equal", file));
  EXPECT_EQ(dir.Read("Veroz.INI"),
            "[Astrology]\nHOUSES=Equal\nAspects=yyyyynnnnnn\n\n[Chart Options]\nThickCircle=80\n");
  ASSERT_TRUE(WritePrivateProfileString("Astrology", "Aspects", nullptr, file));
  // Deleting what is not there counts as success and does not rewrite the file.
  ASSERT_TRUE(WritePrivateProfileString("Astrology", "Missing", nullptr, file));
  ASSERT_TRUE(WritePrivateProfileString("Nowhere", "Missing", nullptr, file));
  EXPECT_EQ(dir.Read("Veroz.INI"),
            "[Astrology]\nHOUSES=Equal\n\n[Chart Options]\nThickCircle=80\n");
}

TEST(Profile, KeepsForeignLinesAndTheFilesLineEnds) {
  testenv::TempDir dir;
  dir.Write("Veroz.INI", "[a]\r\n;note\r\nx=1\r\n\r\n[b]\r\ny=2\r\n");
  std::string file = dir.File("Veroz.INI");
  ASSERT_TRUE(WritePrivateProfileString("a", "z", "3", file));
  ASSERT_TRUE(WritePrivateProfileString("b", "y", "4", file));
  EXPECT_EQ(dir.Read("Veroz.INI"), "[a]\r\n;note\r\nx=1\r\nz=3\r\n\r\n[b]\r\ny=4\r\n");
}

// Each line keeps its own line end and its carriage returns through a write;
// only new lines take the file's first line end.
TEST(Profile, AWriteKeepsTheBytesOfEveryOtherLine) {
  testenv::TempDir dir;
  // The first line end is "\n", so new lines get that. Only one carriage return belongs to a line
  // end: "x=1\r\r\n" is the line "x=1\r" ended by "\r\n". The last line has no end and gains one
  // at the first write, which stays after the added key is deleted.
  const std::string before = "[a]\n;crlf note\r\nx=1\r\r\n\r\r\r\n[b]\ny=2";
  dir.Write("Veroz.INI", before);
  std::string file = dir.File("Veroz.INI");
  ASSERT_TRUE(WritePrivateProfileString("b", "z", "3", file));
  EXPECT_EQ(dir.Read("Veroz.INI"), before + "\nz=3\n");
  ASSERT_TRUE(WritePrivateProfileString("b", "z", nullptr, file));
  EXPECT_EQ(dir.Read("Veroz.INI"), before + "\n");
}

TEST(Profile, SectionHeaderAsLastLineTakesNewKey) {
  testenv::TempDir dir;
  // No line follows the header [b], so the search for the key ends at once and the new line goes
  // directly after the header, here at the end of the file.
  dir.Write("Veroz.INI", "[a]\nx=1\n[b]\n");
  std::string file = dir.File("Veroz.INI");
  ASSERT_TRUE(WritePrivateProfileString("b", "y", "2", file));
  EXPECT_EQ(dir.Read("Veroz.INI"), "[a]\nx=1\n[b]\ny=2\n");
}

TEST(Profile, RefusesNamesThatWouldNotReadBackAndCutsValuesAtLineBreaks) {
  testenv::TempDir dir;
  std::string file = dir.File("Veroz.INI");
  // Written out, "[a]b]" would read back as section "a", since a name ends at the first bracket,
  // and "k=1=v" as key "k" with the value "1=v".
  EXPECT_FALSE(WritePrivateProfileString("a]b", "k", "v", file));
  EXPECT_FALSE(WritePrivateProfileString("a", "k=1", "v", file));
  EXPECT_FALSE(WritePrivateProfileString("a", "k\nx", "v", file));
  EXPECT_FALSE(WritePrivateProfileString(nullptr, "k", "v", file));
  EXPECT_FALSE(WritePrivateProfileString("a", nullptr, "v", file));
  ASSERT_TRUE(WritePrivateProfileString("a", "k", "one\n[evil]\nk=two", file));
  EXPECT_EQ(dir.Read("Veroz.INI"), "[a]\nk=one\n");
}

TEST(Profile, FailedWriteReportsFalseAndLeavesNoFile) {
  testenv::TempDir dir;
  // The missing folder makes the file read as empty, so the failure comes only when the temporary
  // file cannot be created. Folders are not made on the way.
  std::string file = dir.File("no/such/folder/Veroz.INI");
  EXPECT_FALSE(WritePrivateProfileString("a", "k", "v", file));
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(Profile, WinIniLivesInTheProgramDirectory) {
  testenv::TempDir dir;
  // Names no file: the key has to land in the program directory, which must be the folder of dir
  // while this test runs.
  ASSERT_TRUE(WriteProfileString("intl", "sDate", "/"));
  EXPECT_EQ(dir.Read("WIN.INI"), "[intl]\nsDate=/\n");
  char buf[10];
  EXPECT_EQ(GetProfileString("intl", "sDate", ".", buf, sizeof buf), 1);
  EXPECT_STREQ(buf, "/");
  EXPECT_EQ(GetProfileString("intl", "sTime", ":", buf, sizeof buf), 1);
  EXPECT_STREQ(buf, ":");
}

TEST(ProgramDirectory, FollowsOverrideEnvironmentAndEndsWithSlash) {
  // Each step takes away the source that won before, which shows their order: the override,
  // VEROZ_HOME, XDG_DATA_HOME, then HOME. An empty override counts as none, and a relative
  // XDG_DATA_HOME is passed over.
  SetProgramDirectory("/tmp/x");
  EXPECT_EQ(ProgramDirectory(), "/tmp/x/");
  SetProgramDirectory("");
  setenv("VEROZ_HOME", "/opt/veroz", 1);
  EXPECT_EQ(ProgramDirectory(), "/opt/veroz/");
  unsetenv("VEROZ_HOME");
  setenv("XDG_DATA_HOME", "/data", 1);
  EXPECT_EQ(ProgramDirectory(), "/data/veroz/");
  setenv("XDG_DATA_HOME", "relative", 1);
  setenv("HOME", "/home/u", 1);
  EXPECT_EQ(ProgramDirectory(), "/home/u/.local/share/veroz/");
}

TEST(Profile, ANulByteEndsTheValue) {
  testenv::TempDir dir;
  std::string file = dir.File("Veroz.INI");
  // The explicit length of 14 carries the zero byte and what follows it into the file; built from
  // the literal alone, the string would end at "ab".
  dir.Write("Veroz.INI", std::string("[A]\nKey=ab\0cd\n", 14));
  EXPECT_EQ(Get("A", "Key", "", file), "ab");
}

// A named pipe in place of the file would keep the read waiting for a writer;
// it reads as no file, and a write leaves it alone.
TEST(Profile, ANamedPipeOrDirectoryInPlaceOfTheFileGivesDefaultsAndIsNotWritten) {
  testenv::TempDir dir;
  const std::string fifo = dir.File("Veroz.INI");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Runs in a thread of its own, so that a read that blocks can be noticed after a time limit.
  auto read = std::async(std::launch::async, [&] { return Get("A", "Key", "dflt", fifo); });
  if (read.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    // Opening the pipe for writing and closing it again releases a blocked reader; otherwise get()
    // below would wait forever. O_NONBLOCK makes this open fail, not wait, when nobody is reading.
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
    ADD_FAILURE() << "the read of a named pipe waits for a writer";
  }
  EXPECT_EQ(read.get(), "dflt");
  // The write has to stop before its rename, which would put a regular file in place of the pipe.
  EXPECT_FALSE(WritePrivateProfileString("A", "Key", "v", fifo));
  struct stat st {};
  ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));

  const std::string folder = dir.File("Folder.INI");
  std::filesystem::create_directory(folder);
  EXPECT_EQ(Get("A", "Key", "dflt", folder), "dflt");
  EXPECT_FALSE(WritePrivateProfileString("A", "Key", "v", folder));
  EXPECT_TRUE(std::filesystem::is_directory(folder));
}

// Every call reads the whole file: one of many megabytes is left unread, as
// if missing, and unwritten.
TEST(Profile, AFileOverOneMebibyteReadsAsMissingAndIsNotWritten) {
  testenv::TempDir dir;
  const std::string file = dir.File("Veroz.INI");
  const std::string head = "[A]\nKey=v\n";
  // Exactly 1048576 bytes: 10 of head, 1048565 semicolons that form one comment line, and a line
  // end. This size is still read; one byte more is not.
  const std::string limit = head + std::string((1 << 20) - head.size() - 1, ';') + "\n";
  dir.Write("Veroz.INI", limit);
  EXPECT_EQ(Get("A", "Key", "dflt", file), "v");
  const std::string over = limit + ";";
  dir.Write("Veroz.INI", over);
  EXPECT_EQ(Get("A", "Key", "dflt", file), "dflt");
  EXPECT_FALSE(WritePrivateProfileString("A", "Key", "w", file));
  // Compared inside EXPECT_TRUE so that a mismatch does not print texts of a mebibyte each.
  EXPECT_TRUE(dir.Read("Veroz.INI") == over);
}

namespace {

const char* const SampleProfile =
    "; written by hand\r\n"
    "[Astrology]\r\n"
    "Houses=Koch\r\n"
    "Aspects=yyyyynnnnnn\r\n"
    "\r\n"
    "[Printer Options]\r\n"
    "XFactor=1.00\r\n"
    "HeadFont=-17,0,0,0,400,0,0,0,0,3,2,1,34,Arial\r\n"
    "[Chart Options]\r\n"
    "ThickCircle = 80 \r\n"
    "PlanetColor_SUN=16711680\r\n";

struct Probe {
  const char* section;
  const char* key;
};
// The order matters: the mutation test writes only to the first six. The last two are just read,
// and the empty names among them would be refused by a write.
const Probe Probes[] = {{"Astrology", "Houses"},
                        {"Astrology", "Aspects"},
                        {"Printer Options", "XFactor"},
                        {"Printer Options", "HeadFont"},
                        {"Chart Options", "ThickCircle"},
                        {"chart options", "planetcolor_sun"},
                        {"", ""},
                        {"Astrology", "Missing"}};

}  // namespace

// Mutated profiles: every read gives a C text of the length it reports, within
// the buffer; a write reads back, and leaves the other keys as they were.
TEST(Profile, MutatedFilesReadAsTextsAndWritesKeepTheOtherKeys) {
  testenv::TempDir dir;
  const std::string file = dir.File("Veroz.INI");
  const int count = mutation::Count(400);
  const std::uint32_t first = mutation::FirstSeed();
  for (int i = 0; i < count; ++i) {
    const std::uint32_t seed = first + static_cast<std::uint32_t>(i);
    // The mutation, the buffer size and the key to write are all drawn from this one generator, so
    // the seed alone repeats a case as long as the order of the draws stays the same.
    mutation::Mutator m(seed);
    dir.Write("Veroz.INI", m.Mutate(SampleProfile));
    const int size = 1 + static_cast<int>(m.Below(80));
    std::vector<std::string> before;
    // Values are taken with the same size before and after the write, so a value cut by a small
    // buffer still compares equal.
    for (const Probe& p : Probes) before.push_back(Get(p.section, p.key, "dflt", file, size));
    for (const std::string& v : before) EXPECT_LT(v.size(), static_cast<std::size_t>(size)) << seed;

    const std::size_t t = m.Below(6);
    const Probe& target = Probes[t];
    ASSERT_TRUE(WritePrivateProfileString(target.section, target.key, "written", file)) << seed;
    // Uses the full buffer, as the random size could cut "written" short.
    EXPECT_EQ(Get(target.section, target.key, "dflt", file), "written") << seed;
    for (std::size_t p = 0; p < std::size(Probes); ++p) {
      if (p == t) continue;
      EXPECT_EQ(Get(Probes[p].section, Probes[p].key, "dflt", file, size), before[p])
          << "seed " << seed << " key " << Probes[p].key;
    }
    // Stops at the first failing seed, so that one fault does not fill the log with hundreds of
    // others.
    if (HasFailure()) return;
  }
}
