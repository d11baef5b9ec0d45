#include "engine/pagepool.h"

#include <vector>

#include "engine/error_state.h"
#include "engine/errors.h"
#include "engine/heap.h"
#include "engine/journal.h"

namespace engine {

namespace {

constexpr int64_t kMinimalPoolFlag = 0x40000000;
constexpr int32_t kMinBuffers = kMaxDepth;

// The buffers that hold a page, found by (owner, page, key) without walking the
// ring; the ring alone keeps the order. Open addressing with linear probing in a
// table of at least twice as many slots as there are buffers, the keys kept in
// the slots so that a probe reads no descriptor; a removal moves the entries
// behind it back, so that no probe sequence is ever cut short.
class HeldPages {
 public:
  void Reset(size_t buffers) {
    size_t n = 16;
    while (n < 2 * buffers) n *= 2;
    slots_.assign(n, Slot{});
    mask_ = n - 1;
    shift_ = 64;
    for (size_t m = n; m > 1; m /= 2) --shift_;
  }
  void Clear() { slots_.assign(slots_.size(), Slot{}); }

  PageDescriptor* Find(const FileBlock* owner, int32_t page, int key) const {
    if (slots_.empty()) return nullptr;
    for (size_t i = Home(owner, page, key);; i = (i + 1) & mask_) {
      const Slot& s = slots_[i];
      if (!s.d) return nullptr;
      if (s.owner == owner && s.page == page && s.key == key) return s.d;
    }
  }

  void Put(PageDescriptor* d) {
    const FileBlock* owner = d->Owner;
    size_t i = Home(owner, d->PageNr, d->KeyNr);
    while (slots_[i].d &&
           !(slots_[i].owner == owner && slots_[i].page == d->PageNr && slots_[i].key == d->KeyNr))
      i = (i + 1) & mask_;
    slots_[i] = {owner, d->PageNr, d->KeyNr, d};
  }

  void Remove(const FileBlock* owner, int32_t page, int key) {
    size_t i = Home(owner, page, key);
    for (;; i = (i + 1) & mask_) {
      const Slot& s = slots_[i];
      if (!s.d) return;
      if (s.owner == owner && s.page == page && s.key == key) break;
    }
    // Each entry behind the gap whose home does not lie after the gap moves into it.
    for (size_t j = (i + 1) & mask_; slots_[j].d; j = (j + 1) & mask_) {
      const size_t home = Home(slots_[j].owner, slots_[j].page, slots_[j].key);
      const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
      if (stays) continue;
      slots_[i] = slots_[j];
      i = j;
    }
    slots_[i] = Slot{};
  }

 private:
  struct Slot {
    const FileBlock* owner = nullptr;
    int32_t page = 0;
    int key = 0;
    PageDescriptor* d = nullptr;
  };

  size_t Home(const FileBlock* owner, int32_t page, int key) const {
    uint64_t h = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(owner));
    h ^= (static_cast<uint64_t>(static_cast<uint32_t>(page)) << 8) ^ static_cast<uint64_t>(key);
    return static_cast<size_t>((h * 0x9E3779B97F4A7C15ULL) >> shift_);
  }

