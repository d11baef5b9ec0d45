/*
 * Checks variable-length records stored as chains of 128-byte slots: their layout, reading,
 * deletion, damage and locking. The VarRecords fixture creates one fileblock, adds records through
 * the engine, and looks at or damages the .DAT file directly, behind the engine's back. Many
 * expected numbers follow from the slot size: a head holds 122 record bytes, a continuation 121.
 * Continuations are stored before their head, so in a fresh file the head has the highest slot
 * number of its chain. VarRecordsNet opens the same file twice to test the locks.
 */
#include "engine/varrecords.h"

#include <cstring>
#include <fstream>
#include <numeric>

#include "engine/errors.h"
#include "engine/le.h"
#include "engine/network.h"
#include "engine/tests/interface_fixture.h"

namespace enginetest {
namespace {

using namespace engine;

// The last six bytes are the trailer: the count at offset 122 and the link to the next slot at
// 124. Literal offsets and lengths in the tests depend on this value.
constexpr int32_t kSlot = 128;

class VarRecords : public EngineSession {
 public:
  void SetUp() override {
    EngineSession::SetUp();
    CreateFileBlock(Name("texts"), kSlot, 1, Keys({{6, false}}));
    ASSERT_TRUE(DbOk) << DbError;
    fb_ = Open("texts");
    ASSERT_NE(fb_, nullptr);
  }

  // A record of len bytes: four zero bytes, then a counting pattern.
  static std::vector<uint8_t> Pattern(size_t len) {
    // ReadNextVarRecord knows a head by its four leading zero bytes, so records without them would
    // not be found by the scan. The pattern starts with 29 at index 4 and wraps at 256.
    std::vector<uint8_t> r(len, 0);
    for (size_t i = 4; i < len; ++i) r[i] = static_cast<uint8_t>(i * 7 + 1);
    return r;
  }

  // Returns the head's slot number, which is the reference the other calls take.
  int32_t Add(const std::vector<uint8_t>& rec) {
    int32_t ref = 0;
    AddVarRecord(fb_, ref, rec.data(), static_cast<uint16_t>(rec.size()));
    EXPECT_TRUE(DbOk) << DbError;
    return ref;
  }

  // Reads the file from disk, so it shows what the engine has written, not what it may hold in
  // memory. Slot n starts at byte n * 128; the first record gets slot 1.
  std::vector<uint8_t> Slot(int32_t n) {
    std::vector<uint8_t> all = ReadFile(Name("texts") + ".DAT");
    return {all.begin() + n * kSlot, all.begin() + (n + 1) * kSlot};
  }

