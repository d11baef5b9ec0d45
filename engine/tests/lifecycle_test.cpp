#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "engine/btree.h"
#include "engine/le.h"
#include "engine/navigation.h"
#include "engine/recordfiles.h"
#include "engine/tests/interface_fixture.h"

namespace enginetest {
namespace {

using namespace engine;
namespace fs = std::filesystem;

class Lifecycle : public EngineSession {
 protected:
  bool Exists(const std::string& file) const { return fs::exists(Name(file)); }
  void Copy(const std::string& from, const std::string& to) {
    for (const char* ext : {".DAT", ".IX"}) {
      if (Exists(from + ext)) fs::copy_file(Name(from + ext), Name(to + ext));
    }
  }

  // Adds keys prefix0000.. with refs from 1 to the open file.
  static void AddKeys(FileBlock* fb, char prefix, int count) {
    for (int i = 0; i < count; ++i) {
      AddKey(fb, 1, i + 1, NumberedKey(prefix, 4, i));
      ASSERT_TRUE(DbOk) << DbError;
    }
  }

  // Reopens base and expects a sound tree of exactly keys prefix0000.. (count of
  // them), found in order by walking the index.
  void ExpectEveryKey(const std::string& base, bool saveMode, char prefix, int count) {
    FileBlock* fb = Open(base, false, saveMode);
    ASSERT_NE(fb, nullptr);
    EXPECT_EQ(CheckTree(*fb, 1), "");
    EXPECT_EQ(UsedKeys(fb, 1), count);
    std::vector<std::string> walked;
    int32_t ref = 0;
    std::string key;
    for (NextKey(fb, 1, ref, key); DbOk; NextKey(fb, 1, ref, key)) walked.push_back(key);
    ASSERT_EQ(walked.size(), static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
      EXPECT_EQ(walked[static_cast<size_t>(i)], NumberedKey(prefix, 4, i));
    CloseFileBlock(fb);
    EXPECT_TRUE(DbOk) << DbError;
  }
};

TEST_F(Lifecycle, CreateChecksTheLastFailingCheckWins) {
  struct Case {
    int32_t recLen;
    int16_t numKeys;
    int16_t error;
  };
  const Case cases[] = {{20, 1, 10020}, {20, 25, 10050}, {21, 25, 10050}, {21, -1, 10050},
                        {21, 0, 0},     {21, 20, 0},     {100, 21, 10050}};
  for (const Case& c : cases) {
    KeyDescription keys{};
    for (auto& k : keys) k = {6, 0};
    CreateFileBlock(Name("CHK"), c.recLen, c.numKeys, keys);
    EXPECT_EQ(DbError, c.error) << c.recLen << " " << c.numKeys;
  }
  SetEngineMemory(TotalFreeHeap() > 0 ? EngineMemory() - TotalFreeHeap() : EngineMemory());
  CreateFileBlock(Name("MEM"), 20, 1, Keys({{6, false}}));
  EXPECT_EQ(DbError, 10090);  // no memory for the fileblock: the last check
  SetEngineMemory(kDefaultEngineMemory);
  CreateFileBlock(Name("KEYLEN"), 32, 2, Keys({{6, false}, {31, false}}));
  EXPECT_EQ(DbError, 10055);
  EXPECT_FALSE(Exists("KEYLEN.DAT"));
  EXPECT_FALSE(Exists("KEYLEN.IX"));
}

// Memory that runs out after the checks: the fileblock of the create itself
// cannot be had (10030), not the memory the checks found (10090).
int64_t gMemoryAfterDelete = -1;
int ShrinkMemoryAtDelete(const char* path) {
  if (gMemoryAfterDelete >= 0) SetEngineMemory(gMemoryAfterDelete);
  return PosixServices().unlink(path);
}

TEST_F(Lifecycle, CreateThatFindsNoMemoryAfterItsChecksReports10030) {
  gMemoryAfterDelete = EngineMemory() - TotalFreeHeap();
  Hooks().unlink = ShrinkMemoryAtDelete;
  CreateFileBlock(Name("LATE"), 32, 1, Keys({{6, false}}));
  BindDosHooks();
  SetEngineMemory(kDefaultEngineMemory);
  gMemoryAfterDelete = -1;
  EXPECT_EQ(DbError, 10030);
  EXPECT_FALSE(Exists("LATE.DAT"));
}

// Open descriptors of this process.
size_t OpenDescriptors() {
  return static_cast<size_t>(
      std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

// A second open of a file that a first open holds while it has a change
// pending, or after its close failed: the file is in use (10140), not damaged
// (10010), and the probe that finds out leaves no descriptor open.
TEST_F(Lifecycle, ASecondOpenOfAFileInUseIsDeniedNotSentToReorganise) {
  FileBlock* fb = Make("BUSY", {{6, false}});
  int32_t ref = 0;
  AddRecord(fb, ref, Record("a").data());  // OpenForWrite is 1 on disk now
  AddKey(fb, 1, ref, "A");
  ASSERT_TRUE(DbOk);
  for (const char* when : {"a change pending", "after a failed close"}) {
    SCOPED_TRACE(when);
    if (std::string(when) == "after a failed close") {
      FailWrite(0);
      CloseFileBlock(fb);
      BindDosHooks();
      ASSERT_FALSE(DbOk);
      ASSERT_TRUE(FileBlockIsOpen(fb));
    }
    const size_t before = OpenDescriptors();
    for (int attempt = 0; attempt < 3; ++attempt) {
      FileBlock* second = nullptr;
      OpenFileBlock(second, Name("BUSY"), false, false, false, false);
      EXPECT_EQ(DbError, 10140);
      EXPECT_EQ(second, nullptr);
    }
    EXPECT_EQ(OpenDescriptors(), before);
  }
  CloseFileBlock(fb);
  EXPECT_TRUE(DbOk) << DbError;
  FileBlock* again = Open("BUSY");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(UsedRecords(again), 1);
}

// A create that fails at any write leaves no file behind; the first one that
// gets through makes a file that opens.
TEST_F(Lifecycle, CreateUndoesByStageUnderFaults) {
  for (int n = 0;; ++n) {
    ASSERT_LT(n, 50);
    FailWrite(n);
    CreateFileBlock(Name("UNDO"), 64, 2, Keys({{30, false}, {6, true}}));
    const bool made = DbOk;
    BindDosHooks();
    if (!made) {
      EXPECT_FALSE(Exists("UNDO.DAT")) << n;
      EXPECT_FALSE(Exists("UNDO.IX")) << n;
      EXPECT_FALSE(Exists("UNDO.DIA")) << n;
      continue;
    }
    EXPECT_GT(n, 2);
    FileBlock* fb = Open("UNDO");
    ASSERT_NE(fb, nullptr);
    EXPECT_EQ(fb->NumKeys, 2);
    EXPECT_EQ(fb->GroupSize, 2424 + 936);
    break;
  }
}

TEST_F(Lifecycle, OpenFindsItsFilesOrSaysWhatIsMissing) {
  CreateFileBlock(Name("NOKEYS"), 40, 0, Keys({}));
  EXPECT_TRUE(Exists("NOKEYS.DAT"));
  EXPECT_FALSE(Exists("NOKEYS.IX"));
  FileBlock* fb = Open("NOKEYS");
  EXPECT_NE(fb, nullptr);

  FileBlock* other = Make("MISS", {{6, false}});
  CloseFileBlock(other);
  fs::remove(Name("MISS.IX"));
  FileBlock* none = nullptr;
  OpenFileBlock(none, Name("MISS"), false, false, false, false);
  EXPECT_EQ(DbError, 10010);
  fs::remove(Name("MISS.DAT"));
  OpenFileBlock(none, Name("MISS"), false, false, false, false);
  EXPECT_EQ(DbError, 9903);
  EXPECT_EQ(none, nullptr);
  EXPECT_FALSE(Exists("MISS.DIA"));
  OpenFileBlock(none, Name("MISS"), false, false, false, true);  // a DIA made here goes again
  EXPECT_EQ(DbError, 9903);
  EXPECT_FALSE(Exists("MISS.DIA"));
  EXPECT_EQ(OpenList().size(), 1u);
}

TEST_F(Lifecycle, AnOpenTakesTheSequentialDefault) {
  FileBlock* fb = Make("SEQ", {{6, false}});
  AddKey(fb, 1, 1, "ALPHA");
  CloseFileBlock(fb);
  for (bool allowed : {false, true}) {
    SequentialDefault = allowed;
    fb = Open("SEQ");
    SequentialDefault = true;
    ASSERT_NE(fb, nullptr);
    int32_t ref = 0;
    std::string key;
    NextKey(fb, 1, ref, key);
    EXPECT_EQ(DbError, allowed ? 0 : 10255) << allowed;
    CloseFileBlock(fb);
  }
}

TEST_F(Lifecycle, TheDiaFileAsEachOpenNeedsIt) {
  FileBlock* fb = Make("DIA", {{6, false}});
  EXPECT_FALSE(Exists("DIA.DIA"));
  CloseFileBlock(fb);
  fb = Open("DIA", false, true);  // save mode makes an empty journal
  EXPECT_EQ(ReadFile(Name("DIA.DIA")).size(), 1u);
  CloseFileBlock(fb);
  fb = Open("DIA");  // needed by neither save mode nor the net: deleted
  EXPECT_FALSE(Exists("DIA.DIA"));
  CloseFileBlock(fb);
  fb = Open("DIA", false, false, true);  // the single-use table: one entry
  EXPECT_EQ(ReadFile(Name("DIA.DIA")), (std::vector<uint8_t>{0, 0xD0, 0x07, 0}));
  CloseFileBlock(fb);
  fb = Open("DIA", true);  // a read-only open leaves the file alone
  EXPECT_TRUE(Exists("DIA.DIA"));
}

TEST_F(Lifecycle, ReadOnlyOpenOfAnUnfinishedJournalChangesNothing) {
  FileBlock* fb = Make("RO", {{6, false}});
  CloseFileBlock(fb);
  WriteFile(Name("RO.DIA"), {0, 0xE8, 0x03, 1, 2, 3});  // a header record cut short
  const auto dat = ReadFile(Name("RO.DAT")), ix = ReadFile(Name("RO.IX"));
  FileBlock* ro = nullptr;
  OpenFileBlock(ro, Name("RO"), true, false, false, false);
  EXPECT_EQ(DbError, 10440);
  OpenFileBlock(ro, Name("RO"), false, true, false, true);  // NoLockNet is read-only too
  EXPECT_EQ(DbError, 10440);
  EXPECT_EQ(ReadFile(Name("RO.DAT")), dat);
  EXPECT_EQ(ReadFile(Name("RO.IX")), ix);
  EXPECT_EQ(ReadFile(Name("RO.DIA")).size(), 6u);
  // A writable open replays it (the record cut short is not applied).
  fb = Open("RO", false, true);
  EXPECT_EQ(ReadFile(Name("RO.DIA")).size(), 1u);
}

// A save-mode change cut off anywhere: the next open replays the journal and
// the index is whole again, with or without the interrupted key.
TEST_F(Lifecycle, OpenReplaysAJournalLeftByACrash) {
  FileBlock* fb = Make("CRASH", {{6, false}}, true);
  for (int i = 0; i < 62; ++i)
    AddKey(fb, 1, i + 1, std::string("K").append(std::to_string(100 + i)));
  CloseFileBlock(fb);
  int crashes = 0;
  for (int cut = 1; cut <= 8; ++cut) {
    const auto dat = ReadFile(Name("CRASH.DAT")), ix = ReadFile(Name("CRASH.IX"));
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      FileBlock* child = nullptr;
      OpenFileBlock(child, Name("CRASH"), false, false, true, false);
      Faults& f = InstallFaults();
      f.killAfterWrites = cut;
      AddKey(child, 1, 999, "K999");  // splits the full root
      ::_exit(1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 1) break;  // the change completed
    ++crashes;
    fb = Open("CRASH", false, true);
    ASSERT_NE(fb, nullptr) << cut;
    std::vector<TreeEntry> entries;
    EXPECT_EQ(CheckTree(*fb, 1, &entries), "") << cut;
    EXPECT_EQ(entries.size(), 62u) << cut;
    EXPECT_EQ(UsedKeys(fb, 1), 62);
    EXPECT_EQ(ReadFile(Name("CRASH.DIA")).size(), 1u);
    CloseFileBlock(fb);
    // The files as they were: the data file whole, the index file over the
    // page groups its header counts (pages the split took beyond them are free
    // space again, whatever they hold).
    EXPECT_EQ(ReadFile(Name("CRASH.DAT")), dat) << cut;
    const auto after = ReadFile(Name("CRASH.IX"));
    const size_t used = static_cast<size_t>(GetI32(ix.data() + 8) + 1) * PageSizeFor(6);
    ASSERT_GE(after.size(), used) << cut;
    EXPECT_TRUE(std::equal(ix.begin(), ix.begin() + static_cast<long>(used), after.begin())) << cut;
  }
  EXPECT_GE(crashes, 3);
}

TEST_F(Lifecycle, FlushWritesEverythingBack) {
  FileBlock* fb = Make("FLUSH", {{6, false}});
  int32_t ref = 0;
  AddRecord(fb, ref, Record("a").data());
  AddKey(fb, 1, ref, "A");
  Copy("FLUSH", "BEFORE");
  FlushFileBlock(fb);
  EXPECT_TRUE(DbOk);
  Copy("FLUSH", "AFTER");
  FileBlock* before = nullptr;
  OpenFileBlock(before, Name("BEFORE"), false, false, false, false);
  EXPECT_EQ(DbError, 10010);  // a program end without flush or close
  FileBlock* after = Open("AFTER");
  ref = 0;
  FindKey(after, 1, ref, "A");
  EXPECT_EQ(ref, 1);
  EXPECT_EQ(UsedRecords(after), 1);
}

TEST_F(Lifecycle, CloseTwiceAndCloseAllWithAFailingClose) {
  FileBlock* a = Make("CLA", {});
  FileBlock* b = Make("CLB", {{6, false}});
  FileBlock* c = Make("CLC", {});
  FileBlock* stale = c;
  CloseFileBlock(c);
  CloseFileBlockCore(stale);
  EXPECT_EQ(DbError, 10080);

  int32_t ref = 0;
  AddRecord(a, ref, Record("a").data());
  AddRecord(b, ref, Record("b").data());
  FailWrite(0);  // the first close cannot write its header back: it stays open
  CloseAllFileBlocks();
  BindDosHooks();
  EXPECT_FALSE(DbOk);
  ASSERT_EQ(OpenList().size(), 1u);
  EXPECT_EQ(OpenList()[0], a);
  CloseAllFileBlocks();
  EXPECT_TRUE(DbOk);
  EXPECT_TRUE(OpenList().empty());
  for (const char* base : {"CLA", "CLB"}) {
    FileBlock* again = Open(base);
    ASSERT_NE(again, nullptr) << base;
    EXPECT_EQ(UsedRecords(again), 1) << base;
  }
}

// Each write of the close fails in turn: the close reports it and leaves the
// fileblock open, and the retried close writes every page and header.
TEST_F(Lifecycle, ACloseThatFailsAtAWriteLosesNothingWhenRetried) {
  const int kCount = 600;  // a root and about ten leaves
  int failures = 0;
  for (int n = 0;; ++n) {
    SCOPED_TRACE("failing write " + std::to_string(n));
    DeleteFileBlockFiles(Name("RETRY"));
    FileBlock* fb = Make("RETRY", {{6, false}});
    ASSERT_NE(fb, nullptr);
    AddKeys(fb, 'K', kCount);
    FailWrite(n);
    CloseFileBlock(fb);
    BindDosHooks();
    if (DbOk) break;  // the close makes fewer writes
    ++failures;
    EXPECT_EQ(DbError, 10075);
    ASSERT_TRUE(FileBlockIsOpen(fb));
    CloseFileBlock(fb);
    ASSERT_TRUE(DbOk) << DbError;
    ExpectEveryKey("RETRY", false, 'K', kCount);
    if (HasFailure()) return;
  }
  EXPECT_GT(failures, 10);
}

// Positioned writes to one file that fail from a byte offset on (a disk that
// is full beyond what the file holds).
int gFullFd = -1;
int64_t gFullFrom = 0;
int64_t FullBeyond(int fd, const void* buf, size_t n, int64_t pos) {
  if (fd == gFullFd && pos >= gFullFrom) return -ENOSPC;
  return PosixServices().pwrite(fd, buf, n, pos);
}

// A split or a merge outside save mode that cannot write to the disk: the
// insertion fails before any page changes; the deletion is done, the tree holds
// together, and only the page it freed is lost to the file. No key is lost in
// the session, and the file stays marked open for writing, so that the next open
// asks for the reorganisation.
TEST_F(Lifecycle, ASplitOrMergeThatFailsLosesNoKeyAndLeavesTheFileToReorganise) {
  const struct {
    const char* what;
    int before;  // keys before the change
    bool insert;
    int fullFromGroup;
    int16_t error;
    int after;  // keys afterwards
  } cases[] = {
      {"the new root of a split cannot be had", 62, true, 3, 10075, 62},
      {"a split page cannot be had", 62, true, 2, 10075, 62},
      {"the page a merge frees cannot be written", 63, false, 2, 0, 62},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DeleteFileBlockFiles(Name("FULL"));
    FileBlock* fb = Make("FULL", {{6, false}});
    ASSERT_NE(fb, nullptr);
    AddKeys(fb, 'K', c.before);
    FlushFileBlock(fb);
    ASSERT_TRUE(DbOk);
    gFullFd = fb->IndexFile.handle;
    gFullFrom = static_cast<int64_t>(c.fullFromGroup) * fb->GroupSize;
    Hooks().pwrite = FullBeyond;
    if (c.insert)
      AddKey(fb, 1, 999, NumberedKey('K', 4, c.before));
    else
      DeleteKey(fb, 1, 1, NumberedKey('K', 4, 0));
    BindDosHooks();
    EXPECT_EQ(DbError, c.error);
    EXPECT_EQ(UsedKeys(fb, 1), c.after);
    const int first = c.insert ? 0 : 1;
    for (int i = first; i < c.before; ++i) {
      int32_t ref = 0;
      FindKey(fb, 1, ref, NumberedKey('K', 4, i));
      EXPECT_EQ(ref, i + 1) << i;
    }
    if (c.insert) {
      EXPECT_EQ(CheckTree(*fb, 1), "");
    }
    CloseFileBlock(fb);
    EXPECT_TRUE(DbOk) << DbError;
    FileBlock* again = nullptr;
    OpenFileBlock(again, Name("FULL"), false, false, false, false);
    EXPECT_EQ(DbError, 10010);
    if (HasFailure()) return;
  }
}

// A record change that fails outside save mode leaves the file marked as well;
// one refused before it changes anything does not.
TEST_F(Lifecycle, AFailedRecordChangeLeavesTheFileToReorganise) {
  const struct {
    const char* what;
    bool fails;
    int16_t error;
    int16_t reopened;
  } cases[] = {
      {"a record write that fails", true, 10075, 10010},
      {"a deletion of record 0", false, 10135, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DeleteFileBlockFiles(Name("RECS"));
    FileBlock* fb = Make("RECS", {});
    int32_t ref = 0;
    AddRecord(fb, ref, Record("a").data());
    FlushFileBlock(fb);
    if (c.fails) {
      FailWrite(0);
      AddRecord(fb, ref, Record("b").data());
      BindDosHooks();
    } else {
      DeleteRecord(fb, 0);
    }
    EXPECT_EQ(DbError, c.error);
    CloseFileBlock(fb);
    EXPECT_TRUE(DbOk) << DbError;
    FileBlock* again = nullptr;
    OpenFileBlock(again, Name("RECS"), false, false, false, false);
    EXPECT_EQ(DbError, c.reopened);
    if (again) CloseFileBlock(again);
  }
}

// The order of the commits of the journal and the writes of the index file.
std::vector<std::pair<char, int64_t>> gFileOps;  // 's' a DIA commit, 'w' an IX write
int gDiaFd = -1, gIxFd = -1;
int LogSync(int fd) {
  if (fd == gDiaFd) gFileOps.emplace_back('s', 0);
  return PosixServices().sync(fd);
}
int64_t LogPwrite(int fd, const void* buf, size_t n, int64_t pos) {
  if (fd == gIxFd && n == 4) gFileOps.emplace_back('w', pos);
  return PosixServices().pwrite(fd, buf, n, pos);
}

// A save-mode deletion that merges two pages frees one: its chain link reaches
// the index file only after the journal that restores the page is committed.
TEST_F(Lifecycle, AFreedPageIsLinkedOnlyAfterItsJournalIsCommitted) {
  FileBlock* fb = Make("FREED", {{6, false}}, true);
  AddKeys(fb, 'K', 63);  // two leaves of 31 under a root
  ASSERT_EQ(fb->Keys[1].Allocated, 3);
  gDiaFd = fb->DiaFile.handle;
  gIxFd = fb->IndexFile.handle;
  gFileOps.clear();
  Hooks().sync = LogSync;
  Hooks().pwrite = LogPwrite;
  DeleteKey(fb, 1, 1, NumberedKey('K', 4, 0));
  BindDosHooks();
  ASSERT_TRUE(DbOk) << DbError;
  EXPECT_EQ(fb->Keys[1].FreeCount, 2);
  const auto link = std::find_if(gFileOps.begin(), gFileOps.end(),
                                 [](const auto& op) { return op.first == 'w'; });
  ASSERT_NE(link, gFileOps.end());
  EXPECT_NE(std::find(gFileOps.begin(), link, std::make_pair('s', int64_t{0})), link)
      << "the journal is committed before the first link is written";
}

// Write services that fail one write, the n-th from now (0 the next), of those
// made to the index files.
std::vector<int> gIndexHandles;
int gIndexWriteToFail = -1;
bool FailsNow(int fd) {
  return std::find(gIndexHandles.begin(), gIndexHandles.end(), fd) != gIndexHandles.end() &&
         gIndexWriteToFail-- == 0;
}
int64_t FailIndexWrite(int fd, const void* buf, size_t n) {
  if (FailsNow(fd)) return -ENOSPC;
  return PosixServices().write(fd, buf, n);
}
int64_t FailIndexPwrite(int fd, const void* buf, size_t n, int64_t pos) {
  if (FailsNow(fd)) return -ENOSPC;
  return PosixServices().pwrite(fd, buf, n, pos);
}

// Save-mode changes that fail at a page write, an eviction of another file's
// dirty page among them, are undone and reported; retried, they succeed, and
// neither file loses a key.
TEST_F(Lifecycle, SaveModeChangesThatFailAtAPageWriteLoseNothing) {
  DbExit();
  ASSERT_GT(DbInit(0, 0x40000000LL + (1 << 20)), 0);  // eight buffers
  const int kCount = 240, kAdded = 6, kPlain = 600;
  FileBlock* first = Make("FIRST", {{6, false}});
  AddKeys(first, 'S', kCount);
  CloseFileBlock(first);
  int failures = 0;
  for (int n = 0;; ++n) {
    SCOPED_TRACE("failing page write " + std::to_string(n));
    DeleteFileBlockFiles(Name("SAVE"));
    DeleteFileBlockFiles(Name("PLAIN"));
    Copy("FIRST", "SAVE");
    FileBlock* save = Open("SAVE", false, true);
    FileBlock* plain = Make("PLAIN", {{6, false}});
    ASSERT_NE(save, nullptr);
    ASSERT_NE(plain, nullptr);
    AddKeys(plain, 'P', kPlain);  // its pages fill the pool, dirty
    gIndexHandles = {save->IndexFile.handle, plain->IndexFile.handle};
    gIndexWriteToFail = n;
    Hooks().write = FailIndexWrite;
    Hooks().pwrite = FailIndexPwrite;
    bool failed = false;
    for (int i = kCount; i < kCount + kAdded; ++i) {
      AddKey(save, 1, i + 1, NumberedKey('S', 4, i));
      if (DbOk) continue;
      failed = true;
      EXPECT_EQ(DbError, 10003) << "undone";
      EXPECT_EQ(ReadFile(Name("SAVE.DIA")).size(), 1u);
      AddKey(save, 1, i + 1, NumberedKey('S', 4, i));
      EXPECT_TRUE(DbOk) << DbError;
    }
    BindDosHooks();
    failures += failed;
    CloseFileBlock(plain);
    EXPECT_TRUE(DbOk) << DbError;
    CloseFileBlock(save);
    EXPECT_TRUE(DbOk) << DbError;
    ExpectEveryKey("PLAIN", false, 'P', kPlain);
    ExpectEveryKey("SAVE", true, 'S', kCount + kAdded);
    if (HasFailure() || !failed) break;
  }
  EXPECT_GT(failures, 10);
}

}  // namespace
}  // namespace enginetest
