/*
 * Sorts the entries of one index key in limited memory and turns the ordered stream into finished
 * B-tree pages, leaves first. The order of calls is Init, Add for the entries, Rewind, then Next
 * until it gives false; TreeWriter takes entries in that order through Add, and Finish completes
 * the tree. While adding, room_ collects unsorted entries; once runs are merged it holds their
 * read buffers instead.
 */
#include "engine/indexbuild.h"

#include <algorithm>
#include <cstring>

#include "engine/error_state.h"
#include "engine/errors.h"
#include "engine/heap.h"
#include "engine/reorganize.h"

namespace engine {

namespace {

// Serves both as the charge against the engine's memory and as the record size of the work file,
// which holds SortEntry structs as raw memory.
constexpr int64_t kEntryBytes = static_cast<int64_t>(sizeof(SortEntry));

IndexEntry ToIndexEntry(const SortEntry& e) {
  IndexEntry out;
  out.ref = e.ref;
  std::memcpy(out.key, e.key, static_cast<size_t>(e.key[0]) + 1);
  return out;
}

}  // namespace

// --- KeySorter ---------------------------------------------------------------

KeySorter::~KeySorter() { Release(); }

bool KeySorter::Init(std::string workPath, size_t capacity) {
  Release();
  // At least 2: with no room Add would write past room_ even after a spill, and with room for one
  // entry two runs could not be merged.
  capacity = std::max<size_t>(capacity, 2);
  if (!HeapTake(static_cast<int64_t>(capacity) * kEntryBytes)) {
    SetDbError(err::ReorgNoBuffer);
    return false;
  }
  workPath_ = std::move(workPath);
  capacity_ = capacity;
  room_.resize(capacity);
  return true;
}

void KeySorter::Release() {
  if (work_.handle >= 0) {
    Quietly([&] {
      DosClose(work_);
      DosDelete(work_);
    });
  }
  if (capacity_ > 0) HeapGive(static_cast<int64_t>(capacity_) * kEntryBytes);
  capacity_ = used_ = taken_ = 0;
  count_ = spilled_ = 0;
  reading_ = false;
  room_.clear();
  room_.shrink_to_fit();
  runs_.clear();
  heap_.clear();
}

bool KeySorter::Add(const SortEntry& e) {
  if (used_ == capacity_ && !Spill()) return false;
  room_[used_++] = e;
  ++count_;
  return true;
}

// The entries in memory, sorted, as one more run of the work file.
bool KeySorter::Spill() {
  if (work_.handle < 0) {
    InitFileRec(work_, workPath_);
    DosCreate(work_);
    if (!DbOk) return false;
  }
  std::sort(room_.begin(), room_.begin() + static_cast<long>(used_), EntryBefore);
  WriteAt(work_, spilled_ * kEntryBytes, static_cast<int64_t>(used_) * kEntryBytes, room_.data());
  if (!DbOk) return false;
  runs_.push_back({spilled_, static_cast<int64_t>(used_)});
  spilled_ += static_cast<int64_t>(used_);
  used_ = 0;
  return true;
}

// Loads the next part of a run into its share of room_. A run of 100 entries with room for 40
// comes in as 40, 40 and 20; the next call leaves have at 0, which marks the run as used up.
bool KeySorter::Fill(Run& run) {
  run.at = 0;
  run.have =
      static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(run.size), run.count - run.read));
  if (run.have == 0) return true;
  ReadAt(work_, (run.start + run.read) * kEntryBytes, static_cast<int64_t>(run.have) * kEntryBytes,
         room_.data() + run.buffer);
  run.read += static_cast<int64_t>(run.have);
  return DbOk;
}

bool KeySorter::Rewind() {
  // Sorting and the last spill happen once, on the first call, so the last Add must come before
  // it.
  if (!reading_) {
    reading_ = true;
    if (runs_.empty()) {
      std::sort(room_.begin(), room_.begin() + static_cast<long>(used_), EntryBefore);
    } else if (used_ > 0 && !Spill()) {
      return false;
    }
  }
  taken_ = 0;
  if (runs_.empty()) return true;
  // The room is shared out among the runs as their read buffers.
  if (runs_.size() > capacity_) {
    SetDbError(err::ReorgNoBuffer);
    return false;
  }
  // With room for 100 entries and 3 runs the buffers start at 0, 33 and 66. A share of 0 would
  // make every run look used up.
  const size_t share = capacity_ / runs_.size();
  heap_.clear();
  // Compares in reverse because the standard heap functions keep the greatest element in front,
  // and the merge needs the least.
  auto later = [this](size_t a, size_t b) { return EntryBefore(Head(b), Head(a)); };
  for (size_t i = 0; i < runs_.size(); ++i) {
    Run& run = runs_[i];
    run.read = 0;
    run.buffer = i * share;
    run.size = share;
    if (!Fill(run)) return false;
    if (run.have > 0) {
      heap_.push_back(i);
      std::push_heap(heap_.begin(), heap_.end(), later);
    }
  }
  return true;
}

bool KeySorter::Next(SortEntry* e) {
  if (runs_.empty()) {
    if (taken_ >= used_) return false;
    *e = room_[taken_++];
    return true;
  }
  if (heap_.empty()) return false;
  const size_t i = heap_.front();
  *e = Head(i);
  Run& run = runs_[i];
  // A refill puts at back to 0 before SiftDown compares heads. A run left empty must leave the
  // heap first, as its Head is no longer an entry.
  if (++run.at == run.have && !Fill(run)) return false;
  if (run.have == 0) {
    heap_.front() = heap_.back();
    heap_.pop_back();
  }
  SiftDown();
  return true;
}

