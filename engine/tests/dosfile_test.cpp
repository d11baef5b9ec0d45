/*
 * Runs the file layer on real files in a temporary directory and checks the error state that
 * remains. Tests that need a failing service install a Faults record between the engine and the
 * system and name the operation to fail; the rest rely on real conditions such as a missing file.
 * A call reports failure through DbOk and DbError, with FirstDosError keeping the DOS number
 * behind it. Because that state persists between calls, a test resets it before going on after an
 * expected failure.
 */
#include "engine/dosfile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "engine/error_state.h"
#include "engine/heap.h"
#include "engine/tests/support.h"

namespace {

using namespace engine;
using namespace enginetest;
namespace fs = std::filesystem;

class DosFile : public ::testing::Test {
 protected:
  Engine engine_;
  TempDir dir_;

  // The record is only bound to the name, not opened, so each test chooses the access mode with
  // its own DosOpen.
  FileRec Make(const std::string& name, const std::string& content = "") {
    WriteFile(dir_.file(name), std::vector<uint8_t>(content.begin(), content.end()));
    FileRec f;
    InitFileRec(f, dir_.file(name));
    return f;
  }
};

// Names the engine call under test, while Op names the service beneath it that fails. The two
// differ: Size fails through a seek, and Cut is a DosWrite of no bytes that fails through a
// truncate.
enum class Call { Create, Open, Close, Delete, Rename, Seek, Size, Read, Write, Cut, Commit };

// One row per way a file service fails and the engine error it becomes.
TEST_F(DosFile, MapsEachFailureToItsErrorNumber) {
  // The same errno can map differently by call: ENOTDIR gives 9900 on create but 9903 on open, and
  // EIO gives 10140 on write but 10075 on commit. The shortTransfer rows carry no errno at all,
  // yet a short read becomes 10070 and a short write counts as a full disk, 10075 with DOS error
  // 39.
  const struct {
    Call call;
    Op op;
    int error;
    bool shortTransfer;
    int16_t expected;
    uint16_t dosError;
  } cases[] = {
      {Call::Create, Op::Open, ENOTDIR, false, 9900, 3},
      {Call::Create, Op::Open, EMFILE, false, 9901, 4},
      {Call::Create, Op::Open, EACCES, false, 10140, 5},
      {Call::Open, Op::Open, ENOENT, false, 9903, 2},
      {Call::Open, Op::Open, ENOTDIR, false, 9903, 3},
      {Call::Open, Op::Open, EMFILE, false, 9901, 4},
      {Call::Open, Op::Open, EINVAL, false, 9908, 12},
      {Call::Open, Op::Open, EROFS, false, 10140, 5},
      {Call::Open, Op::Open, ENXIO, false, 10110, 21},  // drive not ready
      {Call::Open, Op::Open, ENOMEDIUM, false, 10110, 21},
      {Call::Close, Op::Close, EBADF, false, 9904, 6},
      {Call::Close, Op::Close, EIO, false, 10140, 31},
      {Call::Delete, Op::Unlink, ENOENT, false, 9903, 2},
      {Call::Delete, Op::Unlink, EACCES, false, 10140, 5},
      {Call::Rename, Op::Rename, ENOENT, false, 9903, 2},
      {Call::Rename, Op::Rename, EXDEV, false, 9900, 17},
      {Call::Rename, Op::Rename, EEXIST, false, 10140, 5},
      {Call::Seek, Op::Seek, EBADF, false, 9904, 6},
      {Call::Seek, Op::Seek, EINVAL, false, 10140, 12},
      {Call::Size, Op::Seek, EBADF, false, 9904, 6},
      {Call::Read, Op::Read, EIO, false, 10140, 31},
      {Call::Read, Op::Read, EBADF, false, 9904, 6},
      {Call::Read, Op::Read, ENXIO, false, 10110, 21},
      {Call::Read, Op::Read, 0, true, 10070, 0},           // short read
      {Call::Write, Op::Write, ENOSPC, false, 10075, 39},  // full disk
      {Call::Write, Op::Write, 0, true, 10075, 39},        // part written, then full
      {Call::Write, Op::Write, EBADF, false, 9904, 6},
      {Call::Write, Op::Write, EIO, false, 10140, 31},
      {Call::Write, Op::Write, ENODEV, false, 10110, 21},
      {Call::Cut, Op::Truncate, ENOSPC, false, 10075, 39},
      {Call::Cut, Op::Truncate, EPERM, false, 10140, 5},
      {Call::Commit, Op::Sync, EIO, false, 10075, 31},
      {Call::Commit, Op::Sync, ENOSPC, false, 10075, 39},
      {Call::Commit, Op::Sync, EBADF, false, 9904, 6},
  };
  int row = 0;
  for (const auto& c : cases) {
    ++row;
    // DosRename refuses an existing target with 10140, so a leftover B would hide the planted
    // error.
    fs::remove(dir_.file("B"));
    FileRec f = Make("A", std::string(100, 'x'));
    Faults& faults = InstallFaults();
    // The open comes before the fault is armed, so that only the call under test can meet it.
    // Create and Open rows start with a closed record because opening is what they test.
    if (c.call != Call::Create && c.call != Call::Open) DosOpen(f, false, false);
    ASSERT_TRUE(DbOk) << row;
    faults.op = c.op;
    faults.error = c.error;
    faults.shortTransfer = c.shortTransfer;
    uint8_t buf[100] = {};
    bool committed = false;
    switch (c.call) {
      case Call::Create:
        DosCreate(f);
        break;
      case Call::Open:
        DosOpen(f, false, false);
        break;
      case Call::Close:
        DosClose(f);
        break;
      case Call::Delete:
        DosDelete(f);
        break;
      case Call::Rename:
        DosRename(f, dir_.file("B"));
        break;
      case Call::Seek:
        DosSeek(f, 10);
        break;
      case Call::Size:
        DosFileSize(f);
        break;
      case Call::Read:
        DosReadExact(f, buf, 100);
        break;
      case Call::Write:
        DosWrite(f, buf, 100);
        break;
      case Call::Cut:
        DosWrite(f, buf, 0);
        break;
      case Call::Commit:
        CommitFile(f, &committed, false);
        break;
    }
    EXPECT_FALSE(DbOk) << row;
    EXPECT_EQ(DbError, c.expected) << row;
    EXPECT_EQ(FirstDosError, c.dosError) << row;
    EXPECT_EQ(CritDriveNotReady, 0) << row;
    // The real services go back in before the close, so the tidying up cannot hit the planted
    // fault. The reset must follow, since the next row asserts DbOk before it arms its own fault.
    BindDosHooks();
    if (f.handle >= 0) DosClose(f);
    ResetDbError();
  }
}

TEST_F(DosFile, RecordsTheFunctionOfTheFirstFailure) {
  FileRec f;
  InitFileRec(f, dir_.file("missing"));
  DosOpen(f, false, true);
  EXPECT_EQ(FirstDosError, 2);
  // 3D in the high byte is the DOS open function; the low byte 42 is its mode, read and write with
  // sharing that denies nothing. The second open asks for another mode, so an overwritten record
  // would show here.
  EXPECT_EQ(FirstDosFunction, 0x3D42);
  DosOpen(f, true, false);  // a later failure keeps the first one
  EXPECT_EQ(FirstDosFunction, 0x3D42);
  ResetDbError();
  EXPECT_TRUE(DbOk);
  EXPECT_EQ(FirstDosError, 0);
}

TEST_F(DosFile, TheCriticalErrorFlagsTurnASuccessIntoAnError) {
  FileRec f = Make("crit", "abc");
  DosOpen(f, true, false);
  const struct {
    uint8_t* flag;
    int16_t error;
  } cases[] = {{&CritDriveNotReady, 10110}, {&CritAccessFailed, 10140}};
  for (auto c : cases) {
    ResetDbError();
    *c.flag = 1;
    // The file is sound and 3 bytes long, so the 0 comes from the flag alone. The call also
    // consumes the flag: after the reset the same query gives 3.
    EXPECT_EQ(DosFileSize(f), 0);
    EXPECT_EQ(DbError, c.error);
    EXPECT_EQ(CritDriveNotReady, 0);
    EXPECT_EQ(CritAccessFailed, 0);
  }
  ResetDbError();
  EXPECT_EQ(DosFileSize(f), 3);
  DosClose(f);
}

TEST_F(DosFile, AWriteToAFileOpenedForReadingIsDenied) {
  FileRec f = Make("ro", "abc");
  DosOpen(f, true, false);
  const uint8_t b = 1;
  DosWrite(f, &b, 1);
  EXPECT_EQ(DbError, 10140);
  EXPECT_EQ(FirstDosError, 5);
  ResetDbError();
  // A write of no bytes would cut the file at offset 0, so it needs write access as much as a real
  // write does. The final size of 3 shows that neither attempt touched the content.
  WriteAt(f, 0, 0, nullptr);
  EXPECT_EQ(DbError, 10140);
  DosClose(f);
  EXPECT_EQ(ReadFile(dir_.file("ro")).size(), 3u);
}

TEST_F(DosFile, ReadsLongTransfersInPiecesOf65520) {
  FileRec f = Make("big", std::string(70000, 'y'));
  DosOpen(f, true, false);
  Faults& faults = InstallFaults();
  std::vector<uint8_t> buf(70000);
  ReadAt(f, 0, 70000, buf.data());
  ASSERT_TRUE(DbOk);
  // 70000 bytes go out as one full piece of 65520 and a remainder of 4480.
  EXPECT_EQ(faults.readSizes, (std::vector<size_t>{65520, 4480}));
  EXPECT_EQ(buf[69999], 'y');
  // The range ends at 70010, 10 bytes past the end of the file. A read that can only be partly met
  // is an error, not a shorter success.
  ReadAt(f, 69990, 20, buf.data());
  EXPECT_EQ(DbError, 10070);
  DosClose(f);
}

TEST_F(DosFile, WriteOfNothingCutsTheFile) {
  FileRec f = Make("cut", "abcdef");
  DosOpen(f, false, false);
  // Cutting at offset 1 leaves just the "a". WriteZeros follows the same rule below: 4000 zeros
  // from offset 0 extend the file, while none at offset 10 cut it to 10.
  WriteAt(f, 1, 0, nullptr);
  ASSERT_TRUE(DbOk);
  EXPECT_EQ(DosFileSize(f), 1);
  WriteZeros(f, 0, 4000);
  EXPECT_EQ(DosFileSize(f), 4000);
  WriteZeros(f, 10, 0);
  EXPECT_EQ(DosFileSize(f), 10);
  DosClose(f);
}

TEST_F(DosFile, RenameNeverReplacesAFile) {
  FileRec a = Make("a", "first");
  Make("b", "second");
  // A plain POSIX rename would silently replace the target. The contents differ in length, 5 and 6
  // bytes, so the size of b tells which file survived.
  DosRename(a, dir_.file("b"));
  EXPECT_EQ(DbError, 10140);
  EXPECT_EQ(ReadFile(dir_.file("b")).size(), 6u);
  EXPECT_TRUE(fs::exists(dir_.file("a")));
  ResetDbError();
  DosRename(a, dir_.file("c"));
  EXPECT_TRUE(DbOk);
  EXPECT_TRUE(fs::exists(dir_.file("c")));
}

TEST_F(DosFile, NamesLongerThanTheLimitAreRefused) {
  // The name part alone has kMaxPathLength characters, so with the directory in front the path is
  // over the limit.
  std::string longName = dir_.file(std::string(kMaxPathLength, 'n'));
  FileRec f;
  InitFileRec(f, longName);
  DosCreate(f);
  EXPECT_EQ(DbError, 9900);
  EXPECT_EQ(f.handle, -1);
  ResetDbError();
  DosOpen(f, true, false);
  // 9900 rather than the 9903 of a missing file shows that the length decides here.
  EXPECT_EQ(DbError, 9900);
}

TEST_F(DosFile, FindsANameWithoutRegardToCase) {
  FileRec upper = Make("KS_ORTE.DAT", "dos");
  FileRec f;
  InitFileRec(f, dir_.file("Ks_Orte.DAT"));
  EXPECT_TRUE(DosFileExists(dir_.file("ks_orte.dat")));
  DosOpen(f, true, false);
  ASSERT_TRUE(DbOk);
  EXPECT_EQ(DosFileSize(f), 3);
  DosClose(f);
  // Creating the name empties the existing file instead of adding a second one.
  DosCreate(f);
  DosClose(f);
  EXPECT_EQ(ReadFile(dir_.file("KS_ORTE.DAT")).size(), 0u);
  // On a file system that respects case, this shows that the create went to the existing
  // upper-case name and not to the spelling held in the record.
  EXPECT_FALSE(fs::exists(dir_.file("Ks_Orte.DAT")));
  EXPECT_FALSE(DosFileExists(dir_.file("other.dat")));
}

TEST_F(DosFile, CommitFallsBackToADuplicateHandle) {
  FileRec f = Make("c", "data");
  DosOpen(f, false, false);
  // Turns off the direct commit to force the fallback. The switch is global, so it is set back at
  // the end of the test.
  CommitAllowed = false;
  bool committed = false;
  CommitFile(f, &committed, false);
  EXPECT_TRUE(DbOk);
  EXPECT_TRUE(committed);
  // No handle free: an unshared file is closed and opened again.
  Faults& faults = InstallFaults();
  faults.op = Op::Dup;
  faults.error = EMFILE;
  DosSeek(f, 3);
  CommitFile(f, &committed, false);
  EXPECT_TRUE(DbOk);
  // Closing and reopening succeeds without setting committed, so a caller must read DbOk for
  // failure and this flag for the way taken.
  EXPECT_FALSE(committed);
  EXPECT_GE(f.handle, 0);
  // A shared file may not be reopened.
  faults.op = Op::Dup;
  CommitFile(f, &committed, true);
  EXPECT_EQ(DbError, 10150);
  CommitAllowed = true;
  DosClose(f);
}

TEST_F(DosFile, CopyDeletesTheSourceOnlyAfterASoundCopy) {
  Make("src", std::string(5000, 's'));
  CopyFile(dir_.file("src"), dir_.file("dst"), true);
  ASSERT_TRUE(DbOk);
  EXPECT_FALSE(fs::exists(dir_.file("src")));
  EXPECT_EQ(ReadFile(dir_.file("dst")).size(), 5000u);

  // The first copy deleted its source, so it is made anew. The failing copies below must each
  // leave it in place, which is why they can share this one.
  Make("src", std::string(5000, 's'));
  Faults& faults = InstallFaults();
  faults.op = Op::Write;
  faults.error = ENOSPC;
  CopyFile(dir_.file("src"), dir_.file("dst2"), true);
  EXPECT_EQ(DbError, 10075);
  EXPECT_TRUE(fs::exists(dir_.file("src")));

  ResetDbError();
  faults.op = Op::Close;
  faults.error = EIO;
  // Lets the first close, that of the source, pass. A close may be the first to report that
  // written data was lost, so the source may go only after the destination has closed without
  // error.
  faults.skip = 1;  // the destination's close fails
  CopyFile(dir_.file("src"), dir_.file("dst3"), true);
  EXPECT_EQ(DbError, 10140);
  EXPECT_TRUE(fs::exists(dir_.file("src")));

  // Removes the injected faults so that the lack of memory is the only possible cause of the next
  // failure.
  BindDosHooks();
  ResetDbError();
  SetEngineMemory(1000);  // no room for a copy buffer
  CopyFile(dir_.file("src"), dir_.file("dst4"), true);
  EXPECT_EQ(DbError, 10420);
  EXPECT_TRUE(fs::exists(dir_.file("src")));
}

TEST_F(DosFile, DelayRunsOnTheMonotonicClock) {
  BusyDelay(0);
  // Even a delay of 0 must leave Calibration set to something other than -1.
  EXPECT_NE(Calibration, -1);
  int64_t t0 = DosTimeMs();
  BusyDelay(20);
  // Only the lower bound is checked, because a busy machine may stretch the delay by any amount.
  EXPECT_GE(DosTimeMs() - t0, 20);
}

TEST_F(DosFile, NameRules) {
  size_t dot = 0;
  EXPECT_TRUE(HasExtension("PERS.OLD", &dot));
  EXPECT_EQ(dot, 4u);
  // A dot counts only after the last separator, be it a backslash or a slash; otherwise
  // SetExtension would cut the path inside a directory name.
  EXPECT_FALSE(HasExtension("C:\\DATA.V2\\PERS", &dot));
  EXPECT_FALSE(HasExtension("data.v2/pers", &dot));
  EXPECT_EQ(SetExtension("PERS.OLD", "DAT"), "PERS.DAT");
  EXPECT_EQ(SetExtension("PERS", "IX"), "PERS.IX");
  // A trailing dot is an empty extension, so the new one follows it without a second dot.
  EXPECT_EQ(SetExtension("PERS.", "DIA"), "PERS.DIA");
  std::string s = " a b  c ";
  RemoveBlanks(s);
  EXPECT_EQ(s, "abc");
}

}  // namespace
