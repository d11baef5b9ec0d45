// Two real processes on one folder, each a station of its own.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/btree.h"
#include "engine/network.h"
#include "engine/tests/interface_fixture.h"

namespace enginetest {
namespace {

using namespace engine;

class TwoProcesses : public EngineSession {
 protected:
  TwoProcesses() : EngineSession(1) {}

  void SetUp() override {
    EngineSession::SetUp();
    ASSERT_EQ(::pipe(toParent_), 0);
    ASSERT_EQ(::pipe(toChild_), 0);
  }
  void TearDown() override {
    for (int fd : {toParent_[0], toParent_[1], toChild_[0], toChild_[1]}) ::close(fd);
    EngineSession::TearDown();
  }

  static void Send(int fd, char c) { (void)!::write(fd, &c, 1); }
  static char Receive(int fd) {
    char c = 0;
    return ::read(fd, &c, 1) == 1 ? c : 0;
  }
  FileBlock* Station(const std::string& base) { return Open(base, false, false, true); }

  int toParent_[2] = {-1, -1};
  int toChild_[2] = {-1, -1};
};

TEST_F(TwoProcesses, AWaitSucceedsWhenTheOtherStationLetsGo) {
  FileBlock* a = Make("WAIT", {{6, false}}, false, true);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    FileBlock* b = nullptr;
    OpenFileBlock(b, Name("WAIT"), false, false, false, true);
    Send(toParent_[1], DbOk ? 'o' : 'x');
    if (Receive(toChild_[0]) != 'l') ::_exit(2);
    LockFileBlock(b);  // waits for the parent's write lock
    if (!DbOk) ::_exit(3);
    ::_exit(UsedRecords(b) == 1 && UsedKeys(b, 1) == 1 ? 0 : 4);
  }
  ASSERT_EQ(Receive(toParent_[0]), 'o');
  LockFileBlock(a);
  ASSERT_TRUE(DbOk);
  Send(toChild_[1], 'l');
  ::usleep(300 * 1000);  // the child is waiting now
  int32_t ref = 0;
  AddRecord(a, ref, Record("from the parent").data());
  AddKey(a, 1, ref, "PARENT");
  UnlockFileBlock(a);
  ASSERT_TRUE(DbOk);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(TwoProcesses, AStationKilledWhileHoldingTheWriteLock) {
  FileBlock* a = Make("KILL", {{6, false}}, false, true);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    FileBlock* b = nullptr;
    OpenFileBlock(b, Name("KILL"), false, false, false, true);
    LockFileBlock(b);
    int32_t ref = 0;
    AddRecord(b, ref, Record("never written back").data());
    AddKey(b, 1, ref, "LOST");
    Send(toParent_[1], DbOk ? 'y' : 'n');
    ::pause();
    ::_exit(0);
  }
  ASSERT_EQ(Receive(toParent_[0]), 'y');
  LockTries = 1;  // one short wait while the other station still lives
  LockWaitMs = 128;
  LockFileBlock(a);
  EXPECT_EQ(DbError, 10330);
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  LockFileBlock(a);  // the locks are gone with the station, its mark is not
  EXPECT_EQ(DbError, 10010);
  EXPECT_FALSE(FileBlockLocked(a));
  LockTries = 4;
  LockWaitMs = 768;
  // The next open sees the same mark.
  CloseFileBlock(a);
  FileBlock* again = nullptr;
  OpenFileBlock(again, Name("KILL"), false, false, false, true);
  EXPECT_EQ(DbError, 10010);
}

// In save mode a station cut off in the middle of a change leaves its journal in
// the DIA file instead of the table; the next station to lock replays it.
TEST_F(TwoProcesses, TheNextLockReplaysTheJournalOfACutOffStation) {
  FileBlock* a = Make("SAVED", {{6, false}}, true, true);
  LockFileBlock(a);
  for (int i = 0; i < 62; ++i)
    AddKey(a, 1, i + 1, std::string("K").append(std::to_string(100 + i)));
  UnlockFileBlock(a);
  ASSERT_TRUE(DbOk) << DbError;
  int crashes = 0;
  for (int cut = 1; cut <= 6; ++cut) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      FileBlock* b = nullptr;
      OpenFileBlock(b, Name("SAVED"), false, false, true, true);
      LockFileBlock(b);
      if (!DbOk) ::_exit(2);
      Faults& f = InstallFaults();
      f.killAfterWrites = cut;
      AddKey(b, 1, 999, "K999");  // splits the full root
      ::_exit(1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 2);
    if (WEXITSTATUS(status) == 1) break;
    ++crashes;
    LockFileBlock(a);
    ASSERT_TRUE(DbOk) << DbError << " cut " << cut;
    std::vector<TreeEntry> entries;
    EXPECT_EQ(CheckTree(*a, 1, &entries), "") << cut;
    EXPECT_EQ(entries.size(), 62u) << cut;
    EXPECT_EQ(a->Keys[1].KeysStored, 62) << cut;
    UnlockFileBlock(a);
    ASSERT_TRUE(DbOk) << DbError;
    EXPECT_EQ(ReadFile(Name("SAVED.DIA")).size(), 3u + 51u);  // a table again
  }
  EXPECT_GE(crashes, 3);
}

}  // namespace
}  // namespace enginetest
