// B-trees of order 31 over the pages of one index key.
//
// Invariants (CheckTree verifies them):
// - every page but the root holds 31..62 entries, the root 1..62; RootPage 0
//   means the index is empty;
// - entries ascend by CompareKeys over the whole tree; without duplicates a key
//   string occurs once, with duplicates each (key, Ref) pair once;
// - all leaves lie at the same depth; in a leaf LeftmostChild and every Child
//   are 0, in an inner page none is;
// - KeysStored counts the entries; the tree's pages and the free chain's pages
//   are disjoint and together make up pages 1..Allocated.
//
// A position (KeyInfo Path and Depth) lists the pages from the root down with the
// entry slot in each: Path[0] is the root level, Path[Depth - 1] the deepest one.
//
// In save mode the operations journal every page before they change it and the
// header before its first change (journal.h), commit the journal, and write the
// changed pages and headers through.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/fileblock.h"

namespace engine {

// Keys are CountedStrings; only the first 30 characters take part.
// Searches (key, ref) and leaves the position behind: on the entry when found
// (*ref := its Ref), else on the greatest entry below it (Depth 0: none).
// Not found: false with DbOk FALSE and DbError 0.
bool FindPath(FileBlock& fb, int k, int32_t* ref, const uint8_t* key);
// False with DbError 0 when the entry exists already.
bool InsertKey(FileBlock& fb, int k, int32_t ref, const uint8_t* key);
// False with DbError 0 when the entry does not exist.
bool RemoveKey(FileBlock& fb, int k, int32_t ref, const uint8_t* key);

struct TreeEntry {
  std::string key;  // the characters, without the length byte
  int32_t ref;
};

// Checks every invariant above against the pages and the free chain; returns an
// empty text when they hold, else what is wrong. Fills entries (in order), the
// depth and the number of tree pages when asked.
std::string CheckTree(FileBlock& fb, int k, std::vector<TreeEntry>* entries = nullptr,
                      int* depth = nullptr, int* pages = nullptr);

}  // namespace engine
