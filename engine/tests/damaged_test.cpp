// Seeded random damage to real record files: every open, search, change and
// replay either works or fails with the engine's error for a damaged file, and
// never reads or writes outside its buffers.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <set>

#include "engine/btree.h"
#include "engine/error_state.h"
#include "engine/journal.h"
#include "engine/pagepool.h"
#include "engine/tests/support.h"

namespace {

using namespace engine;
using namespace enginetest;

class Damaged : public ::testing::Test {
 protected:
  Damaged() : engine_(8) {}
  Engine engine_;
  TempDir dir_;
  std::string name_ = dir_.file("D");
  std::mt19937 rng_{20240601};

  std::string RandomKey(int len) {
    std::string s;
    int n = 1 + static_cast<int>(rng_() % static_cast<unsigned>(len));
    for (int i = 0; i < n; ++i) s += static_cast<char>('a' + rng_() % 6);
    return s;
  }

  // Files of two keys with pages on the free chains and a journal left behind
  // by an unfinished change.
  void BuildFiles() {
    CreateFileBlockCore(name_, 24, 2, Keys({{6, false}, {3, true}}));
    FileBlock* fb = OpenForTest(name_, false);
    ASSERT_NE(fb, nullptr);
    for (int i = 0; i < 900; ++i) {
      ResetDbError();
      InsertKey(*fb, 1, i, MakeKey(RandomKey(6)).data());
      ResetDbError();
      InsertKey(*fb, 2, i, MakeKey(RandomKey(3)).data());
    }
    for (int i = 0; i < 300; ++i) {
      ResetDbError();
      RemoveKey(*fb, 1, 0, MakeKey(RandomKey(6)).data());
    }
    CloseForTest(fb);
    ASSERT_TRUE(DbOk);
    fb = OpenForTest(name_, true);
    ASSERT_NE(fb, nullptr);
    for (int i = 0; i < 40; ++i) {
      ResetDbError();
      InsertKey(*fb, 1, 5000 + i, MakeKey(RandomKey(6)).data());
    }
    // Left without ending the journal: the DIA file holds the last change.
    CloseFileBlockFiles(fb);
    ResetDbError();
  }

  void Mutate(std::vector<uint8_t>& bytes) {
    if (bytes.empty()) return;
    switch (rng_() % 4) {
      case 0:  // a few random bytes anywhere
        for (int i = 1 + static_cast<int>(rng_() % 8); i > 0; --i)
          bytes[rng_() % bytes.size()] = static_cast<uint8_t>(rng_());
        break;
      case 1:  // a count, length or link near the start of a structure
        bytes[rng_() % std::min<size_t>(bytes.size(), 64)] = static_cast<uint8_t>(rng_());
        break;
      case 2:  // cut short
        bytes.resize(rng_() % bytes.size());
        break;
      default:  // one 32-bit field set to an extreme
        if (bytes.size() >= 4) {
          size_t at = rng_() % (bytes.size() - 3);
          const int32_t extremes[] = {-1, 0, 1, 63, 0x7FFFFFFF, -2147483647 - 1, 1000000};
          int32_t v = extremes[rng_() % 7];
          for (int b = 0; b < 4; ++b) bytes[at + b] = static_cast<uint8_t>(v >> (8 * b));
        }
    }
  }

  // Searches, changes and walks the damaged files. The stored NumKeys may differ
  // from the two keys made; only the keys the file has are used.
  void Exercise(FileBlock& fb) {
    for (int i = 0; i < 40; ++i) {
      int k = 1 + static_cast<int>(rng_() % 2);
      if (k > fb.NumKeys) continue;  // the call guard refuses such a key number
      Key key = MakeKey(RandomKey(k == 1 ? 6 : 3));
      int32_t ref = static_cast<int32_t>(rng_() % 1000);
      ResetDbError();
      switch (rng_() % 3) {
        case 0:
          FindPath(fb, k, &ref, key.data());
          break;
        case 1:
          InsertKey(fb, k, ref, key.data());
          if (fb.SaveMode) FinishSaveModeOperation(fb, 10003);
          break;
        default:
          RemoveKey(fb, k, ref, key.data());
          if (fb.SaveMode) FinishSaveModeOperation(fb, 10004);
      }
      Record();
    }
    for (int k = 1; k <= fb.NumKeys; ++k) CheckTree(fb, k);
  }

  void Record() {
    static const std::set<int16_t> damage = {0,     10003, 10004, 10010, 10060,
                                             10070, 10120, 10121, 10170, 10180};
    if (!damage.count(DbError)) unexpected_.insert(DbError);
    seen_.insert(DbError);
  }

  std::set<int16_t> unexpected_;
  std::set<int16_t> seen_;
};

TEST_F(Damaged, FilesFailWithTheEnginesErrorsAndNeverCrash) {
  BuildFiles();
  const std::vector<std::string> files = {name_ + ".IX", name_ + ".DAT", name_ + ".DIA"};
  std::vector<std::vector<uint8_t>> originals;
  for (const auto& f : files) originals.push_back(ReadFile(f));
  int opened = 0;
  for (int iter = 0; iter < 1500; ++iter) {
    size_t target = rng_() % 10 < 6 ? 0 : rng_() % 2 + 1;
    for (size_t i = 0; i < files.size(); ++i) {
      std::vector<uint8_t> bytes = originals[i];
      if (i == target) Mutate(bytes);
      WriteFile(files[i], bytes);
    }
    ResetPagePool();
    // With the journal damaged the open replays it; else it is put aside.
    if (target != 2) std::filesystem::remove(files[2]);
    FileBlock* fb = OpenForTest(name_, target == 2);
    Record();
    if (!fb) continue;
    ++opened;
    Exercise(*fb);
    CloseForTest(fb);
    Record();
  }
  EXPECT_GT(opened, 500);
  EXPECT_TRUE(unexpected_.empty()) << "first unexpected error " << *unexpected_.begin();
  EXPECT_TRUE(seen_.count(10170)) << "damage was found in pages";
}

}  // namespace
