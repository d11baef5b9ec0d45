// The bottom layer of the record browser's row source: the row cache, the index
// that is browsed and its key range, the key steps and record reads with their
// lock retries, and the read lock around a batch of work.
//
// Result codes of every operation that touches the file:
//   0 done
//   1 nothing there: end of the index, key not found or outside the key range,
//     or the record is not live
//   2 lock conflict with another station
//   3 and more: any other engine error (its error class)
//
// Rows are numbered from 1. A row with Ref 0 is empty. After every paging
// operation the filled rows form one run from row 1 and their keys ascend in
// index order.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/fileblock.h"

namespace model {

inline constexpr std::size_t RowKeyLength = 30;
inline constexpr std::size_t RowLineLength = 128;
inline constexpr int MaxLinesPerRow = 8;
inline constexpr std::int32_t HighestRef = 0x7FFFFFFF;

struct BrowserRow {
  std::string Key;                 // at most 30 characters
  std::int32_t Ref = 0;            // record number, 0 for an empty row
  std::int16_t Status = 0;         // -1 while the record cannot be read (deleted or locked)
  bool Changed = false;            // the text differs from the one before the last formatting
  bool Formatted = false;          // the text is current
  std::vector<std::string> Lines;  // LinesPerRow lines of at most 128 characters

  bool Filled() const { return Ref != 0; }
  void ClearLines();
};

// Waits between lock tries (the engine's busy delay); a test puts its own clock in place.
using RowDelayProc = void (*)(std::int32_t ms);
extern RowDelayProc RowLockDelay;

inline constexpr int KeyStepTries = 33;
inline constexpr int ReadLockTries = 5;
inline constexpr std::int32_t LockRetryMs = 30;
inline constexpr std::int32_t LockYieldMs = 50;
// Key steps after which a long scan lets other stations write.
inline constexpr int YieldSteps = 63;

class RowStore {
 public:
  RowStore(engine::FileBlock* fb, int linesPerRow, int rowCount, int keyNr, void* recordBuffer,
           bool variableRecords);
  virtual ~RowStore();
  RowStore(const RowStore&) = delete;
  RowStore& operator=(const RowStore&) = delete;

  // What the window supplies; the defaults accept every row and leave its text.
  virtual int AcceptRow(const BrowserRow& row, bool& accept);
  virtual int FormatRow(BrowserRow& row);
  virtual int BeginUpdate() { return 0; }
  virtual int EndUpdate() { return 0; }
  virtual int BeforeRead() { return 0; }
  virtual int AfterRead() { return 0; }

  virtual int IsSharedFile(bool& shared);
  // Reads the row's record into the record buffer; a record that is not live gives 1.
  virtual int ReadRowRecord(const BrowserRow& row, bool retry, bool whole);
  // The next or previous accepted key after row.Key/row.Ref; the row is left
  // as it was when no key is found.
  virtual int NextRowKey(BrowserRow& row);
  virtual int PrevRowKey(BrowserRow& row);
  // From row.Key/row.Ref: the exact entry, else the next (+1) or previous (-1);
  // direction 0 finds the exact entry only.
  virtual int SearchRowKey(BrowserRow& row, int direction);
  virtual int LockForRead();
  virtual int ReleaseLock();

  // The read lock around a batch of work, nested.
  int BeginLock();
  int EndLock();

  // The key range: both bounds are prefix bounds; an empty bound bounds nothing.
  bool InRange(const std::string& key) const;
  // A key below the range becomes LowKey with Ref 0, one above it HighKey
  // filled up with character 255 with the highest Ref.
  void ClampKey(std::string& key, std::int32_t& ref) const;

  int RowCount() const { return static_cast<int>(rows_.size()); }
  int LinesPerRow() const { return linesPerRow_; }
  // The cached row i (1..RowCount); null outside the cache.
  const BrowserRow* RowAt(int i) const;
  // An empty row with room for the lines, as the key steps take it.
  BrowserRow Probe() const;

  std::uint16_t ReadLength = 65520;
  int KeyNr = 0;
  engine::FileBlock* FileBlock;
  void* RecordBuffer;
  bool VariableRecords;
  std::uint16_t LastLength = 0;
  int YieldCounter = 0;
  int LockDepth = 0;
  bool Shared = false;
  std::string LowKey;
  std::string HighKey;

 protected:
  BrowserRow& Row(int i) { return *rows_[static_cast<std::size_t>(i - 1)]; }
  const BrowserRow& Row(int i) const { return *rows_[static_cast<std::size_t>(i - 1)]; }
  void SwapRows(int a, int b) {
    rows_[static_cast<std::size_t>(a - 1)].swap(rows_[static_cast<std::size_t>(b - 1)]);
  }
  // Runs work under the read lock when the file is shared.
  template <typename Work>
  int UnderLock(Work work) {
    if (!Shared) return work();
    int r = BeginLock();
    if (r != 0) return r;
    r = work();
    const int e = EndLock();
    return r != 0 ? r : e;
  }

 private:
  enum class Step { Next, Prev, Search };
  int KeyStep(BrowserRow& row, Step step, int direction);
  int AcceptCheck(BrowserRow& row, bool& accept);

  int linesPerRow_;
  std::vector<std::unique_ptr<BrowserRow>> rows_;
};

}  // namespace model
