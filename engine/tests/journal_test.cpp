#include "engine/journal.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <set>

#include "engine/btree.h"
#include "engine/error_state.h"
#include "engine/le.h"
#include "engine/navigation.h"
#include "engine/pagepool.h"
#include "engine/records.h"
#include "engine/tests/support.h"

namespace {

using namespace engine;
using namespace enginetest;
namespace fs = std::filesystem;

std::string Name(int i) { return NumberedKey('N', 5, i); }

using Entries = std::vector<std::pair<std::string, int32_t>>;

class Journal : public ::testing::Test {
 protected:
  Journal() : engine_(8) {}
  Engine engine_;
  TempDir dir_;
  std::string name_ = dir_.file("J");

  // A file of `count` ascending keys, built without save mode.
  void Build(int count) {
    CreateFileBlockCore(name_, 24, 1, Keys({{6, false}}));
    FileBlock* fb = OpenForTest(name_, false);
    ASSERT_NE(fb, nullptr);
    for (int i = 0; i < count; ++i) {
      ResetDbError();
      ASSERT_TRUE(InsertKey(*fb, 1, i + 1, MakeKey(Name(i)).data()));
    }
    CloseForTest(fb);
    ASSERT_TRUE(DbOk);
  }

  static bool Apply(FileBlock& fb, bool insert, const std::string& key, int32_t ref) {
    ResetDbError();
    if (insert)
      InsertKey(fb, 1, ref, MakeKey(key).data());
    else
      RemoveKey(fb, 1, ref, MakeKey(key).data());
    FinishSaveModeOperation(fb, insert ? 10003 : 10004);
    return DbOk;
  }

  // A record of the file: four zero bytes, then the text.
  static std::vector<uint8_t> RecordOf(const std::string& text) {
    std::vector<uint8_t> r(24, 0);
    std::copy(text.begin(), text.begin() + static_cast<long>(std::min<size_t>(text.size(), 20)),
              r.begin() + 4);
    return r;
  }

  // The live records by number, after a check of the data file's free chain;
  // every live record begins with four zero bytes.
  std::map<int32_t, std::vector<uint8_t>> Records(FileBlock& fb) {
    const KeyInfo& data = fb.Keys[0];
    std::vector<uint8_t> dat = ReadFile(name_ + ".DAT");
    std::set<int32_t> free;
    for (int32_t n = data.FirstFree; n != kEndOfChain;) {
      EXPECT_TRUE(n >= 1 && n <= data.Allocated && free.insert(n).second) << "chain at " << n;
      if (!(n >= 1 && n <= data.Allocated) || free.size() > dat.size()) break;
      n = GetI32(dat.data() + static_cast<size_t>(n) * 24);
    }
    EXPECT_EQ(static_cast<int32_t>(free.size()), data.FreeCount);
    std::map<int32_t, std::vector<uint8_t>> live;
    for (int32_t n = 1; n <= data.Allocated; ++n) {
      if (free.count(n)) continue;
      const uint8_t* slot = dat.data() + static_cast<size_t>(n) * 24;
      EXPECT_EQ(GetI32(slot), 0) << "record " << n << " is live but looks free";
      live[n] = std::vector<uint8_t>(slot, slot + 24);
    }
    return live;
  }

  struct State {
    Entries entries;
    std::map<int32_t, std::vector<uint8_t>> records;
    bool operator==(const State&) const = default;
  };
  State Snapshot(FileBlock& fb) { return {Check(fb), Records(fb)}; }

  // The entries after a sound check of the tree and its free chain.
  Entries Check(FileBlock& fb) {
    std::vector<TreeEntry> tree;
    std::string problem = CheckTree(fb, 1, &tree);
    EXPECT_EQ(problem, "");
    Entries out;
    for (auto& e : tree) out.emplace_back(e.key, e.ref);
    return out;
  }

  void SaveCopy(const std::string& to) {
    fs::create_directories(to);
    for (const char* ext : {".DAT", ".IX", ".DIA"})
      if (fs::exists(name_ + ext))
        fs::copy_file(name_ + ext, to + "/J" + ext, fs::copy_options::overwrite_existing);
  }
  void RestoreCopy(const std::string& from) {
    for (const char* ext : {".DAT", ".IX", ".DIA"}) {
      fs::remove(name_ + ext);
      if (fs::exists(from + "/J" + ext)) fs::copy_file(from + "/J" + ext, name_ + ext);
    }
  }

