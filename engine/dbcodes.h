// Error numbers raised by the record and key operations, the fileblock life, the
// network mode and the call guard (texts and classes in errors.h). Each number is
// defined once: one these layers share with the lower ones is named after it.
#pragma once

#include <cstdint>

#include "engine/errors.h"

namespace engine::code {

inline constexpr int16_t FileBlockNotOpen = 10080;
inline constexpr int16_t KeyTooLong = 10125;
inline constexpr int16_t RecordNotUsable = 10130;  // write (and read) outside 1..Allocated
inline constexpr int16_t RecordNotDeletable = 10135;
inline constexpr int16_t NotClosedCorrectly = 10160;
inline constexpr int16_t BadKeyNumber = 10164;
inline constexpr int16_t KeyNotFound = 10200;
inline constexpr int16_t RecordLocked = 10205;
inline constexpr int16_t DeleteKeyNotFound = 10220;
inline constexpr int16_t DuplicateKey = 10230;
inline constexpr int16_t NoNextKey = 10250;
inline constexpr int16_t NextNotAllowed = 10255;
inline constexpr int16_t NoPrevKey = 10260;
inline constexpr int16_t PrevNotAllowed = 10265;
inline constexpr int16_t NoKeyWithRef = 10270;
inline constexpr int16_t ApproxIndexEmpty = 10280;
inline constexpr int16_t PositionIndexEmpty = 10285;
inline constexpr int16_t NoStationSlot = 10306;
inline constexpr int16_t NetInitFailed = 10310;
inline constexpr int16_t NetExitFailed = 10315;
inline constexpr int16_t CloseUnlockFailed = 10322;
inline constexpr int16_t CloseRecordUnlockFailed = 10323;
inline constexpr int16_t LockFailed = 10330;
inline constexpr int16_t ReadLockFailed = 10332;
inline constexpr int16_t UnlockFailed = 10340;
inline constexpr int16_t EntryUnlockFailed = 10341;
inline constexpr int16_t GateUnlockFailed = 10342;
inline constexpr int16_t RecordUnlockFailed = 10345;
inline constexpr int16_t OpenLocked = 10355;
inline constexpr int16_t NoMemoryNetInfo = 10356;
inline constexpr int16_t CallLocked = 10397;
inline constexpr int16_t NeedsFileLock = 10398;
inline constexpr int16_t TempReadLocked = 10399;
inline constexpr int16_t BadApproxPosition = err::CopyNoBuffer;  // one text for both
inline constexpr int16_t BadKeyPosition = 10425;
inline constexpr int16_t NoFileBlock = 10445;
inline constexpr int16_t AlreadyInitialised = 10450;
inline constexpr int16_t NotInitialised = 10455;

}  // namespace engine::code
