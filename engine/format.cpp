/*
 * Converts headers, pages and journal records between memory structs and their little-endian
 * bytes, and checks that pages read back make sense. The functions keep no state and work on
 * buffers the caller provides, which must be large enough for the sizes given by the constexpr
 * helpers in the header. A page read from disk is first unpacked, which checks counts and key
 * lengths, then tested by PageSound for its links and order, and by WithinBounds for its place
 * under its parent. CompareKeys defines the one key order all these checks rest on.
 */
#include "engine/format.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/errors.h"
#include "engine/le.h"

namespace engine {

void WriteDataHeader(const DataHeader& h, uint8_t out[kDataHeaderSize]) {
  PutI32(out + 0, h.firstFree);
  PutI32(out + 4, h.freeCount);
  PutI32(out + 8, h.allocated);
  PutI32(out + 12, h.recLen);
  PutI32(out + 16, h.numKeys);
  out[20] = h.openForWrite;
}

DataHeader ReadDataHeader(const uint8_t in[kDataHeaderSize]) {
  DataHeader h;
  h.firstFree = GetI32(in + 0);
  h.freeCount = GetI32(in + 4);
  h.allocated = GetI32(in + 8);
  h.recLen = GetI32(in + 12);
  h.numKeys = in[16];
  h.openForWrite = in[20];
  return h;
}

void WriteIndexHeader(const IndexHeader& h, uint8_t out[kIndexHeaderSize]) {
  PutI32(out + 0, h.firstFreePage);
  PutI32(out + 4, h.freePages);
  PutI32(out + 8, h.allocatedPages);
  PutI32(out + 12, h.pageSize);
  PutI32(out + 16, h.rootPage);
  out[20] = h.allowDuplicates;
  out[21] = 0;
  PutI32(out + 22, h.keysStored);
}

IndexHeader ReadIndexHeader(const uint8_t in[kIndexHeaderSize]) {
  IndexHeader h;
  h.firstFreePage = GetI32(in + 0);
  h.freePages = GetI32(in + 4);
  h.allocatedPages = GetI32(in + 8);
  h.pageSize = GetI32(in + 12);
  h.rootPage = GetI32(in + 16);
  h.allowDuplicates = in[20];
  h.keysStored = GetI32(in + 22);
  return h;
}

// Inverts PageSizeFor: 2424 gives body 2418, 2418 / 62 = 39 and key length 30; 626 gives 620 / 62
// = 10 and key length 1. On success *error is left untouched, so the caller must go by the result.
int KeyLenFromPageSize(int32_t pageSize, int16_t* error) {
  // Widened first because the size comes from a file: subtracting 6 from a value near the lowest
  // 32-bit integer would overflow.
  const int64_t body = static_cast<int64_t>(pageSize) - 6;
  if (body % 62 != 0) {
    *error = err::PageSizeWrong;
    return 0;
  }
  const int64_t keyLen = body / 62 - 9;
  if (keyLen < 1 || keyLen > kMaxKeyLen) {
    *error = err::MaxKeyLenTooSmall;
    return 0;
  }
  return static_cast<int>(keyLen);
}

namespace {

// Copies the full key field, length byte plus keyLen characters, however short the key is, so that
// entries keep a fixed stride. The caller must ensure that key[0] is at most keyLen.
void PackEntry(const IndexEntry& e, int keyLen, uint8_t* out) {
  PutI32(out, e.ref);
  PutI32(out + 4, e.child);
  std::memcpy(out + 8, e.key, static_cast<size_t>(keyLen) + 1);
}

bool UnpackEntry(const uint8_t* in, int keyLen, IndexEntry& e) {
  e.ref = GetI32(in);
  e.child = GetI32(in + 4);
  // A longer length byte would make later comparisons read characters that do not belong to this
  // key. Ref and child are already overwritten by now, so a page is not usable after false.
  if (in[8] > keyLen) return false;
  // The field in memory holds 31 bytes and the one on disk may be shorter; clearing it leaves no
  // characters of an earlier key behind.
  std::memset(e.key, 0, sizeof e.key);
  std::memcpy(e.key, in + 8, static_cast<size_t>(keyLen) + 1);
  return true;
}

bool UnpackEntries(const uint8_t* in, int count, int keyLen, IndexPage& page) {
  for (int i = 1; i <= count; ++i) {
    if (!UnpackEntry(in + static_cast<size_t>(i - 1) * EntrySize(keyLen), keyLen, page.entry[i]))
      return false;
  }
  return true;
}

}  // namespace

// PackedPageSize(i - 1) doubles as the offset of entry i: with key length 10, entry 1 starts at 6,
// entry 2 at 25 and entry 3 at 44. Bytes of out beyond the returned length are not touched.
size_t PackPage(const IndexPage& page, int keyLen, uint8_t* out) {
  PutU16(out, page.count);
  PutI32(out + 2, page.leftmostChild);
  for (int i = 1; i <= page.count; ++i)
    PackEntry(page.entry[i], keyLen, out + PackedPageSize(i - 1, keyLen));
  return PackedPageSize(page.count, keyLen);
}

// The checks run in the order they depend on each other: enough bytes to read the count, a count
// that fits the entry array, then enough bytes for that count. Count 0 is accepted here, unlike in
// a page image.
bool UnpackPage(const uint8_t* in, size_t len, int keyLen, IndexPage& page) {
  if (len < kPageHeadSize) return false;
  uint16_t count = GetU16(in);
  if (count > kMaxEntries || PackedPageSize(count, keyLen) > len) return false;
  page.count = count;
  page.leftmostChild = GetI32(in + 2);
  return UnpackEntries(in + kPageHeadSize, count, keyLen, page);
}

namespace {

// Entry b sorts after entry a. Most neighbours differ in their first eight
// characters, compared at once as one big-endian number.
bool After(const IndexEntry& b, const IndexEntry& a, bool byRef) {
  // Both keys need 8 real characters, or the comparison would take in bytes behind the shorter
  // string. If the eight are equal, the full comparison decides.
  if (std::min(a.key[0], b.key[0]) >= 8) {
    uint64_t x = 0, y = 0;
    std::memcpy(&x, a.key + 1, 8);
    std::memcpy(&y, b.key + 1, 8);
    if (x != y) {
      // A little-endian load makes the first character the least significant. Unswapped,
      // "AAAAAAAB" would count as larger than "BAAAAAAA"; swapped, the first differing character
      // decides, as in CompareKeys.
      if constexpr (std::endian::native == std::endian::little) {
        x = __builtin_bswap64(x);
        y = __builtin_bswap64(y);
      }
      return y > x;
    }
  }
  return CompareKeys(b.key, a.key, b.ref, a.ref, byRef) > 0;
}

}  // namespace

// Expects a count already limited to 62, as UnpackPage does. An empty leaf passes, and the minimum
// fill is not tested.
bool PageSound(const IndexPage& page, bool byRef, int32_t self, int32_t lastChild) {
  const int n = page.count;
  if (page.leftmostChild == 0) {
    for (int i = 1; i <= n; ++i)
      if (page.entry[i].child != 0) return false;
  } else {
    // Since 0 does not fit either, an inner page with one missing child is rejected, just as a
    // leaf with one child is.
    auto fits = [&](int32_t child) { return child >= 1 && child <= lastChild && child != self; };
    if (!fits(page.leftmostChild)) return false;
    for (int i = 1; i <= n; ++i)
      if (!fits(page.entry[i].child)) return false;
  }
  // Comparing neighbours is enough because the order is transitive. Without byRef, two equal keys
  // fail, since After requires strictly greater.
  for (int i = 2; i <= n; ++i)
    if (!After(page.entry[i], page.entry[i - 1], byRef)) return false;
  return true;
}

// In a parent with 3 entries, slot 0 lies below entry 1 and keeps the outer low bound, slot 2 lies
// between entries 2 and 3, and slot 3 lies above entry 3 and keeps the outer high bound. Passing
// each result down as the next outer narrows the range level by level.
KeyBounds ChildBounds(const IndexPage& parent, int slot, const KeyBounds& outer) {
  KeyBounds b = outer;
  if (slot >= 1 && slot <= parent.count) {
    b.hasLow = true;
    b.low = parent.entry[slot];
  }
  if (slot + 1 <= parent.count) {
    b.hasHigh = true;
    b.high = parent.entry[slot + 1];
  }
  return b;
}

// Looks only at the first and last entry, which is valid only for a page already found to be in
// order. An entry equal to a bound is rejected, because that entry is stored in the parent itself.
bool WithinBounds(const IndexPage& page, const KeyBounds& bounds, bool byRef) {
  if (page.count == 0) return true;
  const IndexEntry& first = page.entry[1];
  const IndexEntry& last = page.entry[page.count];
  if (bounds.hasLow &&
      CompareKeys(first.key, bounds.low.key, first.ref, bounds.low.ref, byRef) <= 0) {
    return false;
  }
  return !bounds.hasHigh ||
         CompareKeys(last.key, bounds.high.key, last.ref, bounds.high.ref, byRef) < 0;
}

// Needs PageImageSize bytes in out. For 2 entries of key length 10, PackPage returns 44, the page
// number goes to 44, LeftmostChild to 48, and the result is 52. PackPage must run first, as it
// fills bytes 2 to 5, which are then replaced.
size_t BuildPageImage(const IndexPage& page, uint16_t keyNr, int keyLen, int32_t pageNr,
                      uint8_t* out) {
  size_t n = PackPage(page, keyLen, out);
  // The image keeps Count as its tag; KeyNr and two zero bytes take the place of
  // LeftmostChild, which follows the entries behind the page number.
  PutU16(out + 2, keyNr);
  PutU16(out + 4, 0);
  PutI32(out + n, pageNr);
  PutI32(out + n + 4, page.leftmostChild);
  return n + 8;
}

// Takes no length, so the caller must have read count * (keyLen + 9) + 10 bytes: for 2 entries of
// key length 10 that is 48, with the entries at 2 and the tail at 40. Count 0 is refused because
// it is no page tag. *pageNr is set even if an entry then proves bad.
bool ParsePageImageBody(uint16_t count, int keyLen, const uint8_t* body, IndexPage& page,
                        int32_t* pageNr) {
  if (count < 1 || count > kMaxEntries) return false;
  const uint8_t* entries = body + 2;
  const uint8_t* tail = entries + static_cast<size_t>(count) * EntrySize(keyLen);
  page.count = count;
  *pageNr = GetI32(tail);
  page.leftmostChild = GetI32(tail + 4);
  return UnpackEntries(entries, count, keyLen, page);
}

// The fields fill the record without gaps: 2 + 2 + 26 + 4 = 34 bytes. All 26 image bytes are
// copied, so for a data header the caller must also have set the 5 bytes behind its 21.
void BuildHeaderRecord(uint16_t keyNr, const uint8_t image[kHeaderImageSize], int32_t freeLink,
                       uint8_t out[kHeaderRecordSize]) {
  PutU16(out, kTagHeaderImage);
  PutU16(out + 2, keyNr);
  std::memcpy(out + 4, image, kHeaderImageSize);
  PutI32(out + 30, freeLink);
}

DiaState ClassifyDia(int64_t size, const uint8_t* head, int64_t tableSize) {
  if (size == 1) return DiaState::Clean;
  // Length alone does not decide, since a journal could happen to be as long; its first tag is
  // never 2000. With 5 keys and 3 stations a table has 3 + 1 * 4 = 7 bytes. Any other length, 0
  // included, counts as a journal.
  if (size == tableSize && size >= 3 && GetU16(head + 1) == kTagEnd) return DiaState::StationTable;
  return DiaState::Journal;
}

// The sign is seen from key: positive when it sorts after pageKey. "AB" against "ABC" matches over
// 2 characters and gives -1 by length. Refs are looked at only for equal strings with byRef;
// without it, duplicates compare as 0.
int CompareKeys(const uint8_t* key, const uint8_t* pageKey, int32_t ref, int32_t pageRef,
                bool byRef) {
  int n = std::min(key[0], pageKey[0]);
  for (int i = 1; i <= n; ++i) {
    if (key[i] != pageKey[i]) return key[i] > pageKey[i] ? 1 : -1;
  }
  if (key[0] != pageKey[0]) return key[0] > pageKey[0] ? 1 : -1;
  if (!byRef || ref == pageRef) return 0;
  return ref > pageRef ? 1 : -1;
}

}  // namespace engine
