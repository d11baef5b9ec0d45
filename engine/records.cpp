#include "engine/records.h"

#include <cstring>

#include "engine/dbcodes.h"
#include "engine/error_state.h"
#include "engine/errors.h"
#include "engine/journal.h"
#include "engine/le.h"
#include "engine/network.h"

namespace engine {

namespace {

int32_t RecLen(const FileBlock& fb) { return fb.Keys[0].UnitSize; }
int64_t SlotPosition(const FileBlock& fb, int32_t ref) {
  return static_cast<int64_t>(ref) * RecLen(fb);
}

// In save mode the changed data header reaches the disk at once.
void DataHeaderThrough(FileBlock& fb) {
  if (!NetShared(fb)) return WriteDataHeaderAndCommit(fb);
  KeyInfo& data = fb.Keys[0];
  WriteHeader(fb, 0, 0);
  if (!DbOk) return;
  data.HeaderDirty = 0;
  data.NetChanged = 1;
}

void JournalDataHeader(FileBlock& fb, const uint8_t image[kHeaderImageSize], int32_t link) {
  JournalHeader(fb, 0, image, link);
  if (DbOk && !NetShared(fb)) CommitJournal(fb, false);
}

// A record number the operation may use; 10130 (or `error`) otherwise. Above
// Allocated is refused only where the header is known to be current.
bool UsableRef(const FileBlock& fb, int32_t ref, int16_t error) {
  if (ref >= 1 && (ref <= fb.Keys[0].Allocated || !HeadersCurrent(fb))) return true;
  SetDbError(error);
  return false;
}

}  // namespace

bool HeadersCurrent(const FileBlock& fb) {
  if (!NetShared(fb)) return true;
  return fb.Net->Locked || fb.Net->ReadLocked || fb.Net->TempReadLock;
}

bool SlotIsFree(FileBlock& fb, int32_t ref) {
  const KeyInfo& data = fb.Keys[0];
  uint8_t raw[4];
  ReadAt(fb.DataFile, SlotPosition(fb, ref), 4, raw);
  if (!DbOk) return false;
  const int32_t first = GetI32(raw);
  if (first == 0) return false;  // a live record by the convention of every record
  // A free slot begins with its chain link: -1 or a slot number. Anything else,
  // such as the mark and first bytes of a long record's continuation slot, is no
  // free slot, and no walk over the chain is needed to tell.
  if (first != kEndOfChain && (first < 1 || first > data.Allocated)) return false;
  int32_t n = data.FirstFree;
  for (int32_t seen = 0; n != kEndOfChain; ++seen) {
    if (n < 1 || n > data.Allocated || seen >= data.FreeCount) {
      SetDbError(err::Inconsistent);
      return false;
    }
    if (n == ref) return true;
    ReadAt(fb.DataFile, SlotPosition(fb, n), 4, raw);
    if (!DbOk) return false;
    n = GetI32(raw);
  }
  return false;
}

void AddRecordCore(FileBlock& fb, int32_t* ref, const void* src) {
  ChangeScope change(fb);
  MarkModified(fb);
  if (!DbOk) return;
  KeyInfo& data = fb.Keys[0];
  uint8_t image[kHeaderImageSize];
  if (fb.SaveMode) BuildHeaderImage(fb, 0, image);
  const int32_t oldFirst = data.FirstFree;
  AllocSlot(fb, ref, 0);
  if (!DbOk) return;
  const bool fromChain = TookFromChain(fb, 0);
  // Gives the slot back: to the front of the chain, its link as it was, or off
  // the end of the file.
  auto giveBack = [&] {
    if (!fromChain) {
      --data.Allocated;
      return;
    }
    // The failed write may have reached the slot's link: it is written again.
    Quietly([&] {
      uint8_t link[4];
      PutI32(link, data.FirstFree);
      WriteAt(fb.DataFile, SlotPosition(fb, *ref), 4, link);
    });
    data.FirstFree = oldFirst;
    ++data.FreeCount;
  };
  if (fb.SaveMode) {
    JournalDataHeader(fb, image, fromChain ? data.FirstFree : kNoFreeLink);
    if (!DbOk) return giveBack();
  }
  WriteAt(fb.DataFile, SlotPosition(fb, *ref), RecLen(fb), src);
  if (!DbOk) return giveBack();
  if (fb.SaveMode) DataHeaderThrough(fb);
}

void DeleteRecordCore(FileBlock& fb, int32_t ref) {
  if (ref < 1 || ref > fb.Keys[0].Allocated) return SetDbError(code::RecordNotDeletable);
  if (SlotIsFree(fb, ref)) return SetDbError(err::Inconsistent);
  if (!DbOk) return;
  ChangeScope change(fb);
  MarkModified(fb);
  if (!DbOk) return;
  if (fb.SaveMode) {
    // The chain link overwrites the record's first four bytes: the journal keeps
    // them, so that an undo gives the record back whole.
    uint8_t first[4];
    ReadAt(fb.DataFile, SlotPosition(fb, ref), 4, first);
    if (!DbOk) return;
    uint8_t image[kHeaderImageSize];
    BuildHeaderImage(fb, 0, image);
    uint8_t records[2 * kHeaderRecordSize];
    image[kImageNoteAt] = kNoteFreedSlot;
    PutI32(image + kImageNoteAt + 1, ref);
    BuildHeaderRecord(0, image, kNoFreeLink, records);
    image[kImageNoteAt] = kNoteSlotBytes;
    std::memcpy(image + kImageNoteAt + 1, first, 4);
    BuildHeaderRecord(0, image, kNoFreeLink, records + kHeaderRecordSize);
    JournalRecords(fb, records, sizeof records);
    if (DbOk && !NetShared(fb)) CommitJournal(fb, false);
    if (!DbOk) return;
  }
  FreeSlot(fb, ref, 0);
  if (DbOk && fb.SaveMode) DataHeaderThrough(fb);
}

void AddRecordBody(FileBlock& fb, int32_t* ref, const void* src) {
  if (!RepairBeforeChange(fb)) return;
  AddRecordCore(fb, ref, src);
  if (fb.SaveMode) FinishSaveModeOperation(fb, err::SaveModeAddRecord);
}

void DeleteRecordBody(FileBlock& fb, int32_t ref) {
  if (!RepairBeforeChange(fb)) return;
  DeleteRecordCore(fb, ref);
  if (fb.SaveMode) FinishSaveModeOperation(fb, err::SaveModeDeleteRecord);
}

void GetRecordBody(FileBlock& fb, int32_t ref, void* dest) {
  if (!UsableRef(fb, ref, code::RecordNotUsable)) return;
  ReadAt(fb.DataFile, SlotPosition(fb, ref), RecLen(fb), dest);
  if (!DbOk || GetI32(static_cast<const uint8_t*>(dest)) == 0 || !HeadersCurrent(fb)) return;
  if (SlotIsFree(fb, ref)) SetDbError(code::KeyNotFound);
}

void GetRecordCheckLockBody(FileBlock& fb, int32_t ref, void* dest) {
  GetRecordBody(fb, ref, dest);
  if (DbOk || DbError != err::AccessDenied) return;
  // Another station holds the record's first four bytes.
  ResetDbError();
  ReadAt(fb.DataFile, SlotPosition(fb, ref) + 4, RecLen(fb) - 4, static_cast<uint8_t*>(dest) + 4);
  if (DbOk) SetDbError(code::RecordLocked);
}

void PutRecordBody(FileBlock& fb, int32_t ref, const void* src) {
  if (!RepairBeforeChange(fb)) return;
  if (!UsableRef(fb, ref, code::RecordNotUsable)) return;
  WriteAt(fb.DataFile, SlotPosition(fb, ref), RecLen(fb), src);
  if (DbOk && fb.SaveMode && !NetShared(fb)) CommitData(fb);
}

}  // namespace engine
