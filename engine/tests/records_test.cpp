#include <cerrno>
#include <set>

#include "engine/le.h"
#include "engine/records.h"
#include "engine/tests/interface_fixture.h"

namespace enginetest {
namespace {

using namespace engine;

class Records : public EngineSession {
 protected:
  std::vector<uint8_t> Get(FileBlock* fb, int32_t ref) {
    std::vector<uint8_t> r(kRecLen, 0xEE);
    GetRecord(fb, ref, r.data());
    return r;
  }
  int32_t Add(FileBlock* fb, const std::string& text) {
    int32_t ref = 0;
    AddRecord(fb, ref, Record(text).data());
    EXPECT_TRUE(DbOk) << DbError;
    return ref;
  }
  DataHeader HeaderOnDisk(const std::string& base) {
    std::vector<uint8_t> bytes = ReadFile(Name(base + ".DAT"));
    return ReadDataHeader(bytes.data());
  }
};

TEST_F(Records, AddGetPutDeleteAndTheFreeChain) {
  FileBlock* fb = Make("REC", {});
  EXPECT_EQ(Add(fb, "one"), 1);
  EXPECT_EQ(Add(fb, "two"), 2);
  EXPECT_EQ(Add(fb, "three"), 3);
  EXPECT_EQ(RecordText(Get(fb, 2)), "two");
  PutRecord(fb, 2, Record("TWO").data());
  EXPECT_EQ(RecordText(Get(fb, 2)), "TWO");
  DeleteRecord(fb, 1);
  DeleteRecord(fb, 3);
  EXPECT_EQ(UsedRecords(fb), 1);
  // Last deleted, first reused.
  EXPECT_EQ(Add(fb, "four"), 3);
  EXPECT_EQ(Add(fb, "five"), 1);
  EXPECT_EQ(Add(fb, "six"), 4);
  EXPECT_EQ(UsedRecords(fb), 4);
  FlushFileBlock(fb);
  DataHeader h = HeaderOnDisk("REC");
  EXPECT_EQ(h.allocated, 4);
  EXPECT_EQ(h.freeCount, 0);
  EXPECT_EQ(h.firstFree, -1);
}

// A slot on the free chain is never freed again: the chain would loop and every
// later add would hand out the same slot.
TEST_F(Records, AFreeSlotIsNeitherDeletedTwiceNorRead) {
  FileBlock* fb = Make("FREE", {});
  for (int i = 1; i <= 4; ++i) Add(fb, std::string("r").append(std::to_string(i)));
  DeleteRecord(fb, 2);
  DeleteRecord(fb, 4);
  DeleteRecord(fb, 2);
  EXPECT_EQ(DbError, 10170);
  DeleteRecord(fb, 4);
  EXPECT_EQ(DbError, 10170);
  EXPECT_EQ(UsedRecords(fb), 2);
  std::vector<uint8_t> r = Get(fb, 4);
  EXPECT_EQ(DbError, 10200);
  EXPECT_EQ(GetI32(r.data()), 2);  // the slot's chain link is there to see
  std::set<int32_t> handedOut;
  for (int i = 0; i < 3; ++i) handedOut.insert(Add(fb, "again"));
  EXPECT_EQ(handedOut, (std::set<int32_t>{2, 4, 5}));
  EXPECT_EQ(RecordText(Get(fb, 4)), "again");
  EXPECT_TRUE(DbOk);
}

TEST_F(Records, RecordNumbersOutsideTheFileAreRefused) {
  FileBlock* fb = Make("RANGE", {});
  Add(fb, "a");
  Add(fb, "b");
  struct Case {
    int32_t ref;
    int16_t get, put, del;
  };
  const Case cases[] = {
      {0, 10130, 10130, 10135},
      {-1, 10130, 10130, 10135},
      {3, 10130, 10130, 10135},
      {1000000, 10130, 10130, 10135},
      {2, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ref);
    std::vector<uint8_t> buf(kRecLen);
    GetRecord(fb, c.ref, buf.data());
    EXPECT_EQ(DbError, c.get);
    PutRecord(fb, c.ref, Record("x").data());
    EXPECT_EQ(DbError, c.put);
  }
  for (const Case& c : cases) {
    DeleteRecord(fb, c.ref);
    EXPECT_EQ(DbError, c.del) << c.ref;
  }
  // The header slot was never written.
  FlushFileBlock(fb);
  EXPECT_EQ(HeaderOnDisk("RANGE").allocated, 2);
  EXPECT_EQ(HeaderOnDisk("RANGE").recLen, kRecLen);
}

TEST_F(Records, TheFirstChangeMarksTheFileOpenForWriting) {
  FileBlock* fb = Make("MARK", {});
  EXPECT_EQ(HeaderOnDisk("MARK").openForWrite, 0);
  PutRecord(fb, 1, Record("x").data());  // a refused write changes nothing
  EXPECT_EQ(HeaderOnDisk("MARK").openForWrite, 0);
  Add(fb, "a");
  EXPECT_EQ(HeaderOnDisk("MARK").openForWrite, 1);
  FlushFileBlock(fb);
  EXPECT_EQ(HeaderOnDisk("MARK").openForWrite, 0);
  EXPECT_EQ(HeaderOnDisk("MARK").allocated, 1);
}

// In save mode a change that fails is undone: the header is as before and the
// slot is handed out again.
TEST_F(Records, SaveModeUndoesAFailedChange) {
  FileBlock* fb = Make("SAVE", {}, true);
  Add(fb, "a");
  Add(fb, "b");
  const auto before = ReadFile(Name("SAVE.DAT"));
  FailWrite(1);  // the journal record goes through, the record write fails
  int32_t ref = 0;
  AddRecord(fb, ref, Record("c").data());
  EXPECT_EQ(DbError, 10001);
  BindDosHooks();
  EXPECT_EQ(ReadFile(Name("SAVE.DAT")), before);
  EXPECT_EQ(UsedRecords(fb), 2);
  EXPECT_EQ(Add(fb, "c"), 3);

  DeleteRecord(fb, 3);
  FailWrite(1);
  DeleteRecord(fb, 1);
  EXPECT_EQ(DbError, 10002);
  BindDosHooks();
  EXPECT_EQ(UsedRecords(fb), 2);
  EXPECT_EQ(Add(fb, "d"), 3);  // the chain is the one from before the failure
  EXPECT_EQ(ReadFile(Name("SAVE.DIA")).size(), 1u);
}

TEST_F(Records, AFailedWriteGivesTheSlotBack) {
  FileBlock* fb = Make("BACK", {});
  Add(fb, "a");
  Add(fb, "b");
  DeleteRecord(fb, 1);
  Faults& f = InstallFaults();
  f.op = Op::Write;
  f.error = EIO;
  int32_t ref = 0;
  AddRecord(fb, ref, Record("c").data());
  EXPECT_FALSE(DbOk);
  AddRecord(fb, ref, Record("c").data());
  EXPECT_FALSE(DbOk);
  BindDosHooks();
  EXPECT_EQ(UsedRecords(fb), 1);
  EXPECT_EQ(Add(fb, "c"), 1);
  EXPECT_EQ(Add(fb, "d"), 3);
}

// A write that reaches a slot taken from the free chain in part, then fails:
// the slot goes back on the chain with its link written again, so that the
// next add takes it and the chain still holds together.
int gSlotWrites = 0;
int64_t PartThenFull(int fd, const void* buf, size_t n, int64_t pos) {
  ++gSlotWrites;
  if (gSlotWrites == 1) return PosixServices().pwrite(fd, buf, n / 2, pos);
  if (gSlotWrites == 2) return -ENOSPC;
  return PosixServices().pwrite(fd, buf, n, pos);
}

TEST_F(Records, AWriteThatFailsHalfwayGivesTheSlotBackWithItsLink) {
  FileBlock* fb = Make("HALF", {});
  for (int i = 0; i < 4; ++i) Add(fb, "r" + std::to_string(i));
  DeleteRecord(fb, 3);
  DeleteRecord(fb, 2);  // the chain: 2, 3
  gSlotWrites = 0;
  Hooks().pwrite = PartThenFull;
  int32_t ref = 0;
  AddRecord(fb, ref, Record("lost").data());
  BindDosHooks();
  EXPECT_EQ(DbError, 10075);
  EXPECT_EQ(GetI32(ReadFile(Name("HALF.DAT")).data() + 2 * kRecLen), 3) << "the link is back";
  EXPECT_EQ(UsedRecords(fb), 2);
  EXPECT_EQ(Add(fb, "c"), 2);
  EXPECT_EQ(Add(fb, "d"), 3);
  EXPECT_EQ(Add(fb, "e"), 5);
  EXPECT_EQ(RecordText(Get(fb, 2)), "c");
}

// A read refused by another station's record lock: everything but the first
// four bytes, and 10205.
int gReads = 0;
int64_t FirstReadDenied(int fd, void* buf, size_t n) {
  if (gReads++ == 0) return -EACCES;
  return PosixServices().read(fd, buf, n);
}
int64_t FirstPreadDenied(int fd, void* buf, size_t n, int64_t pos) {
  if (gReads++ == 0) return -EACCES;
  return PosixServices().pread(fd, buf, n, pos);
}

TEST_F(Records, ALockedRecordIsReadWithoutItsFirstFourBytes) {
  FileBlock* fb = Make("LOCKED", {});
  Add(fb, "locked record");
  gReads = 0;
  Hooks().read = FirstReadDenied;
  Hooks().pread = FirstPreadDenied;
  std::vector<uint8_t> buf(kRecLen, 0xEE);
  GetRecordCheckLock(fb, 1, buf.data());
  BindDosHooks();
  EXPECT_EQ(DbError, 10205);
  EXPECT_EQ(GetI32(buf.data()), static_cast<int32_t>(0xEEEEEEEE));
  EXPECT_EQ(RecordText(buf), "locked record");
}

}  // namespace
}  // namespace enginetest
