#include "engine/pagepool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <utility>
#include <vector>

#include "engine/btree.h"
#include "engine/error_state.h"
#include "engine/heap.h"
#include "engine/journal.h"
#include "engine/le.h"
#include "engine/tests/support.h"

namespace {

using namespace engine;
using namespace enginetest;

TEST(PagePool, IsSizedFromTheMemoryLeftAboveTheReserve) {
  Engine engine;
  FreePagePool();
  const int64_t cost = PageBufferCost();
  const struct {
    int64_t memory;
    int64_t reserve;
    int32_t buffers;
    int16_t error;
  } cases[] = {
      {cost * 20, 0, 20, 0},
      {cost * 20, cost * 5, 15, 0},
      {cost * 20, -100, 20, 0},                      // a negative reserve counts as 0
      {cost * 100, 0x40000000LL + cost * 10, 8, 0},  // minimal pool
      {cost * 12, 0x40000000LL + cost * 10, 0, 10000},
      {cost * 7, 0, 0, 10000},
  };
  for (auto c : cases) {
    ResetDbError();
    SetEngineMemory(c.memory);
    EXPECT_EQ(InitPagePool(c.reserve), c.buffers) << c.memory << " " << c.reserve;
    EXPECT_EQ(DbError, c.error);
    EXPECT_EQ(PageCount(), c.buffers);
    int64_t reserve = c.reserve >= 0x40000000LL ? c.reserve - 0x40000000LL : c.reserve;
    EXPECT_GE(TotalFreeHeap(), std::max<int64_t>(reserve, 0));
    FreePagePool();
    EXPECT_EQ(TotalFreeHeap(), c.memory) << "everything is given back";
  }
}

class Pool : public ::testing::Test {
 protected:
  Engine engine_{8};
  TempDir dir_;

