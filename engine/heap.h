// The memory the engine is given. The engine sizes its page pool from it and
// charges its fileblocks and tables to it, so that a lack of memory is the
// engine's error (10000, 10030, 10100, ...) and never an exception.
#pragma once

#include <cstdint>

namespace engine {

inline constexpr int64_t kDefaultEngineMemory = 8 * 1024 * 1024;

// Sets the total; what is in use stays charged.
void SetEngineMemory(int64_t bytes);
int64_t EngineMemory();
int64_t TotalFreeHeap();
// The largest block the engine may take at once (the free memory; there is no
// fragmentation to account for).
int64_t LargestFreeBlock();
bool HeapAvailable(int64_t size);
// Charges size bytes; false (nothing charged) when they are not free.
bool HeapTake(int64_t size);
void HeapGive(int64_t size);

}  // namespace engine
