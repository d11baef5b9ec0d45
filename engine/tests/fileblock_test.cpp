/*
 * Tests the bookkeeping of an open file block: the open-for-writing flag on disk, the chain of
 * freed slots, the header images and the list of open blocks. The fixture creates and opens a
 * block with 25-byte records and one key of length 8, and closes it afterwards. Tests change the
 * live block and compare it with the bytes in its files, so they must leave it fit to be closed.
 */
#include "engine/fileblock.h"

#include <gtest/gtest.h>

#include "engine/btree.h"
#include "engine/error_state.h"
#include "engine/heap.h"
#include "engine/le.h"
#include "engine/pagepool.h"
#include "engine/tests/support.h"

namespace {

using namespace engine;
using namespace enginetest;

class FileBlockTest : public ::testing::Test {
 protected:
  Engine engine_;
  TempDir dir_;
  // Built from dir_, so it has to stay declared after it.
  std::string name_ = dir_.file("F");
  FileBlock* fb_ = nullptr;

  void SetUp() override {
    CreateFileBlockCore(name_, 25, 1, Keys({{8, false}}));
    fb_ = OpenForTest(name_, false);
    ASSERT_NE(fb_, nullptr);
  }
  // Runs even when the assertion in SetUp fails, hence the check for null.
  void TearDown() override {
    if (fb_) CloseForTest(fb_);
  }
  // Byte 20 is the last of the 21-byte data header. It is read from the file, not from fb_, to see
  // what has reached the disk.
  uint8_t OpenForWriteOnDisk() { return ReadFile(name_ + ".DAT")[20]; }
};

TEST_F(FileBlockTest, TheFirstChangeMarksTheDataFileOpenForWriting) {
  EXPECT_EQ(OpenForWriteOnDisk(), 0);
  ASSERT_TRUE(InsertKey(*fb_, 1, 1, MakeKey("A").data()));
  EXPECT_EQ(fb_->Modified, 1);
  EXPECT_EQ(OpenForWriteOnDisk(), 1);
  // Left like this, the next open asks for a reorganisation.
  FileBlock* other = OpenForTest(name_, false);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(DbError, 10010);
  ResetDbError();
  // The index pages go out before the flag is cleared, because a 0 on disk tells the next open
  // that the files are complete.
  FlushIndex(*fb_, false);
  WriteHeader(*fb_, 0, 0);
  EXPECT_EQ(OpenForWriteOnDisk(), 0);
}

TEST_F(FileBlockTest, SaveModeLeavesTheFlagAlone) {
  fb_->SaveMode = 1;
  MarkModified(*fb_);
  EXPECT_EQ(fb_->Modified, 1);
  EXPECT_EQ(OpenForWriteOnDisk(), 0);
  // Reset so that TearDown closes the block in normal mode.
  fb_->SaveMode = 0;
}

TEST_F(FileBlockTest, FreedSlotsAreReusedLastDeletedFirst) {
  std::vector<uint8_t> rec(25, 0);
  int32_t n = 0;
  for (int i = 1; i <= 4; ++i) {
    AllocSlot(*fb_, &n, 0);
    ASSERT_EQ(n, i);
    WriteAt(fb_->DataFile, n * 25, 25, rec.data());
  }
  FreeSlot(*fb_, 2, 0);
  FreeSlot(*fb_, 4, 0);
  ASSERT_TRUE(DbOk);
  // Entry 0 describes the data file, the entries from 1 on the keys. Being a reference, it follows
  // the later calls.
  const KeyInfo& data = fb_->Keys[0];
  EXPECT_EQ(data.FirstFree, 4);
  EXPECT_EQ(data.FreeCount, 2);
  EXPECT_EQ(data.Allocated - data.FreeCount, 2) << "live records";
  // Slot n starts at n * 25, so slot 4 is at 100, and its first four bytes hold the link. The
  // chain runs 4, 2, then -1; once it is used up, the next slot is the new number 5.
  EXPECT_EQ(GetI32(ReadFile(name_ + ".DAT").data() + 4 * 25), 2) << "slot 4 links to 2";
  AllocSlot(*fb_, &n, 0);
  EXPECT_EQ(n, 4);
  EXPECT_TRUE(TookFromChain(*fb_, 0));
  AllocSlot(*fb_, &n, 0);
  EXPECT_EQ(n, 2);
  AllocSlot(*fb_, &n, 0);
  EXPECT_EQ(n, 5);
  EXPECT_FALSE(TookFromChain(*fb_, 0));
  EXPECT_EQ(data.FirstFree, -1);
}

TEST_F(FileBlockTest, HeaderImagesCarryEveryField) {
  KeyInfo& ki = fb_->Keys[1];
  // The made-up values go into the live block, so the real ones must be back before TearDown
  // closes it.
  const KeyInfo saved = ki;
  ki.FirstFree = 3;
  ki.FreeCount = 1;
  ki.Allocated = 9;
  ki.RootPage = 2;
  ki.KeysStored = 400;
  uint8_t image[kHeaderImageSize];
  BuildHeaderImage(*fb_, 1, image);
  // 24 04 is 1060, the page size for key length 8: 6 + 62 * (8 + 9). 90 01 is the 400 in
  // KeysStored.
  EXPECT_EQ(Hex(image, sizeof image),
            "03 00 00 00 01 00 00 00 09 00 00 00 24 04 00 00 02 00 00 00 00 00 90 01 00 00");
  BuildHeaderImage(*fb_, 0, image);
  // For entry 0 the size field holds the record length, 0x19 or 25, and the next one the number of
  // keys, 1.
  EXPECT_EQ(Hex(image, sizeof image),
            "ff ff ff ff 00 00 00 00 00 00 00 00 19 00 00 00 01 00 00 00 00 00 00 00 00 00");
  ki = saved;
}

TEST(OpenList, KeepsTheOrderOfOpeningAndNeedsMemory) {
  Engine engine;
  FileBlock a, b;
  AddToOpenList(&a);
  AddToOpenList(&b);
  EXPECT_TRUE(InOpenList(&a));
  ASSERT_EQ(OpenList().size(), 2u);
  EXPECT_EQ(OpenList()[0], &a);
  RemoveFromOpenList(&a);
  EXPECT_FALSE(InOpenList(&a));
  RemoveFromOpenList(&a);  // not there: nothing happens
  // The list keeps the addresses of a and b, so both must be off it before they go out of scope.
  RemoveFromOpenList(&b);
  SetEngineMemory(0);
  AddToOpenList(&a);
  EXPECT_EQ(DbError, 10100);
  EXPECT_FALSE(InOpenList(&a));
  ResetDbError();
  AllocKeyInfos(a, 20);
  EXPECT_EQ(DbError, 10030);
  EXPECT_TRUE(a.Keys.empty());
}

}  // namespace