  // The numbers start at 1000 so that they keep four digits and the keys arrive in ascending
  // order, a1000 before a1001. Refs start at 1.
  FileBlock* Make(const std::string& name, int keys) {
    CreateFileBlockCore(dir_.file(name), 30, 1, Keys({{10, false}}));
    FileBlock* fb = OpenForTest(dir_.file(name), false);
    EXPECT_NE(fb, nullptr);
    for (int i = 0; i < keys; ++i) {
      ResetDbError();
      InsertKey(*fb, 1, i + 1, MakeKey(name + std::to_string(1000 + i)).data());
    }
    return fb;
  }
};

// Both fetches ask for page 1 of key 1. The entry counts, 3 and 5, show that b gets its own page,
// not the one already cached for a.
TEST_F(Pool, TheOwnerIsPartOfAPagesIdentity) {
  FileBlock* a = Make("a", 3);
  FileBlock* b = Make("b", 5);
  PageDescriptor* pa = FetchPage(*a, 1, 1);
  ASSERT_NE(pa, nullptr);
  EXPECT_EQ(pa->Page.count, 3);
  PageDescriptor* pb = FetchPage(*b, 1, 1);
  ASSERT_NE(pb, nullptr);
  EXPECT_NE(pa, pb);
  EXPECT_EQ(pb->Page.count, 5);
  CloseForTest(a);
  CloseForTest(b);
}

// A buffer that loses its page, however it loses it, is the next one reused:
// no page is evicted while an empty buffer is left, and the pages keep their
// order of use.
TEST_F(Pool, EmptiedBuffersAreReusedBeforeAnyPageIsEvicted) {
  enum class Empty { Free, DropFileBlock, DropKey };
  for (Empty how : {Empty::Free, Empty::DropFileBlock, Empty::DropKey}) {
    SCOPED_TRACE(static_cast<int>(how));
    ResetPagePool();
    FileBlock* a = Make("a", 2000);  // dozens of pages, far more than the 8 buffers
    FileBlock* b = Make("b", 2000);
    ASSERT_TRUE(DbOk);
    FlushIndex(*a, true);
    FlushIndex(*b, true);
    ASSERT_TRUE(DbOk);
    // Oldest first: a1 b2 a3 b4 a5 b6 a7 b8.
    for (int32_t p = 1; p <= 8; ++p) ASSERT_NE(FetchPage(p % 2 ? *a : *b, p, 1), nullptr) << p;
    int emptied = 0;
    if (how == Empty::Free) {
      FreePage(FindCachedPage(*b, 4, 1));
      emptied = 1;
    } else {
      if (how == Empty::DropFileBlock)
        DropFileBlockPages(*b);
      else
        DropKeyPages(*b, 1);
      emptied = 4;
    }
    ASSERT_TRUE(DbOk);
    // As many new pages of a as buffers were emptied evict nothing.
    for (int i = 0; i < emptied; ++i) ASSERT_NE(FetchPage(*a, 9 + i, 1), nullptr) << i;
    for (int32_t p : {1, 3, 5, 7}) EXPECT_NE(FindCachedPage(*a, p, 1), nullptr) << p;
    // The next ones evict the least recently used pages: a1, then b2 or a3.
    ASSERT_NE(FetchPage(*a, 20, 1), nullptr);
    EXPECT_EQ(FindCachedPage(*a, 1, 1), nullptr);
    EXPECT_NE(FindCachedPage(*a, 3, 1), nullptr);
    ASSERT_NE(FetchPage(*a, 21, 1), nullptr);
    if (how == Empty::Free) {
      EXPECT_EQ(FindCachedPage(*b, 2, 1), nullptr);
      for (int32_t p : {6, 8}) EXPECT_NE(FindCachedPage(*b, p, 1), nullptr) << p;
      EXPECT_NE(FindCachedPage(*a, 3, 1), nullptr);
    } else {
      EXPECT_EQ(FindCachedPage(*a, 3, 1), nullptr);
    }
    DropFileBlockPages(*a);
    DropFileBlockPages(*b);
    CloseFileBlockFiles(a);
    CloseFileBlockFiles(b);
    DeleteFileBlockFiles(dir_.file("a"));
    DeleteFileBlockFiles(dir_.file("b"));
  }
}

// Random fetches over two fileblocks against a model of the least recently used
// order: after every fetch exactly the pages the model holds are found cached.
TEST_F(Pool, FindsExactlyThePagesTheLeastRecentlyUsedOrderKeeps) {
  FileBlock* a = Make("a", 1500);
  FileBlock* b = Make("b", 1500);
  ASSERT_TRUE(DbOk);
  FlushIndex(*a, true);
  FlushIndex(*b, true);
  ASSERT_TRUE(DbOk);
  const int32_t pages = std::min(a->Keys[1].Allocated, b->Keys[1].Allocated);
  ASSERT_GT(pages, 3 * PageCount());
  std::vector<std::pair<FileBlock*, int32_t>> model;  // most recently used first
  std::mt19937 rng(11);
  for (int step = 0; step < 3000; ++step) {
    FileBlock* fb = rng() % 2 ? a : b;
    // Mostly a few hot pages, so that hits and misses both occur.
    const int32_t p = 1 + static_cast<int32_t>(rng() % (step % 3 ? 12 : pages));
    ResetDbError();
    PageDescriptor* d = FetchPage(*fb, p, 1);
    ASSERT_NE(d, nullptr) << step;
    ASSERT_EQ(d->Owner, fb);
    ASSERT_EQ(d->PageNr, p);
    auto it = std::find(model.begin(), model.end(), std::make_pair(fb, p));
    if (it != model.end())
      model.erase(it);
    else if (static_cast<int32_t>(model.size()) == PageCount())
      model.pop_back();
    model.insert(model.begin(), {fb, p});
    for (FileBlock* f : {a, b}) {
      for (int32_t q = 1; q <= pages; ++q) {
        const bool held =
            std::find(model.begin(), model.end(), std::make_pair(f, q)) != model.end();
        PageDescriptor* c = FindCachedPage(*f, q, 1);
        ASSERT_EQ(c != nullptr, held) << "step " << step << " page " << q;
        if (c) {
          ASSERT_TRUE(c->Owner == f && c->PageNr == q);
        }
      }
    }
  }
  DropFileBlockPages(*a);
  DropFileBlockPages(*b);
  CloseFileBlockFiles(a);
  CloseFileBlockFiles(b);
}

TEST_F(Pool, AFailedWriteOfAnEvictedPageKeepsItCachedAndDirty) {
  FileBlock* fb = Make("w", 2000);  // many more pages than buffers
  ASSERT_TRUE(DbOk);
  // After this the root is the only page changed, so evicting another page needs no write and
  // cannot hit the fault.
  FlushIndex(*fb, false);
  int32_t root = fb->Keys[1].RootPage;
  PageDescriptor* d = FetchPage(*fb, root, 1);
  ASSERT_NE(d, nullptr);
  d->Page.entry[1].ref = 4242;  // a change that must survive a failed write
  MarkPageDirty(d);
  // Fetch other pages until one needs the root's buffer, with writes failing.
  Faults& faults = InstallFaults();
  faults.op = Op::Write;
  faults.error = EIO;
  int32_t p = 1;
  // Clean pages give up their buffers until the root is the oldest, and that fetch fails. p stays
  // at the refused page for the retries below. If the loop runs out instead, DbOk is still true
  // and the assertion after it fails.
  for (; p <= fb->Keys[1].Allocated; ++p) {
    if (p == root) continue;
    ResetDbError();
    if (!FetchPage(*fb, p, 1)) break;
  }
  ASSERT_FALSE(DbOk) << "the root was never evicted";
  EXPECT_EQ(DbError, 10140);
  EXPECT_EQ(FindCachedPage(*fb, p, 1), nullptr) << "the fetch got no buffer";
  EXPECT_EQ(FindCachedPage(*fb, root, 1), d);
  EXPECT_EQ(d->Dirty, 1);
  EXPECT_EQ(d->Page.entry[1].ref, 4242);
  ResetDbError();
  // The failed write must not make the root look recently used; otherwise a clean page would be
  // evicted and this fetch would succeed.
  EXPECT_EQ(FetchPage(*fb, p, 1), nullptr) << "the victim is tried again";
  EXPECT_EQ(FindCachedPage(*fb, root, 1), d);

  BindDosHooks();
  ResetDbError();
  ASSERT_NE(FetchPage(*fb, p, 1), nullptr);
  EXPECT_EQ(FindCachedPage(*fb, root, 1), nullptr) << "written and evicted";
  d = FetchPage(*fb, root, 1);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->Page.entry[1].ref, 4242) << "the change reached the disk";
  DropFileBlockPages(*fb);
  CloseFileBlockFiles(fb);
}

