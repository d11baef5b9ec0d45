/*
 * Walks an engine index one accepted key at a time and reads the records behind the keys, turning
 * the engine's last result into the row source's codes. A step runs through KeyStep, which waits
 * out lock conflicts, and then AcceptCheck, which asks the AcceptRow hook and from time to time
 * gives up the read lock during a long scan. BeginLock and EndLock have to come in pairs, because
 * LockDepth only counts batches begun while a lock was already held.
 */
#include "model/rowstore.h"

#include <algorithm>

#include "engine/dbinterface.h"
#include "engine/dosfile.h"
#include "engine/error_state.h"
#include "engine/format.h"
#include "engine/varrecords.h"

namespace model {

RowDelayProc RowLockDelay = engine::BusyDelay;

namespace {

// The engine's last result as a row source result.
int EngineResult() { return engine::DbOk ? 0 : engine::DbErrorClass(); }

}  // namespace

void BrowserRow::ClearLines() {
  for (std::string& line : Lines) line.clear();
}

RowStore::RowStore(engine::FileBlock* fb, int linesPerRow, int rowCount, int keyNr,
                   void* recordBuffer, bool variableRecords)
    : KeyNr(keyNr),
      FileBlock(fb),
      RecordBuffer(recordBuffer),
      VariableRecords(variableRecords),
      linesPerRow_(std::max(1, std::min(linesPerRow, MaxLinesPerRow))) {
  rows_.reserve(static_cast<std::size_t>(std::max(rowCount, 1)));
  for (int i = 0; i < std::max(rowCount, 1); ++i)
    rows_.push_back(std::make_unique<BrowserRow>(Probe()));
}

RowStore::~RowStore() = default;

const BrowserRow* RowStore::RowAt(int i) const {
  if (i < 1 || i > RowCount()) return nullptr;
  return &Row(i);
}

BrowserRow RowStore::Probe() const {
  BrowserRow row;
  row.Lines.resize(static_cast<std::size_t>(linesPerRow_));
  return row;
}

int RowStore::AcceptRow(const BrowserRow&, bool& accept) {
  accept = true;
  return 0;
}

int RowStore::FormatRow(BrowserRow&) { return 0; }

int RowStore::IsSharedFile(bool& shared) {
  engine::ResetDbError();
  shared = engine::FileBlockIsSharedKeepError(FileBlock);
  return EngineResult();
}

int RowStore::ReadRowRecord(const BrowserRow& row, bool retry, bool whole) {
  for (int tries = 1;; ++tries) {
    if (VariableRecords) {
      std::uint16_t len = whole ? 65520 : ReadLength;
      engine::GetVarRecord(FileBlock, row.Ref, RecordBuffer, len);
      // A failed read leaves LastLength at the value of the last successful one.
      if (engine::DbOk) LastLength = len;
    } else {
      engine::GetRecord(FileBlock, row.Ref, RecordBuffer);
    }
    const int r = EngineResult();
    if (r == 0)
      return engine::IsLiveRecord(static_cast<const std::uint8_t*>(RecordBuffer))
                 ? 0
                 : 1;  // 1: a slot on the free chain
    if (r != 2) return r;
    RowLockDelay(LockRetryMs);
    if (!retry || tries >= KeyStepTries) return r;
  }
}

int RowStore::KeyStep(BrowserRow& row, Step step, int direction) {
  for (int tries = 1;; ++tries) {
    // Working on copies keeps the row at its old place on failure and lets each retry start again
    // from that place.
    std::int32_t ref = row.Ref;
    std::string key = row.Key;
    switch (step) {
      case Step::Next:
        engine::NextKey(FileBlock, KeyNr, ref, key);
        break;
      case Step::Prev:
        engine::PrevKey(FileBlock, KeyNr, ref, key);
        break;
      case Step::Search:
        engine::SearchKey(FileBlock, KeyNr, ref, key, static_cast<std::int16_t>(direction));
        break;
    }
    const int r = EngineResult();
    if (r == 0) {
      row.Ref = ref;
      row.Key = key.substr(0, RowKeyLength);
      return 0;
    }
    // 33 tries with 32 waits of 30 ms give up on a locked index after about a second.
    if (r != 2 || tries >= KeyStepTries) return r;
    RowLockDelay(LockRetryMs);
  }
}

int RowStore::AcceptCheck(BrowserRow& row, bool& accept) {
  row.Formatted = false;
  int r = AcceptRow(row, accept);
  if (r != 0) return r;
  // The 64th check since the counter was last zeroed pauses the scan; a failure to get the lock
  // back ends it, whatever AcceptRow said.
  if (++YieldCounter > YieldSteps) {
    YieldCounter = 0;
    if (Shared && (engine::FileBlockLocked(FileBlock) || engine::FileBlockReadLocked(FileBlock))) {
      r = ReleaseLock();
      if (r != 0) return r;
      RowLockDelay(LockYieldMs);
      r = LockForRead();
      if (r != 0) return r;
    }
  }
  return 0;
}

int RowStore::NextRowKey(BrowserRow& row) {
  for (;;) {
    int r = KeyStep(row, Step::Next, 0);
    if (r != 0) return r;
    bool accept = false;
    r = AcceptCheck(row, accept);
    if (r != 0 || accept) return r;
  }
}

int RowStore::PrevRowKey(BrowserRow& row) {
  for (;;) {
    int r = KeyStep(row, Step::Prev, 0);
    if (r != 0) return r;
    bool accept = false;
    r = AcceptCheck(row, accept);
    if (r != 0 || accept) return r;
  }
}

int RowStore::SearchRowKey(BrowserRow& row, int direction) {
  int r = KeyStep(row, Step::Search, direction);
  if (r != 0) return r;
  bool accept = false;
  r = AcceptCheck(row, accept);
  if (r != 0 || accept) return r;
  // A rejected hit moves on in the search direction; with direction 0 there is nowhere to go, so
  // it counts as not found.
  if (direction > 0) return NextRowKey(row);
  if (direction < 0) return PrevRowKey(row);
  return 1;
}

int RowStore::LockForRead() {
  for (int tries = 1;; ++tries) {
    engine::ReadLockFileBlock(FileBlock);
    const int r = EngineResult();
    if (r != 2 || tries >= ReadLockTries) return r;
    RowLockDelay(LockRetryMs);
  }
}

int RowStore::ReleaseLock() {
  engine::UnlockFileBlock(FileBlock);
  return EngineResult();
}

// An outer batch takes the lock at depth 0, an inner one only raises the depth to 1, and the inner
// EndLock lowers it again, so the outer EndLock is the one that unlocks. After a failed BeginLock
// no EndLock may follow.
int RowStore::BeginLock() {
  YieldCounter = 0;
  if (engine::FileBlockLocked(FileBlock) || engine::FileBlockReadLocked(FileBlock)) {
    ++LockDepth;
    return 0;
  }
  return LockForRead();
}

int RowStore::EndLock() {
  if (LockDepth == 0) return ReleaseLock();
  --LockDepth;
  return 0;
}

// Only as many characters as the bound has are compared: with HighKey "D" the key "DZ" is cut to
// "D" and lies inside.
bool RowStore::InRange(const std::string& key) const {
  if (!LowKey.empty() && key.substr(0, LowKey.size()) < LowKey) return false;
  if (!HighKey.empty() && key.substr(0, HighKey.size()) > HighKey) return false;
  return true;
}

void RowStore::ClampKey(std::string& key, std::int32_t& ref) const {
  if (InRange(key)) return;
  if (!LowKey.empty() && key.substr(0, LowKey.size()) < LowKey) {
    key = LowKey;
    ref = 0;
    return;
  }
  // Not being below LowKey, the key must lie above HighKey; the filling places it behind the keys
  // that start with HighKey.
  key = HighKey;
  key.resize(RowKeyLength, '\xFF');
  ref = HighestRef;
}

}  // namespace model
