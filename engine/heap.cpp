/*
 * Keeps a byte budget in two global counters and allocates nothing itself. A successful HeapTake
 * should be matched by a HeapGive of the same size.
 */
#include "engine/heap.h"

#include <algorithm>

namespace engine {

namespace {
int64_t gTotal = kDefaultEngineMemory;
int64_t gUsed = 0;
}  // namespace

void SetEngineMemory(int64_t bytes) { gTotal = std::max<int64_t>(bytes, 0); }
int64_t EngineMemory() { return gTotal; }
// Lowering the total below the amount in use yields 0, not a negative number.
int64_t TotalFreeHeap() { return std::max<int64_t>(gTotal - gUsed, 0); }
int64_t LargestFreeBlock() { return TotalFreeHeap(); }
bool HeapAvailable(int64_t size) { return LargestFreeBlock() >= size; }

bool HeapTake(int64_t size) {
  if (!HeapAvailable(size)) return false;
  gUsed += size;
  return true;
}

void HeapGive(int64_t size) { gUsed = std::max<int64_t>(gUsed - size, 0); }

}  // namespace engine
