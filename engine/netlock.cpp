/*
 * Takes, tests and releases byte-range locks through a replaceable table of functions, gLocks. A
 * failed lock call leaves its errno in gLastErrno, where LockRange reads it to decide whether
 * another try makes sense. Success does not reset that value, so it means something only right
 * after a failure.
 */
#include "engine/netlock.h"

#include <fcntl.h>
#include <time.h>

#include <cerrno>

namespace engine {

namespace {

int gLastErrno = 0;

flock Range(short type, int64_t start, int64_t length) {
  flock fl{};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(start);
  fl.l_len = static_cast<off_t>(length);
  fl.l_pid = 0;  // required by OFD locks
  return fl;
}

int OfdSetLock(int fd, short type, int64_t start, int64_t length) {
  flock fl = Range(type, start, length);
  // A signal can interrupt the call before the lock is decided, so EINTR repeats it; a conflict
  // comes back at once as a negative errno.
  for (;;) {
    if (::fcntl(fd, F_OFD_SETLK, &fl) == 0) return 0;
    if (errno != EINTR) return -errno;
  }
}

int OfdTestLock(int fd, short type, int64_t start, int64_t length) {
  flock fl = Range(type, start, length);
  if (::fcntl(fd, F_OFD_GETLK, &fl) < 0) return -errno;
  // F_OFD_GETLK writes its answer into fl: the conflicting lock, or F_UNLCK as the type when the
  // range is free.
  return fl.l_type;
}

int OfdAccessMode(int fd) {
  int flags = ::fcntl(fd, F_GETFL);
  return flags < 0 ? -errno : (flags & O_ACCMODE);
}

int64_t MonotonicMs() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void SleepMs(int32_t ms) {
  if (ms <= 0) return;
  timespec ts{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
  // nanosleep stores the time still to go in ts, so an interrupted sleep resumes with the rest.
  while (::nanosleep(&ts, &ts) < 0 && errno == EINTR) {
  }
}

const LockServices kOfd = {OfdSetLock, OfdTestLock, OfdAccessMode, MonotonicMs, SleepMs};
LockServices gLocks = kOfd;

// Exclusive where the descriptor allows it.
short LockTypeFor(int fd) {
  // A failed query is negative, not O_RDONLY, so it selects F_WRLCK and leaves the error to the
  // lock call that follows.
  int mode = gLocks.accessMode(fd);
  return mode == O_RDONLY ? F_RDLCK : F_WRLCK;
}

bool Take(int fd, short type, int64_t start, int64_t length) {
  int r = gLocks.setLock(fd, type, start, length);
  if (r == 0) return true;
  gLastErrno = -r;
  return false;
}

// True when another open file description holds a lock that keeps out `type`.
bool HeldByOther(int fd, short type, int64_t start, int64_t length) {
  int r = gLocks.testLock(fd, type, start, length);
  if (r < 0) {
    gLastErrno = -r;
    return true;  // unknown counts as taken
  }
  return r != F_UNLCK;
}

}  // namespace

LockServices& LockHooks() { return gLocks; }
const LockServices& OfdLockServices() { return kOfd; }
void BindLockHooks() { gLocks = kOfd; }
int LastLockErrno() { return gLastErrno; }

bool TryLockRange(int fd, int64_t start, int64_t length) {
  short type = LockTypeFor(fd);
  if (!Take(fd, type, start, length)) return false;
  // A shared lock admits other shared holders: look for one and give way.
  if (type == F_RDLCK && HeldByOther(fd, F_WRLCK, start, length)) {
    gLocks.setLock(fd, F_UNLCK, start, length);
    gLastErrno = EAGAIN;
    return false;
  }
  return true;
}

bool LockRange(int fd, int64_t start, int64_t length, int32_t timeoutMs, int32_t stepMs) {
  if (TryLockRange(fd, start, length)) return true;
  // Only a conflict can clear up by waiting; other errors end the call at once.
  if (timeoutMs <= 0 || gLastErrno != EAGAIN) return false;
  const int64_t end = gLocks.clockMs() + timeoutMs;
  for (;;) {
    int64_t now = gLocks.clockMs();
    if (now >= end) return false;
    // The last sleep is cut to the time left: with a step of 64 and 20 ms to go it sleeps 20, then
    // tries once more.
    gLocks.sleepMs(static_cast<int32_t>(stepMs < end - now ? stepMs : end - now));
    if (TryLockRange(fd, start, length)) return true;
    if (gLastErrno != EAGAIN) return false;
  }
}

bool UnlockRange(int fd, int64_t start, int64_t length) { return Take(fd, F_UNLCK, start, length); }

bool RangeFree(int fd, int64_t start, int64_t length) {
  return !HeldByOther(fd, F_WRLCK, start, length);
}

bool TakeShareLock(int fd, bool denyNone) {
  if (denyNone) {
    if (!Take(fd, F_RDLCK, kDenyNoneSentinel, 1)) return false;
    if (HeldByOther(fd, F_WRLCK, kCompatSentinel, 1)) {
      UnlockRange(fd, kDenyNoneSentinel, 1);
      gLastErrno = EAGAIN;
      return false;
    }
    return true;
  }
  if (!Take(fd, LockTypeFor(fd), kCompatSentinel, 1)) return false;
  // Two bytes are tested because kCompatSentinel directly follows kDenyNoneSentinel. The second
  // finds another read-only compatibility open, whose shared lock did not stop Take; this
  // descriptor's own lock is not reported.
  if (HeldByOther(fd, F_WRLCK, kDenyNoneSentinel, 2)) {
    UnlockRange(fd, kCompatSentinel, 1);
    gLastErrno = EAGAIN;
    return false;
  }
  return true;
}

}  // namespace engine
