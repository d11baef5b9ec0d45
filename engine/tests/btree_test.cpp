#include "engine/btree.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <random>

#include "engine/error_state.h"
#include "engine/journal.h"
#include "engine/le.h"
#include "engine/pagepool.h"
#include "engine/tests/support.h"

namespace {

using namespace engine;
using namespace enginetest;

std::string Name(int i) { return NumberedKey('K', 4, i); }

class BTree : public ::testing::Test {
 protected:
  explicit BTree(int buffers = 64) : engine_(buffers) {}
  Engine engine_;
  TempDir dir_;
  std::string name_ = dir_.file("tree");
  FileBlock* fb_ = nullptr;

  void Open(KeyDescription keys, int numKeys, bool saveMode = false) {
    CreateFileBlockCore(name_, 32, numKeys, keys);
    ASSERT_TRUE(DbOk) << DbError;
    fb_ = OpenForTest(name_, saveMode);
    ASSERT_NE(fb_, nullptr) << DbError;
  }
  void TearDown() override {
    if (fb_) CloseForTest(fb_);
  }
  // Each call starts from a clean error state, as every engine call does.
  bool Insert(const std::string& key, int32_t ref, int k = 1) {
    ResetDbError();
    InsertKey(*fb_, k, ref, MakeKey(key).data());
    if (fb_->SaveMode) FinishSaveModeOperation(*fb_, 10003);
    return DbOk;
  }
  bool Remove(const std::string& key, int32_t ref, int k = 1) {
    ResetDbError();
    RemoveKey(*fb_, k, ref, MakeKey(key).data());
    if (fb_->SaveMode) FinishSaveModeOperation(*fb_, 10004);
    return DbOk;
  }
  IndexPage Page(int32_t nr, int k = 1) {
    PageDescriptor* d = FetchPage(*fb_, nr, k);
    EXPECT_NE(d, nullptr);
    return d ? d->Page : IndexPage{};
  }
  void ExpectSound(int k = 1) { EXPECT_EQ(CheckTree(*fb_, k), "") << "key " << k; }
};

TEST_F(BTree, FillsTheRootWith62Keys) {
  Open(Keys({{10, false}}), 1);
  for (int i = 0; i < 62; ++i) ASSERT_TRUE(Insert(Name(i), i + 1));
  const KeyInfo& ki = fb_->Keys[1];
  EXPECT_EQ(Page(ki.RootPage).count, 62);
  EXPECT_EQ(ki.Allocated, 1);
  ExpectSound();
}

TEST_F(BTree, SplitsTheFullRoot31To31UnderANewRoot) {
  Open(Keys({{10, false}}), 1);
  for (int i = 0; i < 63; ++i) ASSERT_TRUE(Insert(Name(i), i + 1));
  const KeyInfo& ki = fb_->Keys[1];
  IndexPage root = Page(ki.RootPage);
  ASSERT_EQ(root.count, 1);
  EXPECT_EQ(root.entry[1].key[0], 5);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(root.entry[1].key + 1), 5), Name(31));
  EXPECT_EQ(Page(root.leftmostChild).count, 31);
  EXPECT_EQ(Page(root.entry[1].child).count, 31);
  EXPECT_EQ(ki.RootPage, 3);  // the old root is page 1, its new sibling page 2
  ExpectSound();
}

TEST_F(BTree, FullLeafSharesWithA31EntrySiblingTo47And47) {
  Open(Keys({{10, false}}), 1);
  for (int i = 0; i < 63; ++i) ASSERT_TRUE(Insert(Name(i * 100), i + 1));
  // 31 more keys into the left leaf fill it; one more overflows it.
  for (int i = 0; i < 31; ++i) ASSERT_TRUE(Insert(Name(i * 100 + 1), 1000 + i));
  ASSERT_TRUE(Insert(Name(2), 2000));
  const KeyInfo& ki = fb_->Keys[1];
  IndexPage root = Page(ki.RootPage);
  ASSERT_EQ(root.count, 1);
  EXPECT_EQ(Page(root.leftmostChild).count, 47);
  EXPECT_EQ(Page(root.entry[1].child).count, 47);
  EXPECT_EQ(ki.Allocated, 3);  // no new page
  ExpectSound();
}

