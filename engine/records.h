// Records of the data file: adding, deleting, reading and writing fixed-length
// slots, with the save-mode frame around the changes. The call guard
// (dbinterface.h) runs before each of them.
//
// A record number names slot 1..Allocated; slot 0 is the header. A slot on the
// free chain is never freed again (that would link it into the chain twice and
// hand it out twice), and reading one reports that there is no such record.
#pragma once

#include <cstdint>

#include "engine/fileblock.h"

namespace engine {

// The fileblock's headers are those on disk: no other station can have changed
// them since they were read (unshared, or under a lock).
bool HeadersCurrent(const FileBlock& fb);

void AddRecordCore(FileBlock& fb, int32_t* ref, const void* src);
void DeleteRecordCore(FileBlock& fb, int32_t ref);
// With the save-mode frame: a failed change is undone (10001, 10002).
void AddRecordBody(FileBlock& fb, int32_t* ref, const void* src);
void DeleteRecordBody(FileBlock& fb, int32_t ref);
// Reads RecLen bytes; a free slot fills dest and fails with 10200.
void GetRecordBody(FileBlock& fb, int32_t ref, void* dest);
// As GetRecordBody; a record another station holds locked is read without its
// first four bytes and reported with 10205.
void GetRecordCheckLockBody(FileBlock& fb, int32_t ref, void* dest);
void PutRecordBody(FileBlock& fb, int32_t ref, const void* src);

// True when slot ref is on the free chain (10170 when the chain is damaged).
bool SlotIsFree(FileBlock& fb, int32_t ref);

}  // namespace engine
