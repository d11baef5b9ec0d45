/*
 * Drives the glue between the application and the engine without a screen or real time: message
 * boxes are answered from a script and the clock is simulated. The Glue tests cover opening and
 * creating files, fatal errors, cut-off reorganisations and the wrappers that lock, do one
 * operation and release. The GlueNet tests open the same file twice and let one handle hold the
 * lock, so that the other has to wait and ask. What a test looks at afterwards is DbError, the
 * recorded boxes, the elapsed ticks and whether a quit was posted.
 */
#include "engine/dbglue.h"

#include <deque>
#include <filesystem>
#include <fstream>

#include "engine/errors.h"
#include "engine/network.h"
#include "engine/tests/interface_fixture.h"
#include "platform/base/messagebox.h"
#include "platform/base/messageloop.h"

namespace enginetest {
namespace {

using namespace engine;

struct Box {
  std::string text;
  std::string caption;
  unsigned style;
};

// Boxes answered from a script (the safe answer when it runs out), and a clock
// that moves only when the glue waits.
struct ScriptedDesk {
  // Handler and hooks are global to the process and capture this, so the desk has to stay in place
  // as long as they are installed. The quit flag and LockRetryCount are global too and are
  // cleared, because a count left by an earlier test would bring the lock question too soon.
  ScriptedDesk() {
    platform::SetMessageBoxHandler([this](platform::WindowHandle, std::string_view text,
                                          std::string_view caption, unsigned style) {
      boxes.push_back({std::string(text), std::string(caption), style});
      // Runs while the box is still unanswered, so a test can change the state of a file before
      // the glue goes on.
      if (onBox) onBox();
      if (answers.empty()) return platform::SafeAnswer(style);
      int a = answers.front();
      answers.pop_front();
      return a;
    });
    platform::MessageLoopHooks hooks;
    hooks.tickCount = [this] {
      ++tickReads;
      return now;
    };
    hooks.waitMessage = [this](uint32_t ms) {
      ++waits;
      // A wait advances the clock by exactly the time requested, so elapsed ticks can be compared
      // for equality.
      now += ms;
    };
    hooks.dispatchOne = [this] {
      if (pending == 0) return false;
      --pending;
      ++dispatched;
      // A dispatched message costs one tick, so a busy queue also brings a wait to its end.
      now += 1;
      return true;
    };
    platform::SetMessageLoopHooks(hooks);
    platform::ClearQuit();
    LockRetryCount = 0;
  }
  // Has to undo the installation, or later boxes and waits would call into a destroyed object.
  ~ScriptedDesk() {
    platform::SetMessageBoxHandler({});
    platform::SetMessageLoopHooks({});
    platform::ClearQuit();
    LockRetryCount = 0;
  }
  // Counts the lock questions alone; other boxes have other captions.
  int Questions() const {
    int n = 0;
    for (const Box& b : boxes) n += b.caption == "File-Lock";
    return n;
  }

