// The engine as its callers see it: initialised through DbInit in a fresh folder,
// with every fileblock closed and the engine ended after the test.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "engine/dbinterface.h"
#include "engine/dosfile.h"
#include "engine/error_state.h"
#include "engine/fileblocklife.h"
#include "engine/heap.h"
#include "engine/netlock.h"
#include "engine/pagepool.h"
#include "engine/tests/support.h"

namespace enginetest {

inline constexpr int32_t kRecLen = 32;

// A record of kRecLen bytes: FreeChainLink 0, then the text.
inline std::vector<uint8_t> Record(const std::string& text) {
  std::vector<uint8_t> r(kRecLen, 0);
  std::memcpy(r.data() + 4, text.data(), std::min<size_t>(text.size(), kRecLen - 4));
  return r;
}

inline std::string RecordText(const std::vector<uint8_t>& r) {
  return std::string(reinterpret_cast<const char*>(r.data() + 4));
}

// Write services that fail exactly one write, the n-th from now (0 the next).
inline int gWriteToFail = -1;
inline int64_t FailOneWrite(int fd, const void* buf, size_t n) {
  if (gWriteToFail-- == 0) return -ENOSPC;
  return engine::PosixServices().write(fd, buf, n);
}
inline int64_t FailOnePwrite(int fd, const void* buf, size_t n, int64_t pos) {
  if (gWriteToFail-- == 0) return -ENOSPC;
  return engine::PosixServices().pwrite(fd, buf, n, pos);
}
inline void FailWrite(int nth) {
  gWriteToFail = nth;
  engine::Hooks().write = FailOneWrite;
  engine::Hooks().pwrite = FailOnePwrite;
}

class EngineSession : public ::testing::Test {
 protected:
  explicit EngineSession(uint8_t netMode = 0) : netMode_(netMode) {}

  void SetUp() override {
    engine::BindDosHooks();
    engine::BindLockHooks();
    engine::SetEngineMemory(engine::kDefaultEngineMemory);
    ASSERT_GT(engine::DbInit(netMode_, 1 << 20), 0);
  }

  void TearDown() override {
    engine::BindDosHooks();
    engine::BindLockHooks();
    engine::DbExit();
    if (engine::EngineInitialised) {  // a close failed: leave nothing behind
      engine::EngineInitialised = false;
      engine::FreePagePool();
    }
    engine::ResetDbError();
  }

  std::string Name(const std::string& base) const { return dir_.file(base); }

  // Creates and opens a record file of kRecLen-byte records.
  engine::FileBlock* Make(const std::string& base, std::initializer_list<std::pair<int, bool>> keys,
                          bool saveMode = false, bool net = false) {
    engine::CreateFileBlock(Name(base), kRecLen, static_cast<int16_t>(keys.size()), Keys(keys));
    EXPECT_TRUE(engine::DbOk) << engine::DbError;
    return Open(base, false, saveMode, net);
  }

  engine::FileBlock* Open(const std::string& base, bool readOnly = false, bool saveMode = false,
                          bool net = false) {
    engine::FileBlock* fb = nullptr;
    engine::OpenFileBlock(fb, Name(base), readOnly, false, saveMode, net);
    EXPECT_TRUE(engine::DbOk) << engine::DbError;
    return fb;
  }

  TempDir dir_;
  uint8_t netMode_;
};

}  // namespace enginetest
