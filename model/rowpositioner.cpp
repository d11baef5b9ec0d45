/*
 * Records the outcome of each paging operation and converts between keys and scroll thumb
 * positions. The paging calls hand their code to SetResult, which sets Valid and reports errors;
 * while Valid is false, the step and resize methods rebuild the page with Reload before or instead
 * of moving it. LowBrowser passes the row hooks on to its Window and falls back to defaults when
 * there is none.
 */
#include "model/rowpositioner.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "engine/dbinterface.h"
#include "engine/error_state.h"

namespace model {

namespace {

int EngineResult() { return engine::DbOk ? 0 : engine::DbErrorClass(); }

struct ThumbEntry {
  std::string Key;
  std::int32_t Ref = 0;
  std::uint16_t Pos = 0;
  std::uint16_t Thumb = 0;
};

}  // namespace

// keys must be above 0. The margin widens as the keys get fewer for the scale: scale 100 with 10
// keys gives q 10 and 100 / (100 / 25) = 25, made even as 24 because KeyToThumb halves it.
int ThumbMargin(std::uint16_t scale, std::int32_t keys) {
  const std::int32_t q = scale / keys;
  std::int32_t step;
  if (q == 0)
    step = 2;
  else if (q == 1)
    step = scale / (scale / 4);
  else if (q == 2)
    step = scale / (scale / 8);
  else if (q <= 4)
    step = scale / (scale / 10);
  else if (q <= 10)
    step = scale / (scale / 25);
  else if (q <= 20)
    step = scale / (scale / 50);
  else if (q <= 25)
    step = scale;
  else if (q <= 33)
    step = scale * 2;
  else
    step = scale * 4;
  if (step < 2) step = 2;
  return step & ~1;
}

void RowPositioner::ReportError(int) {}

// A code of 1, no row found, makes the page invalid just as an error does, so the next step or
// resize reloads it.
void RowPositioner::SetResult(int code) {
  Reloaded = false;
  Valid = code == 0;
  if (code != 0) ReportError(code);
}

int RowPositioner::GoTop(bool& changed) {
  const int r = FirstPage(changed);
  SetResult(r);
  return r;
}

int RowPositioner::GoBottom(bool& changed) {
  const int r = LastPage(changed);
  SetResult(r);
  return r;
}

int RowPositioner::StepDown(int count, int& got, bool readNew, int mode, bool& changed) {
  got = 0;
  const bool reload = !Valid;
  int r = 0;
  if (reload) r = Reload(changed);
  // After a failed reload Valid is false: no rows are moved and the reload's code is returned.
  if (Valid) {
    r = NextRows(count, got, readNew, mode, changed);
    SetResult(r);
  }
  // Set last, because SetResult clears it.
  Reloaded = reload;
  return r;
}

int RowPositioner::StepUp(int count, int& got, bool readNew, int mode, bool& changed) {
  got = 0;
  const bool reload = !Valid;
  int r = 0;
  if (reload) r = Reload(changed);
  if (Valid) {
    r = PrevRows(count, got, readNew, mode, changed);
    SetResult(r);
  }
  Reloaded = reload;
  return r;
}

int RowPositioner::Reload(bool& changed) {
  changed = true;
  int r;
  // With no valid page and no filled row under the cursor there is no key to refresh from.
  if (!Valid && !(CurrentRow > 0 && CurrentRow <= LastFilledRow()))
    r = FirstPage(changed);
  else
    r = RefreshPage(changed);
  SetResult(r);
  return r;
}

int RowPositioner::GrowPage(int n) {
  if (Valid) {
    const int r = GrowPageBody(n);
    SetResult(r);
    return r;
  }
  if (n >= 1 && n <= RowCount()) PageRows = n;
  bool changed = false;
  return Reload(changed);
}

int RowPositioner::ShrinkPage(int n) {
  if (Valid) {
    const int r = ShrinkPageBody(n);
    SetResult(r);
    return r;
  }
  if (n != 0) {
    PageRows = n;
    // The cursor stays on the page.
    if (CurrentRow > PageRows) CurrentRow = PageRows;
  }
  bool changed = false;
  return Reload(changed);
}

int RowPositioner::SeekKey(bool& changed, int pageRows, int row, std::int32_t ref,
                           const std::string& key, int keyNr) {
  const int r = SeekKeyBody(changed, pageRows, row, ref, key, keyNr);
  SetResult(r);
  return r;
}

int RowPositioner::KeyToThumb(std::int32_t ref, const std::string& key, std::uint16_t scale,
                              std::uint16_t& thumb) {
  thumb = 0;
  int r = BeginLock();
  if (r != 0) {
    SetResult(r);
    return r;
  }
  const std::int32_t keys = engine::UsedKeys(FileBlock, KeyNr);
  r = EngineResult();
  if (r == 0 && keys > 1) {
    const int step = ThumbMargin(scale, keys);
    std::uint16_t pos = 0;
    // The position is taken on a scale longer by step and shifted back by half of it, so keys near
    // either end can reach 0 or scale. With scale 100 and step 24, position 12 gives 0, 62 gives
    // 50 and 120 gives 100.
    engine::KeyPosition(FileBlock, KeyNr, pos, static_cast<std::uint16_t>(scale + step), key, ref);
    r = EngineResult();
    if (r == 0) {
      const int half = step / 2;
      thumb = static_cast<std::uint16_t>(pos <= half ? 0 : std::min<int>(pos - half, scale));
    }
  }
  // The lock is released after a failure too, and the earlier error wins.
  const int e = EndLock();
  if (r == 0) r = e;
  SetResult(r);
  return r;
}

int RowPositioner::ThumbToKey(std::int32_t& ref, std::string& key, std::uint16_t scale,
                              std::uint16_t thumb) {
  key.clear();
  ref = 0;
  // The two stops are searched directly from the end of the key order instead of being estimated.
  if (thumb == 0 || thumb >= scale) {
    BrowserRow probe = Probe();
    int direction = +1;
    if (thumb != 0) {
      probe.Key.assign(RowKeyLength, '\xFF');
      probe.Ref = HighestRef;
      direction = -1;
    }
    const int r = SearchRowKey(probe, direction);
    if (r == 0) {
      key = probe.Key;
      ref = probe.Ref;
    }
    SetResult(r);
    return r;
  }
  int r = BeginLock();
  if (r != 0) {
    SetResult(r);
    return r;
  }
  ThumbEntry low{"", 0, 0, 0};
  ThumbEntry high{std::string(RowKeyLength, '\xFF'), HighestRef, scale, scale};
  ThumbEntry probe;
  probe.Pos = scale / 2;
  // Bisects over positions. The key ApproxKey returns is measured with KeyToThumb, since its thumb
  // can differ from the position asked for, and replaces the bound on its side. For thumb 30 of
  // 100 the first probe is at 50; if its thumb is above 30 it becomes high, and the next position
  // is 25.
  for (;;) {
    engine::ApproxKey(FileBlock, KeyNr, probe.Pos, scale, probe.Key, probe.Ref);
    r = EngineResult();
    if (r != 0) break;
    r = KeyToThumb(probe.Ref, probe.Key, scale, probe.Thumb);
    if (r != 0) break;
    if (probe.Thumb == thumb) break;
    if (probe.Thumb > thumb)
      high = probe;
    else
      low = probe;
    if ((low.Key == high.Key && low.Ref == high.Ref) || low.Thumb == high.Thumb) break;
    const std::uint16_t pos = static_cast<std::uint16_t>((low.Pos + high.Pos) / 2);
    // The midpoint can no longer move, so the nearest of probe, low and high is taken; a tie with
    // the probe keeps the probe.
    if (pos == low.Pos || pos == high.Pos) {
      const auto distance = [thumb](const ThumbEntry& e) { return std::abs(thumb - e.Thumb); };
      ThumbEntry best = probe;
      if (distance(low) < distance(best)) best = low;
      if (distance(high) < distance(best)) best = high;
      probe = best;
      break;
    }
    probe.Pos = pos;
  }
  const int e = EndLock();
  if (r == 0) r = e;
  if (r == 0) {
    key = probe.Key;
    ref = probe.Ref;
  }
  SetResult(r);
  return r;
}

int RowClient::AcceptRow(const BrowserRow&, bool& accept) {
  accept = true;
  return 0;
}

std::unique_ptr<LowBrowser> LowBrowser::Make(engine::FileBlock* fb, int linesPerRow, int rowCount,
                                             int keyNr, std::string lowKey, std::string highKey,
                                             void* recordBuffer, bool variableRecords) {
  std::unique_ptr<LowBrowser> browser;
  try {
    browser = std::make_unique<LowBrowser>(fb, linesPerRow, rowCount, keyNr, std::move(lowKey),
                                           std::move(highKey), recordBuffer, variableRecords);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  // A failed check gives null as well, and the unique_ptr frees the browser, so callers must test
  // the result.
  if (browser->IsSharedFile(browser->Shared) != 0) return nullptr;
  return browser;
}

int LowBrowser::AcceptRow(const BrowserRow& row, bool& accept) {
  if (Window == nullptr) return RowPositioner::AcceptRow(row, accept);
  return Window->AcceptRow(row, accept);
}

int LowBrowser::FormatRow(BrowserRow& row) {
  // Without a window the lines stay as they are and the row still counts as formatted.
  return Window != nullptr ? Window->FormatRow(row) : 0;
}

int LowBrowser::BeginUpdate() { return Window != nullptr ? Window->BeginUpdate() : 0; }

int LowBrowser::EndUpdate() { return Window != nullptr ? Window->EndUpdate() : 0; }

void LowBrowser::ReportError(int code) {
  if (Window != nullptr && code != 0) Window->OnError(code);
}

}  // namespace model
