#include "engine/btree.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "engine/error_state.h"
#include "engine/errors.h"
#include "engine/journal.h"
#include "engine/le.h"
#include "engine/pagepool.h"

namespace engine {

namespace {

constexpr int kUnderflow = kMinEntries - 1;  // 30

struct SearchResult {
  bool found;
  int slot;  // the entry when found, else the number of entries below the key
};

SearchResult SearchPage(const IndexPage& p, const uint8_t* key, int32_t ref, bool byRef) {
  if (p.count == 0) return {false, 0};
  int l = 1, r = p.count, m = 0;
  do {
    m = (l + r) / 2;
    int c = CompareKeys(key, p.entry[m].key, ref, p.entry[m].ref, byRef);
    if (c <= 0) r = m - 1;
    if (c >= 0) l = m + 1;
  } while (r >= l);
  if (l - r >= 2) return {true, m};
  return {false, r};
}

int32_t ChildAt(const IndexPage& p, int slot) {
  return slot == 0 ? p.leftmostChild : p.entry[slot].child;
}

// The sibling that a full or under-filled child at slot s of q shares entries with.
int32_t SiblingOf(const IndexPage& q, int s) {
  return s < q.count ? q.entry[s + 1].child : ChildAt(q, s - 1);
}

void InsertIntoPage(IndexPage& p, int after, const IndexEntry& e) {
  for (int i = p.count; i > after; --i) p.entry[i + 1] = p.entry[i];
  p.entry[after + 1] = e;
  ++p.count;
}

void RemoveFromPage(IndexPage& p, int slot) {
  for (int i = slot; i < p.count; ++i) p.entry[i] = p.entry[i + 1];
  --p.count;
}

// The 63 entries of a full page with a new one after slot `after`.
std::vector<IndexEntry> WithEntry(const IndexPage& p, int after, const IndexEntry& e) {
  std::vector<IndexEntry> items(p.entry + 1, p.entry + 1 + p.count);
  items.insert(items.begin() + after, e);
  return items;
}

void Fill(IndexPage& p, const IndexEntry* from, int count) {
  for (int i = 0; i < count; ++i) p.entry[i + 1] = from[i];
  p.count = static_cast<uint16_t>(count);
}

void CopyKey(uint8_t out[kMaxKeyLen + 1], const uint8_t* key) {
  std::memset(out, 0, kMaxKeyLen + 1);
  int n = std::min<int>(key[0], kMaxKeyLen);
  out[0] = static_cast<uint8_t>(n);
  std::memcpy(out + 1, key + 1, static_cast<size_t>(n));
}

void Damaged() { SetDbError(err::Inconsistent); }

// What one insertion or deletion carries from level to level.
struct Operation {
  FileBlock& fb;
  int k;
  uint8_t key[kMaxKeyLen + 1];
  int32_t ref;
  bool byRef;
  bool saveMode;
  uint8_t headerImage[kHeaderImageSize] = {};
  bool headerJournalled = false;
  int allocations = 0;
  std::vector<int32_t> journalled;  // pages already in the journal
  // Pages taken before the first change, in the order they are used, and those
  // that leave the tree, to be freed once the tree holds together again.
  std::vector<int32_t> reserved;
  size_t used = 0;
  std::vector<uint8_t> fromChain;  // per reserved page: taken from the free chain
  std::vector<int32_t> leaving;
  // Insertion.
  bool inserting = false;
  bool success = true;
  IndexEntry entry;
  // Deletion.
  bool found = true;
  bool underflow = false;

