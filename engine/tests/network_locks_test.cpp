/*
 * Checks exclusive byte-range locks and open-sharing locks on a scratch file, between separate
 * opens in one process and between a parent and a forked child. Each test takes a lock through one
 * open and probes it through another. The lock hooks are shared by the whole process, so they are
 * bound before each test and again after the test that swaps in a fake clock.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/netlock.h"

namespace engine {
namespace {

class LockFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name into this buffer, so it must be a writable array.
    char tmpl[] = "/tmp/vz_netlock_XXXXXX";
    dir_ = ::mkdtemp(tmpl);
    path_ = dir_ + "/F.DIA";
    int fd = ::open(path_.c_str(), O_RDWR | O_CREAT, 0666);
    ::close(fd);
    BindLockHooks();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  int Open(int flags = O_RDWR) { return ::open(path_.c_str(), flags); }

  std::string dir_, path_;
};

TEST_F(LockFile, TwoOpensInOneProcessConflictLikeTwoStations) {
  int a = Open(), b = Open();
  // Start 3 with length 10 covers bytes 3 to 12, so byte 5 conflicts and byte 13 does not.
  EXPECT_TRUE(TryLockRange(a, 3, 10));
  EXPECT_FALSE(TryLockRange(b, 5, 1));
  EXPECT_EQ(LastLockErrno(), EAGAIN);
  EXPECT_TRUE(TryLockRange(b, 13, 1));  // the next byte is free
  EXPECT_TRUE(UnlockRange(a, 3, 10));
  EXPECT_TRUE(TryLockRange(b, 5, 1));
  ::close(a);
  ::close(b);
}

TEST_F(LockFile, ClosingAnotherDescriptorKeepsTheLock) {
  int a = Open(), b = Open();
  ASSERT_TRUE(TryLockRange(a, 100, 4));
  // Classic POSIX record locks would be lost here: closing any descriptor of the file drops the
  // locks the process holds on it.
  int other = Open();  // a further open of the same file by the same process
  ::close(other);
  int dup = ::dup(a);
  ::close(dup);  // a duplicate shares the description: the lock stays
  EXPECT_FALSE(TryLockRange(b, 100, 4));
  ::close(a);  // the last descriptor of the description goes: the lock goes
  EXPECT_TRUE(TryLockRange(b, 100, 4));
  ::close(b);
}

TEST_F(LockFile, ReadOnlyOpensLockExclusivelyToo) {
  int r1 = Open(O_RDONLY), r2 = Open(O_RDONLY), w = Open();
  // fcntl refuses a write lock on a read-only descriptor, and plain read locks on one byte do not
  // exclude each other, so r1 against r2 is the hard case.
  EXPECT_TRUE(TryLockRange(r1, 3, 1));
  EXPECT_FALSE(TryLockRange(r2, 3, 1));
  EXPECT_FALSE(TryLockRange(w, 3, 1));
  EXPECT_FALSE(RangeFree(w, 0, 10));
  EXPECT_TRUE(RangeFree(w, 4, 10));
  EXPECT_TRUE(TryLockRange(r2, 4, 1));
  EXPECT_FALSE(TryLockRange(w, 4, 1));
  ::close(r1);
  ::close(r2);
  ::close(w);
}

// A clock that moves only when the lock waits: the tries are counted.
int64_t gFakeNow = 0;
int gTries = 0;
int64_t FakeClock() { return gFakeNow; }
void FakeSleep(int32_t ms) { gFakeNow += ms; }
int CountingSetLock(int fd, short type, int64_t start, int64_t length) {
  if (type != F_UNLCK) ++gTries;
  return OfdLockServices().setLock(fd, type, start, length);
}

TEST_F(LockFile, WaitRetriesEveryStepUntilTheTimeout) {
  int a = Open(), b = Open();
  ASSERT_TRUE(TryLockRange(a, 3, 1));
  LockHooks().clockMs = FakeClock;
  LockHooks().sleepMs = FakeSleep;
  LockHooks().setLock = CountingSetLock;
  gFakeNow = 0;
  gTries = 0;
  // One try at 0 and one after each 64 ms sleep: 3072 / 64 = 48 sleeps, 49 tries.
  EXPECT_FALSE(LockRange(b, 3, 1, 3072, 64));
  EXPECT_EQ(gFakeNow, 3072);
  EXPECT_EQ(gTries, 1 + 3072 / 64);
  gTries = 0;
  EXPECT_FALSE(LockRange(b, 3, 1, 0, 64));  // no waiting: one try
  EXPECT_EQ(gTries, 1);
  BindLockHooks();
  ::close(a);
  ::close(b);
}

TEST_F(LockFile, SharingModes) {
  struct Case {
    bool firstDenyNone, firstReadOnly, secondDenyNone, secondReadOnly, secondAdmitted;
  };
  const Case cases[] = {
      {true, false, true, false, true},  // deny-none opens share
      {true, true, true, false, true},
      {true, false, false, false, false},  // a compatibility open is shut out
      {false, false, true, false, false},  // and shuts out every other open
      {false, false, false, false, false},
      {false, true, false, true, false},
      {false, true, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.firstDenyNone << c.firstReadOnly << c.secondDenyNone << c.secondReadOnly);
    int a = Open(c.firstReadOnly ? O_RDONLY : O_RDWR);
    int b = Open(c.secondReadOnly ? O_RDONLY : O_RDWR);
    ASSERT_TRUE(TakeShareLock(a, c.firstDenyNone));
    EXPECT_EQ(TakeShareLock(b, c.secondDenyNone), c.secondAdmitted);
    ::close(a);
    // A refused attempt must not spoil b for a later one; where b was admitted above, taking the
    // lock again must succeed too.
    EXPECT_TRUE(TakeShareLock(b, c.secondDenyNone));  // alone now
    ::close(b);
  }
}

// A second process waits for the lock; the holder lets go after a while.
TEST_F(LockFile, WaitSucceedsWhenAnotherProcessReleases) {
  int a = Open();
  ASSERT_TRUE(TryLockRange(a, 3, 51));
  int pipefd[2];
  ASSERT_EQ(::pipe(pipefd), 0);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(pipefd[0]);
    // The child needs its own open: the inherited a shares the parent's description and would not
    // conflict with its lock.
    int b = Open();
    char started = 's';
    (void)!::write(pipefd[1], &started, 1);
    bool got = LockRange(b, 10, 1, 3072, 64);
    ::_exit(got ? 0 : 1);
  }
  ::close(pipefd[1]);
  char c;
  ASSERT_EQ(::read(pipefd[0], &c, 1), 1);
  OfdLockServices().sleepMs(300);
  // Closing a would not release the range, because the child still holds an inherited copy of the
  // descriptor; an explicit unlock does.
  UnlockRange(a, 3, 51);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ::close(a);
  ::close(pipefd[0]);
}

// The kernel drops the locks of a process that dies.
TEST_F(LockFile, LocksOfAKilledProcessAreReleased) {
  int pipefd[2];
  ASSERT_EQ(::pipe(pipefd), 0);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(pipefd[0]);
    int b = Open();
    char ok = TryLockRange(b, 3, 51) ? 'y' : 'n';
    (void)!::write(pipefd[1], &ok, 1);
    ::pause();
    ::_exit(0);
  }
  ::close(pipefd[1]);
  char c = 0;
  // Blocks until the child has tried the lock, so the check below cannot run too early.
  ASSERT_EQ(::read(pipefd[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  int a = Open();
  EXPECT_FALSE(TryLockRange(a, 3, 51));
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  // waitpid has seen the child end, and with it its descriptors, so one try is enough.
  EXPECT_TRUE(TryLockRange(a, 3, 51));
  ::close(a);
  ::close(pipefd[0]);
}

}  // namespace
}  // namespace engine
