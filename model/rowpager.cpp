/*
 * Keeps one page of rows in step with an ordered range of keys. The moving operations search with
 * a probe row, step it forward or back through the keys and place what they find in the page;
 * ReadRows then reads and formats the records. Old line text stays in the rows until then, because
 * ReadRows detects changes by comparing it with the new text. Result 0 is success, 1 means that no
 * row was found, and higher codes from the key searches are passed to the caller as errors.
 */
#include "model/rowpager.h"

#include <algorithm>
#include <utility>

namespace model {

RowPager::RowPager(engine::FileBlock* fb, int linesPerRow, int rowCount, int keyNr,
                   std::string lowKey, std::string highKey, void* recordBuffer,
                   bool variableRecords)
    : RowStore(fb, linesPerRow, rowCount, keyNr, recordBuffer, variableRecords) {
  LowKey = std::move(lowKey);
  HighKey = std::move(highKey);
  if (LowKey.size() > RowKeyLength) LowKey.resize(RowKeyLength);
  if (HighKey.size() > RowKeyLength) HighKey.resize(RowKeyLength);
  PageRows = RowCount();
  DefaultPageRows = RowCount();
  LinesInUse = LinesPerRow();
}

PagePosition RowPager::SavePosition() const { return {CurrentRow, PageRows, LastFilledRow()}; }

bool RowPager::PositionChanged(const PagePosition& saved) const {
  return saved.CurrentRow != CurrentRow || saved.PageRows != PageRows ||
         saved.LastFilledRow != LastFilledRow();
}

void RowPager::SetCurrentRow(int n) {
  const int last = LastFilledRow();
  if (n > last) n = last;
  CurrentRow = n <= 0 ? 1 : n;
}

void RowPager::SetPageRows(int n) { PageRows = n >= 1 && n <= RowCount() ? n : DefaultPageRows; }

std::string RowPager::CurrentKey() const {
  if (CurrentRow < 1 || CurrentRow > LastFilledRow()) return {};
  return Row(CurrentRow).Key;
}

std::int32_t RowPager::CurrentRef() const {
  if (CurrentRow < 1 || CurrentRow > LastFilledRow()) return 0;
  return Row(CurrentRow).Ref;
}

// Gives 0 for an empty page, which makes AppendRow start at row 1.
int RowPager::LastFilledRow() const {
  for (int i = PageRows; i >= 1; --i) {
    if (Row(i).Filled()) return i;
  }
  return 0;
}

// Gives PageRows + 1 for an empty page, so PrependRow starts at the bottom row.
int RowPager::FirstFilledRow() const {
  for (int i = 1; i <= PageRows; ++i) {
    if (Row(i).Filled()) return i;
  }
  return PageRows + 1;
}

void RowPager::MoveRow(int from, int to) {
  if (from != to) Row(to) = Row(from);
}

void RowPager::ClearRows(int from, bool withLines) {
  // Runs to RowCount, past the visible page, so hidden rows keep no stale keys. Without withLines
  // the text stays for ReadRows to compare with.
  for (int i = std::max(from, 1); i <= RowCount(); ++i) {
    BrowserRow& row = Row(i);
    row.Key.clear();
    row.Ref = 0;
    row.Status = 0;
    if (withLines) {
      row.ClearLines();
      row.Changed = false;
      row.Formatted = false;
    }
  }
}

// A source that is already formatted is copied whole, and its Changed flag is dropped when the
// target shows the same text. Otherwise only key, reference and status move, and the target keeps
// its old lines for the comparison in ReadRows.
void RowPager::StoreRow(BrowserRow& source, BrowserRow& target) {
  if (source.Formatted) {
    bool same = true;
    for (int l = 0; l < LinesInUse; ++l) {
      if (source.Lines[static_cast<std::size_t>(l)] != target.Lines[static_cast<std::size_t>(l)])
        same = false;
    }
    if (same) source.Changed = false;
    target = source;
    return;
  }
  target.Key = source.Key;
  target.Ref = source.Ref;
  target.Status = source.Status;
}

void RowPager::AppendRow(BrowserRow& source) {
  const int last = LastFilledRow();
  if (last < PageRows) {
    StoreRow(source, Row(last + 1));
    return;
  }
  // On a full page the swaps carry the top row to the bottom, where it is overwritten: A B C with
  // D appended becomes B C A, then B C D.
  for (int i = 2; i <= PageRows; ++i) SwapRows(i - 1, i);
  Row(PageRows) = source;
}

void RowPager::PrependRow(BrowserRow& source) {
  const int first = FirstFilledRow();
  if (first > 1) {
    StoreRow(source, Row(first - 1));
    return;
  }
  for (int i = PageRows; i >= 2; --i) SwapRows(i, i - 1);
  Row(1) = source;
}

void RowPager::Compact() {
  const int first = FirstFilledRow();
  if (first <= 1 || first > PageRows) return;
  const int last = LastFilledRow();
  // Ascending order moves each row before it can be overwritten: rows 3 to 5 go to 1 to 3.
  for (int i = first; i <= last; ++i) MoveRow(i, i - first + 1);
  // The rows after the moved run keep their old text for change detection.
  for (int i = last - first + 2; i <= RowCount(); ++i) {
    Row(i).Key.clear();
    Row(i).Ref = 0;
    Row(i).Status = 0;
  }
}

BrowserRow RowPager::ProbeOf(int i) const {
  BrowserRow probe = Row(i);
  probe.ClearLines();
  probe.Status = 0;
  return probe;
}

int RowPager::ReadRows(bool& changed, int from, int to) {
  int r = BeginUpdate();
  if (r != 0) return r;
  if (CallReadHooks) BeforeRead();
  from = std::max(from, 1);
  to = std::min(to, RowCount());
  r = UnderLock([&] {
    changed = false;
    for (int i = from; i <= to; ++i) {
      BrowserRow& row = Row(i);
      if (row.Filled() && row.Ref > 0) {
        if (!row.Formatted) {
          // A status below -9 skips the read and goes straight to FormatRow. A read result of 1 or
          // 2 only marks the row with -1, so one lost record does not stop the page; a higher one
          // does.
          if (row.Status >= -9) {
            const int read = ReadRowRecord(row, false, false);
            if (read > 2) return read;
            row.Status = read == 0 ? 0 : -1;
          }
          const std::vector<std::string> before = row.Lines;
          const int f = FormatRow(row);
          if (f != 0) return f;
          // Cut before the comparison, since the earlier text was cut too; an overlong line would
          // otherwise count as changed each time.
          for (std::string& line : row.Lines) {
            if (line.size() > RowLineLength) line.resize(RowLineLength);
          }
          row.Changed = row.Lines != before;
          row.Formatted = true;
        }
        row.Formatted = false;
        changed = changed || row.Changed;
      } else {
        // A row without a record may still show text from an earlier page; blanking it counts as a
        // change.
        bool empty = true;
        for (const std::string& line : row.Lines) empty = empty && line.empty();
        if (!empty) {
          row.ClearLines();
          row.Changed = false;
          row.Formatted = false;
          row.Key.clear();
          row.Ref = 0;
          row.Status = 0;
          changed = true;
        }
      }
    }
    return 0;
  });
  // The flags are reset and EndUpdate runs even after an error in the loop; the first error is the
  // one returned.
  for (int i = 1; i <= RowCount(); ++i) Row(i).Changed = false;
  if (CallReadHooks) AfterRead();
  const int e = EndUpdate();
  return r != 0 ? r : e;
}

int RowPager::FirstPage(bool& changed) {
  changed = true;
  return UnderLock([&] {
    ClearRows(1, false);
    CurrentRow = 1;
    BrowserRow probe = Probe();
    probe.Key = LowKey;
    int r = SearchRowKey(probe, +1);
    if (r != 0) return r;
    if (!InRange(probe.Key)) return 1;
    int i = 1;
    while (i <= PageRows && InRange(probe.Key) && r == 0) {
      StoreRow(probe, Row(i));
      probe.ClearLines();
      ++i;
      if (i <= PageRows) {
        r = NextRowKey(probe);
        if (r > 1) return r;
      }
    }
    ClearRows(i, true);
    return ReadRows(changed, 1, PageRows);
  });
}

int RowPager::LastPage(bool& changed) {
  changed = true;
  return UnderLock([&] {
    // Read before ClearRows empties the keys. The last key goes into this row, PrependRow fills
    // the rows above and then pushes the run down: with 5 page rows and target 3, the last key
    // ends in row 5 if enough keys precede it.
    const int target = std::max(LastFilledRow(), 1);
    ClearRows(1, false);
    BrowserRow probe = Probe();
    probe.Key = HighKey;
    // Padded with the highest byte, so the backward search starts behind keys that merely begin
    // with HighKey.
    probe.Key.resize(RowKeyLength, '\xFF');
    probe.Ref = HighestRef;
    int r = SearchRowKey(probe, -1);
    if (r != 0) return r;
    if (!InRange(probe.Key)) return 1;
    StoreRow(probe, Row(target));
    for (int n = 1; n < PageRows; ++n) {
      probe.ClearLines();
      r = PrevRowKey(probe);
      if (r > 1) return r;
      if (r != 0 || !InRange(probe.Key)) break;
      PrependRow(probe);
    }
    Compact();
    CurrentRow = LastFilledRow();
    return ReadRows(changed, 1, PageRows);
  });
}

int RowPager::NextRows(int count, int& got, bool readNew, int mode, bool& changed) {
  changed = true;
  got = 0;
  return UnderLock([&] {
    const int last = LastFilledRow();
    if (last == 0) return 1;
    BrowserRow probe = ProbeOf(last);
    int r = SearchRowKey(probe, 0);
    if (r > 1) return r;
    r = NextRowKey(probe);
    if (r > 1) return r;
    while (got < count && r == 0 && InRange(probe.Key)) {
      AppendRow(probe);
      ++got;
      probe.ClearLines();
      if (got < count) {
        r = NextRowKey(probe);
        if (r > 1) return r;
      }
    }
    if (mode >= 1 && got == 0) CurrentRow = LastFilledRow();
    if (mode >= 2 && got > 0) CurrentRow = LastFilledRow() - got + 1;
    if (!readNew) return 0;
    // On a full page of 10 with 3 rows added this reads rows 8 to 10; with none added the range is
    // empty and changed becomes false.
    return ReadRows(changed, LastFilledRow() - got + 1, PageRows);
  });
}

int RowPager::PrevRows(int count, int& got, bool readNew, int mode, bool& changed) {
  changed = true;
  got = 0;
  return UnderLock([&] {
    const int first = FirstFilledRow();
    if (first > PageRows) return 1;
    BrowserRow probe = ProbeOf(first);
    int r = SearchRowKey(probe, 0);
    // If the first row's key is gone, the backward search already lands on a preceding key, and a
    // further PrevRowKey would skip it.
    if (r == 1)
      r = SearchRowKey(probe, -1);
    else if (r == 0)
      r = PrevRowKey(probe);
    if (r > 1) return r;
    while (got < count && r == 0 && InRange(probe.Key)) {
      PrependRow(probe);
      ++got;
      probe.ClearLines();
      if (got < count) {
        r = PrevRowKey(probe);
        if (r > 1) return r;
      }
    }
    if (mode >= 1 && got == 0) CurrentRow = 1;
    if (mode >= 2 && got > 0) CurrentRow = got;
    if (!readNew) return 0;
    return ReadRows(changed, 1, got);
  });
}

int RowPager::RefreshPage(bool& changed) {
  changed = true;
  return UnderLock([&] {
    CurrentRow = std::clamp(CurrentRow, 1, PageRows);
    const int saved = CurrentRow;
    // Copied before ClearRows wipes the key it is searched by.
    BrowserRow probe = ProbeOf(CurrentRow);
    ClearRows(1, false);
    int r = SearchRowKey(probe, 0);
    if (r > 1) return r;
    if (r == 1) {
      r = NextRowKey(probe);
      if (r > 1) return r;
      if (r == 1 || !InRange(probe.Key)) {
        r = PrevRowKey(probe);
        if (r > 1) return r;
        if (r == 1 || !InRange(probe.Key)) {
          ClearRows(1, true);
          return 1;
        }
      }
    }
    Row(CurrentRow) = probe;
    bool ignored = false;
    int got = 0;
    // Rows below the cursor are filled first, and the shortfall is made up from above. With 10
    // rows, the cursor in row 4 and only 2 followers, 7 preceding rows are asked for; if all come,
    // the cursor row ends in row 8.
    r = NextRows(PageRows - CurrentRow, got, false, 0, ignored);
    if (r > 1) return r;
    const bool notFull = got < PageRows - CurrentRow;
    if (CurrentRow != 1 || notFull) {
      int got2 = 0;
      r = PrevRows(PageRows - got - 1, got2, false, 0, ignored);
      if (r > 1) return r;
      CurrentRow = got2 + 1;
      // Too few rows came before the cursor row, which leaves empty rows at the top. More
      // following rows are asked for, and Compact closes a gap that remains.
      if (!notFull && CurrentRow != saved) {
        int more = 0;
        r = NextRows(FirstFilledRow() - 1, more, false, 0, ignored);
        if (r > 1) return r;
      }
    }
    if (Row(1).Filled()) {
      for (int i = LastFilledRow() + 1; i <= RowCount(); ++i) {
        Row(i).Key.clear();
        Row(i).Ref = 0;
        Row(i).Status = 0;
      }
    } else {
      Compact();
    }
    return ReadRows(changed, 1, PageRows);
  });
}

int RowPager::GrowPageBody(int n) {
  if (n > RowCount()) return 0;
  PageRows = n;
  const int want = PageRows - LastFilledRow();
  if (want <= 0) return 0;
  bool changed = false;
  int got = 0;
  int r = NextRows(want, got, true, 0, changed);
  if (r != 0) return r;
  if (got < want) {
    int got2 = 0;
    r = PrevRows(want - got, got2, true, 0, changed);
    if (r != 0) return r;
    // Prepended rows push the current record down, and the cursor follows it: from 4 to 6 when 2
    // came.
    CurrentRow += got2;
  }
  return 0;
}

int RowPager::ShrinkPageBody(int n) {
  if (n == 0) return 0;
  // The cursor row becomes the last one: with cursor 7 and n 4 the shift is 3, and rows 4 to 7
  // move to 1 to 4.
  if (n < CurrentRow) {
    const int shift = CurrentRow - n;
    CurrentRow = n;
    for (int i = 1; i <= n; ++i) SwapRows(i, i + shift);
  }
  PageRows = n;
  ClearRows(PageRows + 1, true);
  return 0;
}

int RowPager::SeekKeyBody(bool& changed, int pageRows, int row, std::int32_t ref, std::string key,
                          int keyNr) {
  changed = false;
  if (pageRows < 1 || pageRows > RowCount()) return 0;
  PageRows = pageRows;
  CurrentRow = std::clamp(row, 1, PageRows);
  KeyNr = keyNr;
  if (key.size() > RowKeyLength) key.resize(RowKeyLength);
  ClampKey(key, ref);
  // RefreshPage takes its probe from the cursor row, so planting the wanted key there makes it
  // search for that key or the next.
  Row(CurrentRow).Key = key;
  Row(CurrentRow).Ref = ref;
  return RefreshPage(changed);
}

}  // namespace model
