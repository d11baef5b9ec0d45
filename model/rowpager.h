// The paging layer of the record browser's row source: the visible page of rows
// in the cache, the cursor row, and the operations that move the page by rows and
// pages, re-read it after changes made elsewhere and position it on a key. Every
// operation that fills rows reads their records and formats them (ReadRows);
// Changed tells the caller whether some row's text changed.
#pragma once

#include <cstdint>
#include <string>

#include "model/rowstore.h"

namespace model {

struct PagePosition {
  int CurrentRow = 0;
  int PageRows = 0;
  int LastFilledRow = 0;
};

class RowPager : public RowStore {
 public:
  RowPager(engine::FileBlock* fb, int linesPerRow, int rowCount, int keyNr, std::string lowKey,
           std::string highKey, void* recordBuffer, bool variableRecords);

  // Reads and formats rows from..to; rows whose record cannot be read keep
  // their key and are shown as deleted (Status -1).
  virtual int ReadRows(bool& changed, int from, int to);
  virtual int FirstPage(bool& changed);
  virtual int LastPage(bool& changed);
  // Appends (prepends) up to count following (preceding) rows; got the number
  // added. Mode 1 and up puts the cursor on the last (first) row when none came,
  // mode 2 and up on the first of the new rows when some came.
  virtual int NextRows(int count, int& got, bool readNew, int mode, bool& changed);
  virtual int PrevRows(int count, int& got, bool readNew, int mode, bool& changed);
  // Rebuilds the page so that the current record keeps its screen row; when it
  // is gone the following record (at the end the preceding one) takes its place.
  virtual int RefreshPage(bool& changed);

  int GrowPageBody(int n);
  int ShrinkPageBody(int n);
  // The first key at or after key/ref comes to stand in row `row`.
  int SeekKeyBody(bool& changed, int pageRows, int row, std::int32_t ref, std::string key,
                  int keyNr);

  PagePosition SavePosition() const;
  bool PositionChanged(const PagePosition& saved) const;
  void SetCurrentRow(int n);
  void SetPageRows(int n);
  std::string CurrentKey() const;
  std::int32_t CurrentRef() const;
  int LastFilledRow() const;
  int FirstFilledRow() const;
  void MoveRow(int from, int to);

  int PageRows;
  int LinesInUse;
  int DefaultPageRows;
  int CurrentRow = 1;
  bool CallReadHooks = false;

 protected:
  void ClearRows(int from, bool withLines);
  void StoreRow(BrowserRow& source, BrowserRow& target);
  void AppendRow(BrowserRow& source);
  void PrependRow(BrowserRow& source);
  void Compact();
  BrowserRow ProbeOf(int i) const;
};

}  // namespace model
