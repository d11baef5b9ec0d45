/*
 * Checks the engine through its public calls: start and end, the guards in front of each
 * operation, error classes and locking rules. The InterfaceStart tests call DbInit and DbExit
 * themselves and so begin with the engine ended, while the Interface tests get a running engine
 * from EngineSession. Results are read from the global DbError, which the next engine call may
 * replace, so it is checked right after the call in question. Tests that swap the file hooks bind
 * the normal ones again before they go on.
 */
#include "engine/errors.h"
#include "engine/network.h"
#include "engine/tests/interface_fixture.h"

namespace enginetest {
namespace {

using namespace engine;

TEST(InterfaceStart, CallsBeforeInitAndInitTwice) {
  SetEngineMemory(kDefaultEngineMemory);
  ASSERT_FALSE(EngineInitialised);
  FileBlock* fb = nullptr;
  std::string key;
  int32_t ref = 0;
  // The block is null as well, yet the answer is 10455 and not 10445: whether the engine runs is
  // checked before the block.
  NextKey(fb, 1, ref, key);
  EXPECT_EQ(DbError, 10455);
  OpenFileBlock(fb, "/tmp/none", false, false, false, false);
  EXPECT_EQ(DbError, 10455);
  DbExit();
  EXPECT_EQ(DbError, 10455);
  // A net mode that is not known fails and leaves the engine ended, so the valid call below can
  // still start it.
  EXPECT_EQ(DbInit(2, 1 << 20), 0);
  EXPECT_EQ(DbError, 10310);
  EXPECT_FALSE(EngineInitialised);
  EXPECT_GT(DbInit(0, 1 << 20), 0);
  EXPECT_TRUE(DbOk);
  // A second start is refused without harm to the first: the net mode stays and DbExit still
  // succeeds.
  EXPECT_EQ(DbInit(0, 1 << 20), 0);
  EXPECT_EQ(DbError, 10450);
  EXPECT_EQ(DbNetMode(), 0);
  DbExit();
  EXPECT_TRUE(DbOk);
  EXPECT_FALSE(EngineInitialised);
}

// A drive that is not ready: before DbInit the engine's own critical-error
// handler reports it (10110); from DbInit on the net driver's handler takes it
// first, as a failed access (10140), whatever the net mode.
TEST(InterfaceStart, ADriveNotReadyIsADeniedAccessOnceInitialised) {
  SetEngineMemory(kDefaultEngineMemory);
  TempDir dir;
  const struct {
    const char* when;
    int netMode;  // -1: not initialised
    int16_t error;
  } cases[] = {{"before DbInit", -1, 10110},
               {"no network", 0, 10140},
               {"NetWare mode", 1, 10140},
               {"after DbExit", -1, 10110}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.when);
    if (c.netMode >= 0) {
      ASSERT_GT(DbInit(static_cast<uint8_t>(c.netMode), 1 << 20), 0);
    }
    FileRec f;
    InitFileRec(f, dir.file("A.DAT"));
    // Installed after DbInit, so that the start itself runs with normal file access.
    Faults& faults = InstallFaults();
    faults.op = Op::Open;
    faults.error = ENXIO;
    ResetDbError();
    DosOpen(f, false, false);
    EXPECT_EQ(DbError, c.error);
    // ENXIO is passed on as DOS error 21 in all four cases; what differs is the handler that turns
    // it into DbError.
    EXPECT_EQ(FirstDosError, 21);
    BindDosHooks();
    if (c.netMode >= 0) {
      FileBlock* fb = nullptr;
      Faults& again = InstallFaults();
      again.op = Op::Open;
      again.error = ENOMEDIUM;
      // The same through the public call and with the other errno. It is limited to the
      // initialised cases, because otherwise the call would stop at 10455.
      OpenFileBlock(fb, dir.file("A"), false, false, false, false);
      EXPECT_EQ(DbError, c.error);
      BindDosHooks();
      DbExit();
    }
  }
  ResetDbError();
}

TEST(InterfaceStart, MemoryGivenToThePool) {
  SetEngineMemory(kDefaultEngineMemory);
  const int64_t keep = 100000;
  // The second argument is the memory to be left free, and the result is the number of page
  // buffers. 8 is the smallest pool the engine starts with.
  EXPECT_EQ(DbInit(0, 0x40000000LL + keep), 8);
  EXPECT_GE(TotalFreeHeap(), keep);
  DbExit();
  // Room for fewer than 8 buffers: no pool, no engine.
  EXPECT_EQ(DbInit(0, kDefaultEngineMemory - 7 * PageBufferCost()), 0);
  EXPECT_EQ(DbError, 10000);
  EXPECT_FALSE(EngineInitialised);
  // The failed start has to give back whatever it had taken.
  EXPECT_EQ(TotalFreeHeap(), kDefaultEngineMemory);
  EXPECT_EQ(DbInit(0, -5), kDefaultEngineMemory / PageBufferCost());  // negative counts as 0
  DbExit();
}

TEST(InterfaceStart, ErrorClasses) {
  struct Case {
    int16_t number;
    int cls;
  };
  // The classes are not plain ranges: 10398 is of class 4 between 10397 and 10399 of class 2, and
  // 10010 follows 10009 of class 3.
  const Case cases[] = {{0, 0},     {9900, 1},  {9903, 1},  {10200, 1}, {10299, 1},
                        {10410, 1}, {10110, 2}, {10306, 2}, {10330, 2}, {10332, 2},
                        {10335, 2}, {10355, 2}, {10397, 2}, {10399, 2}, {10001, 3},
                        {10009, 3}, {10010, 4}, {10398, 4}, {10140, 4}, {9901, 4}};
  for (const Case& c : cases) {
    DbError = c.number;
    EXPECT_EQ(DbErrorClass(), c.cls) << c.number;
  }
  ResetDbError();
}

class Interface : public EngineSession {};

TEST_F(Interface, TheGuardRefusesWhatIsNoOpenFileBlock) {
  std::string key;
  int32_t ref = 0;
  FileBlock* none = nullptr;
  NextKey(none, 1, ref, key);
  EXPECT_EQ(DbError, 10445);
  FileBlock* fb = Make("GUARD", {{6, false}, {6, true}});
  // Closing sets the caller's pointer to null, so a copy is needed to try the old address.
  FileBlock* stale = fb;
  CloseFileBlock(fb);
  EXPECT_TRUE(DbOk);
  EXPECT_EQ(fb, nullptr);
  // The memory is gone: the guard finds the pointer in no open list and never
  // reads through it.
  NextKey(stale, 1, ref, key);
  EXPECT_EQ(DbError, 10445);
  CloseFileBlock(stale);
  EXPECT_EQ(DbError, 10445);
  EXPECT_FALSE(FileBlockIsOpen(stale));
  fb = Open("GUARD");
  EXPECT_TRUE(FileBlockIsOpen(fb));
  struct Case {
    int k;
    int16_t error;
  };
  // 257 would become the valid key number 1 if it were cut to a byte before the check. Keys 1 and
  // 2 pass the guard and report 10250 because the index is empty.
  const Case cases[] = {{0, 10164},       {3, 10164}, {-1, 10164},
                        {256 + 1, 10164}, {1, 10250}, {2, 10250}};
  for (const Case& c : cases) {
    NextKey(fb, c.k, ref, key);
    EXPECT_EQ(DbError, c.error) << c.k;
    EXPECT_EQ(UsedKeys(fb, c.k), 0);
  }
}

TEST_F(Interface, WritesOfANetFileBlockNeedTheFileLock) {
  FileBlock* net = Make("NET", {{6, false}}, false, true);
  FileBlock* plain = Make("PLAIN", {{6, false}});
  int32_t ref = 0;
  // The block is shared but not locked, so the three writes are refused with 10398; the plain
  // block takes the same record without a lock.
  AddRecord(net, ref, Record("a").data());
  EXPECT_EQ(DbError, 10398);
  AddKey(net, 1, 1, "A");
  EXPECT_EQ(DbError, 10398);
  PutRecord(net, 1, Record("a").data());
  EXPECT_EQ(DbError, 10398);
  AddRecord(plain, ref, Record("a").data());
  EXPECT_TRUE(DbOk);
  EXPECT_TRUE(FileBlockIsShared(net));
  EXPECT_FALSE(FileBlockIsShared(plain));
  // With the single-use driver every lock succeeds at once.
  LockFileBlock(net);
  EXPECT_TRUE(DbOk);
  EXPECT_TRUE(FileBlockLocked(net));
  EXPECT_EQ(net->Net->Slot, 0);
  AddRecord(net, ref, Record("a").data());
  EXPECT_TRUE(DbOk);
  AddKey(net, 1, ref, "A");
  EXPECT_TRUE(DbOk);
  // The read lock takes the place of the write lock, so the block no longer counts as locked for
  // writing.
  ReadLockFileBlock(net);
  EXPECT_TRUE(FileBlockReadLocked(net));
  EXPECT_FALSE(FileBlockLocked(net));
  UnlockFileBlock(net);
  EXPECT_FALSE(FileBlockReadLocked(net));
  // One record, from the add under the lock; the refused one left nothing behind.
  EXPECT_EQ(UsedRecords(net), 1);
  EXPECT_FALSE(RecordLocked(net, 1));
}

// Both ways of reading are replaced, so the denial does not depend on which one the engine uses.
int64_t DeniedRead(int, void*, size_t) { return -EACCES; }
int64_t DeniedPread(int, void*, size_t, int64_t) { return -EACCES; }

// A denied access on a shared or read-only fileblock is another station's lock.
TEST_F(Interface, ADeniedAccessIsReportedAsALock) {
  int32_t ref = 0;
  FileBlock* plain = Make("DENY", {});
  AddRecord(plain, ref, Record("p").data());
  FileBlock* ro = Make("DENYRO", {});
  AddRecord(ro, ref, Record("r").data());
  CloseFileBlock(ro);
  // The record has to be added while the file is open for writing, so the block is closed and
  // opened again as read-only.
  ro = Open("DENYRO", true);
  FileBlock* net = Make("DENYNET", {}, false, true);
  LockFileBlock(net);
  AddRecord(net, ref, Record("n").data());
  UnlockFileBlock(net);
  struct Case {
    FileBlock* fb;
    int16_t error;
  };
  // The errno is the same for the three blocks. The plain one reports the failed access itself
  // (10140), the read-only and the shared one a lock (10397).
  const Case cases[] = {{plain, 10140}, {ro, 10397}, {net, 10397}};
  for (const Case& c : cases) {
    Hooks().read = DeniedRead;
    Hooks().pread = DeniedPread;
    std::vector<uint8_t> r(kRecLen);
    GetRecord(c.fb, 1, r.data(), true);
    // Bound before the check, so that the next round and the closing of the files can read again.
    BindDosHooks();
    EXPECT_EQ(DbError, c.error);
  }
}

TEST_F(Interface, SharedQueryKeepsTheErrorBefore) {
  FileBlock* fb = Make("KEEP", {{6, false}});
  std::string key;
  int32_t ref = 0;
  PrevKey(fb, 1, ref, key);
  ASSERT_EQ(DbError, 10260);
  // An ordinary call would set DbError to its own success and lose the 10260 of PrevKey.
  EXPECT_FALSE(FileBlockIsSharedKeepError(fb));
  EXPECT_EQ(DbError, 10260);
  FileBlock* none = nullptr;
  FileBlockIsSharedKeepError(none);  // a failing call reports its own error
  EXPECT_EQ(DbError, 10445);
}

TEST_F(Interface, ExitClosesEveryFileBlock) {
  FileBlock* a = Make("EXA", {{6, false}});
  FileBlock* b = Make("EXB", {});
  int32_t ref = 0;
  AddRecord(a, ref, Record("a").data());
  AddKey(a, 1, ref, "A");
  AddRecord(b, ref, Record("b").data());
  // Frees both blocks, so a and b must not be used after this line.
  EngineExitProc();
  EXPECT_TRUE(OpenList().empty());
  // The flag is back to 0 on disk, so the file counts as properly closed and opens again without a
  // reorganisation.
  EXPECT_EQ(ReadDataHeader(ReadFile(Name("EXA.DAT")).data()).openForWrite, 0);
  FileBlock* again = Open("EXA");
  // Cleared so that the 1 below can come only from the index, which proves that the key reached
  // the disk.
  ref = 0;
  FindKey(again, 1, ref, "A");
  EXPECT_EQ(ref, 1);
}

}  // namespace
}  // namespace enginetest