  std::vector<Box> boxes;
  std::deque<int> answers;
  std::function<void()> onBox;
  uint32_t now = 1000;
  int tickReads = 0;
  int waits = 0;
  int pending = 0;
  int dispatched = 0;
};

class Glue : public EngineSession {
 protected:
  // Built before SetUp and destroyed after TearDown, so boxes raised while the engine starts or
  // ends go to the script as well.
  ScriptedDesk desk_;
};

TEST_F(Glue, ShowDbErrorBoxes) {
  struct Case {
    // 9907 stands for a number without a text: the box still appears, with nothing behind the
    // colon.
    int16_t error;
    const char* text;  // null: no box
  } cases[] = {{0, nullptr}, {10080, "10080: Fileblock nicht offen"}, {9907, "9907: "}};
  for (const Case& c : cases) {
    desk_.boxes.clear();
    DbError = c.error;
    ShowDbError();
    if (!c.text) {
      EXPECT_TRUE(desk_.boxes.empty());
      continue;
    }
    ASSERT_EQ(desk_.boxes.size(), 1u);
    EXPECT_EQ(desk_.boxes[0].text, c.text);
    EXPECT_EQ(desk_.boxes[0].caption, "Database-Error");
    EXPECT_EQ(desk_.boxes[0].style, 0x3000u);
  }
}

TEST(GlueDefaults, WithoutAWindowLayerBoxesAnswerTheSafeChoice) {
  platform::SetMessageBoxHandler({});
  struct Case {
    unsigned style;
    int answer;
  } cases[] = {{0x3000, platform::IDOK},
               {0x10, platform::IDOK},
               {0x24, platform::IDNO},
               {0x25, platform::IDCANCEL}};
  // The last digit of the style goes with the answer: 0 gives OK, 4 gives No and 5 gives Cancel.
  // No and Cancel end a retry loop, so a program without windows cannot hang in one.
  for (const Case& c : cases)
    EXPECT_EQ(platform::ShowMessageBox(nullptr, "text", "caption", c.style), c.answer) << c.style;
  EXPECT_FALSE(AskKeepTrying());
}

TEST_F(Glue, WaitPumpsWithoutSpinningOnTheTickCount) {
  // One reading for the start and one that finds the time already up: a wait of zero or less
  // returns without waiting.
  WaitMs(0);
  EXPECT_EQ(desk_.tickReads, 2);
  EXPECT_EQ(desk_.waits, 0);
  WaitMs(-5);
  EXPECT_EQ(desk_.waits, 0);

  desk_.pending = 3;
  const uint32_t start = desk_.now;
  // The three messages use up 3 ticks, which leaves 497 for the wait on the empty queue.
  WaitMs(500);
  EXPECT_EQ(desk_.dispatched, 3);
  EXPECT_GE(desk_.now - start, 500u);
  EXPECT_LE(desk_.waits, 2) << "an empty queue is waited on, not polled";

  desk_.now = 0xFFFFFF00u;  // the tick count wraps during the wait
  WaitMs(1000);
  // The counter passes zero after 256 ticks and ends at 744. Elapsed time therefore has to be an
  // unsigned difference; comparing now with start + 1000 would go wrong here.
  EXPECT_EQ(desk_.now, 0xFFFFFF00u + 1000u);
}

TEST_F(Glue, OpenOrCreateMakesAMissingFile) {
  FileBlock* fb = nullptr;
  bool created = false;
  OpenOrCreateDatabase(fb, Name("Ks_Name"), false, false, false, false, 128, 1, Keys({{30, false}}),
                       created);
  ASSERT_TRUE(DbOk) << DbError;
  EXPECT_TRUE(created);
  EXPECT_TRUE(FileBlockIsOpen(fb));
  CloseFileBlock(fb);
  // created is still true from the first call, so the second call has to clear it itself.
  OpenOrCreateDatabase(fb, Name("Ks_Name"), false, false, false, false, 128, 1, Keys({{30, false}}),
                       created);
  EXPECT_TRUE(DbOk);
  EXPECT_FALSE(created);
  EXPECT_TRUE(desk_.boxes.empty());
  CloseFileBlock(fb);
}

TEST_F(Glue, CreationThatKeepsFailingAsksRetryOrCancel) {
  Faults& f = InstallFaults();
  f.op = Op::Open;
  f.error = ENOENT;  // every open and every creation finds no file
  desk_.answers = {platform::IDRETRY, platform::IDRETRY, platform::IDCANCEL};
  FileBlock* fb = nullptr;
  // Starts as true so that the check below proves the call resets it.
  bool created = true;
  // Two Retry answers and one Cancel make three failed attempts, with one box for each.
  OpenOrCreateDatabase(fb, Name("never"), false, false, false, false, 128, 1, Keys({{30, false}}),
                       created);
  // The faults stay in the global hooks until they are bound afresh; the checks below need no file
  // access.
  BindDosHooks();
  EXPECT_FALSE(DbOk);
  EXPECT_NE(DbError, 0) << "the creation's failure";
  EXPECT_FALSE(created);
  ASSERT_EQ(desk_.boxes.size(), 3u);
  for (const Box& b : desk_.boxes) {
    EXPECT_EQ(b.caption, "Error");
    EXPECT_EQ(b.style, 0x25u);
    EXPECT_EQ(b.text, "Error " + std::to_string(DbError) + " opening Database");
  }
  EXPECT_FALSE(platform::QuitPosted());
}

TEST_F(Glue, TooManyOpenFilesIsFatal) {
  // The file exists, so the failure below comes from the open and not from a missing file.
  CreateFileBlock(Name("f"), 128, 1, Keys({{30, false}}));
  Faults& f = InstallFaults();
  f.op = Op::Open;
  f.error = EMFILE;
  FileBlock* fb = nullptr;
  bool created = false;
  OpenOrCreateDatabase(fb, Name("f"), false, false, false, false, 128, 1, Keys({{30, false}}),
                       created);
  BindDosHooks();
  EXPECT_FALSE(DbOk);
  EXPECT_EQ(DbError, err::TooManyOpenFiles);
  // A single box with style 0x10 offers no retry: the glue ends the engine and posts a quit.
  ASSERT_EQ(desk_.boxes.size(), 1u);
  EXPECT_EQ(desk_.boxes[0].caption, "Fatal Error");
  EXPECT_EQ(desk_.boxes[0].style, 0x10u);
  EXPECT_EQ(desk_.boxes[0].text, "Error 9901 opening Database");
  EXPECT_FALSE(EngineInitialised);
  EXPECT_TRUE(platform::QuitPosted());
}

TEST_F(Glue, FileLeftOpenForWritingAdvisesReorganising) {
  CreateFileBlock(Name("f"), 128, 1, Keys({{30, false}}));
  {
    // Opened for reading as well as writing, since output alone would truncate the file. The
    // surrounding block closes the stream, so the byte is on disk before the open below.
    std::fstream dat(Name("f") + ".DAT", std::ios::in | std::ios::out | std::ios::binary);
    // Byte 20 is openForWrite in the data header; a 1 there marks a file that was not closed after
    // writing.
    dat.seekp(20);
    dat.put(1);
  }
  FileBlock* fb = nullptr;
  bool created = false;
  OpenOrCreateDatabase(fb, Name("f"), false, false, false, false, 128, 1, Keys({{30, false}}),
                       created);
  EXPECT_FALSE(DbOk);
  EXPECT_EQ(DbError, err::NeedsReorganise);
  ASSERT_EQ(desk_.boxes.size(), 1u);
  // A match at position 0 means that the text starts with this line; the advice follows after the
  // line break.
  EXPECT_EQ(desk_.boxes[0].text.rfind("Error 10010 opening Database\n", 0), 0u);
  EXPECT_NE(desk_.boxes[0].text.find("reorganise"), std::string::npos);
  EXPECT_TRUE(EngineInitialised) << "the reorganisation must stay reachable";
  EXPECT_FALSE(platform::QuitPosted());
}

// A reorganisation cut off after it moved the data file aside leaves the saved
// copy holding the records: neither a missing nor a fresh data file may be used.
TEST_F(Glue, ASavedCopyOfACutOffReorganisationIsNeverHiddenByANewFile) {
  for (const bool dataLeft : {false, true}) {
    SCOPED_TRACE(dataLeft ? "an empty data file beside it" : "no data file");
    // Each round gets its own name, so the file of one round cannot stand in for the missing one
    // of the other.
    const std::string name = Name(dataLeft ? "g" : "f");
    if (dataLeft) CreateFileBlock(name, 128, 1, Keys({{30, false}}));
    { std::ofstream(name + ".SAV", std::ios::binary) << std::string(200, 'x'); }
    desk_.boxes.clear();
    FileBlock* fb = nullptr;
    bool created = true;
    OpenOrCreateDatabase(fb, name, false, false, false, false, 128, 1, Keys({{30, false}}),
                         created);
    EXPECT_FALSE(DbOk);
    EXPECT_EQ(DbError, err::NeedsReorganise);
    EXPECT_FALSE(created);
    EXPECT_FALSE(FileBlockIsOpen(fb));
    // The data file is there afterwards exactly when it was there before.
    EXPECT_EQ(std::filesystem::exists(name + ".DAT"), dataLeft) << "nothing is created";
    ASSERT_EQ(desk_.boxes.size(), 1u);
    EXPECT_NE(desk_.boxes[0].text.find("reorganise"), std::string::npos);
    EXPECT_FALSE(platform::QuitPosted());
  }
}

// The open of a file that is never created makes the same check, and shows
// nothing itself.
TEST_F(Glue, OpenDatabaseRefusesAFileBesideASavedCopy) {
  struct Case {
    const char* what;
    bool data, saved;
    int16_t error;
  } cases[] = {{"the file alone", true, false, 0},
               {"a file that opens, beside a saved copy", true, true, err::NeedsReorganise},
               {"a saved copy alone", false, true, err::NeedsReorganise},
               {"nothing", false, false, err::FileNotFound}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The four cases share the name t, so what the previous one left in the folder has to go
    // first.
    for (const auto& e : std::filesystem::directory_iterator(dir_.path()))
      std::filesystem::remove(e.path());
    const std::string name = Name("t");
    if (c.data) CreateFileBlock(name, 128, 1, Keys({{6, false}}));
    // The temporary stream is closed at the end of the statement, so the copy is complete before
    // the open looks for it.
    if (c.saved) std::ofstream(name + ".SAV", std::ios::binary) << std::string(256, 'x');
    FileBlock* fb = nullptr;
    OpenDatabase(fb, name, false, false, false, false);
    EXPECT_EQ(DbError, c.error);
    // In the second case the data file could be opened, yet the caller must be left without an
    // open block.
    EXPECT_EQ(FileBlockIsOpen(fb), c.error == 0);
    if (c.error == 0) CloseFileBlock(fb);
    EXPECT_TRUE(desk_.boxes.empty());
    EXPECT_EQ(std::filesystem::exists(name + ".DAT"), c.data) << "nothing is created";
  }
}

TEST_F(Glue, WrappersOnAClosedFileEndTheProgram) {
  // A null block stands for a file that was never opened. The name serves for the message, which
  // adds .DAT to it.
  DbFile file{nullptr, "Ks_Name"};
  int32_t ref = 0;
  std::vector<uint8_t> rec(kRecLen, 0);
  struct Case {
    const char* what;
    std::function<void()> call;
  } cases[] = {
      {"AddKeyLocked", [&] { AddKeyLocked(file, 1, 1, "K"); }},
      {"DeleteKeyLocked", [&] { DeleteKeyLocked(file, 1, 1, "K"); }},
      {"AddRecordLocked", [&] { AddRecordLocked(file, ref, rec.data()); }},
      {"DeleteRecordLocked", [&] { DeleteRecordLocked(file, 1); }},
      {"PutRecordLocked", [&] { PutRecordLocked(file, 1, rec.data()); }},
      {"FindKeyRetry", [&] { FindKeyRetry(file, 1, ref, "K"); }},
      {"GetRecordRetry", [&] { GetRecordRetry(file, 1, rec.data()); }},
  };
  for (const Case& c : cases) {
    desk_.boxes.clear();
    // The flag stays set once a quit is posted, so it is cleared to tie the check below to this
    // wrapper.
    platform::ClearQuit();
    c.call();
    EXPECT_EQ(DbError, 10080) << c.what;
    ASSERT_EQ(desk_.boxes.size(), 1u) << c.what;
    EXPECT_EQ(desk_.boxes[0].text, "Ks_Name.DAT");
    EXPECT_EQ(desk_.boxes[0].caption, "File-Error");
    EXPECT_EQ(desk_.boxes[0].style, 0x10u);
    EXPECT_TRUE(platform::QuitPosted()) << c.what;
  }
}

TEST_F(Glue, LockedWrappersReportTheOperation) {
  DbFile file{Make("f", {{30, false}}), "f"};
  int32_t ref = 0;
  AddRecordLocked(file, ref, Record("one").data());
  ASSERT_TRUE(DbOk) << DbError;
  AddKeyLocked(file, 1, ref, "ONE");
  ASSERT_TRUE(DbOk) << DbError;
  // Key 1 allows no duplicates, so the second add fails with 10230. Releasing the lock afterwards
  // succeeds, and its result must not replace that error.
  AddKeyLocked(file, 1, ref, "ONE");
  EXPECT_EQ(DbError, 10230) << "the failed add, not the release";
  int32_t found = 0;
  // 43 characters are cut to 30, which still differ from ONE, so the search ends with not found
  // instead of a complaint about the length.
  FindKeyRetry(file, 1, found, std::string("ONE") + std::string(40, 'x'));
  EXPECT_EQ(DbError, 10200) << "a key is cut to 30 characters";
  FindKeyRetry(file, 1, found, "ONE");
  EXPECT_EQ(found, ref);
  EXPECT_TRUE(desk_.boxes.empty());
  // The file has one key, so number 7 is a wrong call and is shown in a box. The duplicate and the
  // missing key above are ordinary results and show none.
  FindKeyRetry(file, 7, found, "ONE");
  EXPECT_EQ(DbError, 10164);
  ASSERT_EQ(desk_.boxes.size(), 1u);
  EXPECT_EQ(desk_.boxes[0].text.rfind("10164: ", 0), 0u);
  CloseFileBlock(file.Block);
}

// Two stations of one file in one process; the other holds the file lock.
class GlueNet : public EngineSession {
 protected:
  // Net mode 1 is needed for real locks between the two handles; in mode 0 each lock would succeed
  // at once.
  GlueNet() : EngineSession(1) {}
  void SetUp() override {
    EngineSession::SetUp();
    // LockWaitMs belongs to the whole process, so TearDown puts the old value back for later
    // tests.
    savedWait_ = LockWaitMs;
    LockWaitMs = 0;  // a refused lock fails at once; the glue does the waiting
    CreateFileBlock(Name("f"), kRecLen, 1, Keys({{30, false}}));
    ASSERT_TRUE(DbOk);
    other_ = Open("f", false, false, true);
    mine_.Block = Open("f", false, false, true);
    mine_.Name = "f";
    // Held until a test releases it or the engine ends, so operations through mine_ are refused
    // from the start.
    LockFileBlock(other_);
    ASSERT_TRUE(DbOk) << DbError;
  }
  void TearDown() override {
    LockWaitMs = savedWait_;
    EngineSession::TearDown();
  }
  int32_t savedWait_ = 0;
  FileBlock* other_ = nullptr;
  DbFile mine_;
  ScriptedDesk desk_;
};

TEST_F(GlueNet, FiftySilentWaitsThenTheQuestion) {
  desk_.answers = {platform::IDNO};
  int32_t ref = 0;
  const uint32_t start = desk_.now;
  AddRecordLocked(mine_, ref, Record("x").data());
  EXPECT_FALSE(DbOk);
  EXPECT_EQ(DbErrorClass(), 2);
  // Fifty refused attempts with a wait of 500 ms after each make 25000 ms before the box appears.
  EXPECT_EQ(desk_.now - start, 50u * 500u);
  ASSERT_EQ(desk_.boxes.size(), 1u);
  EXPECT_EQ(desk_.boxes[0].caption, "File-Lock");
  EXPECT_EQ(desk_.boxes[0].text, "File is locked. Shall I keep on trying?");
  EXPECT_EQ(desk_.boxes[0].style, 0x24u);

  // The count runs over the whole program: the next conflict asks at once.
  desk_.answers = {platform::IDNO};
  const uint32_t again = desk_.now;
  AddRecordLocked(mine_, ref, Record("x").data());
  // No does not reset the count, so one more wait of 500 ms is enough to bring the question back.
  EXPECT_EQ(desk_.now - again, 500u);
  EXPECT_EQ(desk_.Questions(), 2);
}

TEST_F(GlueNet, YesStartsANewSeriesOfFifty) {
  desk_.answers = {platform::IDYES, platform::IDNO};
  int32_t ref = 0;
  const uint32_t start = desk_.now;
  PutRecordLocked(mine_, 1, Record("x").data());
  EXPECT_FALSE(DbOk);
  // Yes sets the count back, so fifty more waits pass before the second question: 50000 ms
  // altogether.
  EXPECT_EQ(desk_.now - start, 100u * 500u);
  EXPECT_EQ(desk_.Questions(), 2);
  (void)ref;
}

TEST_F(GlueNet, TheOperationGoesThroughOnceTheOtherStationLetsGo) {
  desk_.answers = {platform::IDYES};
  // The other station lets go while the question is on the screen, so the attempt after Yes finds
  // the file free.
  desk_.onBox = [this] { UnlockFileBlock(other_); };
  int32_t ref = 0;
  AddRecordLocked(mine_, ref, Record("x").data());
  EXPECT_TRUE(DbOk) << DbError;
  EXPECT_GT(ref, 0);
  EXPECT_FALSE(FileBlockLocked(mine_.Block)) << "the lock is released after the write";
  EXPECT_EQ(LockRetryCount, 0);
}

TEST_F(GlueNet, ReadsRetryTooButOtherErrorsAreNot) {
  desk_.answers = {platform::IDNO};
  int32_t ref = 0;
  // Even a search in an empty index needs access to the file, so the foreign lock is met before
  // the missing key can be noticed.
  FindKeyRetry(mine_, 1, ref, "NOBODY");
  EXPECT_EQ(DbErrorClass(), 2);
  EXPECT_EQ(desk_.Questions(), 1);
  UnlockFileBlock(other_);
  const uint32_t start = desk_.now;
  FindKeyRetry(mine_, 1, ref, "NOBODY");
  EXPECT_EQ(DbError, 10200);
  // 10200 is of class 1 and a lock conflict of class 2; the retry loop applies to the latter.
  EXPECT_EQ(desk_.now, start) << "not found is not waited on";
}

}  // namespace
}  // namespace enginetest
