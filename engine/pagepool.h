// The pool of page buffers that all open fileblocks share, kept in least recently
// used order. Every index page is read and written through it.
//
// The ring: PageRing is the least recently used descriptor, its Next the most
// recently used one; following Next goes from newer to older. The buffers that
// hold no page always come last, so that they are reused first. A buffer holds a
// page (Owner set) from FetchPage or TakePageBuffer until it is reused, dropped or
// released. A buffer whose read failed holds no page, so that no partial content
// is ever served as a cached page. A page whose write failed stays cached and
// dirty, unchanged, until a later write succeeds or it is dropped; an eviction
// that cannot write its victim fails and hands out no buffer.
#pragma once

#include <cstdint>

#include "engine/fileblock.h"
#include "engine/format.h"

namespace engine {

struct PageDescriptor {
  PageDescriptor* Next = nullptr;
  PageDescriptor* Prev = nullptr;
  FileBlock* Owner = nullptr;
  int32_t PageNr = 0;
  uint16_t KeyNr = 0;
  uint8_t Dirty = 0;
  uint8_t Journalled = 0;  // the page's image is in the uncommitted journal
  // Read from the disk and not yet seen between its parent's entries.
  uint8_t Unbounded = 0;
  IndexPage Page;
};

// Bytes one buffer takes of the engine's memory.
int64_t PageBufferCost();

// Builds the pool from the engine's free memory, keeping heapReserve bytes free;
// a reserve of 0x40000000 + R makes at most 8 buffers and keeps R free. Fewer
// than 8 buffers: nothing is kept and 10000 reported. Returns the buffer count.
int32_t InitPagePool(int64_t heapReserve);
void FreePagePool();
int32_t PageCount();

// The buffer holding page pageNr of key keyNr, read when not in the pool; nullptr
// on failure. A page number outside the key's pages, or a page read that cannot
// be decoded or does not hold together (PageSound; empty but not the root), is
// 10170.
PageDescriptor* FetchPage(FileBlock& fb, int32_t pageNr, int keyNr);
// A page reached from the entry at slot of its parent (0: LeftmostChild) lies
// between the parent's entries around that link. Checked at the first visit
// after the page was read; false with 10170 when it does not. The parent's
// buffer is the one used just before: a fetch takes the least recently used.
bool CheckBelowParent(PageDescriptor* child, const IndexPage& parent, int slot, bool byRef);
// A buffer for page pageNr of keyNr, which the caller has allocated and fills:
// the page is not read.
PageDescriptor* TakePageBuffer(FileBlock& fb, int32_t pageNr, int keyNr);
// Empties the buffer without writing it (a page taken and not used).
void DropPage(PageDescriptor* d);
inline void MarkPageDirty(PageDescriptor* d) { d->Dirty = 1; }
// Sets the Journalled flag; it is set nowhere else, so that clearing the flags
// visits only the buffers that were marked.
void MarkPageJournalled(PageDescriptor* d);
// Returns the page to its key's free chain and empties the buffer.
void FreePage(PageDescriptor* d);
void WritePage(PageDescriptor* d, bool release);
// Stops at the first failure; what was not written stays dirty.
void FlushPages(FileBlock& fb, bool release);
// FlushPages, then every dirty header of the keys; a header that could not be
// written stays dirty.
void FlushIndex(FileBlock& fb, bool release);
void DropFileBlockPages(FileBlock& fb);
void DropKeyPages(FileBlock& fb, int keyNr);
void ClearJournalledFlags();

// Writes a page restored from the journal through the least recently used
// buffer, which holds no page afterwards (unless the write failed).
void WriteReplayedPage(FileBlock& fb, int32_t pageNr, int keyNr, const IndexPage& page);

// The buffer that holds a page, if any, without touching the LRU order.
PageDescriptor* FindCachedPage(const FileBlock& fb, int32_t pageNr, int keyNr);

}  // namespace engine