TEST_F(BTree, MergesTwo31EntryPagesInto62) {
  Open(Keys({{10, false}}), 1);
  for (int i = 0; i < 63; ++i) ASSERT_TRUE(Insert(Name(i), i + 1));
  ASSERT_TRUE(Remove(Name(0), 1));
  const KeyInfo& ki = fb_->Keys[1];
  IndexPage root = Page(ki.RootPage);
  EXPECT_EQ(root.count, 62);
  EXPECT_EQ(root.leftmostChild, 0);
  EXPECT_EQ(ki.FreeCount, 2);  // the old root and the right page
  ExpectSound();
}

TEST_F(BTree, MergeRemovesTheSeparatorFromAParentThatStays) {
  Open(Keys({{10, false}}), 1);
  // Ascending keys fill the last leaf, share with its left neighbour until both
  // are full, then split it: leaves of 62, 31 and 31 under a root of 2.
  int n = 0;
  while (n < 63 || Page(fb_->Keys[1].RootPage).count < 2) {
    ASSERT_TRUE(Insert(Name(n), n + 1));
    ++n;
  }
  IndexPage root = Page(fb_->Keys[1].RootPage);
  ASSERT_EQ(root.count, 2);
  EXPECT_EQ(Page(root.leftmostChild).count, 62);
  IndexPage middle = Page(root.entry[1].child);
  ASSERT_EQ(middle.count, 31);
  ASSERT_EQ(Page(root.entry[2].child).count, 31);
  const IndexEntry& first = middle.entry[1];
  ASSERT_TRUE(
      Remove(std::string(reinterpret_cast<const char*>(first.key + 1), first.key[0]), first.ref));
  root = Page(fb_->Keys[1].RootPage);
  EXPECT_EQ(root.count, 1);
  EXPECT_EQ(Page(root.leftmostChild).count, 62);
  EXPECT_EQ(Page(root.entry[1].child).count, 62);
  EXPECT_EQ(fb_->Keys[1].FreeCount, 1);
  ExpectSound();
}

TEST_F(BTree, DuplicatesAreOrderedByRef) {
  Open(Keys({{10, true}}), 1);
  ASSERT_TRUE(Insert("AB", 7));
  ASSERT_TRUE(Insert("AB", 5));
  EXPECT_FALSE(Insert("AB", 7));
  EXPECT_EQ(DbError, 0);
  std::vector<TreeEntry> entries;
  ASSERT_EQ(CheckTree(*fb_, 1, &entries), "");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].ref, 5);
  EXPECT_EQ(entries[1].ref, 7);
}

TEST_F(BTree, WithoutDuplicatesAKeyStringOccursOnce) {
  Open(Keys({{10, false}}), 1);
  ASSERT_TRUE(Insert("AB", 7));
  EXPECT_FALSE(Insert("AB", 5));
  EXPECT_FALSE(DbOk);
  EXPECT_EQ(DbError, 0);
  int32_t ref = 0;
  EXPECT_TRUE(FindPath(*fb_, 1, &ref, MakeKey("AB").data()));
  EXPECT_EQ(ref, 7);
  EXPECT_FALSE(Remove("AC", 7));
  EXPECT_EQ(DbError, 0);
}

TEST_F(BTree, DeletingTheOnlyKeyFreesTheRootForTheNextInsert) {
  Open(Keys({{10, false}}), 1);
  ASSERT_TRUE(Insert("ONLY", 1));
  ASSERT_TRUE(Remove("ONLY", 1));
  KeyInfo& ki = fb_->Keys[1];
  EXPECT_EQ(ki.RootPage, 0);
  EXPECT_EQ(ki.FirstFree, 1);
  EXPECT_EQ(ki.FreeCount, 1);
  EXPECT_EQ(ki.KeysStored, 0);
  ExpectSound();
  ASSERT_TRUE(Insert("NEXT", 2));
  EXPECT_EQ(ki.RootPage, 1);
  EXPECT_TRUE(TookFromChain(*fb_, 1));
  EXPECT_EQ(ki.FirstFree, -1);
  ExpectSound();
}

