// Building an index in bulk, as the reorganisation does: the keys are sorted in
// a bounded amount of memory (sorted runs go to a work file when they do not
// fit) and the B-tree is written bottom-up, page after page, with no page read.
//
// The tree written: leaves of 62 entries from the left, the last two leaves
// sharing their entries evenly when the last would hold fewer than 31; each
// level above holds the separators of the level below spread evenly over as
// few pages as take them. So every page but the root holds 31..62 entries and
// all leaves lie at the same depth (btree.h). Pages are numbered from 1 in the
// order they are written: the leaves first, the root last.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/dosfile.h"
#include "engine/format.h"

namespace engine {

// A key and the record it belongs to; key[0] is the length.
struct SortEntry {
  int32_t ref = 0;
  uint8_t key[kMaxKeyLen + 1] = {};
};

// Index order (as CompareKeys: unsigned bytes, a prefix first), equal keys by
// their record.
inline bool EntryBefore(const SortEntry& a, const SortEntry& b) {
  const int c = std::memcmp(a.key + 1, b.key + 1, std::min(a.key[0], b.key[0]));
  if (c != 0) return c < 0;
  if (a.key[0] != b.key[0]) return a.key[0] < b.key[0];
  return a.ref < b.ref;
}
inline bool SameKey(const SortEntry& a, const SortEntry& b) {
  return a.key[0] == b.key[0] && std::memcmp(a.key + 1, b.key + 1, a.key[0]) == 0;
}

// Sorts entries in room for `capacity` of them (charged to the engine's
// memory); more go in sorted runs to the work file, merged when read.
class KeySorter {
 public:
  KeySorter() = default;
  KeySorter(const KeySorter&) = delete;
  KeySorter& operator=(const KeySorter&) = delete;
  ~KeySorter();

  // False with 10411 when the engine's memory cannot hold the room.
  bool Init(std::string workPath, size_t capacity);
  // False with the work file's error.
  bool Add(const SortEntry& e);
  // Starts reading in order; may be called again to read everything anew.
  // 10411 when there are more runs than entries of room to merge them in.
  bool Rewind();
  // The next entry in order: false at the end (DbOk) or on a failure.
  bool Next(SortEntry* e);
  // Closes and deletes the work file, frees the room.
  void Release();
  int64_t Count() const { return count_; }
  bool Spilled() const { return !runs_.empty(); }

 private:
  struct Run {
    int64_t start = 0;  // first entry in the work file
    int64_t count = 0;
    int64_t read = 0;  // entries taken into the buffer so far
    size_t buffer = 0;
    size_t size = 0;  // room of its buffer
    size_t have = 0;
    size_t at = 0;
  };
  bool Spill();
  bool Fill(Run& run);
  void SiftDown();
  const SortEntry& Head(size_t run) const { return room_[runs_[run].buffer + runs_[run].at]; }

  std::string workPath_;
  FileRec work_;
  std::vector<SortEntry> room_;
  size_t capacity_ = 0;
  size_t used_ = 0;   // entries in room_ not yet in a run
  size_t taken_ = 0;  // in memory: the next entry to read
  bool reading_ = false;
  int64_t count_ = 0;
  int64_t spilled_ = 0;
  std::vector<Run> runs_;
  std::vector<size_t> heap_;
};

// Writes the pages of one key of an index file from its entries in order.
class TreeWriter {
 public:
  TreeWriter(const FileRec& index, int64_t groupSize, int64_t pageOffset, int keyLen);
  // Each false with the write's error.
  bool Add(const SortEntry& e);
  // Writes the pages still held and the levels above the leaves.
  bool Finish();
  int32_t Root() const { return root_; }
  int32_t Pages() const { return pages_; }
  int32_t Entries() const { return entries_; }

 private:
  bool Write(int32_t pageNr, const IndexPage& page);

  const FileRec& index_;
  int64_t groupSize_;
  int64_t pageOffset_;
  int keyLen_;
  IndexPage prev_, cur_;
  int32_t prevNr_ = 0, curNr_ = 0;
  std::vector<IndexEntry> separators_;  // of the leaves; Child is the leaf on its right
  int32_t root_ = 0, pages_ = 0, entries_ = 0;
};

}  // namespace engine