// Neither a failed page write nor a failed journal commit before it loses the
// page; the next flush writes it.
TEST_F(Pool, AFlushThatFailsLeavesThePageForTheNextFlush) {
  const struct {
    bool saveMode;
    Op op;
  } cases[] = {{false, Op::Write}, {true, Op::Write}, {true, Op::Sync}};
  for (auto c : cases) {
    SCOPED_TRACE(c.saveMode ? (c.op == Op::Sync ? "journal commit" : "save mode") : "plain");
    ResetPagePool();
    FileBlock* fb = Make("f", 100);
    FlushIndex(*fb, true);
    // Save mode is chosen at the open, so the file that Make left open is closed and opened again.
    CloseForTest(fb);
    fb = OpenForTest(dir_.file("f"), c.saveMode);
    ASSERT_NE(fb, nullptr);
    PageDescriptor* d = FetchPage(*fb, fb->Keys[1].RootPage, 1);
    ASSERT_NE(d, nullptr);
    if (c.saveMode) JournalPage(d);
    d->Page.entry[1].ref = 4242;
    MarkPageDirty(d);
    Faults& faults = InstallFaults();
    faults.op = c.op;
    faults.error = EIO;
    ResetDbError();
    FlushPages(*fb, true);
    EXPECT_FALSE(DbOk);
    EXPECT_EQ(FindCachedPage(*fb, d->PageNr, 1), d);
    EXPECT_EQ(d->Dirty, 1);
    EXPECT_EQ(d->Page.entry[1].ref, 4242);
    BindDosHooks();
    ResetDbError();
    FlushPages(*fb, true);
    EXPECT_TRUE(DbOk) << DbError;
    // A flush with true drops a page only after its write succeeds. The fetch that follows
    // therefore reads 4242 from the file.
    EXPECT_EQ(FindCachedPage(*fb, fb->Keys[1].RootPage, 1), nullptr);
    d = FetchPage(*fb, fb->Keys[1].RootPage, 1);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Page.entry[1].ref, 4242);
    DropFileBlockPages(*fb);
    CloseFileBlockFiles(fb);
    DeleteFileBlockFiles(dir_.file("f"));
  }
}

