#include "platform/base/profile.h"

#include "platform/base/tests/testenv.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace platform;

namespace {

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
  ASSERT_TRUE(WritePrivateProfileString("Chart Options", "ThickCircle", "80", file));
  ASSERT_TRUE(WritePrivateProfileString("astrology", "Aspects", "yyyyynnnnnn", file));
  ASSERT_TRUE(WritePrivateProfileString("Astrology", "HOUSES", "Equal", file));
  EXPECT_EQ(dir.Read("Veroz.INI"),
            "[Astrology]\nHOUSES=Equal\nAspects=yyyyynnnnnn\n\n[Chart Options]\nThickCircle=80\n");
  ASSERT_TRUE(WritePrivateProfileString("Astrology", "Aspects", nullptr, file));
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

TEST(Profile, SectionHeaderAsLastLineTakesNewKey) {
  testenv::TempDir dir;
  dir.Write("Veroz.INI", "[a]\nx=1\n[b]\n");
  std::string file = dir.File("Veroz.INI");
  ASSERT_TRUE(WritePrivateProfileString("b", "y", "2", file));
  EXPECT_EQ(dir.Read("Veroz.INI"), "[a]\nx=1\n[b]\ny=2\n");
}

TEST(Profile, RefusesNamesThatWouldNotReadBackAndCutsValuesAtLineBreaks) {
  testenv::TempDir dir;
  std::string file = dir.File("Veroz.INI");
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
  std::string file = dir.File("no/such/folder/Veroz.INI");
  EXPECT_FALSE(WritePrivateProfileString("a", "k", "v", file));
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(Profile, WinIniLivesInTheProgramDirectory) {
  testenv::TempDir dir;
  ASSERT_TRUE(WriteProfileString("intl", "sDate", "/"));
  EXPECT_EQ(dir.Read("WIN.INI"), "[intl]\nsDate=/\n");
  char buf[10];
  EXPECT_EQ(GetProfileString("intl", "sDate", ".", buf, sizeof buf), 1);
  EXPECT_STREQ(buf, "/");
  EXPECT_EQ(GetProfileString("intl", "sTime", ":", buf, sizeof buf), 1);
  EXPECT_STREQ(buf, ":");
}

TEST(ProgramDirectory, FollowsOverrideEnvironmentAndEndsWithSlash) {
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
