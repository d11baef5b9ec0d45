// Sorting keys in bounded memory and writing B-trees bottom-up: the trees meet
// every invariant the engine checks and take ordinary changes afterwards.
#include "engine/indexbuild.h"

#include <algorithm>
#include <filesystem>
#include <random>

#include "engine/btree.h"
#include "engine/dbinterface.h"
#include "engine/tests/interface_fixture.h"

namespace enginetest {
namespace {

using namespace engine;

// Stores the key as a length byte followed by its characters. The caller has to keep the key
// within the room of e.key, as nothing is checked here.
SortEntry Entry(const std::string& key, int32_t ref) {
  SortEntry e;
  e.ref = ref;
  e.key[0] = static_cast<uint8_t>(key.size());
  std::copy(key.begin(), key.end(), e.key + 1);
  return e;
}

// Takes the length from the first byte, so keys that contain zero bytes come back whole.
std::string KeyOf(const SortEntry& e) {
  return std::string(reinterpret_cast<const char*>(e.key + 1), e.key[0]);
}

class IndexBuild : public EngineSession {
 protected:
  // A file of one key of length 8 whose tree is written from entries (in
  // order) by the TreeWriter; opened.
  FileBlock* Build(const std::vector<SortEntry>& entries, bool duplicates) {
    CreateFileBlock(Name("B"), kRecLen, 1, Keys({{8, duplicates}}));
    EXPECT_TRUE(DbOk);
    FileRec ix;
    InitFileRec(ix, Name("B.IX"));
    DosOpen(ix, false, false);
    const int32_t pageSize = PageSizeFor(8);
    TreeWriter tree(ix, pageSize, 0, 8);
    for (const SortEntry& e : entries) EXPECT_TRUE(tree.Add(e));
    // Finish has to come before the header is filled, because the page count, the root and the
    // number of entries are final only then.
    EXPECT_TRUE(tree.Finish());
    IndexHeader h;
    h.allocatedPages = tree.Pages();
    h.pageSize = pageSize;
    h.rootPage = tree.Root();
    h.allowDuplicates = duplicates ? 1 : 0;
    h.keysStored = tree.Entries();
    uint8_t bytes[kIndexHeaderSize];
    WriteIndexHeader(h, bytes);
    WriteAt(ix, 0, kIndexHeaderSize, bytes);
    // One page more than the tree has, as the header takes the place of the first. With key length
    // 8 a page has 6 + 62 * 17 = 1060 bytes, so a tree of 3 pages gives position 4240.
    WriteAt(ix, static_cast<int64_t>(tree.Pages() + 1) * pageSize, 0, nullptr);
    DosClose(ix);
    EXPECT_TRUE(DbOk) << DbError;
    // Opened after the raw file is closed, so the engine starts from the header just written and
    // not from that of the empty index.
    return Open("B");
  }
};

TEST_F(IndexBuild, TreesOfEveryShapeMeetTheInvariants) {
  // Around one leaf, two leaves, a full inner level and more.
  const int counts[] = {0,   1,   30,   31,   61,   62,   63,   64,   92,   93,   124,  125,
                        126, 188, 1953, 2015, 3905, 3906, 3969, 3970, 3971, 4095, 8001, 15000};
  for (const bool duplicates : {false, true}) {
    // A page holds at most 62 entries, so 63 need a second level. A root with 62 entries over 63
    // full leaves holds 62 + 63 * 62 = 3968, so 3969 is the first count that needs a third level.
    for (const int n : counts) {
      SCOPED_TRACE(testing::Message() << n << (duplicates ? " with duplicates" : ""));
      std::vector<SortEntry> entries;
      for (int i = 0; i < n; ++i)
        entries.push_back(Entry(NumberedKey('k', 5, duplicates ? i / 3 : i), i + 1));
      FileBlock* fb = Build(entries, duplicates);
      ASSERT_NE(fb, nullptr);
      std::vector<TreeEntry> found;
      ASSERT_EQ(CheckTree(*fb, 1, &found), "");
      ASSERT_EQ(found.size(), entries.size());
      for (size_t i = 0; i < found.size(); ++i) {
        // With duplicates three neighbours share a key, and their rising references have to come
        // back in the same order.
        EXPECT_EQ(found[i].key, KeyOf(entries[i]));
        EXPECT_EQ(found[i].ref, entries[i].ref);
      }
      EXPECT_EQ(UsedKeys(fb, 1), n);
      // The tree takes ordinary changes: keys added between and after the
      // others, and every second one deleted.
      for (int i = 0; i < n; i += 7) {
        // The added plus sign sorts the key right behind its number, and references from 100000 on
        // cannot meet those of the entries, which end at 15000.
        AddKey(fb, 1, 100000 + i, NumberedKey('k', 5, i) + "+");
        ASSERT_TRUE(DbOk) << DbError;
      }
      for (int i = 0; i < n; i += 2) {
        // The reference is needed besides the key, since with duplicates the key alone would fit
        // three entries.
        DeleteKey(fb, 1, entries[static_cast<size_t>(i)].ref,
                  KeyOf(entries[static_cast<size_t>(i)]));
        ASSERT_TRUE(DbOk) << DbError;
      }
      EXPECT_EQ(CheckTree(*fb, 1), "");
      CloseFileBlock(fb);
    }
  }
}

TEST_F(IndexBuild, TheSorterSpillsRunsAndMergesThemInOrder) {
  // A fixed seed gives the same 5000 entries in every run.
  std::mt19937 rng(3);
  std::vector<SortEntry> all;
  for (int i = 0; i < 5000; ++i) {
    std::string key(1 + rng() % 8, 'a');
    // Zero and 0xFF bytes show up a comparison that stops at zero or takes bytes as signed. Four
    // letters also make many short keys equal, so that the reference has to decide.
    for (char& c : key) c = static_cast<char>("ab\0\xff"[rng() % 4]);
    all.push_back(Entry(key, static_cast<int32_t>(rng() % 100000) - 50000));
  }
  // Room for 100 entries forces many runs, 4999 is one entry short, and 5000 just fits and must
  // not spill.
  for (const size_t room : {size_t{100}, size_t{4999}, size_t{5000}, size_t{8000}}) {
    SCOPED_TRACE(room);
    const std::string work = Name("WORK.R01");
    KeySorter sorter;
    ASSERT_TRUE(sorter.Init(work, room));
    for (const SortEntry& e : all) ASSERT_TRUE(sorter.Add(e));
    EXPECT_EQ(sorter.Spilled(), room < all.size());
    std::vector<SortEntry> want = all;
    std::stable_sort(want.begin(), want.end(), EntryBefore);
    // The second pass proves that Rewind can start the output again after it has been read to the
    // end.
    for (int pass = 0; pass < 2; ++pass) {
      ASSERT_TRUE(sorter.Rewind());
      SortEntry e;
      size_t i = 0;
      for (; sorter.Next(&e); ++i) {
        ASSERT_LT(i, want.size());
        ASSERT_EQ(KeyOf(e), KeyOf(want[i])) << i;
        ASSERT_EQ(e.ref, want[i].ref) << i;
      }
      // Next also ends the loop when it fails, so DbOk is needed to tell the end from an error.
      EXPECT_TRUE(DbOk);
      EXPECT_EQ(i, want.size());
    }
    sorter.Release();
    EXPECT_FALSE(std::filesystem::exists(work));
  }
}

TEST_F(IndexBuild, MoreRunsThanRoomToMergeThemIsNoMemory) {
  KeySorter sorter;
  ASSERT_TRUE(sorter.Init(Name("WORK.R01"), 4));
  // Thirty entries with room for 4 make at least 8 runs. The adds still succeed; it is the merge,
  // started by Rewind, that lacks room for one entry of each run.
  for (int i = 0; i < 30; ++i) ASSERT_TRUE(sorter.Add(Entry(NumberedKey('k', 3, 30 - i), i)));
  EXPECT_FALSE(sorter.Rewind());
  EXPECT_EQ(DbError, 10411);
}

}  // namespace
}  // namespace enginetest