// The run at the top of the heap has a new head: it sinks to its place.
void KeySorter::SiftDown() {
  const size_t n = heap_.size();
  size_t at = 0;
  for (;;) {
    size_t least = at;
    for (size_t c = 2 * at + 1; c <= 2 * at + 2 && c < n; ++c)
      if (EntryBefore(Head(heap_[c]), Head(heap_[least]))) least = c;
    if (least == at) return;
    std::swap(heap_[at], heap_[least]);
    at = least;
  }
}

// --- TreeWriter --------------------------------------------------------------

TreeWriter::TreeWriter(const FileRec& index, int64_t groupSize, int64_t pageOffset, int keyLen)
    : index_(index), groupSize_(groupSize), pageOffset_(pageOffset), keyLen_(keyLen) {}

bool TreeWriter::Write(int32_t pageNr, const IndexPage& page) {
  uint8_t bytes[kMaxPageSize];
  const size_t n = PackPage(page, keyLen_, bytes);
  WriteAt(index_, static_cast<int64_t>(pageNr) * groupSize_ + pageOffset_, static_cast<int64_t>(n),
          bytes);
  return DbOk;
}

bool TreeWriter::Add(const SortEntry& e) {
  ++entries_;
  if (curNr_ == 0) {
    curNr_ = ++pages_;
    cur_.count = 0;
    cur_.leftmostChild = 0;
  }
  if (cur_.count < kMaxEntries) {
    cur_.entry[++cur_.count] = ToIndexEntry(e);
    return true;
  }
  // A full leaf: this entry separates it from the next one. The full leaf is
  // held until the next is full too, so that the last two can share out.
  if (prevNr_ != 0 && !Write(prevNr_, prev_)) return false;
  prev_ = cur_;
  prevNr_ = curNr_;
  curNr_ = ++pages_;
  cur_.count = 0;
  // The separator lives only in the level above, not in a leaf: entry 63 gets child 2, and leaf 2
  // starts with entry 64.
  IndexEntry sep = ToIndexEntry(e);
  sep.child = curNr_;
  separators_.push_back(sep);
  return true;
}

bool TreeWriter::Finish() {
  if (curNr_ == 0) return true;  // no entries: no tree
  // 63 entries give a full leaf, a separator and an empty leaf; sharing makes that 31 entries,
  // entry 32 as the separator, and 31 entries.
  if (prevNr_ != 0 && cur_.count < kMinEntries) {
    // prev_ (62 entries), the separator and cur_ shared out evenly.
    std::vector<IndexEntry> all(prev_.entry + 1, prev_.entry + 1 + prev_.count);
    IndexEntry sep = separators_.back();
    sep.child = 0;
    all.push_back(sep);
    all.insert(all.end(), cur_.entry + 1, cur_.entry + 1 + cur_.count);
    const size_t left = (all.size() - 1) / 2;
    prev_.count = static_cast<uint16_t>(left);
    std::copy(all.begin(), all.begin() + static_cast<long>(left), prev_.entry + 1);
    cur_.count = static_cast<uint16_t>(all.size() - 1 - left);
    std::copy(all.begin() + static_cast<long>(left) + 1, all.end(), cur_.entry + 1);
    separators_.back() = all[left];
    separators_.back().child = curNr_;
  }
  if (prevNr_ != 0 && !Write(prevNr_, prev_)) return false;
  if (!Write(curNr_, cur_)) return false;
  root_ = curNr_;

  // Each level: n separators over P pages; P - 1 of them go up a level.
  std::vector<IndexEntry> level = std::move(separators_);
  int32_t leftmost = 1;  // the first leaf
  IndexPage page;
  while (!level.empty()) {
    const size_t n = level.size();
    // This is (n + 1) / 63 rounded up, as a page of 62 entries has 63 children. For 126 separators
    // that is 3 pages; 2 separators go up and the 124 kept are split 42, 41, 41.
    const size_t pagesHere = (n + 1 + kMaxEntries) / (kMaxEntries + 1);
    const size_t kept = n - (pagesHere - 1);
    const size_t base = kept / pagesHere, extra = kept % pagesHere;
    std::vector<IndexEntry> up;
    int32_t child = leftmost;
    size_t at = 0;
    for (size_t j = 0; j < pagesHere; ++j) {
      const int32_t nr = ++pages_;
      if (j == 0) leftmost = nr;
      page.leftmostChild = child;
      page.count = static_cast<uint16_t>(base + (j < extra ? 1 : 0));
      std::copy(level.begin() + static_cast<long>(at),
                level.begin() + static_cast<long>(at + page.count), page.entry + 1);
      at += page.count;
      if (!Write(nr, page)) return false;
      root_ = nr;
      if (j + 1 < pagesHere) {
        // The separator's old child becomes the leftmost child of the next page, and its new child
        // is that page itself, numbered nr + 1 because the pages of a level are numbered in
        // sequence.
        IndexEntry sep = level[at++];
        child = sep.child;
        sep.child = nr + 1;
        up.push_back(sep);
      }
    }
    level = std::move(up);
  }
  return true;
}

}  // namespace engine
