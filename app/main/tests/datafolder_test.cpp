// The data folder's set-up: where the ephemeris files come from, and the copies
// of the ephemeris and texts files beside another station making the same ones.
#include "app/main/datafolder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include "app/main/tests/filecontents.h"
#include "app/tests/appqt.h"

namespace app {
namespace {

using testing::ReadFile;
using testing::WriteFile;

// Builds four candidate folders under one temporary root and expects a single one of them to
// supply all the copies.
TEST(DataFolderTest, EphemerisFilesComeFromTheFirstFolderThatHasThem) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  QDir(root.path()).mkpath("empty");
  QDir(root.path()).mkpath("install");
  QDir(root.path()).mkpath("source");
  QDir(root.path()).mkpath("data");
  // A file without an ephemeris name must not make the folder count as a source, so the search has
  // to go on past it.
  WriteFile(root.filePath("empty/README"), "no ephemeris here");
  WriteFile(root.filePath("install/LRZ5_24"), "outer 24");
  WriteFile(root.filePath("install/LRZ5_25"), "outer 25");
  WriteFile(root.filePath("install/CHI_24"), "chiron 24");
  WriteFile(root.filePath("install/notes.txt"), "not copied");
  // This name exists in no earlier folder. If the copy merged folders instead of stopping at the
  // first useful one, it would turn up in data.
  WriteFile(root.filePath("source/LRZ5_26"), "from the second folder");
  // Differs from the install's text for the same name, so overwriting it would show in the
  // contents.
  WriteFile(root.filePath("data/LRZ5_24"), "kept");
  // The order is the priority. The first entry is never created, so a folder that does not exist
  // must be passed over without an error.
  const std::vector<std::string> sources = {
      root.filePath("missing").toStdString(), root.filePath("empty").toStdString(),
      root.filePath("install").toStdString(), root.filePath("source").toStdString()};
  std::string error;
  // The install folder has three ephemeris files, but LRZ5_24 is already in data, so only LRZ5_25
  // and CHI_24 are copied and counted.
  EXPECT_EQ(CopyEphemerisFiles(sources, root.filePath("data").toStdString(), &error), 2) << error;
  EXPECT_EQ(ReadFile(root.filePath("data/LRZ5_24")), "kept");
  EXPECT_EQ(ReadFile(root.filePath("data/LRZ5_25")), "outer 25");
  EXPECT_EQ(ReadFile(root.filePath("data/CHI_24")), "chiron 24");
  EXPECT_FALSE(QFile::exists(root.filePath("data/notes.txt")));
  EXPECT_FALSE(QFile::exists(root.filePath("data/LRZ5_26")));
  // A second start copies nothing more.
  EXPECT_EQ(CopyEphemerisFiles(sources, root.filePath("data").toStdString(), &error), 0);
}

TEST(DataFolderTest, ACopyAnotherStationIsMakingIsLeftAlone) {
  // Two stations on a fresh shared folder copy the same files at once.
  testing::EnsureApp();
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  QDir(root.path()).mkpath("install");
  QDir(root.path()).mkpath("data");
  WriteFile(root.filePath("install/LRZ5_24"), "outer 24");
  // Only the .part file is there, not LRZ5_24 itself, so the file still counts as absent and has
  // to be copied.
  WriteFile(root.filePath("data/LRZ5_24.part"), "the other station's copy");
  std::string error;
  EXPECT_EQ(CopyEphemerisFiles({root.filePath("install").toStdString()},
                               root.filePath("data").toStdString(), &error),
            1)
      << error;
  EXPECT_EQ(ReadFile(root.filePath("data/LRZ5_24")), "outer 24");
  // A copy that wrote through this same temporary name would have replaced the text or renamed the
  // file away.
  EXPECT_EQ(ReadFile(root.filePath("data/LRZ5_24.part")), "the other station's copy");
}

TEST(DataFolderTest, ATextsCopyAnotherStationIsMakingIsLeftAlone) {
  testing::EnsureApp();
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  QDir(root.path()).mkpath("install");
  QDir(root.path()).mkpath("data");
  WriteFile(root.filePath("install/Ks_Text.DAT"), "data");
  WriteFile(root.filePath("install/Ks_Text.IX"), "index");
  WriteFile(root.filePath("data/Ks_Text.IX.part"), "the other station's index");
  WriteFile(root.filePath("data/Ks_Text.DAT.part"), "the other station's data");
  std::string error;
  // The count covers both files of the pair, the data and its index; neither foreign .part file
  // may block its half.
  EXPECT_EQ(CopyTextsFile(root.filePath("install").toStdString(),
                          root.filePath("data").toStdString(), &error),
            2)
      << error;
  EXPECT_EQ(ReadFile(root.filePath("data/Ks_Text.DAT")), "data");
  EXPECT_EQ(ReadFile(root.filePath("data/Ks_Text.IX")), "index");
  EXPECT_EQ(ReadFile(root.filePath("data/Ks_Text.IX.part")), "the other station's index");
  EXPECT_EQ(ReadFile(root.filePath("data/Ks_Text.DAT.part")), "the other station's data");
}

TEST(DataFolderTest, AProgramInTheBuildTreeFindsTheSourceTreesEphemeris) {
  // Qt can give applicationFilePath only once an application object exists.
  testing::EnsureApp();
  const std::vector<std::string> sources =
      EphemerisSources(QCoreApplication::applicationFilePath().toStdString());
  // Stops the test here on an empty list, because back() below needs at least one element.
  ASSERT_FALSE(sources.empty());
  // Being last gives the source tree the lowest priority, since the copy takes the first folder
  // that has files.
  EXPECT_EQ(sources.back(), std::string(VEROZ_SOURCE_DIR) + "/zerovez/ephe/");
  for (const std::string& s : sources) EXPECT_EQ(s.back(), '/');
}

TEST(DataFolderTest, AnInstalledProgramTakesTheInstallsEphemeris) {
  testing::EnsureApp();
  QTemporaryDir prefix;
  ASSERT_TRUE(prefix.isValid());
  QDir(prefix.path()).mkpath("bin");
  QDir(prefix.path()).mkpath("share/veroz/ephe");
  WriteFile(prefix.filePath("share/veroz/ephe/LRZ5_25"), "installed");
  // The program file itself is never created: the folder is worked out from the path alone, from
  // prefix/bin/veroz to prefix/share/veroz/ephe/.
  const std::vector<std::string> sources =
      EphemerisSources(prefix.filePath("bin/veroz").toStdString());
  ASSERT_EQ(sources.size(), 1u);
  EXPECT_EQ(sources[0], prefix.filePath("share/veroz/ephe/").toStdString());
  QDir(prefix.path()).mkpath("data");
  std::string error;
  // The source goes in with its trailing slash, while the first test passes folders without one;
  // the copy has to accept both.
  EXPECT_EQ(CopyEphemerisFiles(sources, prefix.filePath("data").toStdString(), &error), 1);
  EXPECT_EQ(ReadFile(prefix.filePath("data/LRZ5_25")), "installed");
}

TEST(DataFolderTest, AProgramBesideACacheFileOfAnotherBuildTakesOnlyTheInstallsEphemeris) {
  // What a build tree left there says nothing about where this program was built.
  testing::EnsureApp();
  QTemporaryDir tree;
  ASSERT_TRUE(tree.isValid());
  QDir(tree.path()).mkpath("app");
  // Both entries point to /elsewhere, so reading either one would add a second source and break
  // the count of one below.
  WriteFile(tree.filePath("CMakeCache.txt"),
            "VEROZ_EPHE_DIR:STRING=/elsewhere/ephe/\nCMAKE_HOME_DIRECTORY:INTERNAL=/elsewhere\n");
  const std::vector<std::string> sources =
      EphemerisSources(tree.filePath("app/veroz").toStdString());
  ASSERT_EQ(sources.size(), 1u);
  // This folder was never made, yet it is listed: the list names places to look, and the copy does
  // the passing over.
  EXPECT_EQ(sources[0], tree.filePath("share/veroz/ephe/").toStdString());
}

}  // namespace
}  // namespace app
