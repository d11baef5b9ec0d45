// Engine error numbers, their texts and their classes.
//
// The texts are the engine's own, German, stored in the DOS (OEM) character set:
// "ü" is the byte 0x81. They are handed out as stored; only a caller that shows a
// text in a window converts it.
#pragma once

#include <cstdint>
#include <string>

namespace engine {

// Error numbers raised by the engine's lower layers (the full table is in
// errors.cpp; numbers used by the upper layers are listed there too).
namespace err {
inline constexpr int16_t None = 0;
inline constexpr int16_t BadPathName = 9900;
inline constexpr int16_t TooManyOpenFiles = 9901;
inline constexpr int16_t FileNotFound = 9903;
inline constexpr int16_t BadHandle = 9904;
inline constexpr int16_t BadAccessCode = 9908;
inline constexpr int16_t PageBufferTooSmall = 10000;
inline constexpr int16_t SaveModeAddRecord = 10001;
inline constexpr int16_t SaveModeDeleteRecord = 10002;
inline constexpr int16_t SaveModeAddKey = 10003;
inline constexpr int16_t SaveModeDeleteKey = 10004;
inline constexpr int16_t NeedsReorganise = 10010;
inline constexpr int16_t RecordTooSmall = 10020;
inline constexpr int16_t NoMemoryKeyInfo = 10030;
inline constexpr int16_t BadKeyCount = 10050;
inline constexpr int16_t KeyLengthCreate = 10055;
inline constexpr int16_t TooManyKeys = 10060;
inline constexpr int16_t ReadError = 10070;
inline constexpr int16_t WriteError = 10075;
inline constexpr int16_t NoMemoryFileBlock = 10090;
inline constexpr int16_t NoMemoryOpenList = 10100;
inline constexpr int16_t DriveNotReady = 10110;
inline constexpr int16_t PageSizeWrong = 10120;
inline constexpr int16_t MaxKeyLenTooSmall = 10121;
inline constexpr int16_t AccessDenied = 10140;
inline constexpr int16_t TooFewHandles = 10150;
// A free chain, a page, a child link or a count read from disk does not hold
// together: the file is damaged and must be reorganised.
inline constexpr int16_t Inconsistent = 10170;
inline constexpr int16_t ReplayFailed = 10180;
inline constexpr int16_t CopyNoBuffer = 10420;
inline constexpr int16_t ReplayReadOnly = 10430;
inline constexpr int16_t DiaReadOnly = 10440;
}  // namespace err

// 1 = German, the only language with texts; any other value makes every text empty.
inline constexpr uint8_t kErrorLanguage = 1;

// The text of an error number as stored (DOS character set); empty for 0 and for
// every number without a text.
std::string DbErrorText(int16_t number);
// The same under a given language selector (the engine always uses kErrorLanguage).
std::string DbErrorTextIn(uint8_t language, int16_t number);

// 0 none, 1 not found, 2 lock or network conflict, 3 save-mode I/O, 4 other.
int DbErrorClassOf(int16_t number);

}  // namespace engine
