// Network mode: several stations use one fileblock at once, coordinated by
// byte-range locks on its DIA file and the station table in it (layout in
// format.h).
//
// - A station that holds the write lock (all station entries) keeps out every
//   other station; a read lock is the station's own entry, so readers never meet
//   each other and every reader keeps out a writer.
// - When a writer lets go it marks, in every other station's entry, the headers
//   it changed; each station re-reads exactly those headers, and drops its cached
//   pages of those keys, at its next lock.
// - Lock order: the open gate, then the entries. A station never waits for its
//   own entry while it holds them all.
// - A failed lock leaves no partial lock behind.
//
// The network driver selected at DbInit is either the single-use one (no
// stations, every lock succeeds at once) or the station driver, whose locks are
// the open-file-description locks of netlock.h on the file's descriptor.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/fileblock.h"

namespace engine {

struct NetDriver {
  int32_t stations = 0;  // N
  bool (*regionLock)(int fd, int64_t offset, int64_t length, int32_t timeoutMs,
                     int32_t stepMs) = nullptr;
  bool (*regionUnlock)(int fd, int64_t offset, int64_t length) = nullptr;
  bool (*driverExit)() = nullptr;
};

inline constexpr int32_t kNetwareStations = 50;

// Mode 0 the single-use driver, 1 the station driver; false for any other mode.
bool SelectNetDriver(int mode);
NetDriver& Driver();

inline int32_t LockTries = 4;
inline int32_t LockWaitMs = 768;
inline int32_t LockStepMs = 64;

// TRUE while NetMode is 0 (set by DbInit).
inline bool LocalMode = true;

// A change mask: a bit per header 0..NumKeys and bit NumKeys + 1 for "anything";
// laid out as a station entry (d bytes, d at most 3).
struct ChangedMask {
  uint8_t bytes[3] = {};
};

struct NetInfo {
  uint8_t Locked = 0;        // the write lock is held
  uint8_t ReadLocked = 0;    // a read lock is held
  uint8_t TempReadLock = 0;  // the call guard took a read lock for one call
  uint8_t NoLock = 0;        // opened without locking (read-only sharing)
  uint8_t RefreshAll = 0;    // the last refresh failed: re-read every header next time
  uint8_t TablePending = 0;  // the next unlock announces every header
  int32_t RegionLength = 0;  // d * (N + 1)
  uint16_t EntrySize = 0;    // d
  uint16_t Slot = 0;         // station slot 1..N, 0 when none is held
  std::vector<int32_t> RecordLocks;
};

// Memory a NetInfo is charged with.
int64_t NetInfoCost();

// Region operations on the DIA file.
bool LockAllEntries(FileBlock& fb);
bool UnlockAllEntries(FileBlock& fb);
void LockOwnEntry(FileBlock& fb);  // 10140 on failure
bool UnlockOwnEntry(FileBlock& fb);
bool LockOtherEntries(FileBlock& fb);
bool UnlockOtherEntries(FileBlock& fb);
// Locks stations 1..N's entries without waiting (an open's repair).
bool LockStationEntries(FileBlock& fb);
bool UnlockStationEntries(FileBlock& fb);
void AllocStationSlot(FileBlock& fb);    // 10306 when none is free
void ReleaseStationSlot(FileBlock& fb);  // 10341 on failure
bool LockOpenGate(const FileRec& dia);
bool UnlockOpenGate(const FileRec& dia);

// Station table.
void ReadOwnEntry(FileBlock& fb, ChangedMask* mask, bool* valid, bool whole);
void ClearOwnEntry(FileBlock& fb);
void WriteStationTable(FileBlock& fb, const ChangedMask& mask);
ChangedMask BuildChangedMask(FileBlock& fb);
ChangedMask AllBits();
bool AllChanged(const FileBlock& fb, const ChangedMask& mask);
bool MaskBit(const ChangedMask& mask, int bit);
void SetMaskBit(ChangedMask& mask, int bit);
void RefreshChanged(FileBlock& fb, const ChangedMask& mask);

// Locks.
void ReadLockProc(FileBlock& fb, bool forWrite);
void ReadLockFileBlockBody(FileBlock& fb);
void LockFileBlockBody(FileBlock& fb);
void UnlockFileBlockBody(FileBlock& fb);
void WriteBackShared(FileBlock& fb);

// Record locks (no operation of this system takes one; the list stays empty).
bool FindRecordLock(const FileBlock& fb, int32_t ref);
void RemoveRecordLock(FileBlock& fb, int32_t ref);
void UnlockRecord(FileBlock& fb, int32_t ref);
void UnlockAllRecords(FileBlock& fb);

}  // namespace engine