  std::vector<Slot> slots_;
  size_t mask_ = 0;
  int shift_ = 64;
};

PageDescriptor* gRing = nullptr;  // least recently used
int32_t gCount = 0;
std::vector<PageDescriptor*> gAll;
HeldPages gHeld;
// Every buffer marked Journalled since the flags were last cleared.
std::vector<PageDescriptor*> gJournalled;

void MoveToFront(PageDescriptor* d) {
  if (gRing->Next == d) return;
  if (gRing == d) {
    gRing = d->Prev;
    return;
  }
  d->Prev->Next = d->Next;
  d->Next->Prev = d->Prev;
  PageDescriptor* mru = gRing->Next;
  d->Next = mru;
  d->Prev = gRing;
  mru->Prev = d;
  gRing->Next = d;
}

// Makes d the least recently used buffer, the next one to be reused; the others
// keep their order.
void MoveToBack(PageDescriptor* d) {
  MoveToFront(d);
  gRing = d;
}

void Assign(PageDescriptor* d, FileBlock* fb, int32_t pageNr, int keyNr) {
  d->Owner = fb;
  d->PageNr = pageNr;
  d->KeyNr = static_cast<uint16_t>(keyNr);
  d->Dirty = 0;
  d->Journalled = 0;
  d->Unbounded = 0;
  gHeld.Put(d);
}

// A buffer that loses its page goes behind all others, so that the empty buffers
// always come last and are reused before any page is evicted.
void Unassign(PageDescriptor* d) {
  if (d->Owner) {
    gHeld.Remove(d->Owner, d->PageNr, d->KeyNr);
    MoveToBack(d);
  }
  d->Owner = nullptr;
  d->PageNr = 0;
  d->Dirty = 0;
  d->Journalled = 0;
}

// The least recently used buffer, emptied (written first when dirty). When that
// write fails the victim keeps its page, dirty, and nothing is handed out.
PageDescriptor* TakeOldest() {
  PageDescriptor* d = gRing;
  if (d->Owner && d->Dirty) {
    WritePage(d, true);
    if (!DbOk) return nullptr;
  }
  Unassign(d);
  return d;
}

}  // namespace

int64_t PageBufferCost() { return static_cast<int64_t>(sizeof(PageDescriptor)); }

int32_t InitPagePool(int64_t heapReserve) {
  FreePagePool();
  if (heapReserve < 0) heapReserve = 0;
  int32_t limit = INT32_MAX;
  if (heapReserve >= kMinimalPoolFlag) {
    heapReserve -= kMinimalPoolFlag;
    limit = kMinBuffers;
  }
  while (gCount < limit && TotalFreeHeap() >= heapReserve + PageBufferCost() &&
         HeapTake(PageBufferCost())) {
    auto* d = new PageDescriptor();
    if (!gRing) {
      d->Next = d->Prev = d;
      gRing = d;
    } else {
      // Just before PageRing: d becomes the least recently used but one.
      PageDescriptor* newer = gRing->Prev;
      d->Prev = newer;
      d->Next = gRing;
      newer->Next = d;
      gRing->Prev = d;
    }
    gAll.push_back(d);
    ++gCount;
  }
  if (gCount < kMinBuffers) {
    FreePagePool();
    SetDbError(err::PageBufferTooSmall);
    return 0;
  }
  gHeld.Reset(static_cast<size_t>(gCount));
  return gCount;
}

void FreePagePool() {
  for (PageDescriptor* d : gAll) delete d;
  HeapGive(static_cast<int64_t>(gAll.size()) * PageBufferCost());
  gAll.clear();
  gHeld.Clear();
  gJournalled.clear();
  gRing = nullptr;
  gCount = 0;
}

int32_t PageCount() { return gCount; }

PageDescriptor* FindCachedPage(const FileBlock& fb, int32_t pageNr, int keyNr) {
  return gHeld.Find(&fb, pageNr, keyNr);
}

PageDescriptor* FetchPage(FileBlock& fb, int32_t pageNr, int keyNr) {
  if (PageDescriptor* d = FindCachedPage(fb, pageNr, keyNr)) {
    MoveToFront(d);
    return d;
  }
  if (keyNr < 1 || keyNr > fb.NumKeys || pageNr < 1 || pageNr > fb.Keys[keyNr].Allocated ||
      pageNr > fb.HighestGroup) {
    SetDbError(err::Inconsistent);
    return nullptr;
  }
  PageDescriptor* d = TakeOldest();
  if (!d) return nullptr;
  const KeyInfo& ki = fb.Keys[keyNr];
  uint8_t raw[kMaxPageSize];
  ReadAt(fb.IndexFile, PagePosition(fb, pageNr, keyNr), ki.UnitSize, raw);
  if (!DbOk) return nullptr;
  // Only the root may be empty (for a moment, while a deletion empties it).
  if (!UnpackPage(raw, static_cast<size_t>(ki.UnitSize), ki.KeyLen, d->Page) ||
      (d->Page.count == 0 && pageNr != ki.RootPage) ||
      !PageSound(d->Page, ki.AllowDuplicates != 0, pageNr, ki.Allocated)) {
    SetDbError(err::Inconsistent);
    return nullptr;
  }
  Assign(d, &fb, pageNr, keyNr);
  d->Unbounded = 1;
  MoveToFront(d);
  return d;
}

