// Byte-range locks between stations, on Linux open-file-description locks
// (fcntl F_OFD_SETLK). They belong to the open file description, not to the
// process: two opens of one file in the same process conflict exactly as two
// stations would, and closing one descriptor never drops the locks taken through
// another. Classic POSIX record locks have neither property and are never used.
//
// Every range lock is exclusive, as the physical-record locks of a network shell
// are. A descriptor opened read-only can only hold a shared lock: it takes one,
// looks for another holder and gives way when it finds one, so that of two racing
// stations at most one holds the range.
//
// DOS sharing modes are emulated on two sentinel bytes far beyond any region the
// engine locks: a deny-none open holds a shared lock on the first, a
// compatibility-mode open a lock on the second. Each takes its lock and then looks
// for the opens it must not meet (compatibility: any other open; deny-none: a
// compatibility open); finding one it lets go and fails, so that of two racing
// opens at most one succeeds.
#pragma once

#include <cstdint>

namespace engine {

// The services the locks go through; a test may put failing ones in place.
struct LockServices {
  // Sets or clears one lock: type F_RDLCK, F_WRLCK or F_UNLCK. 0 or -errno.
  int (*setLock)(int fd, short type, int64_t start, int64_t length);
  // The type of a lock that would keep out `type` on the range, F_UNLCK when none;
  // -errno on failure.
  int (*testLock)(int fd, short type, int64_t start, int64_t length);
  int (*accessMode)(int fd);  // O_RDONLY, O_WRONLY or O_RDWR; -errno on failure
  int64_t (*clockMs)();       // monotonic milliseconds
  void (*sleepMs)(int32_t ms);
};

LockServices& LockHooks();
const LockServices& OfdLockServices();
void BindLockHooks();

// One try, no waiting. False when another open file description holds a
// conflicting lock or the lock service failed (LastLockErrno tells which).
bool TryLockRange(int fd, int64_t start, int64_t length);
// Tries until the lock is taken or timeoutMs has passed, every stepMs; a timeout of
// 0 makes one try.
bool LockRange(int fd, int64_t start, int64_t length, int32_t timeoutMs, int32_t stepMs);
bool UnlockRange(int fd, int64_t start, int64_t length);
// True when no other open file description holds a lock on any byte of the range.
bool RangeFree(int fd, int64_t start, int64_t length);
// errno of the last failed lock call; EAGAIN for a conflict.
int LastLockErrno();

inline constexpr int64_t kDenyNoneSentinel = 0x7FFFFFFFFFFFFF00LL;
inline constexpr int64_t kCompatSentinel = kDenyNoneSentinel + 1;

// Takes the sharing lock of an open: deny-none shares with other deny-none opens,
// compatibility mode admits no other open. False on a conflict.
bool TakeShareLock(int fd, bool denyNone);

}  // namespace engine