  Operation(FileBlock& block, int keyNr, int32_t searchRef, const uint8_t* searchKey)
      : fb(block),
        k(keyNr),
        ref(searchRef),
        byRef(block.Keys[keyNr].AllowDuplicates != 0),
        saveMode(block.SaveMode != 0) {
    CopyKey(key, searchKey);
    if (saveMode) BuildHeaderImage(fb, k, headerImage);
  }
  KeyInfo& info() { return fb.Keys[k]; }
};

bool Journal(Operation& op, PageDescriptor* d) {
  if (!op.saveMode) return true;
  if (std::find(op.journalled.begin(), op.journalled.end(), d->PageNr) != op.journalled.end())
    return true;
  JournalPage(d);
  if (DbOk) op.journalled.push_back(d->PageNr);
  return DbOk;
}

// Gives the reserved pages not used back, last taken first: a page from the
// chain goes back to its front (its link on disk was only read), an appended one
// off the end.
void GiveBackPages(Operation& op) {
  KeyInfo& ki = op.info();
  while (op.reserved.size() > op.used) {
    const int32_t nr = op.reserved.back();
    if (PageDescriptor* d = FindCachedPage(op.fb, nr, op.k)) DropPage(d);
    if (op.fromChain.back()) {
      ki.FirstFree = nr;
      ++ki.FreeCount;
    } else {
      --ki.Allocated;
    }
    op.reserved.pop_back();
    op.fromChain.pop_back();
  }
}

// Takes the n pages the operation will need before it changes any page, all or
// none. The journal's header record can give back the link of one page taken
// from a free chain, so in save mode only an operation's first allocation may
// take from the chain; later ones append.
bool ReservePages(Operation& op, int n) {
  KeyInfo& ki = op.info();
  for (int i = 0; i < n; ++i) {
    const bool append = op.saveMode && op.allocations > 0;
    int32_t nr = 0;
    AllocSlot(op.fb, &nr, op.k, append);
    if (!DbOk) {
      GiveBackPages(op);
      return false;
    }
    ++op.allocations;
    op.reserved.push_back(nr);
    op.fromChain.push_back(ki.FromChain);
    // The header record follows the first allocation, with the chain link it took.
    if (op.saveMode && !op.headerJournalled) {
      JournalHeader(op.fb, op.k, op.headerImage, ki.FromChain ? ki.FirstFree : kNoFreeLink);
      if (!DbOk) {
        GiveBackPages(op);
        return false;
      }
      op.headerJournalled = true;
    }
  }
  // Their buffers too, taken while no page is changed yet: the pages the change
  // works on were read last, so that it finds them all in the pool and neither
  // reads nor writes a page halfway.
  for (int32_t nr : op.reserved) {
    if (!TakePageBuffer(op.fb, nr, op.k)) {
      GiveBackPages(op);
      return false;
    }
  }
  return true;
}

// The next reserved page, in a buffer to fill.
PageDescriptor* UseReservedPage(Operation& op, int32_t* pageNr) {
  if (op.used >= op.reserved.size()) {
    Damaged();  // the count of pages needed was wrong
    return nullptr;
  }
  *pageNr = op.reserved[op.used];
  PageDescriptor* d = TakePageBuffer(op.fb, *pageNr, op.k);
  if (d) ++op.used;
  return d;
}

// The pages that left the tree go on the free chain; their links are written
// into the index file, so in save mode only after the journal is on disk.
void FreeLeavingPages(Operation& op) {
  for (int32_t nr : op.leaving) {
    if (PageDescriptor* d = FindCachedPage(op.fb, nr, op.k))
      FreePage(d);
    else
      FreeSlot(op.fb, nr, op.k);
    if (!DbOk) return;
  }
  op.leaving.clear();
}

// The steps that follow a successful change: in save mode the journal to disk,
// then the pages that left the tree are freed, then the pages and headers are
// written.
void WriteThrough(Operation& op) {
  FileBlock& fb = op.fb;
  if (op.saveMode) {
    if (!op.headerJournalled) {
      JournalHeader(fb, op.k, op.headerImage, kNoFreeLink);
      if (!DbOk) return;
      op.headerJournalled = true;
    }
    if (!NetShared(fb)) {
      CommitJournal(fb, false);
      if (!DbOk) return;
      ClearJournalledFlags();
    }
  }
  if (!op.saveMode) {
    // The change is done and the tree holds together; a page that cannot go on
    // the free chain is lost to the file until it is reorganised, nothing more.
    Quietly([&] {
      FreeLeavingPages(op);
      if (!DbOk) fb.ChangeFailed = true;
    });
    return;
  }
  FreeLeavingPages(op);
  if (!DbOk) return;
  FlushIndex(fb, false);
  if (DbOk && !NetShared(fb)) CommitIndex(fb);
}

// --- Insertion -------------------------------------------------------------

// Gives the full page p (after `after` the new entry goes) and its sibling
// n + 63 entries between them; false when the sibling is full too.
bool Redistribute(Operation& op, PageDescriptor* p, int32_t parentNr, int s, int after) {
  PageDescriptor* q = FetchPage(op.fb, parentNr, op.k);
  if (!q) return false;
  int c = q->Page.count;
  if (c == 0) return false;
  bool pIsLeft = s < c;
  int sepSlot = pIsLeft ? s + 1 : s;
  PageDescriptor* sib = FetchPage(op.fb, SiblingOf(q->Page, s), op.k);
  if (!sib) return false;
  if (sib->Page.count >= kMaxEntries) return false;
  if (!Journal(op, q) || !Journal(op, sib)) return false;

  int n = sib->Page.count;
  std::vector<IndexEntry> pItems = WithEntry(p->Page, after, op.entry);
  PageDescriptor* left = pIsLeft ? p : sib;
  PageDescriptor* right = pIsLeft ? sib : p;
  std::vector<IndexEntry> items;
  items.reserve(static_cast<size_t>(n) + 64);
  if (pIsLeft)
    items = pItems;
  else
    items.assign(sib->Page.entry + 1, sib->Page.entry + 1 + n);
  IndexEntry sep = q->Page.entry[sepSlot];
  sep.child = right->Page.leftmostChild;
  items.push_back(sep);
  if (pIsLeft)
    items.insert(items.end(), sib->Page.entry + 1, sib->Page.entry + 1 + n);
  else
    items.insert(items.end(), pItems.begin(), pItems.end());

  int keepP = (n + 64) / 2;  // ceil((n + 63) / 2)
  int keepSib = (n + 63) / 2;
  int leftCount = pIsLeft ? keepP : keepSib;
  int rightCount = pIsLeft ? keepSib : keepP;
  Fill(left->Page, items.data(), leftCount);
  IndexEntry newSep = items[static_cast<size_t>(leftCount)];
  right->Page.leftmostChild = newSep.child;
  newSep.child = right->PageNr;
  Fill(right->Page, items.data() + leftCount + 1, rightCount);
  q->Page.entry[sepSlot] = newSep;
  MarkPageDirty(q);
  MarkPageDirty(sib);
  return true;
}

// The new pages an insertion will need, read from the pages alone: one for each
// full page on the way up that cannot pass an entry to its sibling, and one for a
// new root when the root is split (or the tree is empty). 0 when the entry
// exists.
int PagesForInsert(Operation& op) {
  struct Level {
    int32_t page;
    int slot;
  };
  std::vector<Level> path;
  const IndexPage* parent = nullptr;
  for (int32_t nr = op.info().RootPage; nr != 0;) {
    if (path.size() >= static_cast<size_t>(kMaxDepth)) {
      Damaged();
      return 0;
    }
    PageDescriptor* d = FetchPage(op.fb, nr, op.k);
    if (!d || (parent && !CheckBelowParent(d, *parent, path.back().slot, op.byRef))) return 0;
    SearchResult sr = SearchPage(d->Page, op.key, op.ref, op.byRef);
    if (sr.found) return 0;
    path.push_back({nr, sr.slot});
    nr = ChildAt(d->Page, sr.slot);
    parent = &d->Page;
  }
  int pages = 0;
  for (size_t i = path.size(); i-- > 0; ++pages) {
    PageDescriptor* d = FetchPage(op.fb, path[i].page, op.k);
    if (!d) return 0;
    if (d->Page.count < kMaxEntries) return pages;
    if (i == 0) continue;
    PageDescriptor* q = FetchPage(op.fb, path[i - 1].page, op.k);
    if (!q) return 0;
    if (q->Page.count == 0) continue;
    PageDescriptor* sib = FetchPage(op.fb, SiblingOf(q->Page, path[i - 1].slot), op.k);
    if (!sib) return 0;
    if (sib->Page.count < kMaxEntries) return pages;
  }
  return pages + 1;
}

// Splits the full page p 31/1/31; the middle entry goes up.
void Split(Operation& op, PageDescriptor* p, int after) {
  int32_t nNr = 0;
  PageDescriptor* n = UseReservedPage(op, &nNr);
  if (!n) return;
  std::vector<IndexEntry> items = WithEntry(p->Page, after, op.entry);
  Fill(p->Page, items.data(), kMinEntries);
  IndexEntry sep = items[kMinEntries];
  Fill(n->Page, items.data() + kMinEntries + 1, kMinEntries);
  n->Page.leftmostChild = sep.child;
  sep.child = nNr;
  op.entry = sep;
  MarkPageDirty(n);
}

void InsertLevel(Operation& op, int32_t pageNr, int32_t parentNr, int slotInParent, int depth) {
  if (pageNr == 0) {
    op.entry.ref = op.ref;
    op.entry.child = 0;
    std::memcpy(op.entry.key, op.key, sizeof op.key);
    op.inserting = true;
    return;
  }
  if (depth > kMaxDepth) return Damaged();
  PageDescriptor* d = FetchPage(op.fb, pageNr, op.k);
  if (!d) return;
  SearchResult sr = SearchPage(d->Page, op.key, op.ref, op.byRef);
  if (sr.found) {
    op.success = false;
    op.inserting = false;
    return;
  }
  InsertLevel(op, ChildAt(d->Page, sr.slot), pageNr, sr.slot, depth + 1);
  if (!DbOk || !op.inserting) return;
  d = FetchPage(op.fb, pageNr, op.k);
  if (!d || !Journal(op, d)) return;
  if (d->Page.count < kMaxEntries) {
    InsertIntoPage(d->Page, sr.slot, op.entry);
    op.inserting = false;
  } else if (slotInParent >= 0 && Redistribute(op, d, parentNr, slotInParent, sr.slot)) {
    op.inserting = false;
  } else if (DbOk) {
    Split(op, d, sr.slot);
  }
  if (DbOk) MarkPageDirty(d);
}

// --- Deletion --------------------------------------------------------------

// Child p at slot s of q holds too few entries: borrow from or merge with a
// sibling.
void Rebalance(Operation& op, int32_t qNr, int s) {
  PageDescriptor* q = FetchPage(op.fb, qNr, op.k);
  if (!q) return;
  int c = q->Page.count;
  if (c == 0) return Damaged();
  PageDescriptor* p = FetchPage(op.fb, ChildAt(q->Page, s), op.k);
  if (!p) return;
  bool right = s < c;
  PageDescriptor* sib = FetchPage(op.fb, SiblingOf(q->Page, s), op.k);
  if (!sib) return;
  if (!Journal(op, q) || !Journal(op, p) || !Journal(op, sib)) return;
  IndexPage& P = p->Page;
  IndexPage& Q = q->Page;
  IndexPage& S = sib->Page;
  int n = S.count;
  if (n > kMaxEntries - 1 - P.count && n < kMinEntries + 1) return Damaged();
  if (right) {
    IndexEntry sep = Q.entry[s + 1];
    sep.child = S.leftmostChild;
    if (n >= kMinEntries + 1) {
      int k = (n - kUnderflow) / 2;
      P.entry[P.count + 1] = sep;
      for (int i = 1; i < k; ++i) P.entry[P.count + 1 + i] = S.entry[i];
      P.count = static_cast<uint16_t>(P.count + k);
      IndexEntry newSep = S.entry[k];
      S.leftmostChild = newSep.child;
      newSep.child = sib->PageNr;
      Q.entry[s + 1] = newSep;
      for (int i = 1; i <= n - k; ++i) S.entry[i] = S.entry[i + k];
      S.count = static_cast<uint16_t>(n - k);
      op.underflow = false;
      MarkPageDirty(sib);
    } else {
      P.entry[P.count + 1] = sep;
      for (int i = 1; i <= n; ++i) P.entry[P.count + 1 + i] = S.entry[i];
      P.count = static_cast<uint16_t>(P.count + 1 + n);
      RemoveFromPage(Q, s + 1);
      op.underflow = Q.count <= kUnderflow;
      op.leaving.push_back(sib->PageNr);
    }
    MarkPageDirty(p);
  } else {
    IndexEntry sep = Q.entry[s];
    sep.child = P.leftmostChild;
    if (n >= kMinEntries + 1) {
      int k = (n - kUnderflow) / 2;
      for (int i = P.count; i >= 1; --i) P.entry[i + k] = P.entry[i];
      P.entry[k] = sep;
      for (int i = 1; i < k; ++i) P.entry[i] = S.entry[n - k + 1 + i];
      IndexEntry newSep = S.entry[n - k + 1];
      P.leftmostChild = newSep.child;
      newSep.child = p->PageNr;
      Q.entry[s] = newSep;
      S.count = static_cast<uint16_t>(n - k);
      P.count = static_cast<uint16_t>(P.count + k);
      op.underflow = false;
      MarkPageDirty(p);
    } else {
      S.entry[n + 1] = sep;
      for (int i = 1; i <= P.count; ++i) S.entry[n + 1 + i] = P.entry[i];
      S.count = static_cast<uint16_t>(n + 1 + P.count);
      --Q.count;
      op.underflow = Q.count <= kUnderflow;
      op.leaving.push_back(p->PageNr);
    }
    MarkPageDirty(sib);
  }
  MarkPageDirty(q);
}

// Removes the last entry of the rightmost leaf below pageNr into *out.
void TakePredecessor(Operation& op, int32_t pageNr, int depth, IndexEntry* out) {
  if (depth > kMaxDepth) return Damaged();
  PageDescriptor* d = FetchPage(op.fb, pageNr, op.k);
  if (!d) return;
  int last = d->Page.count;
  if (last == 0) return Damaged();
  int32_t child = d->Page.entry[last].child;
  if (child != 0) {
    TakePredecessor(op, child, depth + 1, out);
    if (DbOk && op.underflow) Rebalance(op, pageNr, last);
    return;
  }
  if (!Journal(op, d)) return;
  *out = d->Page.entry[last];
  --d->Page.count;
  op.underflow = d->Page.count <= kUnderflow;
  MarkPageDirty(d);
}

void RemoveLevel(Operation& op, int32_t pageNr, int depth) {
  if (pageNr == 0) {
    op.found = false;
    op.underflow = false;
    return;
  }
  if (depth > kMaxDepth) return Damaged();
  PageDescriptor* d = FetchPage(op.fb, pageNr, op.k);
  if (!d) return;
  SearchResult sr = SearchPage(d->Page, op.key, op.ref, op.byRef);
  if (!sr.found) {
    RemoveLevel(op, ChildAt(d->Page, sr.slot), depth + 1);
    if (DbOk && op.underflow) Rebalance(op, pageNr, sr.slot);
    return;
  }
  int m = sr.slot;
  int32_t leftChild = ChildAt(d->Page, m - 1);
  if (leftChild == 0) {
    if (!Journal(op, d)) return;
    RemoveFromPage(d->Page, m);
    op.underflow = d->Page.count <= kUnderflow;
    MarkPageDirty(d);
    return;
  }
  IndexEntry pred;
  TakePredecessor(op, leftChild, depth + 1, &pred);
  if (!DbOk) return;
  d = FetchPage(op.fb, pageNr, op.k);
  if (!d || !Journal(op, d)) return;
  pred.child = d->Page.entry[m].child;
  d->Page.entry[m] = pred;
  MarkPageDirty(d);
  if (op.underflow) Rebalance(op, pageNr, m - 1);
}

// Reads every page a deletion will change before it changes any: the path to
// the entry and to its predecessor, and the sibling of each page that will fall
// below 31 entries.
void ReadPagesForRemove(Operation& op) {
  struct Level {
    int32_t page;
    int slot;  // of the child the path goes on to
    int count;
  };
  std::vector<Level> path;
  bool found = false;
  const IndexPage* parent = nullptr;
  for (int32_t nr = op.info().RootPage; nr != 0;) {
    if (path.size() >= static_cast<size_t>(2 * kMaxDepth)) return Damaged();
    PageDescriptor* d = FetchPage(op.fb, nr, op.k);
    if (!d || (parent && !CheckBelowParent(d, *parent, path.back().slot, op.byRef))) return;
    const IndexPage& page = d->Page;
    int slot = page.count;  // below the entry: along the last child
    if (!found) {
      SearchResult sr = SearchPage(page, op.key, op.ref, op.byRef);
      found = sr.found;
      slot = sr.found ? sr.slot - 1 : sr.slot;
    }
    path.push_back({nr, slot, page.count});
    nr = ChildAt(page, slot);
    parent = &page;
  }
  if (!found) return;
  bool underflow = path.back().count - 1 <= kUnderflow;
  for (size_t i = path.size() - 1; i-- > 0 && underflow;) {
    PageDescriptor* q = FetchPage(op.fb, path[i].page, op.k);
    if (!q) return;
    if (q->Page.count == 0) return;
    PageDescriptor* sib = FetchPage(op.fb, SiblingOf(q->Page, path[i].slot), op.k);
    if (!sib) return;
    underflow = sib->Page.count <= kMinEntries && path[i].count - 1 <= kUnderflow;
  }
}

void NotFound() {
  DbOk = false;
  DbError = 0;
}

// --- Checks ----------------------------------------------------------------

struct Checker {
  FileBlock& fb;
  int k;
  std::vector<TreeEntry>* entries;
  std::set<int32_t> pages;
  int leafDepth = -1;
  int32_t count = 0;
  bool havePrev = false;
  uint8_t prevKey[kMaxKeyLen + 1] = {};
  int32_t prevRef = 0;
  std::string problem;

