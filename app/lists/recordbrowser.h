// The record browser window: a scrolling popup that shows one text line per row
// of its row source, with a highlighted header and footer line, a highlighted
// cursor row, a vertical thumb over the cursor's key position, horizontal
// scrolling over 128 character columns and, for an index, an incremental key
// search typed on the keyboard.
//
// The window draws the rows' text and answers the keys, clicks and scroll bars;
// the row source reads and pages the records, and the derived windows turn a
// record into its row text through the model.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "model/rowpositioner.h"
#include "platform/ui/devicecontext.h"
#include "platform/ui/window.h"

namespace app {

inline constexpr int BrowserColumns = 128;
inline constexpr std::uint16_t BrowserThumbRange = 63;
// In network mode the rows are re-read this often, so that a list follows the
// changes of other stations.
inline constexpr platform::UINT BrowserRefreshTimer = 1;
inline constexpr platform::UINT BrowserRefreshMs = 2000;

class BTreeBrowser : public platform::Window, public model::RowClient {
 public:
  BTreeBrowser(platform::Window* parent, std::string title);
  ~BTreeBrowser() override;

  // Binds a row source (the one before is destroyed) and the header and
  // footer texts (empty for none); false for no row source.
  bool BindRows(std::unique_ptr<model::LowBrowser> rows, std::string header, std::string footer);

  void GetWindowClass(platform::WindowClass& wc) override;
  void SetupWindow() override;
  void Paint(platform::DeviceContext& dc, const platform::RECT& update) override;

  void OnError(int code) override;
  virtual bool HandleChar(platform::Message& m);
  virtual void CreateRowFont();
  virtual void DeleteRowFont();
  // Draws row r on dc (the window's own context when null); rows beyond the
  // page or the cache show an empty line.
  virtual void DrawRow(int r, platform::DeviceContext* dc, bool current);
  virtual bool HasRows() const;
  virtual void ClearSearch();
  virtual void UpdateSize();
  virtual void SetupRows();
  virtual void MeasureFont();
  virtual void ResizeRows();

  void SearchFor(const std::string& key, std::int32_t ref);
  void Refresh();
  std::string CurrentKeyText() const;
  std::int32_t CurrentRecordRef() const;
  void UpdateThumb();

  model::LowBrowser* RowSource() const { return rows_.get(); }

  platform::Font RowFont;
  int RowHeight = 1;
  int ColumnWidth = 1;
  int VisibleRows = 1;
  int FirstRowLine = 1;
  int HScrollMax = 0;
  int VScrollMax = BrowserThumbRange;
  int VThumbTrack = BrowserThumbRange + 1;
  int HThumbTrack = 1;
  int HScrollPos = 0;
  std::string Header;
  std::string Footer;
  bool ControlDown = false;
  bool RowsReady = false;

 protected:
  void SearchTo(const std::string& key, std::int32_t ref);
  void RefreshBody();
  void CursorDown();
  void CursorUp();
  void PageDown();
  void PageUp();
  void CursorTop();
  void CursorBottom();
  void ClickAt(int y);
  void GoToThumb(int pos);
  void ScrollColumns(int to);
  void OnKeyDown(platform::Message& m);

 private:
  bool timedRefresh_ = false;
  int timedError_ = 0;
  int lastTimedError_ = 0;
  void ComputeLayout();
  // Draws the text of row `row` on the screen line of data row `line`.
  void DrawLine(platform::DeviceContext& dc, int line, const std::string& text,
                std::uint32_t background, std::uint32_t foreground);
  const std::string& RowText(int r) const;
  int PageLimit() const;
  void OnSize(platform::Message& m);
  void OnSetFocus(platform::Message& m);
  void OnLeftButtonDown(platform::Message& m);
  void OnMouseMove(platform::Message& m);
  void OnTimer(platform::Message& m);
  void OnVScroll(platform::Message& m);
  void OnHScroll(platform::Message& m);
  void OnKeyUp(platform::Message& m);
  void OnChar(platform::Message& m);

  std::unique_ptr<model::LowBrowser> rows_;
};

// A browser over one index of a record file, with the incremental search; Enter
// picks as a double click does.
class IndexBrowser : public BTreeBrowser {
 public:
  struct Setup {
    engine::FileBlock* File = nullptr;
    int LinesPerRow = 1;
    int RowCount = 64;
    int KeyNr = 1;
    std::string LowKey;
    std::string HighKey;
    std::string Header;
    std::string Footer;
    void* RecordBuffer = nullptr;
    int X = platform::CW_USEDEFAULT;
    int Y = platform::CW_USEDEFAULT;
    int W = platform::CW_USEDEFAULT;
    int H = platform::CW_USEDEFAULT;
    std::string InitialKey;
  };

  // Shows "Fehler beim init des Low-Browsers" when the row source cannot be
  // built; Built() then tells the caller to drop the window.
  IndexBrowser(platform::Window* parent, std::string title, const Setup& setup);
  ~IndexBrowser() override;

  bool Built() const { return built_; }
  bool HandleChar(platform::Message& m) override;
  void ClearSearch() override;
  void SetupRows() override;

  std::string SearchText;

 private:
  void OnKeyDownIndex(platform::Message& m);
  bool built_ = false;
};

}  // namespace app
