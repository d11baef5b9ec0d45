/*
 * Checks how the program directory and the install's data directory follow from VEROZ_HOME, a set
 * override, the current folder and the program's own path. All of these belong to the whole
 * process, so the fixture clears the override and moves into its temporary folder before a test,
 * then moves back afterwards. The tests compare path texts, and one also writes a profile key to
 * show that the profile functions use the same directory.
 */
#include "platform/base/datadir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/base/profile.h"
#include "platform/base/tests/testenv.h"

namespace platform {
namespace {

// Runs in a folder of its own and puts the current folder and VEROZ_HOME back.
class DataDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kept_ = std::filesystem::current_path();
    root_ = std::filesystem::path(dir_.File(""));
    std::filesystem::current_path(root_);
    SetProgramDirectory("");
  }
  void TearDown() override {
    std::filesystem::current_path(kept_);
    SetProgramDirectory("");
    unsetenv("VEROZ_HOME");
  }

  std::string Under(const std::string& name) const {
    return (root_ / name).lexically_normal().string();
  }

  testenv::TempDir dir_;
  std::filesystem::path root_;
  std::filesystem::path kept_;
};

TEST_F(DataDirTest, ARelativeHomeIsTakenFromTheCurrentFolder) {
  struct Case {
    const char* home;
    const char* expected;
  } cases[] = {{"reldata", "reldata/"},
               {"reldata/", "reldata/"},
               {"./a/../reldata", "reldata/"},
               {"a/b", "a/b/"}};
  for (const Case& c : cases) {
    setenv("VEROZ_HOME", c.home, 1);
    EXPECT_EQ(ProgramDirectory(), Under(c.expected)) << c.home;
  }
}

TEST_F(DataDirTest, AFixedRelativeFolderStaysWhenTheCurrentFolderChanges) {
  // Start-up fixes the folder, then makes it current: the profile functions
  // must still find their files in it, not in reldata/reldata/.
  setenv("VEROZ_HOME", "reldata", 1);
  std::filesystem::create_directory(root_ / "reldata");
  // Must run while root_ is still current: it stores the absolute root_/reldata/ as the override.
  // Resolved again after the move below, "reldata" would give root_/reldata/reldata/.
  SetProgramDirectory(ProgramDirectory());
  std::filesystem::current_path(root_ / "reldata");
  EXPECT_EQ(ProgramDirectory(), Under("reldata/"));
  ASSERT_TRUE(WriteProfileString("intl", "sDate", "/"));
  EXPECT_TRUE(std::filesystem::exists(root_ / "reldata/WIN.INI"));
  EXPECT_FALSE(std::filesystem::exists(root_ / "reldata/reldata"));

  // The current folder is now root_/reldata, so a relative override is taken from there.
  SetProgramDirectory("other");
  EXPECT_EQ(ProgramDirectory(), Under("reldata/other/"));
}

TEST_F(DataDirTest, TheInstallsDataLiesBesideTheProgramsFolder) {
  struct Case {
    std::string program;
    std::string expected;
  } cases[] = {{"/usr/local/bin/veroz", "/usr/local/share/veroz/"},
               {"/opt/v/bin/../bin/veroz", "/opt/v/share/veroz/"},
               {"bin/veroz", Under("share/veroz/")}};
  for (const Case& c : cases) EXPECT_EQ(InstallDataDirectory(c.program), c.expected) << c.program;

  SetInstallDataDirectory("/tmp/share/veroz");
  EXPECT_EQ(InstallDataDirectory(), "/tmp/share/veroz/");
  SetInstallDataDirectory("");
  // readlink writes no terminating zero; the zeroed array and the one byte held back supply it.
  char exe[4096] = {};
  ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
  EXPECT_EQ(InstallDataDirectory(), InstallDataDirectory(exe));
}

}  // namespace
}  // namespace platform
