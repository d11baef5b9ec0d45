/*
 * Puts the engine's file, record and key operations into one frame: CallGuard clears the error
 * state and decides whether the call may run, a body or core function does the work, and CallEnd
 * adjusts the error and gives back what the guard took. The guard can take a temporary read lock
 * on a shared file, so a call that asks for one must reach CallEnd on every path. Results are
 * returned only after that end, because releasing the lock can itself fail. Outside this frame,
 * DbInit and DbExit bring the engine up and down and set the EngineInitialised flag that the guard
 * tests first.
 */
#include "engine/dbinterface.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/dbcodes.h"
#include "engine/dosfile.h"
#include "engine/error_state.h"
#include "engine/errors.h"
#include "engine/fileblocklife.h"
#include "engine/navigation.h"
#include "engine/network.h"
#include "engine/pagepool.h"
#include "engine/records.h"

namespace engine {

namespace {

constexpr size_t kKeyBuffer = kMaxKeyLen + 1;

// A key as a CountedString of at most 30 characters.
void ToCounted(std::string_view key, uint8_t out[kKeyBuffer]) {
  // A longer key is cut without an error: of 35 characters the last 5 are dropped, so two keys
  // that differ only after the 30th are the same key to the engine.
  const size_t len = std::min<size_t>(key.size(), kMaxKeyLen);
  out[0] = static_cast<uint8_t>(len);
  std::memcpy(out + 1, key.data(), len);
}

// The length byte is limited as well, so a damaged value such as 200 cannot lead the copy past the
// buffer.
std::string FromCounted(const uint8_t in[kKeyBuffer]) {
  return std::string(reinterpret_cast<const char*>(in + 1), std::min<size_t>(in[0], kMaxKeyLen));
}

// Packs the key number into the low byte, so key 3 with kNeedReadLock gives 0x603. A number
// outside 0..255 would spill into the flag bits (256 is kNeedWriteLock); it goes in as 0, which
// the guard refuses.
uint16_t KeyFlags(int k, uint16_t flags) {
  return static_cast<uint16_t>(flags | kCheckKeyNr | (k >= 0 && k <= 255 ? k : 0));
}

// The key number from the guard's flags, checked there.
int GuardKey(int k) { return k >= 0 && k <= 255 ? k : 0; }

struct UnitStart {
  UnitStart() { InitRecordEngineUnit(); }
};
const UnitStart kUnitStart;

}  // namespace

// The read lock is taken last, after every check that can refuse, so a refused call leaves no
// temporary lock behind. A false result has its reason in DbError.
bool CallGuard(uint16_t flags, FileBlock* fb) {
  ResetDbError();
  if (!EngineInitialised) {
    SetDbError(code::NotInitialised);
    return false;
  }
  if (fb == nullptr) {
    SetDbError(code::NoFileBlock);
    return false;
  }
  // This value is no real address, so the call has to leave here, before anything is read through
  // the pointer.
  if (fb == kNoFileBlock) return true;
  // A fileblock that is no longer open is never read through.
  if (!InOpenList(fb) || fb->Signature != kFileBlockSignature) {
    SetDbError(code::NoFileBlock);
    return false;
  }
  NetInfo* net = fb->Net;
  // Only a shared file, one with a Net part, needs the lock. The guard does not take it: the
  // caller must already hold it.
  if ((flags & kNeedWriteLock) && net && !net->Locked) {
    SetDbError(code::NeedsFileLock);
    return false;
  }
  // Entry 0 of Keys belongs to the data file, so key numbers start at 1. With NumKeys 2, the
  // numbers 1 and 2 pass while 0 and 3 are refused.
  const int k = flags & 0xFF;
  if ((flags & kCheckKeyNr) && (k == 0 || k > fb->NumKeys)) {
    SetDbError(code::BadKeyNumber);
    return false;
  }
  if (net) {
    // The flag marks a lock taken by the guard itself, so that CallEnd leaves alone a lock that
    // the caller holds.
    net->TempReadLock = 0;
    if ((flags & kNeedReadLock) && !net->Locked && !net->ReadLocked && !net->NoLock) {
      ReadLockProc(*fb, false);
      if (!DbOk) {
        // Gives a refused lock a code of its own, distinct from the CallLocked that CallEnd makes
        // of an access error in the operation.
        if (DbError == err::AccessDenied) SetDbError(code::TempReadLocked);
        return false;
      }
      net->TempReadLock = 1;
    }
  }
  return true;
}

// Runs after a refused guard too, so it has to test the fileblock again before reading through it.
void CallEnd(FileBlock* fb) {
  if (!EngineInitialised || DbError == code::NoFileBlock || fb == kNoFileBlock || !fb ||
      !InOpenList(fb)) {
    return;
  }
  if (DbError == err::AccessDenied && (fb->ReadOnly || fb->Net)) SetDbError(code::CallLocked);
  NetInfo* net = fb->Net;
  if (net && net->TempReadLock) {
    // The operation's result is put aside during the unlock and comes back when that succeeds. A
    // failed unlock replaces even an earlier error, since the lock may still stand.
    ErrorState keep = SaveErrorState();
    if (UnlockOwnEntry(*fb)) {
      net->TempReadLock = 0;
      RestoreErrorState(keep);
    } else {
      SetDbError(code::EntryUnlockFailed);
    }
  }
}

// Starts the driver first and the page pool second; when the pool fails, the driver is stopped
// again without disturbing the pool's error.
int32_t DbInit(uint8_t netMode, int64_t heapReserve, uint16_t) {
  ResetDbError();
  if (EngineInitialised) {
    SetDbError(code::AlreadyInitialised);
    return 0;
  }
  ReorgProgressProc = nullptr;
  if (!SelectNetDriver(netMode)) {
    SetDbError(code::NetInitFailed);
    return 0;
  }
  LocalMode = netMode == 0;
  NetMode = netMode;
  const int32_t buffers = InitPagePool(std::max<int64_t>(heapReserve, 0));
  if (!DbOk) {
    Quietly([] { Driver().driverExit(); });
    return 0;
  }
  // Chained at the first DbInit, when every static object of the engine is built,
  // so that it runs before any of them is destroyed.
  static const bool exitChained = std::atexit(EngineExitProc) == 0;
  (void)exitChained;
  // Set only when everything has succeeded, so a failed start can be tried again without meeting
  // AlreadyInitialised.
  EngineInitialised = true;
  return buffers;
}

// A fileblock that fails to close stops the exit with the engine still initialised, so the call
// can be repeated. A failing driver exit is reported when the engine is already down.
void DbExit() {
  ResetDbError();
  if (!EngineInitialised) return SetDbError(code::NotInitialised);
  CloseAllFileBlocks();
  if (!DbOk) return;
  EngineInitialised = false;
  FreePagePool();
  if (!Driver().driverExit()) SetDbError(code::NetExitFailed);
}

int DbErrorClass() { return DbErrorClassOf(DbError); }

uint8_t DbNetMode() {
  CallGuard(0, kNoFileBlock);
  return NetMode;
}

// The guard gets kNoFileBlock instead of fb, so a null or closed pointer is answered with false
// and does not count as an error.
bool FileBlockIsOpen(FileBlock* fb) {
  if (!CallGuard(0, kNoFileBlock)) return false;
  return fb != nullptr && InOpenList(fb);
}

bool FileBlockIsShared(FileBlock* fb) {
  bool shared = CallGuard(0, fb) && fb->Net != nullptr;
  CallEnd(fb);
  return shared;
}

bool FileBlockIsSharedKeepError(FileBlock* fb) {
  ErrorState before = SaveErrorState();
  bool shared = FileBlockIsShared(fb);
  // After a failure the new error stays, so the caller can tell a false answer from a call that
  // did not work.
  if (DbOk) RestoreErrorState(before);
  return shared;
}

bool FileBlockLocked(FileBlock* fb) {
  bool locked = CallGuard(0, fb) && fb->Net && fb->Net->Locked;
  CallEnd(fb);
  return locked;
}

bool FileBlockReadLocked(FileBlock* fb) {
  bool locked = CallGuard(0, fb) && fb->Net && fb->Net->ReadLocked;
  CallEnd(fb);
  return locked;
}

void ReadLockFileBlock(FileBlock* fb) {
  if (CallGuard(0, fb)) ReadLockFileBlockBody(*fb);
  CallEnd(fb);
}

void LockFileBlock(FileBlock* fb) {
  if (CallGuard(0, fb)) LockFileBlockBody(*fb);
  CallEnd(fb);
}

void UnlockFileBlock(FileBlock* fb) {
  if (CallGuard(0, fb)) UnlockFileBlockBody(*fb);
  CallEnd(fb);
}

bool RecordLocked(FileBlock* fb, int32_t ref) {
  bool locked = CallGuard(0, fb) && FindRecordLock(*fb, ref);
  CallEnd(fb);
  return locked;
}

// With noTempLock the record is read under whatever lock the caller has, or none.
void GetRecord(FileBlock* fb, int32_t ref, void* dest, bool noTempLock) {
  if (CallGuard(noTempLock ? 0 : kNeedReadLock, fb)) GetRecordBody(*fb, ref, dest);
  CallEnd(fb);
}

void GetRecordCheckLock(FileBlock* fb, int32_t ref, void* dest) {
  if (CallGuard(0, fb)) GetRecordCheckLockBody(*fb, ref, dest);
  CallEnd(fb);
}

void PutRecord(FileBlock* fb, int32_t ref, const void* src, bool noLockCheck) {
  if (CallGuard(noLockCheck ? 0 : kNeedWriteLock, fb)) PutRecordBody(*fb, ref, src);
  CallEnd(fb);
}

void AddRecord(FileBlock* fb, int32_t& ref, const void* src) {
  if (CallGuard(kNeedWriteLock, fb)) AddRecordBody(*fb, &ref, src);
  CallEnd(fb);
}

void DeleteRecord(FileBlock* fb, int32_t ref) {
  if (CallGuard(kNeedWriteLock, fb)) DeleteRecordBody(*fb, ref);
  CallEnd(fb);
}

int32_t UsedRecords(FileBlock* fb) {
  int64_t used = 0;
  if (CallGuard(kNeedReadLock, fb)) {
    const KeyInfo& data = fb->Keys[0];
    // The counts were checked when read; a difference outside 0..Allocated is
    // damage all the same, never a number to count with.
    used = static_cast<int64_t>(data.Allocated) - data.FreeCount;
    if (used < 0 || used > data.Allocated) SetDbError(err::Inconsistent);
  }
  CallEnd(fb);
  // DbOk is tested after CallEnd, so a temporary lock that could not be released also gives 0.
  return DbOk ? static_cast<int32_t>(used) : 0;
}

int32_t UsedKeys(FileBlock* fb, int k) {
  int32_t used = 0;
  if (CallGuard(KeyFlags(k, kNeedReadLock), fb))
    used = fb->Keys[static_cast<size_t>(GuardKey(k))].KeysStored;
  CallEnd(fb);
  return DbOk ? used : 0;
}

void NextKey(FileBlock* fb, int k, int32_t& ref, std::string& key) {
  uint8_t buf[kKeyBuffer];
  ToCounted(key, buf);
  if (CallGuard(KeyFlags(k, kNeedReadLock), fb)) {
    NextKeyCore(*fb, GuardKey(k), &ref, buf);
    // The caller's key is replaced only on success; after a failed step it still holds the key the
    // step started from.
    if (DbOk) key = FromCounted(buf);
  }
  CallEnd(fb);
}

void PrevKey(FileBlock* fb, int k, int32_t& ref, std::string& key) {
  uint8_t buf[kKeyBuffer];
  ToCounted(key, buf);
  if (CallGuard(KeyFlags(k, kNeedReadLock), fb)) {
    PrevKeyCore(*fb, GuardKey(k), &ref, buf);
    if (DbOk) key = FromCounted(buf);
  }
  CallEnd(fb);
}

void FindKey(FileBlock* fb, int k, int32_t& ref, std::string_view key) {
  uint8_t buf[kKeyBuffer];
  ToCounted(key, buf);
  if (CallGuard(KeyFlags(k, kNeedReadLock), fb)) FindKeyBody(*fb, GuardKey(k), &ref, buf);
  CallEnd(fb);
}

void SearchKey(FileBlock* fb, int k, int32_t& ref, std::string& key, int16_t scanDir) {
  uint8_t buf[kKeyBuffer];
  ToCounted(key, buf);
  if (CallGuard(KeyFlags(k, kNeedReadLock), fb)) {
    SearchKeyCore(*fb, GuardKey(k), &ref, buf, scanDir);
    if (DbOk) key = FromCounted(buf);
  }
  CallEnd(fb);
}

void AddKey(FileBlock* fb, int k, int32_t ref, std::string_view key) {
  uint8_t buf[kKeyBuffer];
  ToCounted(key, buf);
  if (CallGuard(KeyFlags(k, kNeedWriteLock), fb)) AddKeyBody(*fb, GuardKey(k), ref, buf);
  CallEnd(fb);
}

void DeleteKey(FileBlock* fb, int k, int32_t ref, std::string_view key) {
  uint8_t buf[kKeyBuffer];
  ToCounted(key, buf);
  if (CallGuard(KeyFlags(k, kNeedWriteLock), fb)) DeleteKeyBody(*fb, GuardKey(k), ref, buf);
  CallEnd(fb);
}

void KeyPosition(FileBlock* fb, int k, uint16_t& pos, uint16_t scale, std::string_view key,
                 int32_t ref) {
  uint8_t buf[kKeyBuffer];
  ToCounted(key, buf);
  if (CallGuard(KeyFlags(k, kNeedReadLock), fb))
    KeyPositionCore(*fb, GuardKey(k), &pos, scale, buf, ref);
  CallEnd(fb);
}

void ApproxKey(FileBlock* fb, int k, uint16_t pos, uint16_t scale, std::string& key, int32_t& ref) {
  // The key is output only here, so the buffer starts zeroed instead of being filled from the
  // caller's string.
  uint8_t buf[kKeyBuffer] = {};
  if (CallGuard(KeyFlags(k, kNeedReadLock), fb)) {
    ApproxKeyCore(*fb, GuardKey(k), pos, scale, buf, &ref);
    if (DbOk) key = FromCounted(buf);
  }
  CallEnd(fb);
}

void FlushFileBlock(FileBlock* fb) {
  if (CallGuard(0, fb)) FlushFileBlockCore(*fb);
  CallEnd(fb);
}

void CreateFileBlock(std::string_view name, int32_t recLen, int16_t numKeys,
                     const KeyDescription& keys) {
  // There is no fileblock yet, so the guard can test no more than whether the engine is
  // initialised.
  if (CallGuard(0, kNoFileBlock)) CreateFileBlockCore(name, recLen, numKeys, keys);
  CallEnd(kNoFileBlock);
}

void OpenFileBlock(FileBlock*& fb, std::string_view name, bool readOnly, bool noLockNet,
                   bool saveMode, bool net) {
  if (CallGuard(0, kNoFileBlock)) OpenFileBlockCore(fb, name, readOnly, noLockNet, saveMode, net);
  CallEnd(kNoFileBlock);
}

void CloseFileBlock(FileBlock*& fb) {
  if (CallGuard(0, fb)) CloseFileBlockCore(fb);
  // The fileblock may be gone by now, so the end must not be given fb. Nothing is left to release,
  // as flags of 0 take no temporary lock.
  CallEnd(kNoFileBlock);
}

void InitRecordEngineUnit() {
  BusyDelay(0);
  EngineInitialised = false;
}

// Does nothing after a successful DbExit. Otherwise it closes the fileblocks and drops any error
// from that, since the program is ending.
void EngineExitProc() {
  if (!EngineInitialised) return;
  CloseAllFileBlocks();
  ResetDbError();
}

}  // namespace engine