  struct Step {
    bool insert;
    std::string key;  // for a record, its text
    int32_t ref;      // for a record added, none
    bool record = false;
  };

  static bool ApplyStep(FileBlock& fb, const Step& s) {
    if (!s.record) return Apply(fb, s.insert, s.key, s.ref);
    ResetDbError();
    int32_t ref = 0;
    if (s.insert)
      AddRecordBody(fb, &ref, RecordOf(s.key).data());
    else
      DeleteRecordBody(fb, s.ref);
    return DbOk;
  }

  // Runs the steps in a child process that is cut off before its n-th write (in
  // the middle of it with half); returns the number of steps that the child
  // reported complete, -1 when it was not cut off.
  int RunCutOff(const std::vector<Step>& steps, int n, bool half) {
    int done[2];
    if (::pipe(done) != 0) return -1;
    pid_t pid = ::fork();
    if (pid == 0) {
      ::close(done[0]);
      ResetPagePool();
      FileBlock* fb = OpenForTest(name_, true);
      if (!fb) ::_exit(1);
      Faults& faults = InstallFaults();
      faults.killAfterWrites = n;
      faults.halfWriteAtKill = half;
      for (const Step& s : steps) {
        if (!ApplyStep(*fb, s)) ::_exit(1);
        const char mark = 1;
        if (::write(done[1], &mark, 1) != 1) ::_exit(1);
      }
      ::_exit(0);
    }
    ::close(done[1]);
    int reported = 0;
    char buf[64];
    for (ssize_t r; (r = ::read(done[0], buf, sizeof buf)) > 0;) reported += static_cast<int>(r);
    ::close(done[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    return WIFEXITED(status) && WEXITSTATUS(status) == kKilledExit ? reported : -1;
  }

  // Runs the steps in this process; returns the state before and after each
  // step and the writes they make.
  void DryRun(const std::vector<Step>& steps, std::vector<State>* states, int* writes) {
    ResetPagePool();
    FileBlock* fb = OpenForTest(name_, true);
    ASSERT_NE(fb, nullptr);
    Faults& faults = InstallFaults();
    states->push_back(Snapshot(*fb));
    for (const Step& s : steps) {
      ApplyStep(*fb, s);
      ASSERT_EQ(DbError, 0);
      states->push_back(Snapshot(*fb));
    }
    *writes = faults.writes;
    BindDosHooks();
    CloseForTest(fb);
  }

  // Cuts the steps off before each chosen write, reopens and expects the state
  // after the steps reported complete, or after the one that was running too.
  void CrashEverywhere(const std::vector<Step>& steps, int samples) {
    std::string original = dir_.file("original");
    SaveCopy(original);
    std::vector<State> states;
    int total = 0;
    DryRun(steps, &states, &total);
    ASSERT_GT(total, 0);
    std::set<int> cuts;
    std::mt19937 rng(7);
    for (int i = 0; i < std::min(total, samples); ++i) cuts.insert(i);
    while (static_cast<int>(cuts.size()) < std::min(total, 2 * samples))
      cuts.insert(static_cast<int>(rng() % static_cast<unsigned>(total)));
    for (int n : cuts) {
      for (bool half : {false, true}) {
        RestoreCopy(original);
        const int reported = RunCutOff(steps, n, half);
        ASSERT_GE(reported, 0) << n;
        ASSERT_LT(static_cast<size_t>(reported), steps.size()) << n;
        const size_t step = static_cast<size_t>(reported);
        ResetPagePool();
        FileBlock* fb = OpenForTest(name_, true);
        ASSERT_NE(fb, nullptr) << "cut at write " << n << " error " << DbError;
        State got = Snapshot(*fb);
        EXPECT_TRUE(got == states[step] || got == states[step + 1])
            << "cut at write " << n << (half ? " (half)" : "") << " in step " << step;
        EXPECT_EQ(DosFileSize(fb->DiaFile), 1);
        CloseForTest(fb);
        if (HasFailure()) return;
      }
    }
  }

  std::vector<uint8_t> Dia() { return ReadFile(name_ + ".DIA"); }

  // The number of the first ascending key, from key `from` on, whose insertion
  // allocates `pages` pages (found on a scratch file).
  int FirstAscendingKeyThatAllocates(int pages, int from) {
    CreateFileBlockCore(name_, 24, 1, Keys({{6, false}}));
    FileBlock* fb = OpenForTest(name_, false);
    int n = 0;
    for (;; ++n) {
      ResetDbError();
      int32_t before = fb->Keys[1].Allocated;
      if (!InsertKey(*fb, 1, n + 1, MakeKey(Name(n)).data())) break;
      if (n >= from && fb->Keys[1].Allocated == before + pages) break;
    }
    CloseForTest(fb);
    DeleteFileBlockFiles(name_);
    return n;
  }
};

TEST_F(Journal, ALeafSplitJournalsTheLeafTheHeaderAndTheParent) {
  // Ascending keys up to the one that splits a leaf under an existing root.
  int n = FirstAscendingKeyThatAllocates(1, 64);
  Build(n);
  FileBlock* fb = nullptr;
  std::vector<uint8_t> ixBefore = ReadFile(name_ + ".IX");
  fb = OpenForTest(name_, true);
  ASSERT_NE(fb, nullptr);
  int32_t root = fb->Keys[1].RootPage;
  int32_t allocated = fb->Keys[1].Allocated;
  ResetDbError();
  ASSERT_TRUE(InsertKey(*fb, 1, n + 1, MakeKey(Name(n)).data()));
  ASSERT_EQ(fb->Keys[1].Allocated, allocated + 1);

  // The journal as the cut-off program leaves it: committed, not yet ended.
  std::vector<uint8_t> dia = Dia();
  const size_t entry = EntrySize(6);
  ASSERT_GT(dia.size(), 1u);
  size_t at = 1;
  std::vector<std::pair<int, int32_t>> records;  // tag and page or FreeLink
  while (at + 2 <= dia.size()) {
    uint16_t tag = GetU16(dia.data() + at);
    if (tag == kTagHeaderImage) {
      records.emplace_back(tag, GetI32(dia.data() + at + 30));
      at += kHeaderRecordSize;
    } else {
      records.emplace_back(tag, GetI32(dia.data() + at + 6 + tag * entry));
      at += PageImageSize(tag, 6);
    }
  }
  EXPECT_EQ(at, dia.size());
  ASSERT_EQ(records.size(), 3u);
  // The new page is taken before any page changes: the header comes first.
  EXPECT_EQ(records[0], (std::pair<int, int32_t>{1000, -2}));  // appended page
  EXPECT_EQ(records[1].first, 62);                             // the full leaf
  EXPECT_EQ(records[2].second, root);                          // the parent
  EXPECT_LT(records[2].first, 62);

  // Cut off here: the next open replays the journal.
  CloseFileBlockFiles(fb);
  ResetPagePool();
  fb = OpenForTest(name_, true);
  ASSERT_NE(fb, nullptr) << DbError;
  EXPECT_EQ(Dia().size(), 1u);
  EXPECT_EQ(fb->Keys[1].Allocated, allocated);
  std::vector<uint8_t> ixAfter = ReadFile(name_ + ".IX");
  EXPECT_TRUE(std::equal(ixBefore.begin(), ixBefore.begin() + kIndexHeaderSize, ixAfter.begin()))
      << "the header is restored";
  for (const auto& [tag, page] : {records[1], records[2]}) {
    size_t pos = static_cast<size_t>(page) * static_cast<size_t>(fb->GroupSize);
    size_t used = PackedPageSize(tag, 6);
    EXPECT_TRUE(std::equal(ixBefore.begin() + static_cast<long>(pos),
                           ixBefore.begin() + static_cast<long>(pos + used),
                           ixAfter.begin() + static_cast<long>(pos)))
        << "page " << page;
  }
  EXPECT_EQ(Check(*fb).size(), static_cast<size_t>(n));
  CloseForTest(fb);
}

TEST_F(Journal, ACutOffProgramLeavesTheFileBeforeOrAfterEachChange) {
  Build(1500);
  std::vector<Step> steps;
  std::mt19937 rng(3);
  for (int i = 0; i < 60; ++i) {
    bool insert = i % 3 != 1;
    int k = static_cast<int>(rng() % 1500);
    std::string added = std::string("M").append(Name(k).substr(1));
    steps.push_back({insert, insert ? added : Name(k), insert ? 5000 + i : k + 1});
  }
  // Deletions of neighbours make pages merge.
  for (int i = 0; i < 40; ++i) steps.push_back({false, Name(600 + i), 601 + i});
  CrashEverywhere(steps, 60);
}

// Records added and deleted among key changes: a cut-off deletion comes back
// as the record it was, an addition leaves its slot free again.
TEST_F(Journal, ACutOffProgramLeavesTheRecordsBeforeOrAfterEachChange) {
  Build(300);
  FileBlock* fb = OpenForTest(name_, false);
  ASSERT_NE(fb, nullptr);
  for (int i = 1; i <= 40; ++i) {
    int32_t ref = 0;
    AddRecordCore(*fb, &ref, RecordOf("record " + std::to_string(i)).data());
    ASSERT_EQ(ref, i);
  }
  CloseForTest(fb);
  ASSERT_TRUE(DbOk);
  std::vector<Step> steps;
  for (int i = 0; i < 12; ++i) {
    steps.push_back({false, "", 3 * i + 2, true});
    steps.push_back({true, "new " + std::to_string(i), 0, true});
    if (i % 3 == 0) steps.push_back({false, "", 3 * i + 1, true});
    if (i % 2 == 0)
      steps.push_back({true, "M" + Name(i).substr(1), 9000 + i});
    else
      steps.push_back({false, Name(10 * i), 10 * i + 1});
  }
  CrashEverywhere(steps, 80);
}

// An insertion that splits the root needs two pages; in save mode only the
// first comes from the free chain, whose link the journal can give back.
TEST_F(Journal, AReplayRestoresTheFreeChainOfAnInsertionThatNeedsTwoPages) {
  int n = FirstAscendingKeyThatAllocates(2, 0);
  Build(n);
  // Two free pages on the chain, beyond the tree.
  FileBlock* fb = OpenForTest(name_, false);
  int32_t a = 0, b = 0;
  AllocSlot(*fb, &a, 1);
  AllocSlot(*fb, &b, 1);
  FreeSlot(*fb, a, 1);
  FreeSlot(*fb, b, 1);
  ASSERT_TRUE(DbOk);
  CloseForTest(fb);
  ASSERT_TRUE(DbOk);
  std::vector<Step> steps = {{true, Name(n), n + 1}};
  CrashEverywhere(steps, 1000);
  fb = OpenForTest(name_, true);
  ASSERT_TRUE(Apply(*fb, true, Name(n), n + 1));
  EXPECT_EQ(fb->Keys[1].FreeCount, 1) << "one page from the chain, one appended";
  Check(*fb);
  CloseForTest(fb);
}

class JournalFile : public Journal {
 protected:
  FileBlock* fb_ = nullptr;
  void SetUp() override {
    Build(100);
    fb_ = OpenForTest(name_, true);
    ASSERT_NE(fb_, nullptr);
  }
  void TearDown() override {
    if (fb_) CloseFileBlockFiles(fb_);
  }
  // A page image of page 1 as it is now, with the page number given.
  std::vector<uint8_t> PageRecord(int32_t pageNr, uint16_t keyNr = 1) {
    PageDescriptor* d = FetchPage(*fb_, 1, 1);
    std::vector<uint8_t> rec(PageImageSize(d->Page.count, 6));
    BuildPageImage(d->Page, keyNr, 6, pageNr, rec.data());
    return rec;
  }
  void Replay(const std::vector<uint8_t>& journal) {
    std::vector<uint8_t> dia(journal.size() + 1, 0);
    std::copy(journal.begin(), journal.end(), dia.begin() + 1);
    WriteFile(name_ + ".DIA", dia);
    ResetDbError();
    ReplayJournalFile(*fb_);
  }
};

TEST_F(JournalFile, ReplaysCompleteRecordsBeforeOneCutShort) {
  std::vector<uint8_t> rec = PageRecord(1);
  // The page and the header as journalled; then they change on disk.
  uint8_t image[kHeaderImageSize];
  BuildHeaderImage(*fb_, 1, image);
  uint8_t header[kHeaderRecordSize];
  BuildHeaderRecord(1, image, kNoFreeLink, header);
  std::vector<uint8_t> journal = rec;
  journal.insert(journal.end(), header, header + kHeaderRecordSize);
  PageDescriptor* d = FetchPage(*fb_, 1, 1);
  d->Page.count = 40;
  MarkPageDirty(d);
  fb_->Keys[1].KeysStored = 5;
  FlushPages(*fb_, true);
  WriteHeader(*fb_, 1, 0);
  // Cut in the middle of a second page record (tag 7 with too few bytes).
  std::vector<uint8_t> partial = {7, 0, 1, 0, 0, 0, 1, 2, 3};
  journal.insert(journal.end(), partial.begin(), partial.end());
  Replay(journal);
  EXPECT_TRUE(DbOk) << DbError;
  EXPECT_EQ(Dia().size(), 1u);
  EXPECT_EQ(fb_->Keys[1].KeysStored, 100);
  EXPECT_EQ(Check(*fb_).size(), 100u);
}

TEST_F(JournalFile, RefusesRecordsThatDoNotFitTheFile) {
  uint8_t image[kHeaderImageSize];
  BuildHeaderImage(*fb_, 1, image);
  uint8_t otherShape[kHeaderImageSize];
  std::copy(image, image + kHeaderImageSize, otherShape);
  PutI32(otherShape + 12, PageSizeFor(7));
  uint8_t header[kHeaderRecordSize];
  BuildHeaderRecord(1, otherShape, kNoFreeLink, header);
  // Headers whose counts cannot be: more keys than any count holds, fewer free
  // slots than none.
  auto damagedHeader = [&](int k, size_t offset, int32_t value) {
    uint8_t damaged[kHeaderImageSize];
    BuildHeaderImage(*fb_, k, damaged);
    PutI32(damaged + offset, value);
    std::vector<uint8_t> rec(kHeaderRecordSize);
    BuildHeaderRecord(static_cast<uint16_t>(k), damaged, kNoFreeLink, rec.data());
    return rec;
  };
  std::vector<uint8_t> disordered = PageRecord(1);
  disordered[6 + EntrySize(6) + 8 + 1] = 0x01;  // entry 2 now sorts before entry 1
  std::vector<uint8_t> ix = ReadFile(name_ + ".IX");
  const struct {
    const char* what;
    std::vector<uint8_t> journal;
  } cases[] = {
      {"page 0 is the header group", PageRecord(0)},
      {"a page beyond the file", PageRecord(fb_->HighestGroup + 1)},
      {"key number 0 for a page", PageRecord(1, 0)},
      {"a key that does not exist", PageRecord(1, 2)},
      {"an unknown tag", {0x39, 0x05, 0, 0}},
      {"a header of another shape", std::vector<uint8_t>(header, header + kHeaderRecordSize)},
      {"more keys than a count holds", damagedHeader(1, 22, INT32_MAX)},
      {"a free count below zero", damagedHeader(0, 4, INT32_MIN)},
      {"a page whose entries are out of order", disordered},
  };
  for (const auto& c : cases) {
    Replay(c.journal);
    EXPECT_EQ(DbError, 10180) << c.what;
    EXPECT_EQ(ReadFile(name_ + ".IX"), ix) << c.what << ": nothing is written";
  }
}

TEST_F(JournalFile, StopsAtTheStationTablesMark) {
  std::vector<uint8_t> journal = {0xD0, 0x07, 0xFF, 0xFF};
  std::vector<uint8_t> rec = PageRecord(0);  // never reached
  journal.insert(journal.end(), rec.begin(), rec.end());
  Replay(journal);
  EXPECT_TRUE(DbOk) << DbError;
  EXPECT_EQ(Dia().size(), 1u);
}

TEST_F(JournalFile, AReadOnlyFileblockIsNotRepaired) {
  fb_->ReadOnly = 1;
  Replay(PageRecord(1));
  EXPECT_EQ(DbError, 10430);
  EXPECT_GT(Dia().size(), 1u);
}

TEST_F(JournalFile, AnEmptyJournalNeedsNoReplay) {
  CloseFileBlockFiles(fb_);
  WriteFile(name_ + ".DIA", {0});
  std::vector<uint8_t> ix = ReadFile(name_ + ".IX");
  fb_ = OpenForTest(name_, true);
  ASSERT_NE(fb_, nullptr);
  EXPECT_EQ(ReadFile(name_ + ".IX"), ix);
}

TEST_F(JournalFile, AReplayedPageThatCannotBeWrittenIsNotTakenForTheDisk) {
  std::vector<uint8_t> rec = PageRecord(1);
  Faults& faults = InstallFaults();
  faults.op = Op::Write;
  faults.error = EIO;
  faults.skip = 1;  // the journal's first byte passes, the page write fails
  Replay(rec);
  BindDosHooks();
  EXPECT_EQ(DbError, 10180);
  EXPECT_EQ(Dia().size(), rec.size() + 1) << "kept for the next replay";
  PageDescriptor* d = FindCachedPage(*fb_, 1, 1);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->Dirty, 1);
}

TEST_F(JournalFile, AFailedChangeIsUndoneAndReported) {
  Faults& faults = InstallFaults();
  faults.op = Op::Write;
  faults.error = EIO;
  faults.skip = 2;  // the journal records pass, the page writes fail
  ResetDbError();
  InsertKey(*fb_, 1, 999, MakeKey("ZZZ").data());
  EXPECT_FALSE(DbOk);
  BindDosHooks();
  FinishSaveModeOperation(*fb_, 10003);
  EXPECT_EQ(DbError, 10003);
  EXPECT_EQ(Check(*fb_).size(), 100u);
  EXPECT_EQ(Dia().size(), 1u);
}

class JournalUndo : public Journal {
 protected:
  static void Change(FileBlock& fb, bool insert, const std::string& key, int32_t ref) {
    ResetDbError();
    if (insert)
      AddKeyBody(fb, 1, ref, MakeKey(key).data());
    else
      DeleteKeyBody(fb, 1, ref, MakeKey(key).data());
  }
  // The key's header as the fileblock holds it and as the index file holds it.
  std::pair<std::string, std::string> Headers(FileBlock& fb) {
    uint8_t image[kHeaderImageSize];
    BuildHeaderImage(fb, 1, image);
    std::vector<uint8_t> ix = ReadFile(name_ + ".IX");
    return {Hex(image, kIndexHeaderSize), Hex(ix.data() + fb.Keys[1].PageOffset, kIndexHeaderSize)};
  }
};

// A change whose header cannot be journalled is undone; the key headers in
// memory are those of the disk again, so the next change counts right.
TEST_F(JournalUndo, AChangeWhoseHeaderIsNotJournalledLeavesTheHeadersOfTheDisk) {
  const int splits = FirstAscendingKeyThatAllocates(1, 64);
  const struct {
    const char* what;
    int count;
    bool insert;
    int key;
    int16_t error;
  } cases[] = {
      {"an insertion into a leaf with room", 10, true, 10, 10003},
      {"an insertion that splits a leaf", splits, true, splits, 10003},
      {"a deletion", splits, false, 3, 10004},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Build(c.count);
    ResetPagePool();
    FileBlock* fb = OpenForTest(name_, true);
    ASSERT_NE(fb, nullptr);
    FailWritesTo(fb->DiaFile, kTagHeaderImage, -1);
    Change(*fb, c.insert, Name(c.key), c.key + 1);
    BindDosHooks();
    EXPECT_EQ(DbError, c.error);
    auto [held, stored] = Headers(*fb);
    EXPECT_EQ(held, stored);
    EXPECT_EQ(fb->Keys[1].KeysStored, c.count);
    EXPECT_EQ(Dia().size(), 1u);
    Change(*fb, true, "Z0000", 9000);
    EXPECT_TRUE(DbOk) << DbError;
    CloseForTest(fb);
    fb = OpenForTest(name_, true);
    ASSERT_NE(fb, nullptr);
    EXPECT_EQ(fb->Keys[1].KeysStored, c.count + 1);
    EXPECT_EQ(Check(*fb).size(), static_cast<size_t>(c.count + 1));
    CloseForTest(fb);
    if (HasFailure()) return;
  }
}

// An undo that fails leaves the journal as the repair: the fileblock takes no
// change until a replay succeeds, and the next open replays it.
TEST_F(JournalUndo, AFailedUndoKeepsTheJournalForTheNextReplay) {
  for (bool healed : {false, true}) {
    SCOPED_TRACE(healed ? "the disk recovers" : "the disk stays faulty");
    Build(100);
    ResetPagePool();
    FileBlock* fb = OpenForTest(name_, true);
    ASSERT_NE(fb, nullptr);
    // The new leaf reaches the disk, its header does not, nor the replay.
    FailWritesTo(fb->IndexFile, -1, 1);
    Change(*fb, true, "M0000", 500);
    EXPECT_EQ(DbError, 10180);
    std::vector<uint8_t> journal = Dia();
    ASSERT_GT(journal.size(), 1u);
    if (healed) BindDosHooks();
    Change(*fb, true, "M0001", 501);
    if (healed) {
      EXPECT_TRUE(DbOk) << DbError;
    } else {
      EXPECT_EQ(DbError, 10180);
      const uint8_t record[24] = {};
      int32_t ref = 1;
      const struct {
        const char* what;
        std::function<void()> change;
      } refused[] = {
          {"a deletion", [&] { Change(*fb, false, Name(5), 6); }},
          {"a new record", [&] { AddRecordBody(*fb, &ref, record); }},
          {"a record deleted", [&] { DeleteRecordBody(*fb, 1); }},
          {"a record written", [&] { PutRecordBody(*fb, 1, record); }},
      };
      for (const auto& r : refused) {
        ResetDbError();
        r.change();
        EXPECT_EQ(DbError, 10180) << r.what;
      }
      EXPECT_EQ(Dia(), journal) << "the journal is kept";
      BindDosHooks();
    }
    CloseForTest(fb);
    ResetPagePool();
    fb = OpenForTest(name_, true);
    ASSERT_NE(fb, nullptr) << DbError;
    EXPECT_EQ(Dia().size(), 1u);
    Entries got = Check(*fb);
    EXPECT_EQ(got.size(), healed ? 101u : 100u);
    EXPECT_EQ(std::count(got.begin(), got.end(), std::make_pair(std::string("M0000"), 500)), 0);
    EXPECT_EQ(std::count(got.begin(), got.end(), std::make_pair(std::string("M0001"), 501)),
              healed ? 1 : 0);
    CloseForTest(fb);
    if (HasFailure()) return;
  }
}

// Truncations that fail: the next `gCutsToFail` of them (-1 every one).
int gCutsToFail = 0;
int FailingTruncate(int fd, int64_t len) {
  if (gCutsToFail != 0) {
    if (gCutsToFail > 0) --gCutsToFail;
    return -EIO;
  }
  return PosixServices().truncate(fd, len);
}

// A change whose journal cannot be cut is undone, so that it is not undone
// later by a replay of that journal.
TEST_F(JournalUndo, AChangeWhoseJournalCannotBeCutIsUndone) {
  const struct {
    const char* what;
    int cutsToFail;
    int16_t error;
  } cases[] = {
      {"the cut fails once", 1, 10003},
      {"the cut keeps failing", -1, 10180},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Build(100);
    ResetPagePool();
    FileBlock* fb = OpenForTest(name_, true);
    ASSERT_NE(fb, nullptr);
    gCutsToFail = c.cutsToFail;
    Hooks().truncate = FailingTruncate;
    Change(*fb, true, "M0000", 500);
    EXPECT_EQ(DbError, c.error);
    BindDosHooks();
    Change(*fb, true, "M0001", 501);
    EXPECT_TRUE(DbOk) << DbError;
    CloseForTest(fb);
    fb = OpenForTest(name_, true);
    ASSERT_NE(fb, nullptr) << DbError;
    Entries got = Check(*fb);
    EXPECT_EQ(got.size(), 101u);
    EXPECT_EQ(std::count(got.begin(), got.end(), std::make_pair(std::string("M0000"), 500)), 0);
    CloseForTest(fb);
    if (HasFailure()) return;
  }
}

}  // namespace
