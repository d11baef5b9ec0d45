// The in-memory side of an open record file: the fileblock with one KeyInfo per
// file or key, its headers, its free chains and the list of open fileblocks.
//
// Invariants of an open fileblock:
// - Keys has NumKeys + 1 entries: entry 0 the data file, entry k index key k.
// - A free chain runs from FirstFree through slot (or page) links to -1, holding
//   FreeCount numbers, each in 1..Allocated.
// - HighestGroup is the last page group present in the index file and is at least
//   every key's Allocated.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/dosfile.h"
#include "engine/error_state.h"
#include "engine/format.h"

namespace engine {

inline constexpr uint32_t kFileBlockSignature = 0x11195851;

struct PathEntry {
  int32_t Page = 0;
  uint8_t Slot = 0;  // 0: before entry 1 of the page
};

struct KeyInfo {
  int32_t KeysStored = 0;  // keys only
  int32_t FirstFree = kEndOfChain;
  int32_t FreeCount = 0;
  int32_t Allocated = 0;
  int32_t UnitSize = 0;  // RecLen for entry 0, PageSize for a key
  int32_t RootPage = 0;
  uint8_t AllowDuplicates = 0;
  uint8_t HeaderDirty = 0;
  uint8_t NetChanged = 0;  // written since this station locked (network layer)
  uint8_t FromChain = 0;   // the last allocation took the front of the free chain
  uint8_t SequentialAllowed = 1;
  uint8_t PositionValid = 0;
  uint8_t KeyLen = 0;
  int32_t PageOffset = 0;
  PathEntry Path[kMaxDepth];
  uint8_t Depth = 0;
};

// The network state of a fileblock opened with Net; the network layer defines
// and owns it.
struct NetInfo;

struct FileBlock {
  uint32_t Signature = 0;
  FileRec DataFile;
  FileRec IndexFile;
  FileRec DiaFile;
  uint8_t NumKeys = 0;
  int32_t GroupSize = 0;
  int32_t HighestGroup = 0;
  std::vector<KeyInfo> Keys;
  uint8_t Modified = 0;
  uint8_t ReadOnly = 0;
  uint8_t SaveMode = 0;
  NetInfo* Net = nullptr;
  // The journal holds records that have not been committed yet.
  bool JournalPending = false;
  // The undo of a failed change did not complete: the journal holds the repair
  // and no change may run until a replay succeeds.
  bool UndoPending = false;
  // A change outside save mode failed after it had begun: the files may have lost
  // entries, so every write of the data header keeps OpenForWrite at 1 and the
  // next open asks for the reorganisation.
  bool ChangeFailed = false;
};

// The engine's run mode, set by DbInit: 0 no network driver, 1 NetWare.
inline uint8_t NetMode = 0;

// Opened with Net while the engine runs with a network driver: the network layer
// governs its journal commits.
inline bool NetShared(const FileBlock& fb) { return fb.Net != nullptr && NetMode != 0; }

// Byte offset of page pageNr of key k in the index file.
inline int64_t PagePosition(const FileBlock& fb, int32_t pageNr, int k) {
  return static_cast<int64_t>(pageNr) * fb.GroupSize + fb.Keys[k].PageOffset;
}

// Headers. ReadHeader resets the error state first; K = 0 also sets NumKeys and
// reports the OpenForWrite byte.
void ReadHeader(FileBlock& fb, int k, uint8_t* openForWrite);
void BuildHeaderImage(const FileBlock& fb, int k, uint8_t image[kHeaderImageSize]);
void WriteHeader(FileBlock& fb, int k, uint8_t openForWrite);
inline bool TookFromChain(const FileBlock& fb, int k) { return fb.Keys[k].FromChain != 0; }
void ApplyHeaderImage(FileBlock& fb, int k, const uint8_t image[kHeaderImageSize]);
// The header of the data file (k = 0) or of key k holds together and fits a file
// of unitsInFile slots or page groups (the header's own included): Allocated
// lies inside the file, the free chain's front and count inside Allocated and
// empty together, and for a key the root inside Allocated, empty exactly when no
// key is stored, with no more keys than the pages in use can hold.
bool HeaderSound(const KeyInfo& ki, int k, int64_t unitsInFile);
// Slots of the data file, page groups of the index file (0 when it has no keys).
int64_t UnitsInFile(const FileBlock& fb, int k);

// Free chains: K = 0 data slots, K >= 1 the pages of key K. With append the
// number comes from the end, not from the chain.
void AllocSlot(FileBlock& fb, int32_t* n, int k, bool append = false);
void FreeSlot(FileBlock& fb, int32_t n, int k);

// First change after an open or a flush: OpenForWrite := 1 on disk unless the
// fileblock is in save mode.
void MarkModified(FileBlock& fb);

// The scope of one change (a record or a key added or deleted): when it ends
// with an error outside save mode, where no journal can undo it, the fileblock
// is left ChangeFailed.
class ChangeScope {
 public:
  explicit ChangeScope(FileBlock& fb) : fb_(fb) {}
  ~ChangeScope() {
    if (!fb_.SaveMode && !DbOk && DbError != 0) fb_.ChangeFailed = true;
  }
  ChangeScope(const ChangeScope&) = delete;
  ChangeScope& operator=(const ChangeScope&) = delete;

 private:
  FileBlock& fb_;
};

// Key records, charged to the engine's memory (10030 when it lacks them).
void AllocKeyInfos(FileBlock& fb, int numKeys);
void FreeKeyInfos(FileBlock& fb);

// The list of open fileblocks, in the order they were opened.
void AddToOpenList(FileBlock* fb);
void RemoveFromOpenList(FileBlock* fb);
bool InOpenList(const FileBlock* fb);
const std::vector<FileBlock*>& OpenList();

}  // namespace engine
