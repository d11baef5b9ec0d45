#include <fcntl.h>

#include "engine/btree.h"
#include "engine/errors.h"
#include "engine/network.h"
#include "engine/tests/interface_fixture.h"

namespace enginetest {
namespace {

using namespace engine;

// A clock that moves only while a lock waits, so that a wait of seconds takes
// none; the time waited is kept.
int64_t gNow = 0;
int64_t FakeClock() { return gNow; }
void FakeSleep(int32_t ms) { gNow += ms; }

class Network : public EngineSession {
 protected:
  Network() : EngineSession(1) {}

  void SetUp() override {
    EngineSession::SetUp();
    LockHooks().clockMs = FakeClock;
    LockHooks().sleepMs = FakeSleep;
    gNow = 0;
  }

  FileBlock* Station(const std::string& base) { return Open(base, false, false, true); }

  // The DIA file's station entries (d = 1 byte each for up to 6 keys).
  std::vector<uint8_t> Table(const std::string& base) { return ReadFile(Name(base + ".DIA")); }
  uint8_t Entry(const std::string& base, int slot) { return Table(base).at(3 + slot); }

  int32_t AddLocked(FileBlock* fb, const std::string& text, int key, const std::string& k) {
    LockFileBlock(fb);
    EXPECT_TRUE(DbOk) << DbError;
    int32_t ref = 0;
    AddRecord(fb, ref, Record(text).data());
    if (key > 0) AddKey(fb, key, ref, k);
    EXPECT_TRUE(DbOk) << DbError;
    UnlockFileBlock(fb);
    EXPECT_TRUE(DbOk) << DbError;
    return ref;
  }
};

TEST_F(Network, FiftyStationsAndNoMore) {
  CreateFileBlock(Name("MANY"), kRecLen, 1, Keys({{6, false}}));
  std::vector<FileBlock*> stations;
  std::vector<bool> slotTaken(51, false);
  for (int i = 0; i < 50; ++i) {
    FileBlock* fb = Station("MANY");
    ASSERT_NE(fb, nullptr) << i;
    const int slot = fb->Net->Slot;
    ASSERT_TRUE(slot >= 1 && slot <= 50);
    EXPECT_FALSE(slotTaken[slot]);
    slotTaken[slot] = true;
    stations.push_back(fb);
  }
  EXPECT_EQ(Table("MANY").size(), 3u + 51u);
  FileBlock* extra = nullptr;
  OpenFileBlock(extra, Name("MANY"), false, false, false, true);
  EXPECT_EQ(DbError, 10306);
  EXPECT_EQ(extra, nullptr);
  const int freed = stations[17]->Net->Slot;
  CloseFileBlock(stations[17]);
  extra = Station("MANY");
  ASSERT_NE(extra, nullptr);
  EXPECT_EQ(extra->Net->Slot, freed);
}

TEST_F(Network, ReadersShareAWriterWaitsAndGivesUp) {
  FileBlock* a = Make("RW", {{6, false}}, false, true);
  FileBlock* b = Station("RW");
  FileBlock* c = Station("RW");
  AddLocked(a, "first", 1, "FIRST");
  ReadLockFileBlock(a);
  ReadLockFileBlock(b);
  EXPECT_TRUE(DbOk);
  EXPECT_TRUE(FileBlockReadLocked(a) && FileBlockReadLocked(b));
  LockFileBlock(c);
  EXPECT_EQ(DbError, 10330);
  EXPECT_EQ(gNow, 3072);  // 4 tries of 768 ms, polled every 64 ms
  EXPECT_FALSE(FileBlockLocked(c));
  // A reader goes on reading while the other reader holds its lock.
  std::vector<uint8_t> r(kRecLen);
  GetRecord(c, 1, r.data());
  EXPECT_TRUE(DbOk);
  EXPECT_EQ(RecordText(r), "first");
  UnlockFileBlock(a);
  UnlockFileBlock(b);
  LockFileBlock(c);
  EXPECT_TRUE(DbOk);
  // Now every other station waits: a read lock 768 ms, a call's own read lock
  // likewise, an open the full 3072 ms at the open gate.
  gNow = 0;
  ReadLockFileBlock(a);
  EXPECT_EQ(DbError, 10332);
  EXPECT_EQ(gNow, 768);
  GetRecord(a, 1, r.data());
  EXPECT_EQ(DbError, 10399);
  std::string key;
  int32_t ref = 0;
  NextKey(b, 1, ref, key);
  EXPECT_EQ(DbError, 10399);
  gNow = 0;
  FileBlock* d = nullptr;
  OpenFileBlock(d, Name("RW"), false, false, false, true);
  EXPECT_EQ(DbError, 10355);
  EXPECT_EQ(gNow, 3072);
  // A call with its own read lock gives it back at the end.
  UnlockFileBlock(c);
  GetRecord(a, 1, r.data());
  EXPECT_TRUE(DbOk);
  EXPECT_FALSE(a->Net->TempReadLock);
  LockFileBlock(c);
  EXPECT_TRUE(DbOk);
}

// The change mask after each operation, and a refresh that re-reads only the
// headers another station changed and drops only those keys' pages.
TEST_F(Network, ChangeMaskAndSelectiveRefresh) {
  FileBlock* a = Make("MASK", {{6, false}, {6, false}, {6, false}}, false, true);
  FileBlock* b = Station("MASK");
  const int sa = a->Net->Slot, sb = b->Net->Slot;
  ASSERT_NE(sa, sb);
  EXPECT_EQ(Table("MASK").size(), 3u + 51u);
  EXPECT_EQ(Entry("MASK", sa), 0);     // the creator's own entry
  EXPECT_EQ(Entry("MASK", sb), 0xFF);  // everything is news to B
  AddLocked(a, "r1", 1, "ONE");
  AddLocked(a, "r2", 2, "TWO");
  // B's first lock re-reads everything and clears its entry.
  ReadLockFileBlock(b);
  EXPECT_EQ(Entry("MASK", sb), 0);
  int32_t ref = 0;
  FindKey(b, 1, ref, "ONE");
  EXPECT_EQ(ref, 1);
  FindKey(b, 2, ref, "TWO");
  EXPECT_EQ(ref, 2);
  UnlockFileBlock(b);
  const std::vector<uint8_t> before = Table("MASK");

  // A write lock without a change announces nothing.
  LockFileBlock(a);
  UnlockFileBlock(a);
  EXPECT_EQ(Table("MASK"), before);

  // A record and a key of key 2: headers 0 and 2 and "anything" (bit 4).
  AddLocked(a, "r3", 2, "THREE");
  std::vector<uint8_t> after = Table("MASK");
  EXPECT_EQ(after[3 + sa], 0);
  EXPECT_EQ(after[3 + sb], 0x15);
  EXPECT_EQ(after[3], before[3]);  // entry 0 belongs to no station
  for (int s = 1; s <= 50; ++s) {
    if (s != sa && s != sb) {
      EXPECT_EQ(after[3 + s], before[3 + s] | 0x15) << s;
    }
  }

  // B re-reads the data header and key 2's header and drops key 2's pages;
  // key 1 and key 3 are left as they were.
  const int32_t root1 = b->Keys[1].RootPage, root2 = b->Keys[2].RootPage;
  ASSERT_NE(FindCachedPage(*b, root1, 1), nullptr);
  ASSERT_NE(FindCachedPage(*b, root2, 2), nullptr);
  b->Keys[1].KeysStored = 777;  // a value that only a re-read would change
  b->Keys[3].KeysStored = 778;
  ReadLockFileBlock(b);
  EXPECT_EQ(Entry("MASK", sb), 0);
  EXPECT_NE(FindCachedPage(*b, root1, 1), nullptr);
  EXPECT_EQ(FindCachedPage(*b, root2, 2), nullptr);
  EXPECT_EQ(b->Keys[1].KeysStored, 777);
  EXPECT_EQ(b->Keys[3].KeysStored, 778);
  EXPECT_EQ(b->Keys[2].KeysStored, 2);
  EXPECT_EQ(b->Keys[0].Allocated, 3);
  FindKey(b, 2, ref, "THREE");
  EXPECT_EQ(ref, 3);
  UnlockFileBlock(b);
  b->Keys[1].KeysStored = 1;
  b->Keys[3].KeysStored = 0;

  // A deletion of key 1 under B's lock reaches A the same way.
  LockFileBlock(b);
  DeleteKey(b, 1, 1, "ONE");
  DeleteRecord(b, 1);
  UnlockFileBlock(b);
  EXPECT_EQ(Entry("MASK", sa), 0x13);
  EXPECT_EQ(UsedKeys(a, 1), 0);  // through the call's own read lock
  EXPECT_EQ(UsedRecords(a), 2);
  EXPECT_EQ(Entry("MASK", sa), 0);
}

// Seven keys make entries of two bytes: "anything" is bit 0 of the second byte.
TEST_F(Network, TwoByteEntriesAndAReaderThatFindsNoTable) {
  FileBlock* a = Make(
      "WIDE", {{6, false}, {6, false}, {6, false}, {6, false}, {6, false}, {6, false}, {6, false}},
      false, true);
  FileBlock* b = Station("WIDE");
  const int sa = a->Net->Slot, sb = b->Net->Slot;
  ASSERT_EQ(Table("WIDE").size(), 3u + 2u * 51u);
  ReadLockFileBlock(b);
  UnlockFileBlock(b);
  AddLocked(a, "r1", 7, "SEVEN");
  std::vector<uint8_t> t = Table("WIDE");
  EXPECT_EQ(t[3 + 2 * sb], 0x81);  // headers 0 and 7
  EXPECT_EQ(t[4 + 2 * sb], 0x01);  // "anything"
  EXPECT_EQ(t[3 + 2 * sa], 0);
  EXPECT_EQ(t[4 + 2 * sa], 0);
  ReadLockFileBlock(b);
  t = Table("WIDE");
  EXPECT_EQ(t[3 + 2 * sb], 0);
  EXPECT_EQ(t[4 + 2 * sb], 0);
  int32_t ref = 0;
  FindKey(b, 7, ref, "SEVEN");
  EXPECT_EQ(ref, 1);

  // With the table gone (an empty journal), a reader must hold every other entry to rebuild it: B's
  // read lock keeps A out, and A is left holding nothing.
  WriteFile(Name("WIDE.DIA"), {0});
  ReadLockFileBlock(a);
  EXPECT_EQ(DbError, 10330);
  EXPECT_FALSE(FileBlockReadLocked(a));
  UnlockFileBlock(b);
  LockFileBlock(b);
  EXPECT_TRUE(DbOk) << DbError;
  UnlockFileBlock(b);
  ReadLockFileBlock(a);
  EXPECT_TRUE(DbOk) << DbError;
  EXPECT_EQ(Table("WIDE")[1], 0xD0);
}

TEST_F(Network, AWriterThatDiedLeavesTheFileMarkedDamaged) {
  FileBlock* a = Make("DIED", {{6, false}}, false, true);
  FileBlock* b = Station("DIED");
  LockFileBlock(a);
  int32_t ref = 0;
  AddRecord(a, ref, Record("half").data());
  AddKey(a, 1, ref, "HALF");
  // The station is gone: the system drops its locks, nothing is written back.
  UnlockRange(a->DiaFile.handle, 3, a->Net->RegionLength);
  LockFileBlock(b);
  EXPECT_EQ(DbError, 10010);
  EXPECT_FALSE(FileBlockLocked(b));
  ReadLockFileBlock(a);  // b let go of everything it took
  EXPECT_TRUE(DbOk) << DbError;
}

TEST_F(Network, AFailedWriteBackStillReleasesTheWriteLock) {
  FileBlock* a = Make("WB", {{6, false}}, false, true);
  FileBlock* b = Station("WB");
  LockFileBlock(a);
  int32_t ref = 0;
  AddRecord(a, ref, Record("r").data());
  AddKey(a, 1, ref, "R");
  Faults& f = InstallFaults();
  f.op = Op::Write;
  f.error = ENOSPC;
  UnlockFileBlock(a);
  EXPECT_FALSE(DbOk);
  BindDosHooks();
  EXPECT_FALSE(FileBlockLocked(a));
  gNow = 0;
  LockFileBlock(b);  // not shut out: the write-back's failure is reported
  EXPECT_EQ(DbError, 10010);
  EXPECT_EQ(gNow, 0);
}

// A save-mode change whose undo fails leaves its journal in place of the table:
// the station takes no further change and the next lock of any station replays
// the journal.
TEST_F(Network, AFailedUndoLeavesTheJournalForTheNextLock) {
  FileBlock* a = Make("UNDO", {{6, false}}, true, true);
  FileBlock* b = Open("UNDO", false, true, true);  // sees the file before it grows
  LockFileBlock(a);
  for (int i = 0; i < 40; ++i) AddKey(a, 1, i + 1, NumberedKey('K', 4, i));
  UnlockFileBlock(a);
  ASSERT_TRUE(DbOk) << DbError;
  LockFileBlock(a);
  FailWritesTo(a->IndexFile, -1, 1);  // the leaf is written, its header and the undo not
  AddKey(a, 1, 500, "M0000");
  EXPECT_EQ(DbError, 10180);
  const std::vector<uint8_t> journal = Table("UNDO");
  AddKey(a, 1, 501, "M0001");
  EXPECT_EQ(DbError, 10180);
  UnlockFileBlock(a);
  EXPECT_EQ(Table("UNDO"), journal);
  BindDosHooks();
  LockFileBlock(b);
  ASSERT_TRUE(DbOk) << DbError;
  std::vector<TreeEntry> entries;
  EXPECT_EQ(CheckTree(*b, 1, &entries), "");
  EXPECT_EQ(entries.size(), 40u);
  UnlockFileBlock(b);
  LockFileBlock(a);
  ASSERT_TRUE(DbOk) << DbError;
  AddKey(a, 1, 501, "M0001");
  EXPECT_TRUE(DbOk) << DbError;
  UnlockFileBlock(a);
  EXPECT_TRUE(DbOk) << DbError;
  EXPECT_EQ(UsedKeys(b, 1), 41);
}

TEST_F(Network, WithoutLockingEveryWriteIsRefused) {
  FileBlock* a = Make("NOLOCK", {{6, false}}, false, true);
  AddLocked(a, "r", 1, "R");
  FileBlock* r = nullptr;
  OpenFileBlock(r, Name("NOLOCK"), false, true, false, true);
  ASSERT_TRUE(DbOk) << DbError;
  EXPECT_EQ(r->Net->Slot, 0);
  LockFileBlock(r);
  EXPECT_TRUE(DbOk);
  EXPECT_FALSE(FileBlockLocked(r));
  int32_t ref = 0;
  AddRecord(r, ref, Record("x").data());
  EXPECT_EQ(DbError, 10398);
  std::vector<uint8_t> rec(kRecLen);
  GetRecord(r, 1, rec.data());
  EXPECT_TRUE(DbOk);
  FindKey(r, 1, ref, "R");
  EXPECT_EQ(ref, 1);
  // It reads while another station holds the write lock.
  LockFileBlock(a);
  GetRecord(r, 1, rec.data());
  EXPECT_TRUE(DbOk);
}

TEST_F(Network, SharedAndUnsharedOpensShutEachOtherOut) {
  FileBlock* a = Make("SHARE", {{6, false}}, false, true);
  FileBlock* plain = nullptr;
  OpenFileBlock(plain, Name("SHARE"), false, false, false, false);
  EXPECT_EQ(DbError, 10140);
  EXPECT_EQ(plain, nullptr);
  CloseFileBlock(a);
  plain = Open("SHARE");
  ASSERT_NE(plain, nullptr);
  FileBlock* station = nullptr;
  OpenFileBlock(station, Name("SHARE"), false, false, false, true);
  EXPECT_EQ(DbError, 10355);
  EXPECT_EQ(OpenList().size(), 1u);
}

TEST_F(Network, FlushUnderTheWriteLockAnnouncesTheChange) {
  FileBlock* a = Make("FL", {{6, false}}, false, true);
  FileBlock* b = Station("FL");
  ReadLockFileBlock(b);
  UnlockFileBlock(b);
  LockFileBlock(a);
  int32_t ref = 0;
  AddRecord(a, ref, Record("r").data());
  EXPECT_EQ(ReadDataHeader(ReadFile(Name("FL.DAT")).data()).openForWrite, 1);
  FlushFileBlock(a);
  EXPECT_TRUE(DbOk);
  EXPECT_EQ(ReadDataHeader(ReadFile(Name("FL.DAT")).data()).openForWrite, 0);
  EXPECT_EQ(ReadDataHeader(ReadFile(Name("FL.DAT")).data()).allocated, 1);
  EXPECT_EQ(Entry("FL", b->Net->Slot), 0x05);  // the data header and "anything" (bit 2)
  FlushFileBlock(b);                           // not locked: nothing to do
  EXPECT_TRUE(DbOk);
  UnlockFileBlock(a);
  EXPECT_EQ(UsedRecords(b), 1);
}

TEST_F(Network, AReadOnlyStationNeedsAValidTable) {
  CreateFileBlock(Name("ROS"), kRecLen, 1, Keys({{6, false}}));
  FileBlock* ro = nullptr;
  OpenFileBlock(ro, Name("ROS"), true, false, false, true);
  EXPECT_EQ(DbError, 10440);  // no DIA file, and a read-only open makes none
  FileBlock* a = Station("ROS");
  AddLocked(a, "r", 1, "R");
  OpenFileBlock(ro, Name("ROS"), true, false, false, true);
  ASSERT_TRUE(DbOk) << DbError;
  EXPECT_NE(ro->Net->Slot, 0);
  ReadLockFileBlock(ro);
  EXPECT_TRUE(DbOk);
  int32_t ref = 0;
  FindKey(ro, 1, ref, "R");
  EXPECT_EQ(ref, 1);
  LockFileBlock(a);
  EXPECT_EQ(DbError, 10330);  // a read-only reader keeps out writers all the same
  UnlockFileBlock(ro);
  AddLocked(a, "s", 1, "S");
  FindKey(ro, 1, ref, "S");
  EXPECT_EQ(ref, 2);
}

int gUnlockFailures = 0;
int FailingUnlock(int fd, short type, int64_t start, int64_t length) {
  if (type == F_UNLCK && gUnlockFailures > 0) {
    --gUnlockFailures;
    return -EIO;
  }
  return OfdLockServices().setLock(fd, type, start, length);
}

TEST_F(Network, CloseAllGoesOnPastACloseThatFails) {
  FileBlock* a = Make("CA", {{6, false}}, false, true);
  FileBlock* b = Station("CA");
  AddLocked(a, "r", 1, "R");
  LockFileBlock(a);
  gUnlockFailures = 1;
  LockHooks().setLock = FailingUnlock;
  CloseAllFileBlocks();
  EXPECT_EQ(DbError, 10322);
  ASSERT_EQ(OpenList().size(), 1u);
  EXPECT_EQ(OpenList()[0], a);
  EXPECT_FALSE(FileBlockLocked(a));
  (void)b;
  CloseAllFileBlocks();
  EXPECT_TRUE(DbOk);
  EXPECT_TRUE(OpenList().empty());
  LockHooks().setLock = OfdLockServices().setLock;
  FileBlock* again = Station("CA");
  int32_t ref = 0;
  FindKey(again, 1, ref, "R");
  EXPECT_EQ(ref, 1);
}

}  // namespace
}  // namespace enginetest