TEST_F(Pool, ADamagedPageIsRefused) {
  FileBlock* fb = Make("d", 10);
  CloseForTest(fb);
  std::string ix = dir_.file("d.IX");
  std::vector<uint8_t> bytes = ReadFile(ix);
  // A key of length 10 makes entries of 19 bytes and pages of 6 + 62 * 19 = 1184. Page 1 starts
  // there, after the header group, with its count in the first two bytes. 63 is one more than the
  // entries that fit.
  PutU16(bytes.data() + PageSizeFor(10), 63);  // page 1 claims 63 entries
  WriteFile(ix, bytes);
  fb = OpenForTest(dir_.file("d"), false);
  ASSERT_NE(fb, nullptr);
  EXPECT_EQ(FetchPage(*fb, 1, 1), nullptr);
  EXPECT_EQ(DbError, 10170);
  EXPECT_EQ(FindCachedPage(*fb, 1, 1), nullptr);
  ResetDbError();
  EXPECT_EQ(FetchPage(*fb, 2, 1), nullptr) << "beyond the key's pages";
  EXPECT_EQ(DbError, 10170);
  ResetDbError();
  EXPECT_EQ(FetchPage(*fb, 0, 1), nullptr) << "the header group";
  EXPECT_EQ(DbError, 10170);
  CloseFileBlockFiles(fb);
}

TEST_F(Pool, ABrokenFreeChainStopsTheAllocationAndStaysAsItWas) {
  FileBlock* fb = Make("c", 0);
  KeyInfo& data = fb->Keys[0];
  int32_t n = 0;
  for (int i = 0; i < 3; ++i) AllocSlot(*fb, &n, 0);
  std::vector<uint8_t> record(30, 0);
  WriteAt(fb->DataFile, 3 * 30, 30, record.data());  // the file reaches slot 3
  FreeSlot(*fb, 2, 0);
  ASSERT_TRUE(DbOk);
  EXPECT_EQ(data.FirstFree, 2);
  // A free slot's first four bytes hold the number of the next free one. Taking slot 2 would make
  // 99 the new front, but just 3 slots are allocated, so the call fails before FirstFree or
  // FreeCount changes.
  uint8_t link[4];
  PutI32(link, 99);  // beyond Allocated
  WriteAt(fb->DataFile, 2 * 30, 4, link);
  AllocSlot(*fb, &n, 0);
  EXPECT_EQ(DbError, 10170);
  EXPECT_EQ(data.FirstFree, 2);
  EXPECT_EQ(data.FreeCount, 1);
  ResetDbError();
  data.FirstFree = 7;  // the chain's front beyond Allocated
  AllocSlot(*fb, &n, 0);
  EXPECT_EQ(DbError, 10170);
  EXPECT_EQ(data.FirstFree, 7);
  data.FirstFree = -1;
  ResetDbError();
  CloseForTest(fb);
}

TEST_F(Pool, AllocationAppendsAZeroGroupWhenAKeyOutgrowsTheFile) {
  FileBlock* fb = Make("g", 0);
  int32_t n = 0;
  AllocSlot(*fb, &n, 1);
  ASSERT_TRUE(DbOk);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(fb->HighestGroup, 1);
  // Group 0 holds the header and group 1 the new page, hence two groups. The second allocation
  // needs group 2, whose write fails with ENOSPC and is reported as 10075.
  EXPECT_EQ(DosFileSize(fb->IndexFile), 2 * fb->GroupSize);
  Faults& faults = InstallFaults();
  faults.op = Op::Write;
  faults.error = ENOSPC;
  AllocSlot(*fb, &n, 1);
  EXPECT_EQ(DbError, 10075);
  EXPECT_EQ(fb->Keys[1].Allocated, 1) << "a failed append hands out no page";
  EXPECT_EQ(fb->HighestGroup, 1);
  BindDosHooks();
  FreeSlot(*fb, 1, 1);
  CloseForTest(fb);
}

}  // namespace