TEST_F(BTree, FindPathLeavesThePositionBelowAMissingKey) {
  Open(Keys({{10, false}}), 1);
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(Insert(Name(i * 2), i + 1));
  int32_t ref = 0;
  EXPECT_FALSE(FindPath(*fb_, 1, &ref, MakeKey(Name(101)).data()));
  const KeyInfo& ki = fb_->Keys[1];
  ASSERT_EQ(ki.PositionValid, 1);
  ASSERT_GT(ki.Depth, 0);
  const PathEntry& last = ki.Path[ki.Depth - 1];
  IndexEntry e = Page(last.Page).entry[last.Slot];
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(e.key + 1), e.key[0]), Name(100));
  EXPECT_FALSE(FindPath(*fb_, 1, &ref, MakeKey("A").data()));
  EXPECT_EQ(ki.Depth, 0);  // nothing below the first key
  ref = 0;
  EXPECT_TRUE(FindPath(*fb_, 1, &ref, MakeKey(Name(100)).data()));
  EXPECT_EQ(ref, 51);
}

TEST_F(BTree, KeysLongerThan30AreCut) {
  Open(Keys({{30, false}}), 1);
  std::string k(40, 'x');
  uint8_t key[41];
  key[0] = 40;
  std::memcpy(key + 1, k.data(), 40);
  ASSERT_TRUE(InsertKey(*fb_, 1, 1, key));
  std::vector<TreeEntry> entries;
  ASSERT_EQ(CheckTree(*fb_, 1, &entries), "");
  EXPECT_EQ(entries[0].key.size(), 30u);
}

// A page that links to itself would send a descent round for ever.
TEST_F(BTree, AChildCycleIsReportedAsDamage) {
  Open(Keys({{10, false}}), 1);
  for (int i = 0; i < 63; ++i) ASSERT_TRUE(Insert(Name(i), i + 1));
  PageDescriptor* root = FetchPage(*fb_, fb_->Keys[1].RootPage, 1);
  ASSERT_NE(root, nullptr);
  root->Page.leftmostChild = fb_->Keys[1].RootPage;
  root->Page.entry[1].child = fb_->Keys[1].RootPage;
  int32_t ref = 0;
  EXPECT_FALSE(FindPath(*fb_, 1, &ref, MakeKey("A").data()));
  EXPECT_EQ(DbError, 10170);
  ResetDbError();
  EXPECT_FALSE(Insert("A", 1));
  EXPECT_EQ(DbError, 10170);
  ResetDbError();
  EXPECT_FALSE(Remove(Name(5), 6));
  EXPECT_EQ(DbError, 10170);
  DropFileBlockPages(*fb_);
}

// Inserts and deletes at random against a model, with only 8 page buffers, and
// checks the whole tree after every step.

// Positioned writes to one file that fail from a byte offset on.
int gFullFd = -1;
int64_t gFullFrom = 0;
int64_t FullBeyond(int fd, const void* buf, size_t n, int64_t pos) {
  if (fd == gFullFd && pos >= gFullFrom) return -ENOSPC;
  return PosixServices().pwrite(fd, buf, n, pos);
}

class BTreeModel : public BTree {
 protected:
  BTreeModel() : BTree(8) {}

