/*
 * Stores records of up to 65520 bytes in fixed slots of a fileblock, as a head slot linked to
 * continuation slots. A slot of s bytes ends in a two-byte count and a four-byte link, where 0
 * ends the chain; continuations begin with a mark byte. AddVarRecord builds the chain from its
 * end, and the readers and DeleteVarRecord follow the links from the head, checking them on the
 * way. Adding and reading share one section buffer, so such calls must not overlap. Failures are
 * reported through DbOk and DbError.
 */
#include "engine/varrecords.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/dbinterface.h"
#include "engine/error_state.h"
#include "engine/errors.h"
#include "engine/heap.h"
#include "engine/le.h"

namespace engine {

namespace {

// Keeps a continuation from beginning with four zero bytes, which is how ReadNextVarRecord
// recognises a head.
constexpr uint8_t kContinuationMark = 1;

std::vector<uint8_t> gSection;  // the section buffer; its size is what is charged

// Head slots carry S-6 record bytes, continuation slots S-7.
int32_t HeadRoom(int32_t s) { return s - 6; }
// One byte less than a head, for the mark.
int32_t TailRoom(int32_t s) { return s - 7; }

uint16_t CountOf(const uint8_t* slot, int32_t s) { return GetU16(slot + s - 6); }
int32_t NextOf(const uint8_t* slot, int32_t s) { return GetI32(slot + s - 4); }
void SetTrailer(uint8_t* slot, int32_t s, uint16_t count, int32_t next) {
  PutU16(slot + s - 6, count);
  PutI32(slot + s - 4, next);
}

// The most continuation slots a record of 65520 bytes can need.
int32_t MaxContinuations(int32_t s) {
  // For s = 128, 65398 bytes remain after the head, and 121 per slot rounds up to 541. Slots that
  // hold the longest record in the head need none.
  int32_t tail = kMaxVarRecordLength - HeadRoom(s);
  return tail <= 0 ? 0 : (tail + TailRoom(s) - 1) / TailRoom(s);
}

bool ObtainSectionBuffer(int32_t s) {
  // The buffer only grows, so a larger one left by another fileblock serves smaller slots too.
  if (static_cast<int32_t>(gSection.size()) >= s) return true;
  // The old charge is returned before the new one is taken. If that fails the buffer is empty, and
  // its size again matches what is charged.
  HeapGive(static_cast<int64_t>(gSection.size()));
  gSection.clear();
  gSection.shrink_to_fit();
  if (s <= 0 || !HeapTake(s)) {
    SetDbError(kNoSectionBuffer);
    return false;
  }
  gSection.assign(static_cast<size_t>(s), 0);
  return true;
}

// Slot size of an open fileblock (through the call guard), 0 on failure.
int32_t SlotSizeOf(FileBlock* fb) {
  int32_t s = 0;
  if (CallGuard(0, fb)) s = fb->Keys[0].UnitSize;
  // Runs whether or not the guard let the call through.
  CallEnd(fb);
  // With 7 bytes a continuation would have no room for data and the chunk count would divide by
  // zero; 8 leaves one byte.
  if (DbOk && s < 8) SetDbError(kBadVarRecord);
  return DbOk ? s : 0;
}

// A slot's trailer holds together: its count fits its slot and it is not linked
// to itself.
bool TrailerSound(const uint8_t* slot, int32_t s, int32_t self, bool head) {
  const int32_t room = head ? HeadRoom(s) : TailRoom(s);
  const int32_t next = NextOf(slot, s);
  if (!head && slot[0] != kContinuationMark) return false;
  // A link of 0 is valid and ends the chain. Longer loops are not seen here; the callers bound
  // those.
  return CountOf(slot, s) <= room && next != self && next >= 0;
}

}  // namespace

int32_t SectionBufferSize() { return static_cast<int32_t>(gSection.size()); }

bool AllocVarRecordBuffer(FileBlock* fb) {
  ResetDbError();
  const int32_t s = SlotSizeOf(fb);
  if (!DbOk) return false;
  ResetDbError();
  return ObtainSectionBuffer(s);
}

// With s = 128 and 300 bytes, the chunk from 243 (57 bytes, link 0) is stored first, then the one
// from 122 (121 bytes), then the head. ref is set only once the head is stored.
void AddVarRecord(FileBlock* fb, int32_t& ref, const void* data, uint16_t len) {
  ResetDbError();
  const int32_t s = SlotSizeOf(fb);
  if (!DbOk || !ObtainSectionBuffer(s)) return;
  const auto* bytes = static_cast<const uint8_t*>(data);
  uint8_t* slot = gSection.data();
  int32_t next = 0;
  int32_t headLen = len;
  if (len > HeadRoom(s)) {
    // The tail goes in first, last chunk first, so each slot knows its successor.
    const int32_t tail = len - HeadRoom(s);
    const int32_t chunks = (tail + TailRoom(s) - 1) / TailRoom(s);
    for (int32_t i = chunks - 1; i >= 0; --i) {
      const int32_t from = HeadRoom(s) + i * TailRoom(s);
      const int32_t n = std::min(TailRoom(s), len - from);
      // Clears what the previous, possibly longer, chunk left in the shared buffer.
      std::memset(slot, 0, static_cast<size_t>(s));
      slot[0] = kContinuationMark;
      std::memcpy(slot + 1, bytes + from, static_cast<size_t>(n));
      SetTrailer(slot, s, static_cast<uint16_t>(n), next);
      int32_t added = 0;
      AddRecord(fb, added, slot);
      if (!DbOk) return;
      next = added;
    }
    headLen = HeadRoom(s);
  }
  std::memset(slot, 0, static_cast<size_t>(s));
  // The head has no mark: the record's own first four bytes start the slot, and they must be zero
  // for ReadNextVarRecord to find it.
  std::memcpy(slot, bytes, static_cast<size_t>(headLen));
  SetTrailer(slot, s, static_cast<uint16_t>(headLen), next);
  int32_t head = 0;
  AddRecord(fb, head, slot);
  if (DbOk) ref = head;
}

// Frees from the head on. When a bad link stops it, the slots before that link are already freed
// and stay so.
void DeleteVarRecord(FileBlock* fb, int32_t ref) {
  ResetDbError();
  const int32_t s = SlotSizeOf(fb);
  if (!DbOk) return;
  int32_t slot = ref;
  for (int32_t visited = 0;; ++visited) {
    uint8_t raw[4];
    const int64_t at = static_cast<int64_t>(slot) * s;
    if (visited > 0) {
      // A link that leads anywhere but a continuation slot must not free it.
      uint8_t mark = 0;
      ReadAt(fb->DataFile, at, 1, &mark);
      if (DbOk && mark != kContinuationMark) SetDbError(kBadVarRecord);
      if (!DbOk) return;
    }
    ReadAt(fb->DataFile, at + s - 4, 4, raw);
    if (!DbOk) return;
    // The link is fetched before DeleteRecord, because the slot is no longer the record's
    // afterwards.
    const int32_t next = GetI32(raw);
    DeleteRecord(fb, slot);
    if (!DbOk) return;
    if (next == 0) return;
    // With s = 128 visited may reach 541, the 542nd slot; a chain that still goes on there is
    // longer than any record.
    if (next == slot || next < 0 || visited >= MaxContinuations(s))
      return SetDbError(kBadVarRecord);
    slot = next;
  }
}

// len is the number of bytes wanted on entry and the number copied on return, also after an error.
void GetVarRecord(FileBlock* fb, int32_t ref, void* dest, uint16_t& len) {
  ResetDbError();
  const int32_t s = SlotSizeOf(fb);
  if (!DbOk || !ObtainSectionBuffer(s)) return;
  bool readLocked = false;
  // One lock spans the whole chain, so that no writer changes it between two slots. A caller's own
  // lock is used as it is and not released here.
  if (FileBlockIsShared(fb) && !FileBlockLocked(fb) && !FileBlockReadLocked(fb) &&
      !RecordLocked(fb, ref)) {
    ReadLockFileBlock(fb);
    if (!DbOk) return;
    readLocked = true;
  }
  ResetDbError();
  auto* out = static_cast<uint8_t*>(dest);
  uint8_t* slot = gSection.data();
  int32_t at = ref;
  int32_t remaining = len;
  int32_t done = 0;
  std::vector<int32_t> visited;
  for (int32_t sections = 0;; ++sections) {
    const bool head = sections == 0;
    // The list of visited slots catches loops at the first repeat; the section limit bounds the
    // chain in any case.
    if (sections > MaxContinuations(s) ||
        std::find(visited.begin(), visited.end(), at) != visited.end()) {
      SetDbError(kBadVarRecord);
      break;
    }
    visited.push_back(at);
    GetRecord(fb, at, slot, true);
    if (!DbOk) break;
    if (!TrailerSound(slot, s, at, head)) {
      SetDbError(kBadVarRecord);
      break;
    }
    const int32_t n = std::min<int32_t>(CountOf(slot, s), remaining);
    std::memcpy(out + done, slot + (head ? 0 : 1), static_cast<size_t>(n));
    done += n;
    remaining -= n;
    at = NextOf(slot, s);
    // Stops as soon as enough is copied, so damage further down the chain goes unnoticed by a
    // short read.
    if (at == 0 || remaining == 0) break;
  }
  len = static_cast<uint16_t>(done);
  if (readLocked) {
    // The unlock could replace the error state, so a failed read is put back after it.
    const ErrorState read = SaveErrorState();
    UnlockFileBlock(fb);
    if (!read.ok) RestoreErrorState(read);
  }
}

// dest needs room for kMaxVarRecordLength bytes, as the length is not known beforehand.
void GetWholeVarRecord(FileBlock* fb, int32_t ref, void* dest, uint16_t& len) {
  len = kMaxVarRecordLength;
  GetVarRecord(fb, ref, dest, len);
}

// Takes the file itself and no locks. Start with ref 0 for the first record; with skipData only
// len is set, dest is untouched and ref moves only on a refusal.
void ReadNextVarRecord(const FileRec& f, uint16_t s, int32_t& ref, bool skipData, void* dest,
                       uint16_t& len, uint16_t maxSections) {
  ResetDbError();
  if (s < 8) return SetDbError(kBadVarRecord);
  if (!ObtainSectionBuffer(s)) return;
  uint8_t* slot = gSection.data();
  // The next head: the first slot after ref that begins with four zero bytes.
  int32_t head = ref;
  for (;;) {
    ++head;
    uint8_t first[4];
    ReadAt(f, static_cast<int64_t>(head) * s, 4, first);
    if (!DbOk) {
      len = 0;
      // A short read here is the end of the file: length 0 and no error. Other failures stay set.
      if (DbError == err::ReadError) ResetDbError();
      return;
    }
    if (GetI32(first) == 0) break;
  }
  auto refuse = [&](int16_t error) {
    SetDbError(error);
    // Moving ref to the refused head lets the next call go on behind it.
    ref = head;
  };
  // A short read is a slot cut off at the end of the file: the record is
  // unreadable. Any other read failure keeps its own error.
  auto readFailed = [&] {
    if (DbError == err::ReadError) refuse(err::ReadError);
  };
  ReadAt(f, static_cast<int64_t>(head) * s, s, slot);
  if (!DbOk) return readFailed();
  if (!TrailerSound(slot, s, head, true)) return refuse(kBadVarRecord);
  auto* out = static_cast<uint8_t*>(dest);
  int32_t total = CountOf(slot, s);
  if (!skipData) std::memcpy(out, slot, static_cast<size_t>(total));
  int32_t sections = 0;
  int32_t at = head;
  while (NextOf(slot, s) != 0) {
    if (sections >= maxSections) break;
    ++sections;
    at = NextOf(slot, s);
    ReadAt(f, static_cast<int64_t>(at) * s, s, slot);
    if (!DbOk) return readFailed();
    // The sum is checked before the copy, so dest never receives more than kMaxVarRecordLength
    // bytes.
    if (!TrailerSound(slot, s, at, false) || total + CountOf(slot, s) > kMaxVarRecordLength)
      return refuse(kBadVarRecord);
    if (!skipData) std::memcpy(out + total, slot + 1, CountOf(slot, s));
    total += CountOf(slot, s);
  }
  // Reaching maxSections is refused even if the chain ends there. An empty record is refused too,
  // since length 0 stands for the end of the file.
  if (sections >= maxSections || total == 0) return refuse(kBadVarRecord);
  len = static_cast<uint16_t>(total);
  if (!skipData) ref = head;
}

}  // namespace engine
