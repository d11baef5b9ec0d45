// The record files as the program uses them: the engine started, a fresh folder
// of the test's own as the current directory, every box recorded and answered
// with its safe choice, the file variables closed afterwards.
#pragma once

#include "engine/dbinterface.h"
#include "engine/dosfile.h"
#include "engine/error_state.h"
#include "engine/heap.h"
#include "model/persons.h"
#include "model/places.h"
#include "model/recordfiles.h"
#include "model/texts.h"
#include "platform/base/messagebox.h"
#include "platform/base/messageloop.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace recordtest {

struct ShownBox {
  std::string text;
  std::string caption;
};

inline int gWriteToFail = -1;
inline int gWrites = 0;
inline std::int64_t CountingWrite(int fd, const void* buf, std::size_t n) {
  ++gWrites;
  if (gWriteToFail-- == 0) return -ENOSPC;
  return engine::PosixServices().write(fd, buf, n);
}
inline std::int64_t CountingPwrite(int fd, const void* buf, std::size_t n, std::int64_t pos) {
  ++gWrites;
  if (gWriteToFail-- == 0) return -ENOSPC;
  return engine::PosixServices().pwrite(fd, buf, n, pos);
}

class RecordFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "veroz-records-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    platform::SetMessageBoxHandler([this](platform::WindowHandle, std::string_view text,
                                          std::string_view caption, unsigned style) {
      boxes_.push_back({std::string(text), std::string(caption)});
      return platform::SafeAnswer(style);
    });
    // Waits pass on a clock of the test's own.
    platform::MessageLoopHooks hooks;
    hooks.tickCount = [this] { return now_; };
    hooks.waitMessage = [this](std::uint32_t ms) { now_ += ms; };
    platform::SetMessageLoopHooks(hooks);
    engine::LockRetryCount = 0;
    engine::BindDosHooks();
    engine::SetEngineMemory(engine::kDefaultEngineMemory);
    ASSERT_GT(engine::DbInit(netMode_, 1 << 20), 0);
  }

  void TearDown() override {
    engine::BindDosHooks();
    model::ClosePersonFile();
    model::ClosePlaceFile();
    model::CloseTextFile();
    engine::DbExit();
    engine::ResetDbError();
    platform::SetMessageBoxHandler({});
    platform::SetMessageLoopHooks({});
    platform::ClearQuit();
    engine::LockRetryCount = 0;
    std::filesystem::current_path(previous_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // Counts the writes from now on and fails the n-th (0 the next; -1 none).
  static void FailWrite(int nth) {
    gWrites = 0;
    gWriteToFail = nth;
    engine::Hooks().write = CountingWrite;
    engine::Hooks().pwrite = CountingPwrite;
  }
  static void StopFailing() { engine::BindDosHooks(); }

  // Every key of the file leads to a live record with that key, and every live
  // record has its key.
  static void ExpectConsistent(engine::DbFile& file, std::int32_t recLen,
                               model::RecordKeyFunc keyOf, const std::string& context) {
    std::int32_t ref = 0;
    std::string key;
    std::vector<std::uint8_t> rec(static_cast<std::size_t>(recLen));
    std::int32_t keys = 0;
    engine::ResetDbError();
    engine::SearchKey(file.Block, 1, ref, key, 1);  // the first key
    while (engine::DbOk) {
      ++keys;
      engine::GetRecord(file.Block, ref, rec.data());
      ASSERT_TRUE(engine::DbOk) << context << ": key " << key << " points at a freed slot";
      EXPECT_EQ(keyOf(rec.data(), 1), key) << context;
      EXPECT_EQ(rec[0] | rec[1] | rec[2] | rec[3], 0) << context;
      engine::NextKey(file.Block, 1, ref, key);
    }
    EXPECT_EQ(engine::UsedRecords(file.Block), keys) << context << ": a record without its key";
  }

  // Store and delete of a named file, each run once per write it makes with that
  // write failing: the file stays consistent, a store reported done is stored and
  // a delete that failed keeps the record.
  struct NamedOps {
    std::function<void(const std::string&)> store;
    std::function<void(const std::string&)> remove;
    std::function<bool(const std::string&)> found;
  };
  static void FailEachWrite(engine::DbFile& file, std::int32_t recLen, model::RecordKeyFunc keyOf,
                            const NamedOps& ops) {
    ops.store("Erster");
    FailWrite(-1);
    ops.store("Zweiter");
    const int storeWrites = gWrites;
    FailWrite(-1);
    ops.remove("Zweiter");
    const int deleteWrites = gWrites;
    StopFailing();
    ASSERT_GT(storeWrites, 0);
    ASSERT_GT(deleteWrites, 0);
    for (int n = 0; n < storeWrites; ++n) {
      FailWrite(n);
      ops.store("Neu");
      const bool ok = engine::DbOk;
      StopFailing();
      ExpectConsistent(file, recLen, keyOf, "store failing write " + std::to_string(n));
      EXPECT_TRUE(!ok || ops.found("Neu")) << "a store reported done is stored " << n;
      ops.remove("Neu");
    }
    ops.store("Neu");
    for (int n = 0; n < deleteWrites; ++n) {
      FailWrite(n);
      ops.remove("Neu");
      const bool ok = engine::DbOk;
      StopFailing();
      ExpectConsistent(file, recLen, keyOf, "delete failing write " + std::to_string(n));
      EXPECT_EQ(ops.found("Neu"), !ok) << "a delete that failed keeps the record " << n;
      if (ok) ops.store("Neu");
    }
    EXPECT_TRUE(ops.found("Erster")) << "the other record is untouched";
  }

  std::uint8_t netMode_ = 0;
  std::uint32_t now_ = 0;
  std::filesystem::path dir_;
  std::filesystem::path previous_;
  std::vector<ShownBox> boxes_;
};

}  // namespace recordtest
