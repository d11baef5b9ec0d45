#include "engine/journal.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "engine/error_state.h"
#include "engine/errors.h"
#include "engine/le.h"
#include "engine/network.h"
#include "engine/pagepool.h"

namespace engine {

namespace {

bool ReadExact(FileBlock& fb, void* buf, size_t n) {
  DosReadExact(fb.DiaFile, buf, static_cast<uint16_t>(n));
  return DbOk;
}

// True when page group n is present in the index file. A station that has not
// seen another station grow the file learns the new last group here.
bool GroupInFile(FileBlock& fb, int32_t n) {
  if (n <= fb.HighestGroup) return true;
  int64_t size = DosFileSize(fb.IndexFile);
  if (!DbOk) return false;
  int64_t last = size / fb.GroupSize - 1;
  if (n > last) return false;
  fb.HighestGroup = static_cast<int32_t>(std::min<int64_t>(last, INT32_MAX));
  return true;
}

// A header image fits this fileblock when it describes the same file or key and
// holds together inside the file (HeaderSound).
bool HeaderImageFits(FileBlock& fb, int k, const uint8_t* image) {
  KeyInfo ki;
  if (k == 0) {
    DataHeader h = ReadDataHeader(image);
    if (h.recLen != fb.Keys[0].UnitSize || h.numKeys != fb.NumKeys) return false;
    ki.FirstFree = h.firstFree;
    ki.FreeCount = h.freeCount;
    ki.Allocated = h.allocated;
    const int64_t slots = UnitsInFile(fb, 0);
    return DbOk && HeaderSound(ki, 0, slots);
  }
  IndexHeader h = ReadIndexHeader(image);
  if (h.pageSize != fb.Keys[k].UnitSize) return false;
  ki.FirstFree = h.firstFreePage;
  ki.FreeCount = h.freePages;
  ki.Allocated = h.allocatedPages;
  ki.RootPage = h.rootPage;
  ki.KeysStored = h.keysStored;
  return HeaderSound(ki, k, static_cast<int64_t>(h.allocatedPages) + 1) &&
         GroupInFile(fb, h.allocatedPages);
}

// Applies one page image; false with the error that ends the replay.
bool ReplayPage(FileBlock& fb, uint16_t tag) {
  uint8_t nr[2];
  if (!ReadExact(fb, nr, 2)) return false;
  uint16_t keyNr = GetU16(nr);
  if (keyNr < 1 || keyNr > fb.NumKeys) {
    SetDbError(err::ReplayFailed);
    return false;
  }
  const KeyInfo& ki = fb.Keys[keyNr];
  uint8_t body[kMaxPageSize + 8];
  size_t n = static_cast<size_t>(tag) * EntrySize(ki.KeyLen) + 10;
  if (!ReadExact(fb, body, n)) return false;
  IndexPage page;
  int32_t pageNr = 0;
  // Page 0 is the header group; a page past the file is no page of this key.
  if (!ParsePageImageBody(tag, ki.KeyLen, body, page, &pageNr) || pageNr < 1 ||
      !PageSound(page, ki.AllowDuplicates != 0, pageNr, INT32_MAX) || !GroupInFile(fb, pageNr)) {
    SetDbError(err::ReplayFailed);
    return false;
  }
  WriteReplayedPage(fb, pageNr, keyNr, page);
  return DbOk;
}

// What a replay carries from one record to the next: the slot that a deletion
// noted it frees, with the header image it noted it with.
struct ReplayState {
  int32_t freedSlot = 0;  // 0: none noted by the record just before
  uint8_t image[kDataHeaderSize] = {};
};

// A deletion's two notes: the slot it frees, then the four bytes that the slot
// began with, written back into it.
bool ReplaySlotNote(FileBlock& fb, const uint8_t* image, ReplayState& state) {
  const int32_t noted = state.freedSlot;
  state.freedSlot = 0;
  const uint8_t kind = image[kImageNoteAt];
  if (kind == kNoteFreedSlot) {
    state.freedSlot = GetI32(image + kImageNoteAt + 1);
    std::memcpy(state.image, image, kDataHeaderSize);
    return true;
  }
  if (kind != kNoteSlotBytes || noted == 0 ||
      std::memcmp(state.image, image, kDataHeaderSize) != 0 || noted < 1 ||
      noted > ReadDataHeader(image).allocated) {
    return true;
  }
  WriteAt(fb.DataFile, static_cast<int64_t>(noted) * fb.Keys[0].UnitSize, 4,
          image + kImageNoteAt + 1);
  return DbOk;
}

bool ReplayHeader(FileBlock& fb, ReplayState& state) {
  uint8_t rec[kHeaderRecordSize - 2];
  if (!ReadExact(fb, rec, sizeof rec)) return false;
  uint16_t keyNr = GetU16(rec);
  const uint8_t* image = rec + 2;
  int32_t freeLink = GetI32(rec + 28);
  if (keyNr > fb.NumKeys || !HeaderImageFits(fb, keyNr, image)) {
    SetDbError(err::ReplayFailed);
    return false;
  }
  if (keyNr != 0 || freeLink != kNoFreeLink)
    state.freedSlot = 0;
  else if (!ReplaySlotNote(fb, image, state))
    return false;
  if (freeLink != kNoFreeLink) {
    // Puts back the link that the interrupted change overwrote by using the
    // front slot or page of the chain.
    fb.Keys[keyNr].FirstFree = freeLink;
    int32_t front =
        keyNr == 0 ? ReadDataHeader(image).firstFree : ReadIndexHeader(image).firstFreePage;
    FreeSlot(fb, front, keyNr);
    if (!DbOk) return false;
  }
  ApplyHeaderImage(fb, keyNr, image);
  WriteHeader(fb, keyNr, 0);
  if (!DbOk) return false;
  fb.Keys[keyNr].HeaderDirty = 0;
  return true;
}

// Reads and applies records until the end; true when it ended at tag 2000 or at
// the end of the file (a record written only in part is not applied).
bool ReplayRecords(FileBlock& fb) {
  ReplayState state;
  for (;;) {
    uint8_t raw[2];
    DosReadExact(fb.DiaFile, raw, 2);
    bool ok = DbOk;
    if (ok) {
      uint16_t tag = GetU16(raw);
      if (tag == kTagEnd) return true;
      if (tag >= 1 && tag <= kMaxEntries) {
        state.freedSlot = 0;
        ok = ReplayPage(fb, tag);
      } else if (tag == kTagHeaderImage) {
        ok = ReplayHeader(fb, state);
      } else {
        SetDbError(err::ReplayFailed);
        return false;
      }
    }
    if (ok) continue;
    if (DbError == err::ReadError) {
      ResetDbError();
      return true;
    }
    return false;
  }
}

// Takes every header from the disk. A change in save mode writes a header only
// after its journal record, so once the journal is replayed the disk holds the
// headers as they were before the change, also those that the change altered in
// memory but could not journal.
bool ReloadHeaders(FileBlock& fb) {
  for (int k = 0; k <= fb.NumKeys; ++k) {
    uint8_t image[kHeaderImageSize] = {};
    if (k == 0)
      ReadAt(fb.DataFile, 0, kDataHeaderSize, image);
    else
      ReadAt(fb.IndexFile, fb.Keys[k].PageOffset, kIndexHeaderSize, image);
    if (!DbOk) return false;
    if (!HeaderImageFits(fb, k, image)) {
      SetDbError(err::ReplayFailed);
      return false;
    }
    ApplyHeaderImage(fb, k, image);
    fb.Keys[k].HeaderDirty = 0;
  }
  return true;
}

// Puts the fileblock back as it was before the failed change: the journal is
// replayed and the headers taken from the disk. When that fails, the journal
// stays for a later replay and the fileblock takes no change until one succeeds.
void Undo(FileBlock& fb) {
  ReplayJournalFile(fb);
  if (DbOk && !ReloadHeaders(fb)) {
    ResetDbError();
    SetDbError(err::ReplayFailed);
  }
  fb.UndoPending = !DbOk;
}

}  // namespace

void JournalHeader(FileBlock& fb, int k, const uint8_t image[kHeaderImageSize], int32_t freeLink) {
  uint8_t rec[kHeaderRecordSize];
  BuildHeaderRecord(static_cast<uint16_t>(k), image, freeLink, rec);
  JournalRecords(fb, rec, kHeaderRecordSize);
}

void JournalRecords(FileBlock& fb, const uint8_t* records, size_t size) {
  DosWrite(fb.DiaFile, records, static_cast<uint16_t>(size));
  if (DbOk) fb.JournalPending = true;
}

void JournalPage(PageDescriptor* d) {
  FileBlock& fb = *d->Owner;
  uint8_t rec[kMaxPageSize + 8];
  size_t n = BuildPageImage(d->Page, d->KeyNr, fb.Keys[d->KeyNr].KeyLen, d->PageNr, rec);
  DosWrite(fb.DiaFile, rec, static_cast<uint16_t>(n));
  if (!DbOk) return;
  MarkPageJournalled(d);
  fb.JournalPending = true;
}

void CommitJournal(FileBlock& fb, bool toEnd) {
  bool committed = false;
  CommitFile(fb.DiaFile, &committed, NetShared(fb));
  if (!DbOk) return;
  if (toEnd && !committed) DosFileSize(fb.DiaFile);
  if (DbOk) fb.JournalPending = false;
}

void EndJournal(FileBlock& fb) {
  WriteAt(fb.DiaFile, 1, 0, nullptr);
  if (!DbOk) return;
  fb.JournalPending = false;
  if (!NetShared(fb)) CommitJournal(fb, true);
}

void CommitData(FileBlock& fb) {
  bool committed = false;
  CommitFile(fb.DataFile, &committed, NetShared(fb));
}

void CommitIndex(FileBlock& fb) {
  if (fb.NumKeys == 0) return;
  bool committed = false;
  CommitFile(fb.IndexFile, &committed, NetShared(fb));
}

void WriteDataHeaderAndCommit(FileBlock& fb) {
  KeyInfo& ki = fb.Keys[0];
  if (ki.HeaderDirty || !fb.SaveMode) {
    ki.HeaderDirty = 0;
    ki.NetChanged = 1;
    WriteHeader(fb, 0, 0);
    if (!DbOk) return;
  }
  CommitData(fb);
}

void CreateDiaFile(FileRec& f) {
  DosCreate(f);
  if (!DbOk) return;
  const uint8_t reserved = 0;
  DosWrite(f, &reserved, 1);
}

void ReplayJournalFile(FileBlock& fb) {
  if (fb.ReadOnly) return SetDbError(err::ReplayReadOnly);
  DropFileBlockPages(fb);
  fb.JournalPending = false;
  const uint8_t reserved = 0;
  WriteAt(fb.DiaFile, 0, 1, &reserved);
  if (DbOk && ReplayRecords(fb)) {
    // The restored pages and headers reach the disk before the journal is cut.
    if (!NetShared(fb)) {
      WriteDataHeaderAndCommit(fb);
      if (DbOk) CommitIndex(fb);
    }
    if (DbOk) EndJournal(fb);
  }
  if (!DbOk) {
    ResetDbError();
    SetDbError(err::ReplayFailed);
    return;
  }
  fb.UndoPending = false;
}

bool RepairBeforeChange(FileBlock& fb) {
  if (!fb.UndoPending) return true;
  ResetDbError();
  // A shared journal is replayed only under the write lock.
  if (NetShared(fb) && !fb.Net->Locked)
    SetDbError(err::ReplayFailed);
  else
    Undo(fb);
  ClearJournalledFlags();
  return DbOk;
}

void FinishSaveModeOperation(FileBlock& fb, int16_t undoneError) {
  if (!DbOk && DbError != 0) {
    ResetDbError();
    Undo(fb);
    if (DbOk) SetDbError(undoneError);
  } else {
    ErrorState result = SaveErrorState();
    ResetDbError();
    EndJournal(fb);
    if (DbOk) {
      RestoreErrorState(result);
    } else {
      // A journal that cannot be cut would undo the change at the next replay:
      // the change is undone now, so that it is done only once its journal is cut.
      ResetDbError();
      Undo(fb);
      if (DbOk && result.ok)
        SetDbError(undoneError);
      else if (DbOk)
        RestoreErrorState(result);
    }
  }
  ClearJournalledFlags();
}

}  // namespace engine
