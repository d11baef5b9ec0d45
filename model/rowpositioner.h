// The top layer of the record browser's row source: the result state of the last
// operation, the guarded operations through which a window moves and refreshes
// the page, and the conversion between a key and the position of a scroll thumb
// on the engine's relative key positions (no record count, no scan of the index).
//
// Every guarded operation leaves Valid = (its result was 0) and reports a
// non-zero result; while Valid is false a step first re-reads the page around
// the cursor (Reloaded), so that a failed step is repaired by the next one.
#pragma once

#include <cstdint>
#include <string>

#include "model/rowpager.h"

namespace model {

// The margin added to the thumb scale for an index of `keys` keys (at least 2;
// scale at least 50), so that few keys spread over the bar: 2 for many keys, up
// to four times the scale for two.
int ThumbMargin(std::uint16_t scale, std::int32_t keys);

class RowPositioner : public RowPager {
 public:
  using RowPager::RowPager;

  virtual void ReportError(int code);
  void SetResult(int code);

  int GoTop(bool& changed);
  int GoBottom(bool& changed);
  int StepDown(int count, int& got, bool readNew, int mode, bool& changed);
  int StepUp(int count, int& got, bool readNew, int mode, bool& changed);
  int Reload(bool& changed);
  int GrowPage(int n);
  int ShrinkPage(int n);
  int SeekKey(bool& changed, int pageRows, int row, std::int32_t ref, const std::string& key,
              int keyNr);

  // The thumb position 0..scale of a key (scale at least 50); 0 for an index
  // of fewer than two keys.
  int KeyToThumb(std::int32_t ref, const std::string& key, std::uint16_t scale,
                 std::uint16_t& thumb);
  // The key of a thumb position: 0 the first accepted key, scale the last,
  // between them the key whose thumb position is thumb or, when the bisection
  // runs out of positions, the nearest one. The empty key and Ref 0 on failure.
  int ThumbToKey(std::int32_t& ref, std::string& key, std::uint16_t scale, std::uint16_t thumb);

  bool Reloaded = false;
  bool Valid = false;
};

// What the browser window supplies to its row source.
class RowClient {
 public:
  virtual ~RowClient() = default;
  // Fills row.Lines from the record buffer.
  virtual int FormatRow(BrowserRow& row) = 0;
  virtual int AcceptRow(const BrowserRow& row, bool& accept);
  virtual void OnError(int code) = 0;
  virtual int BeginUpdate() { return 0; }
  virtual int EndUpdate() { return 0; }
};

// The row source of one browser window: forwards the formatting and filtering of
// rows and the report of errors to the window it is bound to.
class LowBrowser : public RowPositioner {
 public:
  // Null when the file cannot be asked whether it is shared.
  static std::unique_ptr<LowBrowser> Make(engine::FileBlock* fb, int linesPerRow, int rowCount,
                                          int keyNr, std::string lowKey, std::string highKey,
                                          void* recordBuffer, bool variableRecords);
  using RowPositioner::RowPositioner;

  int AcceptRow(const BrowserRow& row, bool& accept) override;
  int FormatRow(BrowserRow& row) override;
  int BeginUpdate() override;
  int EndUpdate() override;
  void ReportError(int code) override;

  RowClient* Window = nullptr;
};

}  // namespace model