  void Patch(int32_t slot, int offset, const std::vector<uint8_t>& bytes) {
    // Opening with both in and out keeps the existing contents; out alone would truncate the file.
    std::fstream f(Name("texts") + ".DAT", std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(slot * kSlot + offset);
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  }
  // The link is the slot's last four bytes; 0 ends the chain.
  void PatchNext(int32_t slot, int32_t next) {
    std::vector<uint8_t> b(4);
    PutI32(b.data(), next);
    Patch(slot, kSlot - 4, b);
  }
  // The count is the two bytes just before the link.
  void PatchCount(int32_t slot, uint16_t count) {
    std::vector<uint8_t> b(2);
    PutU16(b.data(), count);
    Patch(slot, kSlot - 6, b);
  }

  FileBlock* fb_ = nullptr;
};

TEST_F(VarRecords, ChainsTakeTheSlotsTheirLengthNeeds) {
  struct Case {
    size_t len;
    // The lengths sit on the edges: 122 fills a head, 243 = 122 + 121 fills head and one
    // continuation, and one byte more takes another slot. For 65520, 65398 bytes remain after the
    // head, which need 541 continuations, so 542 slots.
    int32_t slots;
  } cases[] = {{4, 1}, {122, 1}, {123, 2}, {243, 2}, {244, 3}, {8204, 68}, {65520, 542}};
  for (const Case& c : cases) {
    const int32_t before = UsedRecords(fb_);
    const std::vector<uint8_t> rec = Pattern(c.len);
    const int32_t ref = Add(rec);
    EXPECT_EQ(UsedRecords(fb_) - before, c.slots) << c.len;
    // Filled with 0xEE so that bytes the read failed to deliver would show up in the comparison.
    std::vector<uint8_t> back(kMaxVarRecordLength, 0xEE);
    uint16_t len = 0;
    GetWholeVarRecord(fb_, ref, back.data(), len);
    ASSERT_TRUE(DbOk) << DbError;
    ASSERT_EQ(len, c.len);
    EXPECT_TRUE(std::equal(rec.begin(), rec.end(), back.begin())) << c.len;
  }
}

TEST_F(VarRecords, HeadAndContinuationLayout) {
  const int32_t one = Add(Pattern(122));
  std::vector<uint8_t> head = Slot(one);
  EXPECT_EQ(GetU16(head.data() + 122), 122);
  EXPECT_EQ(GetI32(head.data() + 124), 0);

  // One byte more than a head holds: the continuation carries the mark 1, then that single byte,
  // and a count of 1.
  const std::vector<uint8_t> rec = Pattern(123);
  const int32_t two = Add(rec);
  head = Slot(two);
  EXPECT_EQ(GetI32(head.data()), 0);
  EXPECT_EQ(GetU16(head.data() + 122), 122);
  const int32_t next = GetI32(head.data() + 124);
  ASSERT_NE(next, 0);
  const std::vector<uint8_t> tail = Slot(next);
  EXPECT_EQ(tail[0], 1);
  EXPECT_EQ(tail[1], rec[122]);
  EXPECT_EQ(GetU16(tail.data() + 122), 1);
  EXPECT_EQ(GetI32(tail.data() + 124), 0);
}

TEST_F(VarRecords, ShortReadsTakeTheFirstBytesAndNeverOverrun) {
  const std::vector<uint8_t> rec = Pattern(1000);
  const int32_t ref = Add(rec);
  // 122 is served by the head alone, 123 needs one byte of the first continuation, and 0 copies
  // nothing.
  for (uint16_t want : {uint16_t{0}, uint16_t{1}, uint16_t{122}, uint16_t{123}, uint16_t{500}}) {
    // The 16 spare bytes are a guard zone that must still hold 0xEE after the read.
    std::vector<uint8_t> dest(want + 16, 0xEE);
    uint16_t len = want;
    GetVarRecord(fb_, ref, dest.data(), len);
    ASSERT_TRUE(DbOk) << DbError;
    EXPECT_EQ(len, want);
    EXPECT_TRUE(std::equal(rec.begin(), rec.begin() + want, dest.begin()));
    EXPECT_TRUE(std::all_of(dest.begin() + want, dest.end(), [](uint8_t b) { return b == 0xEE; }))
        << "wrote past " << want;
  }
}

TEST_F(VarRecords, DamagedChainsAreRefusedNotFollowed) {
  struct Case {
    const char* what;
    void (*damage)(VarRecords&, int32_t head, int32_t second, int32_t third);
    // DeleteVarRecord looks at links and marks but not at counts, so a chain with only a wrong
    // count is still deleted.
    bool badLink;  // delete must stop too
  } cases[] = {
      {"head linked to itself",
       [](VarRecords& t, int32_t h, int32_t, int32_t) { t.PatchNext(h, h); }, true},
      {"loop of two continuations",
       [](VarRecords& t, int32_t, int32_t s, int32_t th) { t.PatchNext(th, s); }, true},
      {"continuation linked to itself",
       [](VarRecords& t, int32_t, int32_t s, int32_t) { t.PatchNext(s, s); }, true},
      {"head count beyond its slot",
       [](VarRecords& t, int32_t h, int32_t, int32_t) { t.PatchCount(h, 123); }, false},
      {"continuation count beyond its slot",
       [](VarRecords& t, int32_t, int32_t s, int32_t) { t.PatchCount(s, 122); }, false},
      {"link to a head", [](VarRecords& t, int32_t h, int32_t s, int32_t) { t.PatchNext(s, h); },
       true},
  };
  for (const Case& c : cases) {
    // 300 bytes split into 122 + 121 + 57.
    const int32_t head = Add(Pattern(300));  // head and two continuations
    const int32_t second = GetI32(Slot(head).data() + 124);
    const int32_t third = GetI32(Slot(second).data() + 124);
    ASSERT_NE(third, 0);
    c.damage(*this, head, second, third);

    std::vector<uint8_t> dest(kMaxVarRecordLength);
    uint16_t len = 0;
    GetWholeVarRecord(fb_, head, dest.data(), len);
    EXPECT_EQ(DbError, kBadVarRecord) << c.what;
    EXPECT_LE(len, 300) << c.what;

    // The reader starts with the slot after at, so it meets the damaged head first.
    int32_t at = head - 1;
    ReadNextVarRecord(fb_->DataFile, kSlot, at, false, dest.data(), len, 2048);
    EXPECT_EQ(DbError, kBadVarRecord) << c.what;
    // A refused record still moves the position to its head, so the next call goes on behind it.
    EXPECT_EQ(at, head) << c.what;

    DeleteVarRecord(fb_, head);
    EXPECT_EQ(DbOk, !c.badLink) << c.what;
  }
}

TEST_F(VarRecords, DeleteFreesTheWholeChainAndTheSlotsAreReused) {
  const int32_t keep = Add(Pattern(50));
  // 400 bytes leave 278 after the head, which take three continuations: 121 + 121 + 36.
  const int32_t ref = Add(Pattern(400));  // four slots
  std::vector<int32_t> chain = {ref};
  while (const int32_t next = GetI32(Slot(chain.back()).data() + kSlot - 4)) chain.push_back(next);
  ASSERT_EQ(chain.size(), 4u);
  const int32_t used = UsedRecords(fb_);
  DeleteVarRecord(fb_, ref);
  ASSERT_TRUE(DbOk) << DbError;
  EXPECT_EQ(UsedRecords(fb_), used - 4);
  // The head was freed first and the last continuation last: the slots come back
  // last freed first.
  for (size_t i = chain.size(); i-- > 0;) {
    int32_t again = 0;
    AddRecord(fb_, again, std::vector<uint8_t>(kSlot, 0).data());
    EXPECT_EQ(again, chain[i]);
  }
  int32_t beyond = 0;
  AddRecord(fb_, beyond, std::vector<uint8_t>(kSlot, 0).data());
  EXPECT_NE(beyond, keep);
  // The free slots are used up by now, so the file grows. The five records filled slots 1 to 5,
  // and the new one gets 6.
  EXPECT_EQ(beyond, used + 1);
  uint16_t len = 0;
  std::vector<uint8_t> dest(kMaxVarRecordLength);
  GetWholeVarRecord(fb_, keep, dest.data(), len);
  EXPECT_TRUE(DbOk);
  EXPECT_EQ(len, 50);
}

// A chain damaged to lead into a freed continuation slot whose chain link looks
// like the continuation mark (its link is 1): neither read nor freed again.
TEST_F(VarRecords, AChainLedIntoAFreeSlotIsRefused) {
  int32_t plain = 0;
  AddRecord(fb_, plain, std::vector<uint8_t>(kSlot, 0).data());
  ASSERT_EQ(plain, 1);
  const int32_t other = Add(Pattern(300));  // slots 2, 3 and the head 4
  const int32_t ref = Add(Pattern(300));    // slots 5, 6 and the head 7
  ASSERT_EQ(other, 4);
  ASSERT_EQ(ref, 7);
  // The order matters: slot 3 is freed right after slot 1 and so links to it, which puts a 1 in
  // its first byte.
  DeleteRecord(fb_, 1);
  DeleteRecord(fb_, 3);  // the first continuation of `other`, now linked to 1
  ASSERT_TRUE(DbOk) << DbError;
  ASSERT_EQ(Slot(3)[0], 1);
  // The chain of ref was 7, 6, 5 and is now 7, 6, 3. Slot 3 passes the mark check, so the refusal
  // has to come from the engine's own record calls.
  PatchNext(6, 3);
  uint16_t len = 0;
  std::vector<uint8_t> dest(kMaxVarRecordLength);
  GetWholeVarRecord(fb_, ref, dest.data(), len);
  EXPECT_FALSE(DbOk);
  EXPECT_EQ(DbError, 10200);
  const int32_t used = UsedRecords(fb_);
  DeleteVarRecord(fb_, ref);
  EXPECT_EQ(DbError, 10170);
  // Slots 7 and 6 were freed before the bad link was reached; slot 5 is cut off and stays in use.
  EXPECT_EQ(UsedRecords(fb_), used - 2) << "the head and its own continuation only";
}

// A chain is read and deleted slot by slot, without a pass over the free chain
// for each continuation slot.
TEST_F(VarRecords, AChainIsReadAndDeletedWithoutWalkingTheFreeChain) {
  const int32_t ref = Add(Pattern(8204));  // a head and 67 continuation slots
  std::vector<int32_t> freed;
  // Makes a free chain far longer than the record's 68 slots, so that walking it would show in the
  // read count.
  for (int i = 0; i < 500; ++i) {
    int32_t r = 0;
    AddRecord(fb_, r, std::vector<uint8_t>(kSlot, 0).data());
    freed.push_back(r);
  }
  for (int32_t r : freed) DeleteRecord(fb_, r);
  ASSERT_TRUE(DbOk) << DbError;
  // No op is set, so nothing fails; the services are installed for their list of reads.
  Faults& faults = InstallFaults();
  uint16_t len = 0;
  std::vector<uint8_t> dest(kMaxVarRecordLength);
  GetWholeVarRecord(fb_, ref, dest.data(), len);
  EXPECT_TRUE(DbOk) << DbError;
  EXPECT_EQ(len, 8204);
  dest.resize(len);
  EXPECT_EQ(dest, Pattern(8204));
  // At most two reads for each of the 68 slots, 136 in all, and four for the delete, 272; both are
  // well under the 500 free slots.
  EXPECT_LE(faults.readSizes.size(), 2u * 68u);
  faults.readSizes.clear();
  DeleteVarRecord(fb_, ref);
  EXPECT_TRUE(DbOk) << DbError;
  EXPECT_LE(faults.readSizes.size(), 4u * 68u);
  BindDosHooks();
  EXPECT_EQ(UsedRecords(fb_), 0);
}

TEST_F(VarRecords, DeleteNeverFreesALiveRecordThroughABadLink) {
  const int32_t other = Add(Pattern(40));
  const int32_t ref = Add(Pattern(200));
  // The head of ref now leads to the head of another record, whose first byte is 0 and not the
  // continuation mark.
  PatchNext(ref, other);
  DeleteVarRecord(fb_, ref);
  EXPECT_EQ(DbError, kBadVarRecord);
  uint16_t len = 0;
  std::vector<uint8_t> dest(kMaxVarRecordLength);
  GetWholeVarRecord(fb_, other, dest.data(), len);
  EXPECT_TRUE(DbOk) << DbError;
  EXPECT_EQ(len, 40);
}

TEST_F(VarRecords, SequentialReaderWalksTheHeads) {
  const std::vector<std::vector<uint8_t>> recs = {Pattern(20), Pattern(8204), Pattern(123)};
  std::vector<int32_t> refs;
  for (const auto& r : recs) refs.push_back(Add(r));
  // The scan takes four leading zero bytes for a head, so this also checks that a freed slot does
  // not begin that way.
  DeleteVarRecord(fb_, Add(Pattern(60)));  // a freed slot in the file is skipped
  ASSERT_TRUE(DbOk);

  int32_t at = 0;
  std::vector<uint8_t> dest(kMaxVarRecordLength);
  for (size_t i = 0; i < recs.size(); ++i) {
    uint16_t len = 0;
    const int32_t before = at;
    // With skipData the length is returned and at stays put, so the same record can be read next.
    ReadNextVarRecord(fb_->DataFile, kSlot, at, true, dest.data(), len, 2048);
    ASSERT_TRUE(DbOk) << DbError;
    EXPECT_EQ(len, recs[i].size());
    EXPECT_EQ(at, before) << "measuring moves nothing";
    ReadNextVarRecord(fb_->DataFile, kSlot, at, false, dest.data(), len, 2048);
    ASSERT_TRUE(DbOk) << DbError;
    EXPECT_EQ(at, refs[i]);
    ASSERT_EQ(len, recs[i].size());
    EXPECT_TRUE(std::equal(recs[i].begin(), recs[i].end(), dest.begin()));
  }
  // Starts at 99 to prove that the reader sets it: length 0 without an error means the end of the
  // file.
  uint16_t len = 99;
  ReadNextVarRecord(fb_->DataFile, kSlot, at, false, dest.data(), len, 2048);
  EXPECT_TRUE(DbOk) << DbError;
  EXPECT_EQ(len, 0);
}

TEST_F(VarRecords, SequentialReaderRefusesChainsOfMaxSections) {
  const int32_t ref = Add(Pattern(8204));  // 67 continuation slots
  std::vector<uint8_t> dest(kMaxVarRecordLength);
  struct Case {
    uint16_t maxSections;
    // The limit itself is refused: 67 continuations need a maxSections of at least 68.
    bool ok;
  } cases[] = {{66, false}, {67, false}, {68, true}};
  for (const Case& c : cases) {
    int32_t at = 0;
    uint16_t len = 0;
    ReadNextVarRecord(fb_->DataFile, kSlot, at, false, dest.data(), len, c.maxSections);
    EXPECT_EQ(DbOk, c.ok) << c.maxSections;
    // The position ends at the head whether the record was accepted or refused.
    EXPECT_EQ(at, ref);
    EXPECT_EQ(DbError, c.ok ? 0 : kBadVarRecord);
  }
}

// A short read of a chain's slot is unreadable data (10070, ref at the head); any
// other read failure keeps its own error.
TEST_F(VarRecords, SequentialReaderKeepsReadErrorsApartFromShortReads) {
  const int32_t head = Add(Pattern(300));  // head and two continuations
  struct Case {
    const char* what;
    // Skip 1 lets the scan pass and hits the head slot, 2 hits the first continuation and 3 the
    // second.
    int skip;  // reads that pass: the scan's four bytes, then the slots
    bool shortRead;
    int16_t error;
    int32_t ref;
  } cases[] = {
      {"short head", 1, true, err::ReadError, head},
      {"short continuation", 2, true, err::ReadError, head},
      {"head unreadable", 1, false, 10140, head - 1},
      {"continuation unreadable", 3, false, 10140, head - 1},
  };
  for (const Case& c : cases) {
    Faults& f = InstallFaults();
    f.op = Op::Read;
    // With error 0 and shortTransfer the read delivers half and then the end of the file; EIO
    // makes it fail outright.
    f.error = c.shortRead ? 0 : EIO;
    f.shortTransfer = c.shortRead;
    f.skip = c.skip;
    // An expected ref of head - 1 means that the position has not moved, so the same record can be
    // tried again.
    int32_t at = head - 1;
    uint16_t len = 0;
    std::vector<uint8_t> dest(kMaxVarRecordLength);
    ReadNextVarRecord(fb_->DataFile, kSlot, at, false, dest.data(), len, 2048);
    BindDosHooks();
    EXPECT_FALSE(DbOk) << c.what;
    EXPECT_EQ(DbError, c.error) << c.what;
    EXPECT_EQ(at, c.ref) << c.what;
  }
}

// Two stations of one file: a chain is read under a read lock of its own unless
// the reader holds one.
class VarRecordsNet : public EngineSession {
 protected:
  VarRecordsNet() : EngineSession(1) {}
  void SetUp() override {
    EngineSession::SetUp();
    savedWait_ = LockWaitMs;
    // No waiting for locks, so a conflict shows at once. The setting is global, hence the restore
    // in TearDown.
    LockWaitMs = 0;
    CreateFileBlock(Name("texts"), kSlot, 1, Keys({{6, false}}));
    ASSERT_TRUE(DbOk);
    // Two fileblocks of one file play the two stations.
    mine_ = Open("texts", false, false, true);
    other_ = Open("texts", false, false, true);
  }
  void TearDown() override {
    LockWaitMs = savedWait_;
    EngineSession::TearDown();
  }
  int32_t savedWait_ = 0;
  FileBlock* mine_ = nullptr;
  FileBlock* other_ = nullptr;
};

TEST_F(VarRecordsNet, AChainIsReadUnderOneReadLock) {
  LockFileBlock(mine_);
  std::vector<uint8_t> rec(300, 0);
  // Index 200 lies beyond the head's 122 bytes, so finding 42 there proves that the continuation
  // was read.
  rec[200] = 42;
  int32_t ref = 0;
  AddVarRecord(mine_, ref, rec.data(), 300);
  ASSERT_TRUE(DbOk) << DbError;
  UnlockFileBlock(mine_);
  ASSERT_TRUE(DbOk) << DbError;

  std::vector<uint8_t> dest(kMaxVarRecordLength);
  uint16_t len = 0;
  GetWholeVarRecord(other_, ref, dest.data(), len);
  ASSERT_TRUE(DbOk) << DbError;
  EXPECT_EQ(len, 300);
  EXPECT_EQ(dest[200], 42);
  EXPECT_FALSE(FileBlockReadLocked(other_)) << "the read lock of the read is released";

  LockFileBlock(mine_);  // a writer keeps the reader out
  ASSERT_TRUE(DbOk);
  GetWholeVarRecord(other_, ref, dest.data(), len);
  EXPECT_FALSE(DbOk);
  EXPECT_EQ(DbErrorClass(), 2);
  GetWholeVarRecord(mine_, ref, dest.data(), len);
  EXPECT_TRUE(DbOk) << "the writer reads under its own lock";
  // The read took no lock of its own here and must leave the writer's lock in place.
  EXPECT_TRUE(FileBlockLocked(mine_));
}

}  // namespace
}  // namespace enginetest
