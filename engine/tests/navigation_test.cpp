#include <algorithm>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <utility>

#include "engine/btree.h"
#include "engine/le.h"
#include "engine/navigation.h"
#include "engine/pagepool.h"
#include "engine/tests/interface_fixture.h"
#include "engine/tests/support.h"

namespace enginetest {
namespace {

using namespace engine;
using Entry = std::pair<std::string, int32_t>;

class Navigation : public EngineSession {};

// The model orders (key, ref) as the index does for a key with duplicates:
// bytes unsigned, a prefix first, then Ref.
struct ByKeyThenRef {
  bool operator()(const Entry& a, const Entry& b) const {
    if (a.first != b.first) {
      return std::lexicographical_compare(
          a.first.begin(), a.first.end(), b.first.begin(), b.first.end(),
          [](char x, char y) { return static_cast<uint8_t>(x) < static_cast<uint8_t>(y); });
    }
    return a.second < b.second;
  }
};
using Model = std::set<Entry, ByKeyThenRef>;

std::string RandomKey(std::mt19937& rng) {
  static const char kChars[] = "ABCDE\xe4\xf6\xfc";  // windows-1252 umlauts sort above ASCII
  std::string s(1 + rng() % 6, ' ');
  for (char& c : s) c = kChars[rng() % (sizeof kChars - 1)];
  return s;
}

// A model run on a tree of three levels: every step of NextKey and PrevKey, and
// SearchKey in all three directions at random points, agree with the model.
TEST_F(Navigation, WalksAndSearchesAgreeWithAModel) {
  FileBlock* fb = Make("NAV", {{6, true}});
  std::mt19937 rng(7);
  Model model;
  while (model.size() < 5000) {
    Entry e{RandomKey(rng), static_cast<int32_t>(1 + rng() % 100000)};
    if (model.count(e)) continue;
    AddKey(fb, 1, e.second, e.first);
    ASSERT_TRUE(DbOk) << DbError;
    model.insert(e);
  }
  // Some deleted again, among them the first and the last.
  for (int i = 0; i < 700; ++i) {
    auto it = model.begin();
    if (i == 0)
      it = model.begin();
    else if (i == 1)
      it = std::prev(model.end());
    else
      std::advance(it, rng() % model.size());
    DeleteKey(fb, 1, it->second, it->first);
    ASSERT_TRUE(DbOk) << DbError;
    model.erase(it);
  }
  int depth = 0;
  ASSERT_EQ(CheckTree(*fb, 1, nullptr, &depth), "");
  ASSERT_GE(depth, 3);
  ASSERT_EQ(UsedKeys(fb, 1), static_cast<int32_t>(model.size()));

  std::string key;
  int32_t ref = 0;
  for (const Entry& e : model) {
    NextKey(fb, 1, ref, key);
    ASSERT_TRUE(DbOk) << DbError;
    ASSERT_EQ(Entry(key, ref), e);
  }
  NextKey(fb, 1, ref, key);
  EXPECT_EQ(DbError, 10250);
  for (auto it = model.rbegin(); it != model.rend(); ++it) {
    PrevKey(fb, 1, ref, key);
    ASSERT_TRUE(DbOk) << DbError;
    ASSERT_EQ(Entry(key, ref), *it);
  }
  PrevKey(fb, 1, ref, key);
  EXPECT_EQ(DbError, 10260);

  for (int i = 0; i < 2000; ++i) {
    Entry probe{RandomKey(rng), static_cast<int32_t>(rng() % 100001)};
    const int dir = static_cast<int>(rng() % 3) - 1;
    std::string k = probe.first;
    int32_t r = probe.second;
    SearchKey(fb, 1, r, k, static_cast<int16_t>(dir));
    auto at = model.lower_bound(probe);
    bool exact = at != model.end() && *at == probe;
    SCOPED_TRACE(probe.first + " " + std::to_string(probe.second) + " dir " + std::to_string(dir));
    if (exact) {
      ASSERT_TRUE(DbOk);
      ASSERT_EQ(Entry(k, r), probe);
    } else if (dir > 0) {
      if (at == model.end()) {
        ASSERT_EQ(DbError, 10250);
      } else {
        ASSERT_TRUE(DbOk) << DbError;
        ASSERT_EQ(Entry(k, r), *at);
      }
    } else if (dir < 0) {
      if (at == model.begin()) {
        ASSERT_EQ(DbError, 10260);
      } else {
        ASSERT_TRUE(DbOk) << DbError;
        ASSERT_EQ(Entry(k, r), *std::prev(at));
      }
    } else {
      ASSERT_EQ(DbError, 10270);
    }
    // The position stays where the search left it: stepping on agrees too.
    if (DbOk && at != model.end()) {
      auto pos = model.find(Entry(k, r));
      NextKey(fb, 1, r, k);
      if (std::next(pos) == model.end()) {
        ASSERT_EQ(DbError, 10250);
      } else {
        ASSERT_TRUE(DbOk);
        ASSERT_EQ(Entry(k, r), *std::next(pos));
      }
    }
  }
}

TEST_F(Navigation, EndsOfTheIndexTurnAround) {
  FileBlock* fb = Make("ENDS", {{6, false}});
  for (int i = 1; i <= 100; ++i) {
    char k[8];
    std::snprintf(k, sizeof k, "K%03d", i);
    AddKey(fb, 1, i, k);
  }
  std::string key;
  int32_t ref = 0;
  NextKey(fb, 1, ref, key);  // fresh position: from the empty key
  EXPECT_EQ(key, "K001");
  key = std::string(30, '\xff');
  ref = 0x7fffffff;
  SearchKey(fb, 1, ref, key, 1);  // past the last: the path empties
  EXPECT_EQ(DbError, 10250);
  PrevKey(fb, 1, ref, key);
  EXPECT_EQ(key, "K100");
  NextKey(fb, 1, ref, key);
  EXPECT_EQ(DbError, 10250);
  NextKey(fb, 1, ref, key);  // starts again with the first
  EXPECT_TRUE(DbOk);
  EXPECT_EQ(key, "K001");
  PrevKey(fb, 1, ref, key);
  EXPECT_EQ(DbError, 10260);
  PrevKey(fb, 1, ref, key);  // starts again with the last
  EXPECT_EQ(key, "K100");
  EXPECT_EQ(ref, 100);

  // A change makes the position invalid: the next step starts from the caller's
  // key, here a key just deleted.
  key = "K050";
  ref = 50;
  FindKey(fb, 1, ref, key);
  DeleteKey(fb, 1, 50, "K050");
  key = "K050";
  NextKey(fb, 1, ref, key);
  EXPECT_EQ(key, "K051");
  DeleteKey(fb, 1, 52, "K052");
  key = "K052";
  PrevKey(fb, 1, ref, key);
  EXPECT_EQ(key, "K051");
}

TEST_F(Navigation, FindAddAndDeleteKeys) {
  FileBlock* fb = Make("FIND", {{6, true}, {4, false}});
  AddKey(fb, 1, 7, "AB");
  AddKey(fb, 1, 5, "AB");
  AddKey(fb, 1, 9, "ABC");
  int32_t ref = -1;
  FindKey(fb, 1, ref, "AB");
  EXPECT_TRUE(DbOk);
  EXPECT_EQ(ref, 5);  // the smallest Ref of the key
  FindKey(fb, 1, ref, "A");
  EXPECT_EQ(DbError, 10200);
  FindKey(fb, 1, ref, "ABD");
  EXPECT_EQ(DbError, 10200);
  AddKey(fb, 1, 7, "AB");
  EXPECT_EQ(DbError, 10230);
  AddKey(fb, 2, 1, "ABCD");
  AddKey(fb, 2, 2, "ABCD");  // no duplicates: the key string alone counts
  EXPECT_EQ(DbError, 10230);
  FindKey(fb, 2, ref, "ABCD");
  EXPECT_EQ(ref, 1);
  AddKey(fb, 2, 3, "ABCDE");  // longer than the key allows
  EXPECT_EQ(DbError, 10125);
  DeleteKey(fb, 1, 6, "AB");
  EXPECT_EQ(DbError, 10220);
  DeleteKey(fb, 1, 5, "AB");
  EXPECT_TRUE(DbOk);
  FindKey(fb, 1, ref, "AB");
  EXPECT_EQ(ref, 7);
  std::string key;
  NextKey(fb, 0, ref, key);
  EXPECT_EQ(DbError, 10164);
  NextKey(fb, 3, ref, key);
  EXPECT_EQ(DbError, 10164);
  // Keys are cut to 30 characters.
  FileBlock* wide = Make("WIDE", {{30, false}});
  AddKey(wide, 1, 1, std::string(40, 'W'));
  EXPECT_TRUE(DbOk);
  FindKey(wide, 1, ref, std::string(30, 'W') + "other");
  EXPECT_TRUE(DbOk);
}

TEST_F(Navigation, AKeyTooLongTouchesNoFile) {
  FileBlock* fb = Make("LONG", {{6, false}});
  CloseFileBlock(fb);
  auto before = ReadFile(Name("LONG.DAT"));
  fb = Open("LONG");
  AddKey(fb, 1, 1, "SEVENCH");
  EXPECT_EQ(DbError, 10125);
  EXPECT_EQ(ReadFile(Name("LONG.DAT")), before);  // not even OpenForWrite
}

TEST(NavigationArithmetic, KeyPositions) {
  struct Case {
    int n0, s0, n1, s1;
    uint16_t scale, expected;
  };
  const Case cases[] = {
      {10, 0, 47, 0, 1000, 0},     // below every key of a one-page index
      {10, 1, 47, 0, 1000, 91},    // its first key: 48 * 1001 div 528
      {10, 10, 47, 0, 1000, 910},  // its last key
      {10, 0, 40, 1, 1000, 1},     // the first key of the first child: R = 1
      {3, 1, 31, 31, 100, 50},     // end of the child after root entry 1: R = 96
      {3, 3, 47, 0, 100, 75},     {62, 62, 47, 0, 65535, 64495},
      {1, 1, 62, 62, 10, 10},  // never above the scale
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeyPositionOf(c.n0, c.s0, c.n1, c.s1, c.scale), c.expected)
        << c.n0 << " " << c.s0 << " " << c.n1 << " " << c.s1 << " " << c.scale;
  }
}

TEST(NavigationArithmetic, ApproximatePlaces) {
  struct Case {
    int rootCount;
    bool children;
    uint16_t pos, scale;
    int h, l;
  };
  const Case cases[] = {
      {10, false, 0, 1000, 0, 0},                                 // the start of the index
      {10, false, 91, 1000, 1, 0},                                // T = 11: V = 1001 div 1001 + 0
      {10, false, 1000, 1000, 10, 0},                             // V capped at T - 1
      {10, true, 0, 1000, 0, 0},      {10, true, 1, 1000, 0, 0},  // T = 528: V = 528 div 1001 = 0
      {10, true, 500, 1000, 5, 23},   {2, true, 100, 100, 2, 47},
  };
  for (const Case& c : cases) {
    ApproxPlace p = ApproxPlaceOf(c.rootCount, c.children, c.pos, c.scale);
    EXPECT_EQ(p.rootSlot, c.h) << c.rootCount << " " << c.pos << "/" << c.scale;
    EXPECT_EQ(p.childPart, c.l) << c.rootCount << " " << c.pos << "/" << c.scale;
  }
  struct SlotCase {
    int h, l, childCount, expected;
  };
  const SlotCase slots[] = {
      {0, 2, 40, 2},    // just after the start: the second entry of the first child
      {1, 2, 40, 2},    // X = 160 div 47 = 3: 3 - 1
      {0, 1, 31, 1},    // X = 62 div 47 = 1: 1 - 0
      {3, 47, 62, 62},  // the end of a full child
      {2, 23, 31, 15},  // X = 1426 div 47 = 30: 30 - 15
      {2, 1, 20, 1},    // never below 1
  };
  for (const SlotCase& c : slots) {
    EXPECT_EQ(ApproxChildSlot({c.h, c.l}, c.childCount), c.expected) << c.h << " " << c.l;
  }
}

TEST_F(Navigation, PositionAndApproximateKeyOfAnIndex) {
  FileBlock* fb = Make("POS", {{6, false}});
  uint16_t pos = 1;
  KeyPosition(fb, 1, pos, 1000, "A", 0);
  EXPECT_EQ(DbError, 10285);
  std::string key;
  int32_t ref = 0;
  ApproxKey(fb, 1, 0, 1000, key, ref);
  EXPECT_EQ(DbError, 10280);
  for (int i = 1; i <= 10; ++i) AddKey(fb, 1, i, std::string(1, static_cast<char>('A' + i)));
  struct Case {
    std::string key;
    uint16_t expected;
  };
  const Case cases[] = {{"A", 0}, {"B", 91}, {"BB", 91}, {"K", 910}, {"Z", 910}};
  for (const Case& c : cases) {
    KeyPosition(fb, 1, pos, 1000, c.key, 0);
    EXPECT_TRUE(DbOk);
    EXPECT_EQ(pos, c.expected) << c.key;
  }
  KeyPosition(fb, 1, pos, 0, "B", 0);
  EXPECT_EQ(DbError, 10425);
  key = "junk";
  ref = 9;
  ApproxKey(fb, 1, 0, 1000, key, ref);
  EXPECT_TRUE(DbOk);
  EXPECT_EQ(key, "");
  EXPECT_EQ(ref, 0);
  ApproxKey(fb, 1, 91, 1000, key, ref);
  EXPECT_EQ(key, "B");
  ApproxKey(fb, 1, 1000, 1000, key, ref);
  EXPECT_EQ(key, "K");
  ApproxKey(fb, 1, 1001, 1000, key, ref);
  EXPECT_EQ(DbError, 10420);
  ApproxKey(fb, 1, 0, 0, key, ref);
  EXPECT_EQ(DbError, 10420);

  // Two levels: positions grow with the keys and the approximate key of a
  // key's position lies near it.
  for (int i = 0; i < 1000; ++i) {
    char k[8];
    std::snprintf(k, sizeof k, "M%04d", i);
    AddKey(fb, 1, 100 + i, k);
  }
  uint16_t last = 0;
  for (int i = 0; i < 1000; i += 37) {
    char k[8];
    std::snprintf(k, sizeof k, "M%04d", i);
    KeyPosition(fb, 1, pos, 10000, k, 0);
    ASSERT_TRUE(DbOk);
    EXPECT_GE(pos, last);
    last = pos;
    ApproxKey(fb, 1, pos, 10000, key, ref);
    ASSERT_TRUE(DbOk);
    if (key.size() == 5 && key[0] == 'M') {
      EXPECT_NEAR(std::stoi(key.substr(1)), i, 40) << k;
    }
  }
}

// A tree of a root and three leaves; each row damages the second leaf on disk.
// A walk over all keys meets the damage and reports it (10170) instead of ending
// early or giving keys out of order.
TEST(DamagedPages, AWalkReportsTheDamageInsteadOfAnsweringWrong) {
  const struct {
    const char* what;
    size_t offset;  // in the page
    int width;      // 1, 4, or 0: the key of entry 1 made the lowest
    int32_t value;
  } cases[] = {
      {"entries out of order", 6 + 19 + 8 + 1, 1, 'A'},  // entry 2's first character
      {"a leaf with a child", 2, 4, 1},
      {"an empty page below the root", 0, 1, 0},
      {"a key below its parent's entry", 6 + 8, 0, 0},
  };
  for (const auto& c : cases) {
    Engine engine;
    TempDir dir;
    const std::string name = dir.file("W");
    CreateFileBlockCore(name, 30, 1, Keys({{10, false}}));
    FileBlock* fb = OpenForTest(name, false);
    ASSERT_NE(fb, nullptr);
    for (int i = 1; i <= 100; ++i)
      ASSERT_TRUE(InsertKey(*fb, 1, i, MakeKey(NumberedKey('K', 4, i)).data()));
    const PageDescriptor* root = FetchPage(*fb, fb->Keys[1].RootPage, 1);
    ASSERT_NE(root, nullptr);
    ASSERT_GE(root->Page.count, 1);
    const int64_t leaf = PagePosition(*fb, root->Page.entry[1].child, 1);
    CloseForTest(fb);
    ASSERT_TRUE(DbOk);
    std::vector<uint8_t> ix = ReadFile(name + ".IX");
    uint8_t* page = ix.data() + leaf;
    if (c.width == 1)
      page[c.offset] = static_cast<uint8_t>(c.value);
    else if (c.width == 4)
      PutI32(page + c.offset, c.value);
    else
      page[c.offset + 1] = '0';  // "0..." sorts below every "K..."
    WriteFile(name + ".IX", ix);
    ResetPagePool();
    fb = OpenForTest(name, false);
    ASSERT_NE(fb, nullptr) << c.what;
    Key key = MakeKey("");
    int32_t ref = 0;
    std::string previous;
    int walked = 0;
    for (;;) {
      ResetDbError();
      NextKeyCore(*fb, 1, &ref, key.data());
      if (!DbOk) break;
      const std::string got(reinterpret_cast<const char*>(key.data() + 1), key[0]);
      EXPECT_GT(got, previous) << c.what;
      previous = got;
      ++walked;
    }
    EXPECT_EQ(DbError, 10170) << c.what << " after " << walked << " keys";
    CloseFileBlockFiles(fb);
  }
}

}  // namespace
}  // namespace enginetest
