// Records longer than one slot, stored as a chain of slots of the same data file.
//
// Layout, in a data file of slot size S (offsets from the start of the slot):
//
//   head slot         bytes 0 .. S-7   the record's first bytes, up to S-6 of them
//                     bytes S-6, S-5   count: 16-bit LE, record bytes in this slot
//                     bytes S-4 .. S-1 next: 32-bit LE, first continuation slot, 0 none
//   continuation slot byte 0           1, the continuation mark
//                     bytes 1 .. S-7   up to S-7 further record bytes
//                     bytes S-6, S-5   count: record bytes from byte 1 on
//                     bytes S-4 .. S-1 next: the following continuation slot, 0 at the end
//
// A record's first four bytes are zero, so a head begins with four zero bytes,
// a continuation slot with 1 and a freed slot with its non-zero free-chain link:
// a scan tells heads from everything else by the first four bytes.
//
// Nothing read from disk is trusted: a count beyond its slot, a continuation
// slot without its mark, a slot linked to itself or a chain longer than a record
// of 65520 bytes can take is refused with 10415, never followed.
//
// One section buffer of one slot serves every operation; it is allocated on
// demand and only grows. The layer adds no keys: the caller indexes the head.
#pragma once

#include <cstdint>

#include "engine/dosfile.h"
#include "engine/fileblock.h"

namespace engine {

inline constexpr uint16_t kMaxVarRecordLength = 65520;

// No section buffer could be had; a chain that does not hold together.
inline constexpr int16_t kNoSectionBuffer = 10040;
inline constexpr int16_t kBadVarRecord = 10415;

// Resets the error state and obtains the section buffer for fb's slot size;
// false (10040) when the engine's memory cannot hold it.
bool AllocVarRecordBuffer(FileBlock* fb);
// Size of the section buffer, 0 when there is none.
int32_t SectionBufferSize();

// Stores data[0 .. len-1] (its first four bytes zero) as a chain; ref := the head.
void AddVarRecord(FileBlock* fb, int32_t& ref, const void* data, uint16_t len);
// Deletes the head ref and every continuation slot of its chain.
void DeleteVarRecord(FileBlock* fb, int32_t ref);
// Reads at most len (on entry) bytes of the record at ref; len := bytes read.
void GetVarRecord(FileBlock* fb, int32_t ref, void* dest, uint16_t& len);
// GetVarRecord with len preset to 65520; dest holds that many bytes.
void GetWholeVarRecord(FileBlock* fb, int32_t ref, void* dest, uint16_t& len);

// The sequential reader over the data file f opened as a DOS file, slot size s:
// finds the next head after slot ref and reads its record into dest (room for
// 65520 bytes), len := its length, ref := the head. With skipData it only
// measures the record and leaves ref. At the end of the file len is 0 and DbOk
// true. A record of maxSections or more continuation slots is refused (10415).
void ReadNextVarRecord(const FileRec& f, uint16_t s, int32_t& ref, bool skipData, void* dest,
                       uint16_t& len, uint16_t maxSections);

}  // namespace engine
