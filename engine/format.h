// The bytes of a record file: the data file (DAT), the index file (IX) and the
// journal and station file (DIA). Every integer is little-endian; a LongInt is a
// signed 32-bit integer, a word an unsigned 16-bit one. Nothing here is written by
// copying a struct: each structure has one serializer and one parser below.
//
// DAT: slots of RecLen bytes; slot n at byte n * RecLen. Slot 0 holds the header
// (rest of slot 0 zero when created); records are slots 1..Allocated.
//   DataHeader (21 bytes)
//     0  4  FirstFree     first free slot, -1 when the chain is empty
//     4  4  FreeCount     slots on the free chain
//     8  4  Allocated     highest slot ever handed out
//    12  4  RecLen        slot length, at least 21
//    16  4  NumKeys       keys of the index file 0..20 (only the low byte is read)
//    20  1  OpenForWrite  1 while changes made without save mode are unflushed
//   A free slot holds the next free slot in its first LongInt (-1 ends the chain);
//   a live record starts with a LongInt 0 by convention of every record type.
//
// IX: key k (1..NumKeys) has KeyLen(k) 1..30 and pages of
//   PageSize(k) = 6 + 62 * (KeyLen + 9) = 62 * KeyLen + 564 bytes.
//   A page group holds one page of every key in key order: S = sum of PageSize;
//   PageOffset(k) = PageSize(1) + ... + PageSize(k - 1); page p of key k begins at
//   p * S + PageOffset(k). Group 0 holds the headers (rest zero); pages count from 1.
//   IndexHeader (26 bytes, at the start of page 0 of its key)
//     0  4  FirstFreePage   first page of the key's free chain, -1 when empty
//     4  4  FreePages       pages on the free chain
//     8  4  AllocatedPages  highest page number handed out
//    12  4  PageSize        62 * KeyLen + 564
//    16  4  RootPage        root of the B-tree, 0 when the index is empty
//    20  1  AllowDuplicates 1 when equal key strings may repeat
//    21  1  reserved        written 0, never read
//    22  4  KeysStored      entries in the index
//   IndexPage (only its first 6 + Count * (KeyLen + 9) bytes are written)
//     0  2  Count           entries, 0..62
//     2  4  LeftmostChild   page of the keys below entry 1, 0 in a leaf
//     6  .. entries         KeyLen + 9 bytes each: Ref (4), Child (4), Key
//                           (CountedString of KeyLen + 1 bytes)
//   A free page holds the next free page of its key in its first LongInt.
//
// DIA: byte 0 reserved (written 0, never read); then either a journal or a table.
//   Journal records, from byte 1, each starting with a word tag:
//     1..62  page image: KeyNr (word), 2 bytes written 0, Count * (KeyLen + 9)
//            bytes of entries (Count = the tag), PageNr (4), LeftmostChild (4)
//     1000   header image: KeyNr (word, 0 = data file), 26-byte header image (the
//            data file's 21 header bytes followed by 5 bytes, see below), FreeLink
//            (4): the link of the first slot or page the operation took from a
//            free chain, -2 when it took none
//            The 5 bytes behind a data header are zero, or a note that a replay
//            which knows it applies (other readers ignore the bytes): byte 21 the
//            kind, 22..25 a LongInt. A deletion journals its header twice, noting
//            first the slot it frees ('S', the record number), then that slot's
//            first four bytes ('B', as they were): a replay that finds both, one
//            right after the other with the same header, writes the four bytes
//            back, so that the record is whole again.
//     2000   end (only the station table's mark carries it)
//   A file of 1 byte is an empty journal.
//   StationTable: byte 0 reserved, TableMark (word 2000) at 1, then N + 1 entries
//     of d = (NumKeys + 1) / 8 + 1 bytes from byte 3; bit i of an entry (bit i % 8 of
//     byte i / 8) marks header i (0 data, k key k) changed by another station, bit
//     NumKeys + 1 that anything changed. A valid table is 3 + d * (N + 1) bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/le.h"

