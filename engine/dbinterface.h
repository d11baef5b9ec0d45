// The engine's public calls. Every call on a fileblock runs the call guard first
// and its end last; every call leaves DbOk and DbError (error_state.h) for the
// caller to test at once. Keys are byte strings (windows-1252) of which the first
// 30 characters are used; names are "data" or "data;index" without extensions.
//
// The engine is not re-entrant: no call may be made from inside another (from a
// progress procedure, say).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/fileblock.h"
#include "engine/recordfiles.h"

namespace engine {

// The guard's value for calls that concern the engine as a whole.
inline FileBlock* const kNoFileBlock = reinterpret_cast<FileBlock*>(~uintptr_t{0});

inline constexpr uint16_t kNeedWriteLock = 0x100;
inline constexpr uint16_t kNeedReadLock = 0x200;
inline constexpr uint16_t kCheckKeyNr = 0x400;

inline bool EngineInitialised = false;

// The reorganisation's progress procedure: clearing DbOk in it stops the run.
using ProgressProc = void (*)(int phase, int32_t done, int32_t total, const void* record,
                              int32_t length);
inline ProgressProc ReorgProgressProc = nullptr;
inline int32_t ReorgProgressTotal = 0;
inline bool IndexEmptyKeys = true;

// Flags: the key number in the low byte and the kNeed*/kCheckKeyNr bits. False
// when the call must not go on.
bool CallGuard(uint16_t flags, FileBlock* fb);
void CallEnd(FileBlock* fb);

// heapReserve: the engine memory (heap.h) to leave free; a reserve of 0x40000000
// + R makes at most 8 page buffers. Returns the number of page buffers, 0 on
// failure. The third argument is not used.
int32_t DbInit(uint8_t netMode, int64_t heapReserve, uint16_t unused = 0);
void DbExit();
// 0 none, 1 not found, 2 lock or network conflict, 3 save-mode I/O, 4 other.
int DbErrorClass();
uint8_t DbNetMode();

bool FileBlockIsOpen(FileBlock* fb);
bool FileBlockIsShared(FileBlock* fb);
// As FileBlockIsShared, but a successful call leaves the error state as it was.
bool FileBlockIsSharedKeepError(FileBlock* fb);
bool FileBlockLocked(FileBlock* fb);
bool FileBlockReadLocked(FileBlock* fb);
void ReadLockFileBlock(FileBlock* fb);
void LockFileBlock(FileBlock* fb);
void UnlockFileBlock(FileBlock* fb);
bool RecordLocked(FileBlock* fb, int32_t ref);

void GetRecord(FileBlock* fb, int32_t ref, void* dest, bool noTempLock = false);
void GetRecordCheckLock(FileBlock* fb, int32_t ref, void* dest);
void PutRecord(FileBlock* fb, int32_t ref, const void* src, bool noLockCheck = false);
void AddRecord(FileBlock* fb, int32_t& ref, const void* src);
void DeleteRecord(FileBlock* fb, int32_t ref);
int32_t UsedRecords(FileBlock* fb);
int32_t UsedKeys(FileBlock* fb, int k);

void NextKey(FileBlock* fb, int k, int32_t& ref, std::string& key);
void PrevKey(FileBlock* fb, int k, int32_t& ref, std::string& key);
void FindKey(FileBlock* fb, int k, int32_t& ref, std::string_view key);
void SearchKey(FileBlock* fb, int k, int32_t& ref, std::string& key, int16_t scanDir);
void AddKey(FileBlock* fb, int k, int32_t ref, std::string_view key);
void DeleteKey(FileBlock* fb, int k, int32_t ref, std::string_view key);
void KeyPosition(FileBlock* fb, int k, uint16_t& pos, uint16_t scale, std::string_view key,
                 int32_t ref);
void ApproxKey(FileBlock* fb, int k, uint16_t pos, uint16_t scale, std::string& key, int32_t& ref);

void FlushFileBlock(FileBlock* fb);
void CreateFileBlock(std::string_view name, int32_t recLen, int16_t numKeys,
                     const KeyDescription& keys);
void OpenFileBlock(FileBlock*& fb, std::string_view name, bool readOnly, bool noLockNet,
                   bool saveMode, bool net);
void CloseFileBlock(FileBlock*& fb);

// The unit's start (run once before main through a static object) and the exit
// procedure that closes every fileblock at any program end (chained at the first
// DbInit).
void InitRecordEngineUnit();
void EngineExitProc();

}  // namespace engine