  // From step fullFrom on (-1 never) the disk is full beyond the index file as
  // it is then: an insertion that needs a page group more must fail with 10075
  // and leave the tree as it was.
  void Run(bool saveMode, int steps, unsigned seed, int alphabet, int fullFrom = -1) {
    Open(Keys({{6, false}, {3, true}}), 2, saveMode);
    std::mt19937 rng(seed);
    std::map<std::string, int32_t> unique;
    std::multimap<std::string, int32_t> dups;
    auto randomKey = [&](int len, int letters) {
      std::string s;
      int n = 1 + static_cast<int>(rng() % static_cast<unsigned>(len));
      for (int i = 0; i < n; ++i)
        s += static_cast<char>('A' + rng() % static_cast<unsigned>(letters));
      return s;
    };
    // An insertion refused for want of a page group.
    auto refused = [&](bool done) {
      if (done || fullFrom < 0 || DbError != 10075) return false;
      ++refused_;
      return true;
    };
    for (int step = 0; step < steps; ++step) {
      if (step == fullFrom) {
        gFullFd = fb_->IndexFile.handle;
        gFullFrom = static_cast<int64_t>(fb_->HighestGroup + 1) * fb_->GroupSize;
        Hooks().pwrite = FullBeyond;
      }
      // Grows for the first half, then shrinks and grows again in turns.
      bool growing = step < steps / 2 || (step / 1000) % 2 == 1;
      bool grow = growing ? rng() % 10 != 0 : rng() % 4 == 0;
      std::string key = randomKey(6, alphabet);
      int32_t ref = static_cast<int32_t>(rng() % 50) - 10;
      if (grow) {
        bool expected = !unique.count(key);
        const bool inserted = Insert(key, ref, 1);
        if (!refused(inserted)) {
          ASSERT_EQ(inserted, expected) << step;
          if (expected) unique[key] = ref;
        }
        std::string dkey = randomKey(3, 3);
        bool dupExpected = true;
        auto range = dups.equal_range(dkey);
        for (auto it = range.first; it != range.second; ++it)
          if (it->second == ref) dupExpected = false;
        const bool dupInserted = Insert(dkey, ref, 2);
        if (refused(dupInserted)) {
          dupExpected = false;
        } else {
          ASSERT_EQ(dupInserted, dupExpected) << step;
        }
        if (dupExpected) {
          // Equal keys stand in the order of their Refs.
          auto at = range.first;
          while (at != range.second && at->second < ref) ++at;
          dups.emplace_hint(at, dkey, ref);
        }
      } else if (!unique.empty()) {
        auto it = unique.lower_bound(key);
        if (it == unique.end()) it = unique.begin();
        ASSERT_TRUE(Remove(it->first, it->second, 1)) << step << " " << DbError;
        unique.erase(it);
        if (!dups.empty()) {
          auto d = dups.lower_bound(randomKey(3, 3));
          if (d == dups.end()) d = dups.begin();
          ASSERT_TRUE(Remove(d->first, d->second, 2)) << step;
          dups.erase(d);
        }
      }
      if (fullFrom < 0) {
        ASSERT_EQ(DbError, 0) << step;
      }
      Compare(1, unique, step);
      Compare(2, dups, step);
      if (HasFatalFailure()) return;
    }
    BindDosHooks();
    CloseForTest(fb_);
    ASSERT_TRUE(DbOk);
    if (refused_ > 0) {
      // The file is left to be reorganised.
      fb_ = OpenForTest(name_, saveMode);
      EXPECT_EQ(fb_, nullptr);
      EXPECT_EQ(DbError, 10010);
      return;
    }
    fb_ = OpenForTest(name_, saveMode);
    ASSERT_NE(fb_, nullptr);
    Compare(1, unique, steps);
    Compare(2, dups, steps);
  }

  template <class Map>
  void Compare(int k, const Map& model, int step) {
    std::vector<TreeEntry> entries;
    int depth = 0;
    ASSERT_EQ(CheckTree(*fb_, k, &entries, &depth), "") << "step " << step << " key " << k;
    ASSERT_EQ(entries.size(), model.size()) << step;
    auto it = model.begin();
    for (const TreeEntry& e : entries) {
      ASSERT_EQ(e.key, it->first) << step;
      ASSERT_EQ(e.ref, it->second) << step;
      ++it;
    }
    maxDepth_ = std::max(maxDepth_, depth);
    maxSize_ = std::max(maxSize_, entries.size());
  }
  int maxDepth_ = 0;
  size_t maxSize_ = 0;
  int refused_ = 0;
};

TEST_F(BTreeModel, MatchesAMultimapOverALongRun) {
  Run(false, 16000, 1234, 16);
  EXPECT_GE(maxDepth_, 3) << maxSize_;
}

// Outside save mode on a disk that fills up: the insertions that need a page
// group more fail before they change a page, the deletions free pages that later
// insertions take, and no entry is lost on the way.
TEST_F(BTreeModel, MatchesAMultimapWhenTheDiskIsFull) {
  Run(false, 8000, 77, 16, 3000);
  EXPECT_GT(refused_, 10);
}

TEST_F(BTreeModel, MatchesAMultimapInSaveMode) {
  Run(true, 3000, 99, 4);
  EXPECT_GE(maxDepth_, 2);
}

}  // namespace
