// Key operations behind the public calls: adding and deleting keys with the
// save-mode frame, finding a key, stepping to the next or previous key from the
// key's position, searching with a scan direction, and the two approximate
// operations of a scroll bar. Keys are CountedStrings of at most 30 characters
// in buffers of 31 bytes; the call guard (dbinterface.h) runs before each.
//
// A position is the KeyInfo path (btree.h). After the last key NextKey leaves an
// empty path that is still valid, so that the next PrevKey returns the last key
// and the next NextKey the first one; likewise after the first key for PrevKey.
// Adding or deleting a key, or another station's change of it, makes the
// position invalid: the next step starts again from the Key and Ref passed in.
#pragma once

#include <cstdint>

#include "engine/fileblock.h"

namespace engine {

inline bool SequentialDefault = true;
// The keys that the approximate operations assume below each entry of the root.
inline constexpr int kPositionFanOut = 47;

void NextKeyCore(FileBlock& fb, int k, int32_t* ref, uint8_t* key);
void PrevKeyCore(FileBlock& fb, int k, int32_t* ref, uint8_t* key);
// Exact (key, ref); else the next (scanDir > 0) or previous (scanDir < 0) entry.
void SearchKeyCore(FileBlock& fb, int k, int32_t* ref, uint8_t* key, int scanDir);
// Exact key; with duplicates the entry of that key with the smallest Ref.
void FindKeyBody(FileBlock& fb, int k, int32_t* ref, const uint8_t* key);
void AddKeyBody(FileBlock& fb, int k, int32_t ref, const uint8_t* key);
void DeleteKeyBody(FileBlock& fb, int k, int32_t ref, const uint8_t* key);

// The position of (key, ref) in 0..scale.
void KeyPositionCore(FileBlock& fb, int k, uint16_t* pos, uint16_t scale, const uint8_t* key,
                     int32_t ref);
// The entry near pos / scale; pos 0 gives the empty key and Ref 0.
void ApproxKeyCore(FileBlock& fb, int k, uint16_t pos, uint16_t scale, uint8_t* key, int32_t* ref);

// The arithmetic of the two: the root holds n0 entries and the key lies at (or
// above) slot s0 of it, in the child below at slot s1 of n1.
uint16_t KeyPositionOf(int n0, int s0, int n1, int s1, uint16_t scale);
struct ApproxPlace {
  int rootSlot;   // H: the root entry at or below the place (0: before entry 1)
  int childPart;  // L: 0 the root entry itself, else how far into the child below
};
ApproxPlace ApproxPlaceOf(int rootCount, bool rootHasChildren, uint16_t pos, uint16_t scale);
int ApproxChildSlot(const ApproxPlace& place, int childCount);

}  // namespace engine
