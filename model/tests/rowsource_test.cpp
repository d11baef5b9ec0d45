/*
 * Runs the scrolling page of a record browser against real index files and compares it with a
 * std::map kept in step. The fixture opens one file twice: station b adds, deletes and locks,
 * while the browser under test reads through station a. After a change the browser has to be
 * reloaded, and CheckPage then compares its rows with the keys of the map that lie in range. Lock
 * waits run on fake hooks, so that retries and given-up locks can be counted without real time
 * passing. The last tests convert between keys and scroll thumb positions.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/dbinterface.h"
#include "engine/dosfile.h"
#include "engine/error_state.h"
#include "engine/heap.h"
#include "engine/netlock.h"
#include "model/rowpositioner.h"

namespace model {
namespace {

constexpr std::int32_t RecLen = 40;

// Lock waits pass on a clock of the test's own.
std::int64_t gNow = 0;
std::int64_t FakeClock() { return gNow; }
void FakeSleep(std::int32_t ms) { gNow += ms; }
int gDelays = 0;
int gYields = 0;  // waits of the lock given up during a long scan
// Retries and yields both pass through here and both count in gDelays; a yield is told apart by
// its length alone, LockYieldMs.
void FakeDelay(std::int32_t ms) {
  ++gDelays;
  if (ms == LockYieldMs) ++gYields;
  gNow += ms;
}

// Accepts only the keys that end in "00".
class EveryHundredth : public RowClient {
 public:
  int FormatRow(BrowserRow& row) override {
    row.Lines[0] = row.Key;
    return 0;
  }
  // The length is tested first, because on a key shorter than two characters size() - 2 wraps
  // round and substr would throw.
  int AcceptRow(const BrowserRow& row, bool& accept) override {
    accept = row.Key.size() >= 2 && row.Key.substr(row.Key.size() - 2) == "00";
    return 0;
  }
  void OnError(int) override {}
};

// Rows show the text of their record, "****  key" while it cannot be read.
class TextRows : public RowClient {
 public:
  // The pointer must be to the buffer that the browser reads its records into; MakeBrowser hands
  // over the same buffer_.
  explicit TextRows(const std::uint8_t* buffer) : buffer_(buffer) {}
  int FormatRow(BrowserRow& row) override {
    // Without a record the buffer says nothing about this row, so the key stands in. Otherwise the
    // text begins at byte 4 and ends at the first zero byte, which Add leaves in place.
    if (row.Status == -1)
      row.Lines[0] = "****  " + row.Key;
    else
      row.Lines[0] = std::string(reinterpret_cast<const char*>(buffer_ + 4));
    return 0;
  }
  void OnError(int code) override { errors.push_back(code); }
  std::vector<int> errors;

 private:
  const std::uint8_t* buffer_;
};

// Two stations on one shared record file of one 30-character key: the browser's
// (a) and another one (b) that adds and deletes records between the steps.
class RowSource : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X in place, so the pattern has to be a writable string, and dir_
    // takes the name that was made.
    std::string pattern = (std::filesystem::temp_directory_path() / "veroz-rows-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    engine::BindDosHooks();
    engine::BindLockHooks();
    // The fakes go in after BindLockHooks; TearDown calls it again to drop them.
    engine::LockHooks().clockMs = FakeClock;
    engine::LockHooks().sleepMs = FakeSleep;
    RowLockDelay = FakeDelay;
    gDelays = 0;
    engine::SetEngineMemory(engine::kDefaultEngineMemory);
    ASSERT_GT(engine::DbInit(1, 1 << 20), 0);
    NewFile("ROWS");
  }

  // A fresh record file, open at both stations.
  void NewFile(const std::string& base) {
    // The browser works on a_, so it goes before the file blocks are closed. On the first call all
    // three pointers are still null.
    browser_.reset();
    if (a_ != nullptr) engine::CloseFileBlock(a_);
    if (b_ != nullptr) engine::CloseFileBlock(b_);
    model_.clear();
    name_ = dir_ + "/" + base;
    engine::KeyDescription keys{};
    keys[0] = {30, 0};
    engine::CreateFileBlock(name_, RecLen, 1, keys);
    ASSERT_TRUE(engine::DbOk) << engine::DbError;
    engine::OpenFileBlock(a_, name_, false, false, false, true);
    ASSERT_TRUE(engine::DbOk) << engine::DbError;
    engine::OpenFileBlock(b_, name_, false, false, false, true);
    ASSERT_TRUE(engine::DbOk) << engine::DbError;
  }

  // The hooks are globals that outlive the fixture, so the real ones return here for the next
  // test. The directory is removed last, after the engine has been shut down.
  void TearDown() override {
    browser_.reset();
    engine::DbExit();
    engine::BindLockHooks();
    RowLockDelay = engine::BusyDelay;
    std::filesystem::remove_all(dir_);
  }

  // Station b writes under its file lock, as the program does.
  void Add(const std::string& key) {
    engine::LockFileBlock(b_);
    ASSERT_TRUE(engine::DbOk) << engine::DbError;
    std::vector<std::uint8_t> rec(RecLen, 0);
    // At most 35 bytes are copied behind the first four, so the last of the 40 bytes stays zero
    // and ends the text that TextRows reads.
    std::memcpy(rec.data() + 4, key.data(), std::min<std::size_t>(key.size(), RecLen - 5));
    std::int32_t ref = 0;
    // AddRecord sets ref, which the key needs, so the record is added before its key.
    engine::AddRecord(b_, ref, rec.data());
    engine::AddKey(b_, 1, ref, key);
    ASSERT_TRUE(engine::DbOk) << engine::DbError;
    engine::UnlockFileBlock(b_);
    model_[key] = ref;
  }
  // With keepKey the record goes but its key stays in the index and in model_, which makes a row
  // that cannot be read. The key must be in model_, as at() throws otherwise.
  void Delete(const std::string& key, bool keepKey = false) {
    engine::LockFileBlock(b_);
    const std::int32_t ref = model_.at(key);
    if (!keepKey) engine::DeleteKey(b_, 1, ref, key);
    engine::DeleteRecord(b_, ref);
    ASSERT_TRUE(engine::DbOk) << engine::DbError;
    engine::UnlockFileBlock(b_);
    if (!keepKey) model_.erase(key);
  }

  void MakeBrowser(int rows, std::string low = {}, std::string high = {}) {
    // The row count fixes how many rows the browser can hold; SetPageRows may later show fewer.
    // The window is attached before the first move, which formats rows through it.
    browser_ = LowBrowser::Make(a_, 1, rows, 1, std::move(low), std::move(high), buffer_, false);
    ASSERT_NE(browser_, nullptr);
    browser_->Window = &client_;
  }

  // The keys of the model within the browser's range.
  std::vector<std::string> InRange() const {
    // The map hands out its keys in ascending order, which the binary searches in the tests rely
    // on.
    std::vector<std::string> keys;
    for (const auto& [key, ref] : model_) {
      if (browser_->InRange(key)) keys.push_back(key);
    }
    return keys;
  }

  // The page is a run of neighbours of the index from row 1, as full as the
  // range allows, each row showing its record; the cursor is on a filled row.
  void CheckPage(const char* step) {
    SCOPED_TRACE(step);
    LowBrowser& b = *browser_;
    const std::vector<std::string> keys = InRange();
    const int last = b.LastFilledRow();
    // An empty range is reported as a first row one past the page and a last row of 0. With 5 keys
    // on a page of 20 the filled rows are 1 to 5.
    ASSERT_EQ(b.FirstFilledRow(), keys.empty() ? b.PageRows + 1 : 1);
    ASSERT_EQ(last, std::min<int>(b.PageRows, static_cast<int>(keys.size())));
    ASSERT_GE(b.CurrentRow, 1);
    ASSERT_LE(b.CurrentRow, b.PageRows);
    if (last > 0) {
      ASSERT_LE(b.CurrentRow, last);
    }
    // The first row may sit anywhere in the index, so it is looked up; from there the position has
    // to move on by exactly one key a row. With keys A to E and a page of B, C, D it runs 1, 2, 3,
    // and a skipped or repeated key shows at once.
    std::size_t at = 0;
    for (int i = 1; i <= last; ++i) {
      const BrowserRow& row = *b.RowAt(i);
      if (i == 1) {
        auto it = std::find(keys.begin(), keys.end(), row.Key);
        ASSERT_NE(it, keys.end()) << row.Key;
        at = static_cast<std::size_t>(it - keys.begin());
      } else {
        ASSERT_LT(++at, keys.size());
        ASSERT_EQ(row.Key, keys[at]) << "row " << i;
      }
      EXPECT_EQ(row.Ref, model_.at(row.Key));
      // Holds because Add stores the key as the record's text. A row that shows as deleted would
      // fail here, so tests with such rows check them by hand.
      EXPECT_EQ(row.Lines[0], row.Key);
    }
    // Rows held beyond the page must be unfilled too, but their text is compared only within the
    // page.
    for (int i = last + 1; i <= b.RowCount(); ++i) {
      EXPECT_FALSE(b.RowAt(i)->Filled()) << "row " << i;
      if (i <= b.PageRows) {
        EXPECT_EQ(b.RowAt(i)->Lines[0], "") << "row " << i;
      }
    }
  }

  std::string dir_;
  std::string name_;
  engine::FileBlock* a_ = nullptr;
  engine::FileBlock* b_ = nullptr;
  std::uint8_t buffer_[RecLen] = {};
  TextRows client_{buffer_};
  // Declared after buffer_ and client_, so it is destroyed before the two it uses.
  std::unique_ptr<LowBrowser> browser_;
  std::map<std::string, std::int32_t> model_;
};

// Gives one to four letters from A to E. Short keys come up again often, so that random steps hit
// both present and missing keys, and many keys are prefixes of others.
std::string RandomKey(std::mt19937& rng) {
  std::string key;
  const int length = 1 + static_cast<int>(rng() % 4);
  for (int i = 0; i < length; ++i) key += static_cast<char>('A' + rng() % 5);
  return key;
}

struct RandomCase {
  int rows;
  const char* low;
  const char* high;
};

TEST_F(RowSource, RandomStepsKeepThePageAGapFreeRunOfNeighbours) {
  const RandomCase cases[] = {
      {8, "", ""}, {1, "", ""}, {64, "", ""}, {6, "B", "D"}, {5, "CA", "CE"}};
  std::uint32_t seed = 20261226;
  for (const RandomCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "rows " << c.rows << " range " << c.low << ".." << c.high);
    std::mt19937 rng(seed);
    // The generator has taken the seed before it is raised here, so each case has its own sequence
    // and its own file name, R26 for the first.
    NewFile("R" + std::to_string(seed++ % 100));
    // Duplicates are skipped, so a case may start with fewer than 40 keys.
    for (int i = 0; i < 40; ++i) {
      const std::string key = RandomKey(rng);
      if (!model_.count(key)) Add(key);
    }
    MakeBrowser(c.rows, c.low, c.high);
    bool changed = false;
    browser_->SetPageRows(c.rows);
    browser_->Reload(changed);
    CheckPage("first reload");
    for (int step = 0; step < 300; ++step) {
      SCOPED_TRACE(testing::Message() << "step " << step);
      // The other station changes the file; the browser follows with a reload.
      if (rng() % 3 == 0) {
        // About one step in three flips a key: it is deleted if present and added if not.
        const std::string key = RandomKey(rng);
        if (model_.count(key))
          Delete(key);
        else
          Add(key);
      }
      // Taken from the page as it stood before the reload, so it may name a record that station b
      // has just deleted.
      const std::int32_t cursorRef = browser_->CurrentRef();
      const std::string cursorKey = browser_->CurrentKey();
      browser_->Reload(changed);
      CheckPage("reload");
      // At most one key changes per step, so a key that is still in the map stands for the same
      // record as before.
      if (cursorRef != 0 && model_.count(cursorKey) && browser_->InRange(cursorKey)) {
        EXPECT_EQ(browser_->CurrentRef(), cursorRef) << "the cursor keeps its record";
      } else if (cursorRef != 0) {
        // The record went: its successor takes the cursor, at the end its predecessor.
        const std::vector<std::string> keys = InRange();
        // The cursor's key is no longer among the keys, so upper_bound finds its successor.
        auto next = std::upper_bound(keys.begin(), keys.end(), cursorKey);
        if (next != keys.end()) {
          EXPECT_EQ(browser_->CurrentKey(), *next);
        } else if (!keys.empty()) {
          EXPECT_EQ(browser_->CurrentKey(), keys.back());
        }
      }
      // Nothing changes the file from here to the end of the step, so one list serves all the
      // moves.
      const std::vector<std::string> keys = InRange();
      int got = 0;
      switch (rng() % 8) {
        case 0:
          browser_->GoTop(changed);
          CheckPage("top");
          if (!keys.empty()) {
            EXPECT_EQ(browser_->RowAt(1)->Key, keys.front());
          }
          break;
        case 1:
          browser_->GoBottom(changed);
          CheckPage("bottom");
          if (!keys.empty()) {
            EXPECT_EQ(browser_->CurrentKey(), keys.back());
          }
          break;
        case 2: {
          const int count = 1 + static_cast<int>(rng() % static_cast<unsigned>(browser_->PageRows));
          // With no filled row LastFilledRow is 0, and RowAt(0) is null, so row 1 is asked
          // instead.
          const std::string lastKey = browser_->RowAt(std::max(browser_->LastFilledRow(), 1))->Key;
          // The keys still to come below the page cap the step: with keys A to E, a page ending in
          // C and a count of 4, two keys follow and got has to be 2.
          const auto after = keys.end() - std::upper_bound(keys.begin(), keys.end(), lastKey);
          browser_->StepDown(count, got, true, static_cast<int>(rng() % 3), changed);
          CheckPage("down");
          if (!keys.empty()) {
            EXPECT_EQ(got, std::min<long>(count, after));
          }
          break;
        }
        case 3: {
          const int count = 1 + static_cast<int>(rng() % static_cast<unsigned>(browser_->PageRows));
          browser_->StepUp(count, got, true, static_cast<int>(rng() % 3), changed);
          CheckPage("up");
          break;
        }
        case 4: {
          const std::string key = RandomKey(rng);
          // Runs from 0 to PageRows + 1, so that the wanted row also falls just outside the page
          // at either end.
          const int row = static_cast<int>(rng() % static_cast<unsigned>(browser_->PageRows + 2));
          browser_->SeekKey(changed, browser_->PageRows, row, 0, key, 1);
          CheckPage("seek");
          // The seek lands on the key itself or the next larger one, and past the end on the last
          // key.
          auto at = std::lower_bound(keys.begin(), keys.end(), key);
          if (!keys.empty()) {
            EXPECT_EQ(browser_->CurrentKey(), at != keys.end() ? *at : keys.back()) << key;
          }
          break;
        }
        case 5: {
          // An equal size goes to GrowPage. The page takes the size n even if the range has fewer
          // keys to fill it.
          const int n = 1 + static_cast<int>(rng() % static_cast<unsigned>(browser_->RowCount()));
          if (n < browser_->PageRows)
            browser_->ShrinkPage(n);
          else
            browser_->GrowPage(n);
          CheckPage("resize");
          EXPECT_EQ(browser_->PageRows, n);
          break;
        }
        case 6:
          // Row 0 and rows up to two past the page are asked for as well; CheckPage wants the
          // cursor back on a filled row.
          browser_->SetCurrentRow(
              static_cast<int>(rng() % static_cast<unsigned>(browser_->PageRows + 3)));
          CheckPage("cursor");
          break;
        default:
          browser_->Reload(changed);
          CheckPage("reload again");
          break;
      }
      // A failed ASSERT in CheckPage returns from CheckPage alone, so the loop is stopped here
      // instead of failing again at the steps that follow.
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

TEST_F(RowSource, AnEmptyFileOrAnEmptyRangeGivesNothingThere) {
  MakeBrowser(20);
  bool changed = false;
  EXPECT_EQ(browser_->GoTop(changed), 1);
  EXPECT_FALSE(browser_->Valid);
  EXPECT_EQ(browser_->CurrentKey(), "");
  EXPECT_EQ(browser_->CurrentRef(), 0);
  EXPECT_EQ(browser_->GoBottom(changed), 1);
  // Each of the two moves has reported its result 1, nothing there, to the window.
  EXPECT_EQ(client_.errors, (std::vector<int>{1, 1}));
  Add("ANNA");
  Add("ZORA");
  // The range lies between the two keys, so the page stays empty although the file is not.
  MakeBrowser(20, "M", "P");
  EXPECT_EQ(browser_->GoTop(changed), 1);
  EXPECT_EQ(browser_->GoBottom(changed), 1);
  EXPECT_EQ(browser_->LastFilledRow(), 0);
}

TEST_F(RowSource, AShortFileFillsTheTopOfThePageFromBothEnds) {
  for (const char* key : {"A", "B", "C", "D", "E"}) Add(key);
  MakeBrowser(64);
  browser_->SetPageRows(20);
  bool changed = false;
  ASSERT_EQ(browser_->GoTop(changed), 0);
  CheckPage("top");
  EXPECT_EQ(browser_->CurrentRow, 1);
  // Going to the bottom does not put E on row 20: with fewer keys than rows the page still starts
  // at row 1, and the cursor goes to row 5.
  ASSERT_EQ(browser_->GoBottom(changed), 0);
  CheckPage("bottom");
  EXPECT_EQ(browser_->CurrentRow, 5);
  EXPECT_EQ(browser_->CurrentKey(), "E");
}

TEST_F(RowSource, AStepOnAFullPageMovesTheRowsUpByOne) {
  for (const char* key : {"A", "B", "C", "D", "E"}) Add(key);
  MakeBrowser(3);
  bool changed = false;
  browser_->GoTop(changed);
  browser_->SetCurrentRow(3);
  int got = 0;
  // The cursor is on the last row, so the page A, B, C becomes B, C, D.
  ASSERT_EQ(browser_->StepDown(1, got, true, 0, changed), 0);
  EXPECT_EQ(got, 1);
  EXPECT_EQ(browser_->RowAt(1)->Key, "B");
  EXPECT_EQ(browser_->CurrentKey(), "D");
  // This step brings up E. The next one finds nothing further, which is no error: the result is 0,
  // got is 0 and the page stays at C, D, E.
  browser_->StepDown(1, got, true, 0, changed);
  ASSERT_EQ(browser_->StepDown(1, got, true, 0, changed), 0);
  EXPECT_EQ(got, 0);
  EXPECT_EQ(browser_->RowAt(1)->Key, "C");
}

TEST_F(RowSource, SeekOutsideTheRangeLandsOnItsEnds) {
  for (const char* key : {"A1", "B1", "B2", "C1", "D1"}) Add(key);
  // The upper bound takes in the keys that begin with it: C1 sorts after C and is still in range,
  // D1 is not.
  MakeBrowser(10, "B", "C");
  bool changed = false;
  browser_->SeekKey(changed, 10, 1, 0, "A", 1);
  EXPECT_EQ(browser_->CurrentKey(), "B1");
  browser_->SeekKey(changed, 10, 1, 0, "Z", 1);
  EXPECT_EQ(browser_->CurrentKey(), "C1");
  CheckPage("seek above");
}

TEST_F(RowSource, AShrinkKeepsTheCursorsRecordOnTheNewLastRow) {
  for (int i = 0; i < 20; ++i) Add(std::string(1, static_cast<char>('A' + i)));
  MakeBrowser(10);
  bool changed = false;
  browser_->GoTop(changed);
  browser_->SetCurrentRow(8);
  // The page A to J becomes D to H, so H moves from row 8 to row 5.
  ASSERT_EQ(browser_->ShrinkPage(5), 0);
  EXPECT_EQ(browser_->CurrentRow, 5);
  EXPECT_EQ(browser_->CurrentKey(), "H");
  CheckPage("shrunk");
  // Without a valid page the cursor is cut to the page and the page re-read.
  browser_->SetResult(2);
  browser_->SetPageRows(5);
  browser_->SetCurrentRow(5);
  ASSERT_EQ(browser_->ShrinkPage(2), 0);
  EXPECT_EQ(browser_->PageRows, 2);
  EXPECT_LE(browser_->CurrentRow, 2);
  CheckPage("shrunk while not valid");
}

TEST_F(RowSource, ARowWhoseRecordIsGoneShowsAsDeletedUntilItReadsAgain) {
  for (const char* key : {"A", "B", "C"}) Add(key);
  MakeBrowser(5);
  bool changed = false;
  browser_->GoTop(changed);
  // The other station frees B's record but leaves its key.
  Delete("B", true);
  // One unreadable record does not fail the reload; its own row carries Status -1, and C after it
  // reads as usual.
  ASSERT_EQ(browser_->Reload(changed), 0);
  EXPECT_EQ(browser_->RowAt(2)->Status, -1);
  EXPECT_EQ(browser_->RowAt(2)->Lines[0], "****  B");
  EXPECT_EQ(browser_->RowAt(3)->Lines[0], "C");
}

TEST_F(RowSource, ALockConflictIsRetriedThenReported) {
  for (const char* key : {"A", "B"}) Add(key);
  MakeBrowser(5);
  bool changed = false;
  browser_->GoTop(changed);
  engine::LockFileBlock(b_);
  ASSERT_TRUE(engine::DbOk);
  gDelays = 0;
  EXPECT_EQ(browser_->Reload(changed), 2);
  // There is a wait between two tries but none after the last, hence one less than the number of
  // tries.
  EXPECT_EQ(gDelays, ReadLockTries - 1);
  EXPECT_FALSE(browser_->Valid);
  // The key steps of a file that is not locked for the batch try 33 times.
  browser_->Shared = false;
  gDelays = 0;
  BrowserRow probe = browser_->Probe();
  EXPECT_EQ(browser_->NextRowKey(probe), 2);
  EXPECT_EQ(gDelays, KeyStepTries - 1);
  // A row's record is read once: a conflict shows the row as deleted.
  bool readChanged = false;
  gDelays = 0;
  EXPECT_EQ(browser_->ReadRows(readChanged, 1, 2), 0);
  // Two rows, one wait each, and the call as a whole still succeeds.
  EXPECT_EQ(gDelays, 2);
  EXPECT_EQ(browser_->RowAt(1)->Status, -1);
  EXPECT_EQ(browser_->RowAt(1)->Lines[0], "****  A");
  engine::UnlockFileBlock(b_);
  browser_->Shared = true;
  // With the lock gone both rows are read again, and readChanged tells that their text differs
  // from what was shown.
  EXPECT_EQ(browser_->ReadRows(readChanged, 1, 2), 0);
  EXPECT_TRUE(readChanged);
  EXPECT_EQ(browser_->RowAt(1)->Status, 0);
  EXPECT_EQ(browser_->RowAt(1)->Lines[0], "A");
  // The next step repairs the page first.
  int got = 0;
  // Valid is still false from the failed Reload, which is why this step loads the page before it
  // moves.
  EXPECT_EQ(browser_->StepDown(1, got, true, 0, changed), 0);
  EXPECT_TRUE(browser_->Reloaded);
  EXPECT_TRUE(browser_->Valid);
  CheckPage("repaired");
}

TEST_F(RowSource, ALongScanGivesTheLockUpEvery64Steps) {
  engine::LockFileBlock(b_);
  // These keys bypass Add, so model_ stays empty and CheckPage cannot be used here. The records
  // stay blank, as EveryHundredth shows the key and not the record.
  for (int i = 0; i < 300; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "F%03d", i);
    std::vector<std::uint8_t> rec(RecLen, 0);
    std::int32_t ref = 0;
    engine::AddRecord(b_, ref, rec.data());
    engine::AddKey(b_, 1, ref, key);
  }
  engine::UnlockFileBlock(b_);
  EveryHundredth filter;
  MakeBrowser(5);
  browser_->Window = &filter;
  bool changed = false;
  gYields = 0;
  // Three rows are accepted; finding that there are no more scans the whole index.
  ASSERT_EQ(browser_->GoTop(changed), 0);
  // F000, F100 and F200 pass the filter. The page has room for five, so the scan goes on to F299;
  // 300 keys hold four full runs of 64, and at least three yields are required.
  EXPECT_EQ(browser_->LastFilledRow(), 3);
  EXPECT_EQ(browser_->RowAt(3)->Key, "F200");
  EXPECT_GE(gYields, 3);
  EXPECT_FALSE(engine::FileBlockReadLocked(a_));
  // Without a shared file nothing is given up.
  browser_->Shared = false;
  gYields = 0;
  browser_->GoTop(changed);
  EXPECT_EQ(browser_->LastFilledRow(), 3);
  EXPECT_EQ(gYields, 0);
}

TEST_F(RowSource, TheRowsNeverGoPastTheCache) {
  MakeBrowser(64);
  // Sizes of 200 and 0 both end at the 64 rows the browser can hold. Rows count from 1, so 0 and
  // 65 are the first numbers outside.
  browser_->SetPageRows(200);
  EXPECT_EQ(browser_->PageRows, 64);
  browser_->SetPageRows(0);
  EXPECT_EQ(browser_->PageRows, 64);
  EXPECT_EQ(browser_->RowAt(65), nullptr);
  EXPECT_EQ(browser_->RowAt(0), nullptr);
  EXPECT_EQ(browser_->GrowPage(65), 1);  // not valid yet: the page stays, an empty file
  EXPECT_EQ(browser_->PageRows, 64);
}

// Thumb positions on the scale of the browser window.
constexpr std::uint16_t Scale = 63;

TEST_F(RowSource, FewerThanTwoKeysSitAtTheTop) {
  MakeBrowser(10);
  // Starts off the scale, so that a call that leaves the thumb unset is noticed.
  std::uint16_t thumb = 99;
  EXPECT_EQ(browser_->KeyToThumb(0, "", Scale, thumb), 0);
  EXPECT_EQ(thumb, 0);
  Add("ONE");
  EXPECT_EQ(browser_->KeyToThumb(model_["ONE"], "ONE", Scale, thumb), 0);
  EXPECT_EQ(thumb, 0);
  std::int32_t ref = 0;
  std::string key;
  EXPECT_EQ(browser_->ThumbToKey(ref, key, Scale, 0), 0);
  EXPECT_EQ(key, "ONE");
  EXPECT_EQ(browser_->ThumbToKey(ref, key, Scale, Scale), 0);
  EXPECT_EQ(key, "ONE");
}

TEST_F(RowSource, ThumbAndKeyMeetOverAThousandKeys) {
  // Station b adds them in one lock: a thousand single locks would be slow.
  engine::LockFileBlock(b_);
  for (int i = 0; i < 1000; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "K%04d", i);
    std::vector<std::uint8_t> rec(RecLen, 0);
    // Copies the K and four digits without the closing zero, which the zeroed record supplies.
    std::memcpy(rec.data() + 4, key, 5);
    std::int32_t ref = 0;
    engine::AddRecord(b_, ref, rec.data());
    engine::AddKey(b_, 1, ref, key);
    model_[key] = ref;
  }
  engine::UnlockFileBlock(b_);
  MakeBrowser(10);
  std::int32_t ref = 0;
  std::string key;
  ASSERT_EQ(browser_->ThumbToKey(ref, key, Scale, 0), 0);
  EXPECT_EQ(key, "K0000");
  ASSERT_EQ(browser_->ThumbToKey(ref, key, Scale, Scale), 0);
  EXPECT_EQ(key, "K0999");
  std::uint16_t first = 1, last = 0;
  browser_->KeyToThumb(model_["K0000"], "K0000", Scale, first);
  browser_->KeyToThumb(model_["K0999"], "K0999", Scale, last);
  EXPECT_EQ(first, 0);
  // The last key may fall up to two positions short of the end.
  EXPECT_GE(last, Scale - 2);
  for (std::uint16_t target :
       {std::uint16_t{Scale / 2}, std::uint16_t{1}, std::uint16_t{17}, std::uint16_t{Scale - 1}}) {
    SCOPED_TRACE(target);
    ASSERT_EQ(browser_->ThumbToKey(ref, key, Scale, target), 0);
    ASSERT_EQ(ref, model_.at(key));
    std::uint16_t thumb = 0;
    browser_->KeyToThumb(ref, key, Scale, thumb);
    // Every thumb position belongs to some key of so many: it is met exactly.
    EXPECT_EQ(thumb, target) << key;
  }
  ASSERT_EQ(browser_->ThumbToKey(ref, key, Scale, Scale / 2), 0);
  // Skips the K, so K0492 reads as 492. Position 31 of 63 is just under the middle, and 40 keys
  // are between two and three positions.
  const int middle = std::atoi(key.c_str() + 1);
  EXPECT_NEAR(middle, 500, 40);
}

// The counts stand on both sides of each step: 64 keys give 2 but 63 give 4, 32 give 4 but 31 give
// 8, and so on down to 2 keys with 126, twice the scale.
TEST(ThumbMargin, WidensAsTheKeysGetFewer) {
  const struct {
    std::int32_t keys;
    int margin;
  } cases[] = {{64, 2},  {100000, 2}, {63, 4}, {32, 4}, {31, 8}, {22, 8}, {21, 10},
               {13, 10}, {12, 30},    {6, 30}, {5, 62}, {3, 62}, {2, 126}};
  for (const auto& c : cases) EXPECT_EQ(ThumbMargin(Scale, c.keys), c.margin) << c.keys;
}

TEST_F(RowSource, TheMarginWidensAsTheKeysGetFewer) {
  // The first key of n sits at the start, the last one at the end, whatever
  // the margin; in between the thumb moves with the key.
  MakeBrowser(10);
  // Takes one count from each band of ThumbMargin, from 126 for 2 keys to 2 for 64. The file is
  // not renewed between counts, so keys are only added.
  for (int n : {2, 3, 6, 13, 22, 32, 64}) {
    SCOPED_TRACE(n);
    while (static_cast<int>(model_.size()) < n) {
      char key[16];
      // The size of the map is the next free number, so no key comes twice.
      std::snprintf(key, sizeof key, "N%03d", static_cast<int>(model_.size()));
      Add(key);
    }
    std::uint16_t previous = 0;
    // The keys come in ascending order, so the thumb may stay or move on but not go back.
    for (const auto& [key, ref] : model_) {
      std::uint16_t thumb = 0;
      ASSERT_EQ(browser_->KeyToThumb(ref, key, Scale, thumb), 0);
      EXPECT_LE(thumb, Scale);
      EXPECT_GE(thumb, previous) << key;
      previous = thumb;
    }
    std::uint16_t first = 9;
    browser_->KeyToThumb(model_.begin()->second, model_.begin()->first, Scale, first);
    EXPECT_EQ(first, 0);
  }
}

}  // namespace
}  // namespace model
