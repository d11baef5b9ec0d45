/*
 * Coordinates stations that share one file, through region locks on its DIA file and a table of
 * change marks in it. A lock call obtains its region, then ReadLockProc reads the station's own
 * entry and RefreshChanged re-reads the headers marked there. When a write lock ends,
 * WriteBackShared writes what is still to be written and adds the marks to the other entries
 * before the region is freed. Region locks go through gDriver, which SelectNetDriver replaces, and
 * NetInfo records which locks the station holds.
 */
#include "engine/network.h"

#include <algorithm>
#include <cstring>
#include <random>

#include "engine/dbcodes.h"
#include "engine/error_state.h"
#include "engine/errors.h"
#include "engine/heap.h"
#include "engine/journal.h"
#include "engine/le.h"
#include "engine/netlock.h"
#include "engine/pagepool.h"

namespace engine {

namespace {

constexpr int64_t kTableMarkOffset = 1;
constexpr int64_t kEntriesOffset = 3;
constexpr int32_t kWholeReadLimit = 512;
constexpr int32_t kTablePieceBytes = 513;
constexpr uint16_t kNetLockFailed = 255;  // the shell's "not locked"

bool NoNetLock(int, int64_t, int64_t, int32_t, int32_t) { return true; }
bool NoNetUnlock(int, int64_t, int64_t) { return true; }
bool NoNetExit() {
  CritDriverHandler = false;
  return true;
}

bool StationLock(int fd, int64_t offset, int64_t length, int32_t timeoutMs, int32_t stepMs) {
  bool locked = LockRange(fd, offset, length, timeoutMs, stepMs);
  if (!locked && FirstDosError == 0) FirstDosError = kNetLockFailed;
  return locked;
}
bool StationUnlock(int fd, int64_t offset, int64_t length) {
  return UnlockRange(fd, offset, length);
}

NetDriver gDriver = {0, NoNetLock, NoNetUnlock, NoNetExit};

int Dia(const FileBlock& fb) { return fb.DiaFile.handle; }
NetInfo& Net(FileBlock& fb) { return *fb.Net; }
int32_t Stations() { return gDriver.stations; }
// Entry 0 starts at byte 3, behind the two-byte mark at bytes 1 and 2. With entries of 2 bytes,
// slot 5 starts at 3 + 5 * 2 = 13.
int64_t EntryOffset(const FileBlock& fb, int slot) {
  return kEntriesOffset + static_cast<int64_t>(slot) * fb.Net->EntrySize;
}

std::minstd_rand& Random() {
  static std::minstd_rand gen(static_cast<unsigned>(DosTimeMs()) ^
                              static_cast<unsigned>(OfdLockServices().clockMs()));
  return gen;
}

}  // namespace

bool SelectNetDriver(int mode) {
  if (mode == 0) {
    gDriver = {0, NoNetLock, NoNetUnlock, NoNetExit};
  } else if (mode == 1) {
    gDriver = {kNetwareStations, StationLock, StationUnlock, NoNetExit};
  } else {
    return false;
  }
  CritDriverHandler = true;
  return true;
}

NetDriver& Driver() { return gDriver; }

int64_t NetInfoCost() { return static_cast<int64_t>(sizeof(NetInfo)); }

// --- Regions ---------------------------------------------------------------

bool LockAllEntries(FileBlock& fb) {
  // With the default settings this waits up to 4 * 768 = 3072 ms and tries every 64 ms.
  return gDriver.regionLock(Dia(fb), kEntriesOffset, Net(fb).RegionLength, LockTries * LockWaitMs,
                            LockStepMs);
}

bool UnlockAllEntries(FileBlock& fb) {
  return gDriver.regionUnlock(Dia(fb), kEntriesOffset, Net(fb).RegionLength);
}

void LockOwnEntry(FileBlock& fb) {
  if (!gDriver.regionLock(Dia(fb), EntryOffset(fb, Net(fb).Slot), Net(fb).EntrySize, LockWaitMs,
                          LockStepMs)) {
    SetDbError(err::AccessDenied);
  }
}

bool UnlockOwnEntry(FileBlock& fb) {
  return gDriver.regionUnlock(Dia(fb), EntryOffset(fb, Net(fb).Slot), Net(fb).EntrySize);
}

// Locks the entries on both sides of the station's own, which ReadLockProc already holds. With 50
// stations, 2-byte entries and slot 3 these are bytes 3 to 8 and 11 to 104. Neither part waits:
// two stations that each hold their own entry would otherwise wait for one another.
bool LockOtherEntries(FileBlock& fb) {
  const int slot = Net(fb).Slot;
  if (slot > 0 &&
      !gDriver.regionLock(Dia(fb), kEntriesOffset, EntryOffset(fb, slot) - kEntriesOffset, 0, 0)) {
    return false;
  }
  if (slot < Stations()) {
    int64_t from = EntryOffset(fb, slot + 1);
    if (!gDriver.regionLock(Dia(fb), from, EntryOffset(fb, Stations() + 1) - from, 0, 0)) {
      if (slot > 0)
        gDriver.regionUnlock(Dia(fb), kEntriesOffset, EntryOffset(fb, slot) - kEntriesOffset);
      return false;
    }
  }
  return true;
}

bool UnlockOtherEntries(FileBlock& fb) {
  const int slot = Net(fb).Slot;
  bool ok = true;
  if (slot > 0)
    ok = gDriver.regionUnlock(Dia(fb), kEntriesOffset, EntryOffset(fb, slot) - kEntriesOffset);
  if (slot < Stations()) {
    int64_t from = EntryOffset(fb, slot + 1);
    // The unlock stands before ok so that it runs even when the first one failed.
    ok = gDriver.regionUnlock(Dia(fb), from, EntryOffset(fb, Stations() + 1) - from) && ok;
  }
  return ok;
}

bool LockStationEntries(FileBlock& fb) {
  const int64_t d = Net(fb).EntrySize;
  return gDriver.regionLock(Dia(fb), kEntriesOffset + d, d * Stations(), 0, 0);
}

bool UnlockStationEntries(FileBlock& fb) {
  const int64_t d = Net(fb).EntrySize;
  return gDriver.regionUnlock(Dia(fb), kEntriesOffset + d, d * Stations());
}

bool LockOpenGate(const FileRec& dia) {
  return gDriver.regionLock(dia.handle, kOpenGateOffset, 1, LockTries * LockWaitMs, LockStepMs);
}

bool UnlockOpenGate(const FileRec& dia) {
  return gDriver.regionUnlock(dia.handle, kOpenGateOffset, 1);
}

// A slot belongs to the station that holds the lock on its one byte. The search starts at a random
// slot and goes down, wrapping from 1 to n, and tries no slot twice: with n = 50 and start 2 it
// tries 2, 1, 50, 49 and so on to 3.
void AllocStationSlot(FileBlock& fb) {
  const int32_t n = Stations();
  if (n == 0) return SetDbError(code::NoStationSlot);
  const int32_t start = static_cast<int32_t>(Random()() % static_cast<unsigned>(n)) + 1;
  int32_t s = start;
  do {
    if (gDriver.regionLock(Dia(fb), StationSlotLockOffset(s), 1, 0, 0)) {
      Net(fb).Slot = static_cast<uint16_t>(s);
      return;
    }
    s = s == 1 ? n : s - 1;
  } while (s != start);
  SetDbError(code::NoStationSlot);
}

void ReleaseStationSlot(FileBlock& fb) {
  NetInfo& ni = Net(fb);
  if (ni.Slot == 0) return;
  if (!gDriver.regionUnlock(Dia(fb), StationSlotLockOffset(ni.Slot), 1))
    return SetDbError(code::EntryUnlockFailed);
  ni.Slot = 0;
}

// --- Station table -----------------------------------------------------------

bool MaskBit(const ChangedMask& mask, int bit) { return (mask.bytes[bit / 8] >> (bit % 8)) & 1; }

// Bits run from the low end of each byte: bit 10 is the value 4 in bytes[1].
void SetMaskBit(ChangedMask& mask, int bit) {
  mask.bytes[bit / 8] = static_cast<uint8_t>(mask.bytes[bit / 8] | (1 << (bit % 8)));
}

ChangedMask AllBits() {
  ChangedMask m;
  std::memset(m.bytes, 0xFF, sizeof m.bytes);
  return m;
}

bool AllChanged(const FileBlock& fb, const ChangedMask& mask) {
  for (int i = 0; i <= fb.NumKeys; ++i)
    if (!MaskBit(mask, i)) return false;
  return true;
}

// Fills mask only when the table mark is present. If the second read fails, valid is already true,
// so callers must check DbOk as well.
void ReadOwnEntry(FileBlock& fb, ChangedMask* mask, bool* valid, bool whole) {
  NetInfo& ni = Net(fb);
  const int64_t own = EntryOffset(fb, ni.Slot);
  *valid = false;
  uint8_t buf[kWholeReadLimit];
  // buf starts at file offset 0, so one read brings mark and entry, and own serves as the index.
  // For 50 stations and 3-byte entries the last entry ends at 3 + 51 * 3 = 156, within the limit.
  if (whole && own + ni.EntrySize <= kWholeReadLimit) {
    ReadAt(fb.DiaFile, 0, own + ni.EntrySize, buf);
    if (!DbOk) return;
    *valid = GetU16(buf + kTableMarkOffset) == kTagEnd;
    if (*valid) std::memcpy(mask->bytes, buf + own, ni.EntrySize);
    return;
  }
  ReadAt(fb.DiaFile, 0, 3, buf);
  if (!DbOk) return;
  *valid = GetU16(buf + kTableMarkOffset) == kTagEnd;
  if (*valid) ReadAt(fb.DiaFile, own, ni.EntrySize, mask->bytes);
}

void ClearOwnEntry(FileBlock& fb) {
  const uint8_t zeros[sizeof(ChangedMask::bytes)] = {};
  WriteAt(fb.DiaFile, EntryOffset(fb, Net(fb).Slot), Net(fb).EntrySize, zeros);
}

void WriteStationTable(FileBlock& fb, const ChangedMask& mask) {
  NetInfo& ni = Net(fb);
  const int d = ni.EntrySize;
  const int perPiece = kTablePieceBytes / d;
  const int entries = Stations() + 1;
  const bool all = AllChanged(fb, mask);
  uint8_t buf[2 + kTablePieceBytes];
  for (int first = 0; first < entries; first += perPiece) {
    const int count = std::min(perPiece, entries - first);
    const int64_t bytes = static_cast<int64_t>(count) * d;
    uint8_t* piece = buf + 2;
    std::memset(piece, 0, static_cast<size_t>(bytes));
    // Old marks must survive, since a station may not have locked the file since an earlier
    // change. With two keys, an entry 0x09 (header 0 and the general bit 3) and a mask 0x0A
    // (header 1 and bit 3) give 0x0B. When every header is marked, old entries add nothing and the
    // read is left out.
    if (!all) {
      ReadAt(fb.DiaFile, EntryOffset(fb, first), bytes, piece);
      if (!DbOk) return;
    }
    for (int e = 0; e < count; ++e) {
      const int station = first + e;
      uint8_t* entry = piece + e * d;
      if (station == 0) continue;  // belongs to no station: kept as it is
      for (int b = 0; b < d; ++b)
        entry[b] = station == ni.Slot ? 0 : static_cast<uint8_t>(entry[b] | mask.bytes[b]);
    }
    // The two bytes kept free before piece take the mark, so that it goes out in one write with
    // the first entries.
    if (first == 0) {
      PutU16(buf, kTagEnd);
      WriteAt(fb.DiaFile, kTableMarkOffset, bytes + 2, buf);
    } else {
      WriteAt(fb.DiaFile, EntryOffset(fb, first), bytes, piece);
    }
    if (!DbOk) return;
  }
}

ChangedMask BuildChangedMask(FileBlock& fb) {
  NetInfo& ni = Net(fb);
  if (ni.TablePending) {
    ni.TablePending = 0;
    return AllBits();
  }
  ChangedMask m;
  if (!fb.Modified) return m;
  SetMaskBit(m, fb.NumKeys + 1);
  for (int i = 0; i <= fb.NumKeys; ++i) {
    // FlushIndex turns HeaderDirty into NetChanged when it writes a header, so either flag counts
    // as a change.
    const KeyInfo& ki = fb.Keys[static_cast<size_t>(i)];
    if (ki.HeaderDirty || ki.NetChanged) SetMaskBit(m, i);
  }
  return m;
}

void RefreshChanged(FileBlock& fb, const ChangedMask& mask) {
  NetInfo& ni = Net(fb);
  if (!MaskBit(mask, fb.NumKeys + 1)) return;
  // The marks are erased before the headers are read, so a failure from here on sets RefreshAll to
  // make up for them. A read-only station leaves its entry alone and finds the same marks again at
  // its next lock.
  if (!fb.ReadOnly) {
    ClearOwnEntry(fb);
    if (!DbOk) {
      ni.RefreshAll = 1;
      return;
    }
  }
  // ReadHeader can overwrite fb.NumKeys, so the loop and the check below use the value from
  // before.
  const uint8_t numKeys = fb.NumKeys;
  for (int i = 0; i <= numKeys; ++i) {
    if (!MaskBit(mask, i)) continue;
    KeyInfo& ki = fb.Keys[static_cast<size_t>(i)];
    const int32_t unitSize = ki.UnitSize;
    ReadHeader(fb, i, nullptr);
    // Another station cannot change the shape of the file: a header that says
    // otherwise, or that does not hold together in the file, is damage.
    if (DbOk && (fb.NumKeys != numKeys || ki.UnitSize != unitSize)) {
      fb.NumKeys = numKeys;
      ki.UnitSize = unitSize;
      SetDbError(err::Inconsistent);
    }
    if (DbOk) {
      const int64_t units = UnitsInFile(fb, i);
      if (DbOk && !HeaderSound(ki, i, units)) SetDbError(err::Inconsistent);
    }
    if (!DbOk) {
      ni.RefreshAll = 1;
      return;
    }
    // Cached pages and the position of this key may be stale now. HighestGroup must keep up with
    // Allocated because FetchPage rejects page numbers above it.
    if (i > 0) {
      ki.PositionValid = 0;
      fb.HighestGroup = std::max(fb.HighestGroup, ki.Allocated);
      DropKeyPages(fb, i);
    }
  }
}

// --- Locks -------------------------------------------------------------------

void ReadLockProc(FileBlock& fb, bool forWrite) {
  NetInfo& ni = Net(fb);
  ChangedMask mask;
  bool valid = false;
  auto fail = [&] {
    if (!forWrite) {
      Quietly([&] {
        UnlockOwnEntry(fb);
        UnlockOtherEntries(fb);
      });
    }
    if (DbOk) SetDbError(err::AccessDenied);
  };
  // A write lock already covers the own entry, and LockFileBlockBody releases it on failure; a
  // read lock is taken here, so fail releases it here.
  if (forWrite) {
    ReadOwnEntry(fb, &mask, &valid, true);
  } else {
    LockOwnEntry(fb);
    if (!DbOk) return fail();
    ReadOwnEntry(fb, &mask, &valid, false);
  }
  if (DbOk && valid) {
    if (ni.RefreshAll) {
      mask = AllBits();
      ni.RefreshAll = 0;
    }
    RefreshChanged(fb, mask);
    if (!DbOk) return fail();
    return;
  }
  // No valid table: whatever the DIA file holds is replayed and a table made.
  ResetDbError();
  if (!forWrite && !LockOtherEntries(fb)) {
    SetDbError(code::LockFailed);
    return fail();
  }
  ReplayJournalFile(fb);
  if (DbOk) RefreshChanged(fb, AllBits());
  if (DbOk) {
    // In save mode the table can wait for the end of the write lock, where WriteBackShared writes
    // it with every header marked.
    if (forWrite && fb.SaveMode)
      ni.TablePending = 1;
    else
      WriteStationTable(fb, AllBits());
  }
  if (!DbOk) return fail();
  if (!forWrite) UnlockOtherEntries(fb);
}

void WriteBackShared(FileBlock& fb) {
  NetInfo& ni = Net(fb);
  ChangedMask mask;
  // The journal of a change whose undo failed stays in place of the table, so
  // that the next lock of any station replays it.
  if (fb.UndoPending) return;
  if (fb.SaveMode) {
    ni.TablePending = 0;
    mask = AllBits();
  } else {
    if (!fb.Modified) return;
    mask = BuildChangedMask(fb);
    // The table is written last: if a flush or a header write fails, the other stations are not
    // told of changes that never reached the file.
    FlushIndex(fb, false);
    if (!DbOk) return;
    KeyInfo& data = fb.Keys[0];
    // An unchanged data header needs only its byte 20, the mark that LockFileBlockBody tests: 1
    // after a failed change, else 0.
    if (!data.HeaderDirty && !data.NetChanged) {
      const uint8_t openForWrite = fb.ChangeFailed ? 1 : 0;
      WriteAt(fb.DataFile, 20, 1, &openForWrite);
    } else {
      WriteHeader(fb, 0, 0);
    }
    if (!DbOk) return;
  }
  fb.Keys[0].HeaderDirty = 0;
  WriteStationTable(fb, mask);
}

namespace {

// The end of a write lock: the changes go back and the entries are released
// whether or not the write-back succeeded, so that a failing disk never leaves
// the other stations shut out. A write-back that failed leaves OpenForWrite set,
// which the next write lock of any station reports.
void EndWriteLock(FileBlock& fb) {
  NetInfo& ni = Net(fb);
  if (!fb.ReadOnly) WriteBackShared(fb);
  // The outcome of the write-back is set aside and restored after the unlock; a failed unlock is
  // reported only when the write-back went well.
  ErrorState writeBack = SaveErrorState();
  bool released = UnlockAllEntries(fb);
  ni.Locked = 0;
  if (!LocalMode) fb.Modified = 0;
  RestoreErrorState(writeBack);
  if (DbOk && !released) SetDbError(code::UnlockFailed);
}

}  // namespace

void ReadLockFileBlockBody(FileBlock& fb) {
  if (!fb.Net) return;
  NetInfo& ni = Net(fb);
  if (ni.NoLock || ni.ReadLocked) return;
  // The write lock is given up completely before the read lock is taken, so another station may
  // write in between; ReadLockProc then finds its marks.
  if (ni.Locked) {
    EndWriteLock(fb);
    if (!DbOk) return;
  }
  ReadLockProc(fb, false);
  if (DbOk)
    ni.ReadLocked = 1;
  else if (DbError == err::AccessDenied)
    SetDbError(code::ReadLockFailed);
}

void LockFileBlockBody(FileBlock& fb) {
  if (!fb.Net) return;
  NetInfo& ni = Net(fb);
  if (ni.NoLock || ni.Locked) return;
  // The own entry is freed first: two readers that kept theirs while waiting for all entries would
  // block each other until the timeout. Another station can write in the gap, which ReadLockProc
  // picks up. If the full lock then fails, the read lock is gone as well.
  if (ni.ReadLocked) {
    if (!UnlockOwnEntry(fb)) return SetDbError(code::UnlockFailed);
    ni.ReadLocked = 0;
  }
  if (!LockAllEntries(fb)) return SetDbError(code::LockFailed);
  auto release = [&] { Quietly([&] { UnlockAllEntries(fb); }); };
  ReadLockProc(fb, true);
  if (!DbOk) return release();
  // A writer that died in the middle of a change left its mark in the data file
  // and nothing in the table: the file must be reorganised, not written over.
  uint8_t openForWrite = 0;
  ReadAt(fb.DataFile, 20, 1, &openForWrite);
  if (DbOk && openForWrite == 1) SetDbError(err::NeedsReorganise);
  if (!DbOk) return release();
  if (fb.SaveMode) {
    EndJournal(fb);
    if (!DbOk) return release();
  }
  // Set only after the checks have passed, so a failed call leaves Locked at 0. Clearing
  // NetChanged below limits the next mask to changes made under this lock.
  ni.Locked = 1;
  for (KeyInfo& ki : fb.Keys) ki.NetChanged = 0;
}

void UnlockFileBlockBody(FileBlock& fb) {
  if (!fb.Net) return;
  NetInfo& ni = Net(fb);
  if (ni.NoLock) return;
  if (ni.Locked) return EndWriteLock(fb);
  if (ni.ReadLocked) {
    if (!UnlockOwnEntry(fb)) return SetDbError(code::UnlockFailed);
    ni.ReadLocked = 0;
  }
}

// --- Record locks ------------------------------------------------------------

bool FindRecordLock(const FileBlock& fb, int32_t ref) {
  if (!fb.Net) return false;
  const std::vector<int32_t>& list = fb.Net->RecordLocks;
  return std::find(list.begin(), list.end(), ref) != list.end();
}

void RemoveRecordLock(FileBlock& fb, int32_t ref) {
  std::vector<int32_t>& list = Net(fb).RecordLocks;
  auto it = std::find(list.begin(), list.end(), ref);
  if (it == list.end()) return;
  *it = list.back();
  list.pop_back();
}

// The ref leaves the list before the region is unlocked and stays out even if that fails. The lock
// covers 4 bytes at the start of the record: ref 10 with records of 100 bytes gives offset 1000.
void UnlockRecord(FileBlock& fb, int32_t ref) {
  if (!FindRecordLock(fb, ref)) return;
  RemoveRecordLock(fb, ref);
  const int64_t at = static_cast<int64_t>(ref) * fb.Keys[0].UnitSize;
  if (!gDriver.regionUnlock(fb.DataFile.handle, at, 4)) SetDbError(code::RecordUnlockFailed);
}

// The loop ends because each call removes the front element; an error stops it early and leaves
// the rest in the list.
void UnlockAllRecords(FileBlock& fb) {
  while (DbOk && !Net(fb).RecordLocks.empty()) UnlockRecord(fb, Net(fb).RecordLocks.front());
}

}  // namespace engine