namespace engine {

inline constexpr int kMaxKeys = 20;
inline constexpr int kMaxKeyLen = 30;
inline constexpr int kMaxEntries = 62;  // a full page
inline constexpr int kMinEntries = 31;  // fill of every page but the root
inline constexpr int kMaxDepth = 8;     // levels a key position can describe
inline constexpr int32_t kMinRecLen = 21;
inline constexpr int32_t kEndOfChain = -1;
inline constexpr int32_t kNoFreeLink = -2;  // header image: nothing taken from a chain

// A slot holds a live record (or a chain's head) when its first LongInt is 0; a
// free slot or a chain's continuation holds its link there.
inline bool IsLiveRecord(const uint8_t* slot) { return GetI32(slot) == 0; }

inline constexpr size_t kDataHeaderSize = 21;
inline constexpr size_t kIndexHeaderSize = 26;
inline constexpr size_t kHeaderImageSize = 26;
inline constexpr size_t kPageHeadSize = 6;  // Count and LeftmostChild
inline constexpr size_t kMaxPageSize = 6 + kMaxEntries * (kMaxKeyLen + 9);  // 2424

inline constexpr uint16_t kTagHeaderImage = 1000;
// Notes in the spare bytes of a data header image (offset 21 the kind).
inline constexpr size_t kImageNoteAt = 21;
inline constexpr uint8_t kNoteFreedSlot = 'S';
inline constexpr uint8_t kNoteSlotBytes = 'B';
inline constexpr uint16_t kTagEnd = 2000;
inline constexpr size_t kHeaderRecordSize = 34;  // tag, KeyNr, image, FreeLink

struct DataHeader {
  int32_t firstFree = kEndOfChain;
  int32_t freeCount = 0;
  int32_t allocated = 0;
  int32_t recLen = 0;
  int32_t numKeys = 0;
  uint8_t openForWrite = 0;
};

struct IndexHeader {
  int32_t firstFreePage = kEndOfChain;
  int32_t freePages = 0;
  int32_t allocatedPages = 0;
  int32_t pageSize = 0;
  int32_t rootPage = 0;
  uint8_t allowDuplicates = 0;
  int32_t keysStored = 0;
};

void WriteDataHeader(const DataHeader& h, uint8_t out[kDataHeaderSize]);
// NumKeys is taken as the low byte of its field, as every reader does.
DataHeader ReadDataHeader(const uint8_t in[kDataHeaderSize]);
void WriteIndexHeader(const IndexHeader& h, uint8_t out[kIndexHeaderSize]);
IndexHeader ReadIndexHeader(const uint8_t in[kIndexHeaderSize]);

constexpr int32_t PageSizeFor(int keyLen) { return 62 * keyLen + 564; }
constexpr size_t EntrySize(int keyLen) { return static_cast<size_t>(keyLen) + 9; }
constexpr size_t PackedPageSize(int count, int keyLen) {
  return kPageHeadSize + static_cast<size_t>(count) * EntrySize(keyLen);
}
// The key length a stored page size stands for, or 0 with *error set to the
// open's error (10120 page size not 6 + 62 * n, 10121 key length outside 1..30).
int KeyLenFromPageSize(int32_t pageSize, int16_t* error);

// One entry of a page in memory: room for a key of 30 characters whatever the
// key's length on disk. key[0] is the length byte.
struct IndexEntry {
  int32_t ref = 0;
  int32_t child = 0;
  uint8_t key[kMaxKeyLen + 1] = {};
};

// A page in memory; entries are addressed by slot 1..62 (entry[0] is unused).
struct IndexPage {
  uint16_t count = 0;
  int32_t leftmostChild = 0;
  IndexEntry entry[kMaxEntries + 1];
};

// Writes the page's 6 + Count * (KeyLen + 9) bytes; returns that length.
size_t PackPage(const IndexPage& page, int keyLen, uint8_t* out);
// Reads a page from len bytes. False when the bytes cannot be a page of this key:
// a count above 62, fewer bytes than the count needs, a key length byte above
// KeyLen.
bool UnpackPage(const uint8_t* in, size_t len, int keyLen, IndexPage& page);

// A page read from a file holds together: a leaf (LeftmostChild and every Child
// 0) or an inner page (none of them 0) whose children lie in 1..lastChild and are
// not the page itself, with entries in strictly ascending key order (with byRef,
// of key and Ref).
bool PageSound(const IndexPage& page, bool byRef, int32_t self, int32_t lastChild);

// The entries a page reached from its parent may hold: above the parent's entry
// before the link and below the one after it, within the bounds of the parent.
struct KeyBounds {
  bool hasLow = false;
  bool hasHigh = false;
  IndexEntry low;
  IndexEntry high;
};
// The bounds of the child at slot (0: LeftmostChild) of a page within `outer`.
KeyBounds ChildBounds(const IndexPage& parent, int slot, const KeyBounds& outer);
// The entries of a page (in order, PageSound) lie strictly inside the bounds.
bool WithinBounds(const IndexPage& page, const KeyBounds& bounds, bool byRef);

// Journal records. A page image is PageImageSize bytes, a header image 34.
constexpr size_t PageImageSize(int count, int keyLen) { return PackedPageSize(count, keyLen) + 8; }
size_t BuildPageImage(const IndexPage& page, uint16_t keyNr, int keyLen, int32_t pageNr,
                      uint8_t* out);
// Parses what follows the tag and KeyNr of a page image: the 2 uninterpreted
// bytes, the entries, PageNr and LeftmostChild (count * (KeyLen + 9) + 10 bytes).
bool ParsePageImageBody(uint16_t count, int keyLen, const uint8_t* body, IndexPage& page,
                        int32_t* pageNr);
void BuildHeaderRecord(uint16_t keyNr, const uint8_t image[kHeaderImageSize], int32_t freeLink,
                       uint8_t out[kHeaderRecordSize]);

// Station table and lock regions of the DIA file.
constexpr int32_t StationEntrySize(int numKeys) { return (numKeys + 1) / 8 + 1; }
constexpr int64_t StationTableSize(int numKeys, int stations) {
  return 3 + static_cast<int64_t>(StationEntrySize(numKeys)) * (stations + 1);
}
inline constexpr int64_t kOpenGateOffset = 3;
constexpr int64_t StationSlotLockOffset(int slot) { return 2147483647LL - slot; }

// What a DIA file that existed before an open holds.
enum class DiaState { StationTable = 0, Clean = 1, Journal = 2 };
// size: the file's length; head: its first 3 bytes (when size >= 3).
DiaState ClassifyDia(int64_t size, const uint8_t* head, int64_t tableSize);

// Key order: unsigned bytes, a prefix before the longer string; with byRef equal
// strings are ordered by Ref (signed). Keys are CountedStrings.
int CompareKeys(const uint8_t* key, const uint8_t* pageKey, int32_t ref, int32_t pageRef,
                bool byRef);

}  // namespace engine
