#include "engine/fileblock.h"

#include <algorithm>
#include <cstring>

#include "engine/error_state.h"
#include "engine/errors.h"
#include "engine/heap.h"
#include "engine/le.h"

namespace engine {

namespace {

constexpr int64_t kListNodeSize = 8;

std::vector<FileBlock*> gOpenList;

// Where slot or page n begins.
int64_t UnitPosition(const FileBlock& fb, int32_t n, int k) {
  // Widened before multiplying: slot 70000 of 40000 bytes starts at 2800000000, beyond int32. Slot
  // numbers start at 1, which leaves the file's beginning to the header.
  if (k == 0) return static_cast<int64_t>(n) * fb.Keys[0].UnitSize;
  return PagePosition(fb, n, k);
}

const FileRec& UnitFile(const FileBlock& fb, int k) { return k == 0 ? fb.DataFile : fb.IndexFile; }

}  // namespace

void ReadHeader(FileBlock& fb, int k, uint8_t* openForWrite) {
  ResetDbError();
  uint8_t raw[kHeaderImageSize] = {};
  if (k == 0)
    ReadAt(fb.DataFile, 0, kDataHeaderSize, raw);
  else
    ReadAt(fb.IndexFile, fb.Keys[k].PageOffset, kIndexHeaderSize, raw);
  if (!DbOk) return;
  ApplyHeaderImage(fb, k, raw);
  if (k == 0 && openForWrite) *openForWrite = raw[20];
}

void BuildHeaderImage(const FileBlock& fb, int k, uint8_t image[kHeaderImageSize]) {
  const KeyInfo& ki = fb.Keys[k];
  std::memset(image, 0, kHeaderImageSize);
  if (k == 0) {
    DataHeader h{ki.FirstFree, ki.FreeCount, ki.Allocated, ki.UnitSize, fb.NumKeys, 0};
    WriteDataHeader(h, image);
    return;
  }
  IndexHeader h{ki.FirstFree, ki.FreeCount,       ki.Allocated, ki.UnitSize,
                ki.RootPage,  ki.AllowDuplicates, ki.KeysStored};
  WriteIndexHeader(h, image);
}

// For the data file this sets NumKeys but does not resize Keys; the caller must provide the
// entries before it applies a key's header.
void ApplyHeaderImage(FileBlock& fb, int k, const uint8_t image[kHeaderImageSize]) {
  KeyInfo& ki = fb.Keys[k];
  if (k == 0) {
    DataHeader h = ReadDataHeader(image);
    ki.FirstFree = h.firstFree;
    ki.FreeCount = h.freeCount;
    ki.Allocated = h.allocated;
    ki.UnitSize = h.recLen;
    fb.NumKeys = static_cast<uint8_t>(h.numKeys);
    return;
  }
  IndexHeader h = ReadIndexHeader(image);
  ki.FirstFree = h.firstFreePage;
  ki.FreeCount = h.freePages;
  ki.Allocated = h.allocatedPages;
  ki.UnitSize = h.pageSize;
  ki.RootPage = h.rootPage;
  ki.AllowDuplicates = h.allowDuplicates;
  ki.KeysStored = h.keysStored;
}

bool HeaderSound(const KeyInfo& ki, int k, int64_t unitsInFile) {
  if (ki.Allocated < 0 || ki.Allocated >= unitsInFile) return false;
  if (ki.FreeCount < 0 || ki.FreeCount > ki.Allocated) return false;
  if (ki.FirstFree == kEndOfChain
          ? ki.FreeCount != 0
          : ki.FirstFree < 1 || ki.FirstFree > ki.Allocated || ki.FreeCount == 0) {
    return false;
  }
  if (k == 0) return true;
  const int64_t inUse = static_cast<int64_t>(ki.Allocated) - ki.FreeCount;
  if (ki.RootPage < 0 || ki.RootPage > ki.Allocated || ki.KeysStored < 0 ||
      ki.KeysStored > inUse * kMaxEntries) {
    return false;
  }
  return (ki.RootPage == 0) == (ki.KeysStored == 0);
}

int64_t UnitsInFile(const FileBlock& fb, int k) {
  const FileRec& f = k == 0 ? fb.DataFile : fb.IndexFile;
  const int64_t unit = k == 0 ? fb.Keys[0].UnitSize : fb.GroupSize;
  if (unit <= 0) return 0;
  const int64_t size = DosFileSize(f);
  return DbOk ? size / unit : 0;
}

void WriteHeader(FileBlock& fb, int k, uint8_t openForWrite) {
  ResetDbError();
  uint8_t image[kHeaderImageSize];
  BuildHeaderImage(fb, k, image);
  if (k == 0) {
    image[20] = fb.ChangeFailed ? 1 : openForWrite;
    WriteAt(fb.DataFile, 0, kDataHeaderSize, image);
    return;
  }
  WriteAt(fb.IndexFile, fb.Keys[k].PageOffset, kIndexHeaderSize, image);
}

void AllocSlot(FileBlock& fb, int32_t* n, int k, bool append) {
  KeyInfo& ki = fb.Keys[k];
  ki.HeaderDirty = 1;
  if (ki.FirstFree == kEndOfChain || append) {
    ki.FromChain = 0;
    if (ki.Allocated == INT32_MAX) return SetDbError(err::Inconsistent);
    ++ki.Allocated;
    *n = ki.Allocated;
    if (k >= 1 && ki.Allocated > fb.HighestGroup) {
      WriteZeros(fb.IndexFile, static_cast<int64_t>(fb.HighestGroup + 1) * fb.GroupSize,
                 fb.GroupSize);
      if (DbOk)
        ++fb.HighestGroup;
      else
        --ki.Allocated;
    }
    return;
  }
  if (ki.FirstFree < 1 || ki.FirstFree > ki.Allocated) return SetDbError(err::Inconsistent);
  uint8_t raw[4];
  ReadAt(UnitFile(fb, k), UnitPosition(fb, ki.FirstFree, k), 4, raw);
  if (!DbOk) return;
  int32_t link = GetI32(raw);
  if (link != kEndOfChain && (link < 1 || link > ki.Allocated)) {
    return SetDbError(err::Inconsistent);
  }
  *n = ki.FirstFree;
  ki.FirstFree = link;
  ki.FromChain = 1;
  --ki.FreeCount;
}

void FreeSlot(FileBlock& fb, int32_t n, int k) {
  KeyInfo& ki = fb.Keys[k];
  ki.HeaderDirty = 1;
  if (n < 1 || n > ki.Allocated) return SetDbError(err::Inconsistent);
  uint8_t raw[4];
  PutI32(raw, ki.FirstFree);
  // The link goes to disk first; if the write fails, the chain in memory still starts at the old
  // slot.
  WriteAt(UnitFile(fb, k), UnitPosition(fb, n, k), 4, raw);
  if (!DbOk) return;
  ki.FirstFree = n;
  ++ki.FreeCount;
}

void MarkModified(FileBlock& fb) {
  if (fb.Modified) return;
  fb.Modified = 1;
  if (fb.SaveMode) return;
  const uint8_t one = 1;
  WriteAt(fb.DataFile, 20, 1, &one);
}

void AllocKeyInfos(FileBlock& fb, int numKeys) {
  int64_t size = static_cast<int64_t>(numKeys + 1) * static_cast<int64_t>(sizeof(KeyInfo));
  // Charged before allocating: 3 keys take four entries. FreeKeyInfos gives back by Keys.size(),
  // so Keys must not be resized in between.
  if (!HeapTake(size)) return SetDbError(err::NoMemoryKeyInfo);
  fb.Keys.assign(static_cast<size_t>(numKeys) + 1, KeyInfo{});
  ResetDbError();
}

void FreeKeyInfos(FileBlock& fb) {
  if (fb.Keys.empty()) return;
  HeapGive(static_cast<int64_t>(fb.Keys.size() * sizeof(KeyInfo)));
  fb.Keys.clear();
  fb.Keys.shrink_to_fit();
}

void AddToOpenList(FileBlock* fb) {
  ResetDbError();
  if (!HeapTake(kListNodeSize)) return SetDbError(err::NoMemoryOpenList);
  gOpenList.push_back(fb);
}

void RemoveFromOpenList(FileBlock* fb) {
  auto it = std::find(gOpenList.begin(), gOpenList.end(), fb);
  if (it == gOpenList.end()) return;
  gOpenList.erase(it);
  HeapGive(kListNodeSize);
}

bool InOpenList(const FileBlock* fb) {
  return std::find(gOpenList.begin(), gOpenList.end(), fb) != gOpenList.end();
}

// This is the live list: copy it before a loop that may add or remove entries.
const std::vector<FileBlock*>& OpenList() { return gOpenList; }

}  // namespace engine