  bool Fail(const std::string& what) {
    if (problem.empty()) problem = what;
    return false;
  }

  bool Walk(int32_t pageNr, int depth, bool isRoot) {
    if (depth > kMaxDepth) return Fail("deeper than 8 levels");
    if (!pages.insert(pageNr).second) return Fail("page used twice");
    PageDescriptor* d = FetchPage(fb, pageNr, k);
    if (!d)
      return Fail("page " + std::to_string(pageNr) + " unreadable: " + std::to_string(DbError));
    IndexPage page = d->Page;  // later fetches may reuse the buffer
    int n = page.count;
    if (isRoot ? n < 1 : n < kMinEntries) return Fail("page under-filled");
    bool leaf = page.leftmostChild == 0;
    for (int i = 1; i <= n; ++i) {
      if ((page.entry[i].child == 0) != leaf) return Fail("leaf and inner links mixed");
    }
    if (leaf) {
      if (leafDepth < 0) leafDepth = depth;
      if (leafDepth != depth) return Fail("leaves at different depths");
    }
    bool byRef = fb.Keys[k].AllowDuplicates != 0;
    for (int i = 0; i <= n; ++i) {
      if (i > 0) {
        const IndexEntry& e = page.entry[i];
        if (havePrev && CompareKeys(e.key, prevKey, e.ref, prevRef, byRef) <= 0)
          return Fail("entries out of order");
        std::memcpy(prevKey, e.key, sizeof prevKey);
        prevRef = e.ref;
        havePrev = true;
        ++count;
        if (entries)
          entries->push_back(
              {std::string(reinterpret_cast<const char*>(e.key + 1), e.key[0]), e.ref});
      }
      int32_t child = i == 0 ? page.leftmostChild : page.entry[i].child;
      if (!leaf && !Walk(child, depth + 1, false)) return false;
    }
    return true;
  }
};

}  // namespace

bool FindPath(FileBlock& fb, int k, int32_t* ref, const uint8_t* key) {
  KeyInfo& ki = fb.Keys[k];
  uint8_t search[kMaxKeyLen + 1];
  CopyKey(search, key);
  bool byRef = ki.AllowDuplicates != 0;
  ki.PositionValid = 0;
  ki.Depth = 0;
  bool found = false;
  int32_t pageNr = ki.RootPage;
  const IndexPage* parent = nullptr;
  int parentSlot = 0;
  while (pageNr != 0 && !found) {
    if (ki.Depth == kMaxDepth) {
      Damaged();
      return false;
    }
    PageDescriptor* d = FetchPage(fb, pageNr, k);
    if (!d || (parent && !CheckBelowParent(d, *parent, parentSlot, byRef))) return false;
    PathEntry& level = ki.Path[ki.Depth++];
    level.Page = pageNr;
    SearchResult sr = SearchPage(d->Page, search, *ref, byRef);
    level.Slot = static_cast<uint8_t>(sr.slot);
    if (sr.found) {
      *ref = d->Page.entry[sr.slot].ref;
      found = true;
    } else {
      pageNr = ChildAt(d->Page, sr.slot);
      parent = &d->Page;
      parentSlot = sr.slot;
    }
  }
  if (!found) {
    while (ki.Depth > 0 && ki.Path[ki.Depth - 1].Slot == 0) --ki.Depth;
  }
  ki.PositionValid = 1;
  if (!found) NotFound();
  return found;
}

bool InsertKey(FileBlock& fb, int k, int32_t ref, const uint8_t* key) {
  // A count that cannot grow is a damaged header, refused before any change.
  if (fb.Keys[k].KeysStored == INT32_MAX) {
    Damaged();
    return false;
  }
  ChangeScope change(fb);
  MarkModified(fb);
  if (!DbOk) return false;
  Operation op(fb, k, ref, key);
  KeyInfo& ki = fb.Keys[k];
  ki.PositionValid = 0;
  // Every page a split needs is taken before any page changes, so that a disk
  // that cannot give one fails the insertion with the tree as it was.
  const int pages = PagesForInsert(op);
  if (!DbOk || !ReservePages(op, pages)) return false;
  InsertLevel(op, ki.RootPage, 0, -1, 1);
  if (DbOk && op.success && op.inserting) {
    int32_t rootNr = 0;
    if (PageDescriptor* root = UseReservedPage(op, &rootNr)) {
      root->Page.count = 1;
      root->Page.leftmostChild = ki.RootPage;
      root->Page.entry[1] = op.entry;
      ki.RootPage = rootNr;
      MarkPageDirty(root);
    }
  }
  // Pages not used (a failure halfway, or an entry that exists) go back.
  Quietly([&] { GiveBackPages(op); });
  if (!DbOk) return false;
  if (!op.success) {
    NotFound();
    return false;
  }
  ++ki.KeysStored;
  ki.HeaderDirty = 1;
  WriteThrough(op);
  return DbOk;
}

bool RemoveKey(FileBlock& fb, int k, int32_t ref, const uint8_t* key) {
  if (fb.Keys[k].KeysStored <= 0 && fb.Keys[k].RootPage != 0) {
    Damaged();
    return false;
  }
  ChangeScope change(fb);
  MarkModified(fb);
  if (!DbOk) return false;
  Operation op(fb, k, ref, key);
  if (op.saveMode) {
    JournalHeader(fb, k, op.headerImage, kNoFreeLink);
    if (!DbOk) return false;
    op.headerJournalled = true;
  }
  KeyInfo& ki = fb.Keys[k];
  ki.PositionValid = 0;
  ReadPagesForRemove(op);
  if (!DbOk) return false;
  RemoveLevel(op, ki.RootPage, 1);
  if (!DbOk) return false;
  if (op.underflow && ki.RootPage != 0) {
    PageDescriptor* root = FetchPage(fb, ki.RootPage, k);
    if (!root) return false;
    if (root->Page.count == 0) {
      op.leaving.push_back(ki.RootPage);
      ki.RootPage = root->Page.leftmostChild;
      ki.HeaderDirty = 1;
    }
  }
  if (!op.found) {
    NotFound();
    return false;
  }
  --ki.KeysStored;
  ki.HeaderDirty = 1;
  WriteThrough(op);
  return DbOk;
}

std::string CheckTree(FileBlock& fb, int k, std::vector<TreeEntry>* entries, int* depth,
                      int* pages) {
  ErrorState saved = SaveErrorState();
  ResetDbError();
  Checker c{fb, k, entries, {}, -1, 0, false, {}, 0, {}};
  const KeyInfo& ki = fb.Keys[k];
  if (ki.RootPage != 0) c.Walk(ki.RootPage, 1, true);
  if (c.problem.empty() && c.count != ki.KeysStored) c.Fail("KeysStored differs from the tree");
  // The free chain: FreeCount pages in 1..Allocated, none in the tree.
  std::set<int32_t> free;
  int32_t link = ki.FirstFree;
  while (c.problem.empty() && link != kEndOfChain) {
    if (link < 1 || link > ki.Allocated) {
      c.Fail("free chain leaves the file");
      break;
    }
    if (c.pages.count(link) || !free.insert(link).second) {
      c.Fail("free chain meets a used page");
      break;
    }
    uint8_t raw[4];
    ReadAt(fb.IndexFile, PagePosition(fb, link, k), 4, raw);
    if (!DbOk) {
      c.Fail("free chain unreadable");
      break;
    }
    link = GetI32(raw);
  }
  if (c.problem.empty() && static_cast<int32_t>(free.size()) != ki.FreeCount)
    c.Fail("FreeCount differs from the chain");
  if (c.problem.empty() && static_cast<int64_t>(free.size() + c.pages.size()) != ki.Allocated)
    c.Fail("pages lost: neither in the tree nor free");
  if (depth) *depth = c.leafDepth < 0 ? 0 : c.leafDepth;
  if (pages) *pages = static_cast<int>(c.pages.size());
  RestoreErrorState(saved);
  return c.problem;
}

}  // namespace engine
