/*
 * Walks the B-tree of one key for searches and steps, starts key changes and estimates positions.
 * The walk lives in KeyInfo: Path holds a page and a slot for each level from the root down, and
 * Depth the number of levels in use. FindPath sets that path; NextKeyCore and PrevKeyCore move it
 * by one entry. PositionValid is cleared while a step runs and set when it ends, so a step broken
 * off by an error leaves no position to continue from.
 */
#include "engine/navigation.h"

#include <algorithm>
#include <cstring>

#include "engine/btree.h"
#include "engine/dbcodes.h"
#include "engine/error_state.h"
#include "engine/errors.h"
#include "engine/journal.h"
#include "engine/pagepool.h"

namespace engine {

namespace {

constexpr int kPositionUnit = 48;  // kPositionFanOut + 1

void CopyCounted(uint8_t* to, const uint8_t* from) {
  const uint8_t len = std::min<uint8_t>(from[0], kMaxKeyLen);
  to[0] = len;
  std::memcpy(to + 1, from + 1, len);
}

// Entries count from 1, so slot 0 stands for the child left of them all, and slot s for the child
// just right of entry s.
int32_t ChildOf(const IndexPage& p, int slot) {
  return slot == 0 ? p.leftmostChild : p.entry[slot].child;
}

// The slot of (key, ref) in the page when found, else the number of entries
// below it.
struct PageSearch {
  bool found;
  int slot;
};

// On a miss r ends as the count of smaller entries, which is also the slot of the child to descend
// to. Among 10, 20 and 30 a search for 25 gives slot 2; an empty page gives 0.
PageSearch SearchIn(const IndexPage& p, const uint8_t* key, int32_t ref, bool byRef) {
  int l = 1, r = p.count;
  while (l <= r) {
    const int m = (l + r) / 2;
    const int c = CompareKeys(key, p.entry[m].key, ref, p.entry[m].ref, byRef);
    if (c == 0) return {true, m};
    if (c < 0)
      r = m - 1;
    else
      l = m + 1;
  }
  return {false, r};
}

// The depth limit keeps a damaged tree whose links form a loop from running past the end of Path.
bool PushLevel(KeyInfo& ki, int32_t page, int slot) {
  if (ki.Depth >= kMaxDepth) {
    SetDbError(err::Inconsistent);
    return false;
  }
  ki.Path[ki.Depth++] = {page, static_cast<uint8_t>(slot)};
  return true;
}

PathEntry& Deepest(KeyInfo& ki) { return ki.Path[ki.Depth - 1]; }

void TakeEntry(const IndexEntry& e, int32_t* ref, uint8_t* key) {
  *ref = e.ref;
  CopyCounted(key, e.key);
}

// Cut to 30 characters.
void CutKey(uint8_t* to, const uint8_t* from) { CopyCounted(to, from); }

}  // namespace

void NextKeyCore(FileBlock& fb, int k, int32_t* ref, uint8_t* key) {
  KeyInfo& ki = fb.Keys[static_cast<size_t>(k)];
  if (!ki.PositionValid) {
    if (!ki.SequentialAllowed) return SetDbError(code::NextNotAllowed);
    int32_t r = *ref;
    // A miss serves as well as a hit: the path then ends just below the key, and the step leads to
    // the next greater one.
    FindPath(fb, k, &r, key);
    if (!DbOk && DbError != 0) return;
    ResetDbError();
  }
  ki.PositionValid = 0;
  const bool byRef = ki.AllowDuplicates != 0;
  int32_t start = ki.RootPage;
  const IndexPage* parent = nullptr;  // of the page to descend to, with its link
  int slot = 0;
  // With Depth 0 the walk starts at the root, so a step after NoNextKey begins again with the
  // first key.
  if (ki.Depth > 0) {
    const PageDescriptor* d = FetchPage(fb, Deepest(ki).Page, k);
    if (!d) return;
    slot = Deepest(ki).Slot;
    start = ChildOf(d->Page, slot);
    parent = &d->Page;
  }
  while (start != 0) {
    PageDescriptor* d = FetchPage(fb, start, k);
    if (!d || (parent && !CheckBelowParent(d, *parent, slot, byRef)) || !PushLevel(ki, start, 0))
      return;
    parent = &d->Page;
    slot = 0;
    start = d->Page.leftmostChild;
  }
  while (ki.Depth > 0) {
    const PageDescriptor* d = FetchPage(fb, Deepest(ki).Page, k);
    if (!d) return;
    if (Deepest(ki).Slot < d->Page.count) {
      ++Deepest(ki).Slot;
      TakeEntry(d->Page.entry[Deepest(ki).Slot], ref, key);
      break;
    }
    --ki.Depth;  // this page is done: its separator above comes next
  }
  ki.PositionValid = 1;
  if (ki.Depth == 0) SetDbError(code::NoNextKey);
}

void PrevKeyCore(FileBlock& fb, int k, int32_t* ref, uint8_t* key) {
  KeyInfo& ki = fb.Keys[static_cast<size_t>(k)];
  if (!ki.PositionValid) {
    if (!ki.SequentialAllowed) return SetDbError(code::PrevNotAllowed);
    SearchKeyCore(fb, k, ref, key, 0);
    if (!DbOk) {
      if (DbError != code::NoKeyWithRef) return;
      ResetDbError();
      // For a missing key this search already gives the entry before it; stepping back as well
      // would skip one.
      return SearchKeyCore(fb, k, ref, key, -1);
    }
  }
  ki.PositionValid = 0;
  const bool byRef = ki.AllowDuplicates != 0;
  int32_t start = ki.RootPage;
  const IndexPage* parent = nullptr;
  int slot = 0;
  if (ki.Depth > 0) {
    const PageDescriptor* d = FetchPage(fb, Deepest(ki).Page, k);
    if (!d) return;
    // The entry before entry s is the greatest one under child s - 1, or entry s - 1 itself in a
    // leaf.
    if (Deepest(ki).Slot > 0) --Deepest(ki).Slot;
    slot = Deepest(ki).Slot;
    start = ChildOf(d->Page, slot);
    parent = &d->Page;
  }
  while (start != 0) {
    PageDescriptor* d = FetchPage(fb, start, k);
    if (!d || (parent && !CheckBelowParent(d, *parent, slot, byRef)) ||
        !PushLevel(ki, start, d->Page.count))
      return;
    parent = &d->Page;
    slot = d->Page.count;
    start = ChildOf(d->Page, slot);
  }
  while (ki.Depth > 0 && Deepest(ki).Slot == 0) --ki.Depth;
  // Levels at slot 0 hold nothing smaller and are gone by now. From entry 1 of a leaf under slot 2
  // of its parent, the answer is the parent's entry 2.
  if (ki.Depth > 0) {
    const PageDescriptor* d = FetchPage(fb, Deepest(ki).Page, k);
    if (!d) return;
    if (Deepest(ki).Slot > d->Page.count) {
      SetDbError(err::Inconsistent);
      return;
    }
    TakeEntry(d->Page.entry[Deepest(ki).Slot], ref, key);
  }
  ki.PositionValid = 1;
  if (ki.Depth == 0) SetDbError(code::NoPrevKey);
}

void SearchKeyCore(FileBlock& fb, int k, int32_t* ref, uint8_t* key, int scanDir) {
  if (FindPath(fb, k, ref, key) || DbError != 0) return;
  ResetDbError();
  KeyInfo& ki = fb.Keys[static_cast<size_t>(k)];
  if (scanDir > 0) return NextKeyCore(fb, k, ref, key);
  if (scanDir == 0) return SetDbError(code::NoKeyWithRef);
  // Relies on FindPath ending a missed search at the last smaller entry, with Depth 0 when there
  // is none.
  if (ki.Depth == 0) return SetDbError(code::NoPrevKey);
  const PageDescriptor* d = FetchPage(fb, Deepest(ki).Page, k);
  if (!d) return;
  TakeEntry(d->Page.entry[Deepest(ki).Slot], ref, key);
}

void FindKeyBody(FileBlock& fb, int k, int32_t* ref, const uint8_t* key) {
  uint8_t search[kMaxKeyLen + 1];
  CutKey(search, key);
  *ref = 0;
  bool found = FindPath(fb, k, ref, search);
  // For a key stored with refs 5 and 9 the search with ref 0 misses just before ref 5, and the
  // step gives 5. If the step lands on another key, error 0 is set and becomes KeyNotFound below.
  if (!found && DbError == 0 && fb.Keys[static_cast<size_t>(k)].AllowDuplicates) {
    ResetDbError();
    uint8_t next[kMaxKeyLen + 1];
    CopyCounted(next, search);
    int32_t r = 0;
    NextKeyCore(fb, k, &r, next);
    if (DbOk) {
      if (CompareKeys(next, search, 0, 0, false) == 0)
        *ref = r;
      else
        SetDbError(0);
    }
  }
  if (!DbOk && (DbError == 0 || (DbError >= 10200 && DbError <= 10299)))
    SetDbError(code::KeyNotFound);
}

void AddKeyBody(FileBlock& fb, int k, int32_t ref, const uint8_t* key) {
  uint8_t cut[kMaxKeyLen + 1];
  CutKey(cut, key);
  if (cut[0] > fb.Keys[static_cast<size_t>(k)].KeyLen) return SetDbError(code::KeyTooLong);
  if (!RepairBeforeChange(fb)) return;
  InsertKey(fb, k, ref, cut);
  if (fb.SaveMode) FinishSaveModeOperation(fb, err::SaveModeAddKey);
  // Named only after FinishSaveModeOperation, which undoes the change for an error with a number
  // but just ends the journal for a failure without one.
  if (!DbOk && DbError == 0) SetDbError(code::DuplicateKey);
}

void DeleteKeyBody(FileBlock& fb, int k, int32_t ref, const uint8_t* key) {
  uint8_t cut[kMaxKeyLen + 1];
  CutKey(cut, key);
  if (!RepairBeforeChange(fb)) return;
  RemoveKey(fb, k, ref, cut);
  if (fb.SaveMode) FinishSaveModeOperation(fb, err::SaveModeDeleteKey);
  if (!DbOk && DbError == 0) SetDbError(code::DeleteKeyNotFound);
}

// A root of n0 entries has n0 + 1 intervals of 48 units. With n0 3, s0 1, n1 10, s1 5 and scale
// 100, r is 48 + 24 = 72 of 192 units, and pos is 72 * 101 / 192 = 37. n1 must not be 0.
uint16_t KeyPositionOf(int n0, int s0, int n1, int s1, uint16_t scale) {
  const uint16_t t = static_cast<uint16_t>((n0 + 1) * kPositionUnit);
  int32_t r = 1;
  if (s0 != 0 || s1 != 1) {
    const int32_t x = (2 * kPositionUnit * s1) / n1;
    r = kPositionUnit * s0 + x - x / 2;  // 48 * s1 / n1 rounded half up
  }
  const int32_t pos = r * (static_cast<int32_t>(scale) + 1) / t;
  return static_cast<uint16_t>(std::min<int32_t>(pos, scale));
}

// The way back from KeyPositionOf: position 37 of 100 with 3 root entries gives v = 70 + 1 = 71,
// so root slot 1 and part 23. Without children each unit is a root slot and the part is 0.
ApproxPlace ApproxPlaceOf(int rootCount, bool rootHasChildren, uint16_t pos, uint16_t scale) {
  const int32_t f = rootHasChildren ? kPositionFanOut : 0;
  const int32_t t = (rootCount + 1) * (f + 1);
  const int32_t d = t / scale;
  int32_t v = (t * pos) / (static_cast<int32_t>(scale) + 1) + d - d / 2;
  v = std::min(v, t - 1);
  return {static_cast<int>(v / (f + 1)), static_cast<int>(v % (f + 1))};
}

// Part 23 in a child of 10 entries gives x = 9 and so entry 5. A part that rounds to 0 is raised
// to 1, the first entry.
int ApproxChildSlot(const ApproxPlace& place, int childCount) {
  if (place.childPart == 2 && place.rootSlot == 0) return 2;
  const int x = (2 * place.childPart * childCount) / kPositionFanOut;
  return std::max(1, x - x / 2);
}

void KeyPositionCore(FileBlock& fb, int k, uint16_t* pos, uint16_t scale, const uint8_t* key,
                     int32_t ref) {
  if (scale == 0) return SetDbError(code::BadKeyPosition);
  const KeyInfo& ki = fb.Keys[static_cast<size_t>(k)];
  if (ki.RootPage == 0) return SetDbError(code::PositionIndexEmpty);
  uint8_t search[kMaxKeyLen + 1];
  CutKey(search, key);
  const bool byRef = ki.AllowDuplicates != 0;
  const PageDescriptor* root = FetchPage(fb, ki.RootPage, k);
  if (!root) return;
  const PageSearch s0 = SearchIn(root->Page, search, ref, byRef);
  const int n0 = root->Page.count;
  const int32_t child = s0.found ? 0 : ChildOf(root->Page, s0.slot);
  int n1 = kPositionFanOut, s1 = 0;
  if (child != 0) {
    const PageDescriptor* c = FetchPage(fb, child, k);
    if (!c) return;
    if (c->Page.count == 0) return SetDbError(err::Inconsistent);
    n1 = c->Page.count;
    s1 = SearchIn(c->Page, search, ref, byRef).slot;
  }
  *pos = KeyPositionOf(n0, s0.slot, n1, s1, scale);
}

void ApproxKeyCore(FileBlock& fb, int k, uint16_t pos, uint16_t scale, uint8_t* key, int32_t* ref) {
  if (scale == 0 || pos > scale) return SetDbError(code::BadApproxPosition);
  const KeyInfo& ki = fb.Keys[static_cast<size_t>(k)];
  if (ki.RootPage == 0) return SetDbError(code::ApproxIndexEmpty);
  const PageDescriptor* root = FetchPage(fb, ki.RootPage, k);
  if (!root) return;
  const bool hasChildren = root->Page.leftmostChild != 0;
  const ApproxPlace place = ApproxPlaceOf(root->Page.count, hasChildren, pos, scale);
  if (hasChildren && place.childPart != 0) {
    const int32_t child = ChildOf(root->Page, place.rootSlot);
    const PageDescriptor* c = FetchPage(fb, child, k);
    if (!c) return;
    const int slot = ApproxChildSlot(place, c->Page.count);
    // Also catches an empty child page, since slot is at least 1.
    if (slot > c->Page.count) return SetDbError(err::Inconsistent);
    return TakeEntry(c->Page.entry[slot], ref, key);
  }
  // Part 0 stands for a root entry itself; slot 0 has none, so the answer is an empty key with ref
  // 0.
  if (place.rootSlot == 0) {
    key[0] = 0;
    *ref = 0;
    return;
  }
  TakeEntry(root->Page.entry[place.rootSlot], ref, key);
}

}  // namespace engine