bool CheckBelowParent(PageDescriptor* child, const IndexPage& parent, int slot, bool byRef) {
  if (!child->Unbounded) return true;
  if (!WithinBounds(child->Page, ChildBounds(parent, slot, KeyBounds{}), byRef)) {
    SetDbError(err::Inconsistent);
    return false;
  }
  child->Unbounded = 0;
  return true;
}

PageDescriptor* TakePageBuffer(FileBlock& fb, int32_t pageNr, int keyNr) {
  PageDescriptor* d = FindCachedPage(fb, pageNr, keyNr);
  if (!d) {
    d = TakeOldest();
    if (!d) return nullptr;
    Assign(d, &fb, pageNr, keyNr);
  }
  d->Page.count = 0;
  d->Page.leftmostChild = 0;
  MoveToFront(d);
  return d;
}

void DropPage(PageDescriptor* d) { Unassign(d); }

void WriteReplayedPage(FileBlock& fb, int32_t pageNr, int keyNr, const IndexPage& page) {
  PageDescriptor* d = TakeOldest();
  if (!d) return;
  Assign(d, &fb, pageNr, keyNr);
  d->Page = page;
  MarkPageDirty(d);  // not on disk until written
  WritePage(d, true);
  if (!DbOk) MoveToFront(d);  // it holds the page: it goes before the empty buffers
}

void FreePage(PageDescriptor* d) {
  FileBlock* fb = d->Owner;
  FreeSlot(*fb, d->PageNr, d->KeyNr);
  Unassign(d);
}

// A page whose write fails stays cached, dirty and as it was (it is packed into
// a copy), so that a later flush or close still writes it.
void WritePage(PageDescriptor* d, bool release) {
  FileBlock& fb = *d->Owner;
  // The journal reaches the disk before any page that it protects.
  if (fb.SaveMode && !NetShared(fb) && (d->Journalled || fb.JournalPending)) {
    CommitJournal(fb, true);
    if (!DbOk) return;
    ClearJournalledFlags();
  }
  const KeyInfo& ki = fb.Keys[d->KeyNr];
  uint8_t raw[kMaxPageSize];
  size_t n = PackPage(d->Page, ki.KeyLen, raw);
  WriteAt(fb.IndexFile, PagePosition(fb, d->PageNr, d->KeyNr), static_cast<int64_t>(n), raw);
  if (!DbOk) return;
  d->Dirty = 0;
  if (release) Unassign(d);
}

void FlushPages(FileBlock& fb, bool release) {
  for (PageDescriptor* d : gAll) {
    if (d->Owner != &fb) continue;
    if (d->Dirty) {
      WritePage(d, release);
      if (!DbOk) break;
    } else if (release) {
      Unassign(d);
    }
  }
}

void FlushIndex(FileBlock& fb, bool release) {
  FlushPages(fb, release);
  if (!DbOk) return;
  for (int k = 1; k <= fb.NumKeys; ++k) {
    KeyInfo& ki = fb.Keys[k];
    if (!ki.HeaderDirty) continue;
    ki.HeaderDirty = 0;
    ki.NetChanged = 1;
    WriteHeader(fb, k, 0);
    if (!DbOk) {
      ki.HeaderDirty = 1;  // still to be written by the next flush or close
      return;
    }
  }
}

void DropFileBlockPages(FileBlock& fb) {
  for (PageDescriptor* d : gAll) {
    if (d->Owner == &fb) Unassign(d);
  }
}

void DropKeyPages(FileBlock& fb, int keyNr) {
  for (PageDescriptor* d : gAll) {
    if (d->Owner == &fb && d->KeyNr == keyNr) Unassign(d);
  }
}

void MarkPageJournalled(PageDescriptor* d) {
  if (d->Journalled) return;
  d->Journalled = 1;
  gJournalled.push_back(d);
}

void ClearJournalledFlags() {
  for (PageDescriptor* d : gJournalled) d->Journalled = 0;
  gJournalled.clear();
}

}  // namespace engine
