/*
 * Shows the rows cached by a model::LowBrowser in a window and turns keys, mouse and scroll bars
 * into steps of that cache. BindRows takes the cache over, and SetupRows completes the set-up as
 * soon as both the cache and the window exist, whichever comes last. A single step redraws or
 * scrolls just the lines concerned, larger moves invalidate the window, and the vertical thumb
 * then follows the current record. Message handlers check HasRows before they call the movement
 * methods, which use rows_ unchecked. IndexBrowser adds a search that grows with each typed
 * character and, in network mode, a timer that refreshes the list.
 */
#include "app/lists/recordbrowser.h"

#include <algorithm>

#include "engine/dbinterface.h"
#include "model/utilities.h"
#include "platform/ui/gdiobjects.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/system.h"

namespace app {

using platform::Message;

namespace {

// Every line is drawn this wide so that it paints over the rest of the line.
constexpr std::size_t DrawnLineLength = 255;

// The mask clears the top byte, which is no part of the colour: white, 0x00FFFFFF, becomes 0 and
// not 0xFF000000.
std::uint32_t Inverted(std::uint32_t color) { return ~color & 0x00FFFFFF; }

// The parameter is unsigned because the codes above 127 would be negative in a signed char and
// match none of the cases.
bool IsSearchStart(unsigned char c) {
  if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  switch (c) {
    case 196:
    case 214:
    case 220:
    case 223:
    case 228:
    case 246:
    case 252:
      return true;
    default:
      return false;
  }
}

}  // namespace

BTreeBrowser::BTreeBrowser(platform::Window* parent, std::string title)
    : Window(parent, std::move(title)) {
  Attr.style |= platform::WS_VSCROLL | platform::WS_HSCROLL;
  Bind(platform::WM_SIZE, &BTreeBrowser::OnSize);
  Bind(platform::WM_SETFOCUS, &BTreeBrowser::OnSetFocus);
  Bind(platform::WM_LBUTTONDOWN, &BTreeBrowser::OnLeftButtonDown);
  Bind(platform::WM_MOUSEMOVE, &BTreeBrowser::OnMouseMove);
  Bind(platform::WM_TIMER, &BTreeBrowser::OnTimer);
  Bind(platform::WM_VSCROLL, &BTreeBrowser::OnVScroll);
  Bind(platform::WM_HSCROLL, &BTreeBrowser::OnHScroll);
  Bind(platform::WM_KEYDOWN, &BTreeBrowser::OnKeyDown);
  Bind(platform::WM_KEYUP, &BTreeBrowser::OnKeyUp);
  Bind(platform::WM_CHAR, &BTreeBrowser::OnChar);
}

BTreeBrowser::~BTreeBrowser() {
  // The rows point back to this window, so they are released while it still has all its members.
  rows_.reset();
  DeleteRowFont();
}

bool BTreeBrowser::BindRows(std::unique_ptr<model::LowBrowser> rows, std::string header,
                            std::string footer) {
  // Switches the handlers off until SetupRows has run for the new rows. With null rows they stay
  // off and the caller gets false.
  RowsReady = false;
  if (rows == nullptr) return false;
  rows_ = std::move(rows);
  rows_->Window = this;
  if (header.size() > model::RowLineLength) header.resize(model::RowLineLength);
  if (footer.size() > model::RowLineLength) footer.resize(model::RowLineLength);
  Header = std::move(header);
  Footer = std::move(footer);
  // Does nothing while the window does not exist yet; SetupWindow then makes the call that counts.
  SetupRows();
  return true;
}

void BTreeBrowser::GetWindowClass(platform::WindowClass& wc) {
  Window::GetWindowClass(wc);
  // Without this style Windows reports the second click of a double click as another plain button
  // press.
  wc.style = platform::CS_DBLCLKS;
}

void BTreeBrowser::SetupWindow() {
  Window::SetupWindow();
  SetupRows();
}

// A timed refresh that fails as the one before did (an empty file in network
// mode) beeps only the first time.
void BTreeBrowser::OnError(int code) {
  if (timedRefresh_) {
    // OnTimer sets this to 0 before each refresh and keeps the result afterwards, so two failing
    // ticks with the same code beep once, and a good tick between them makes the next failure beep
    // again.
    timedError_ = code;
    if (code == lastTimedError_) return;
  }
  platform::MessageBeep(0);
}

// True means that the character is used up. False lets OnChar go on with its own handling.
bool BTreeBrowser::HandleChar(Message&) { return false; }

void BTreeBrowser::CreateRowFont() {
  platform::LOGFONT lf = platform::GetStockFont(platform::SYSTEM_FIXED_FONT).Data();
  lf.lfWeight = platform::FW_NORMAL;
  lf.lfPitchAndFamily = platform::FIXED_PITCH | platform::FF_MODERN;
  RowFont = platform::CreateFontIndirect(lf);
}

void BTreeBrowser::DeleteRowFont() {
  if (RowFont) platform::DeleteObject(RowFont);
}

// Rows alone are not enough: between BindRows and the creation of the window there is neither a
// font nor a layout.
bool BTreeBrowser::HasRows() const { return rows_ != nullptr && RowsReady; }

// SetupRows calls this last to load the first page; IndexBrowser's version also goes to its start
// key.
void BTreeBrowser::ClearSearch() { Refresh(); }

void BTreeBrowser::UpdateSize() {
  if (HasRows()) ResizeRows();
}

void BTreeBrowser::MeasureFont() {
  auto dc = platform::GetDC(this);
  // Without a device context the earlier measures stay in use.
  if (dc == nullptr) return;
  const platform::Font before = dc->SelectObject(RowFont);
  platform::TEXTMETRIC tm;
  if (dc->GetTextMetrics(tm)) {
    // At least 1, because ComputeLayout and ClickAt divide by the row height.
    RowHeight = std::max(tm.tmHeight + tm.tmExternalLeading, 1);
    ColumnWidth = std::max(tm.tmMaxCharWidth, 1);
  }
  dc->SelectObject(before);
}

void BTreeBrowser::ComputeLayout() {
  MeasureFont();
  const platform::RECT before = GetClientRect();
  // The part of the full line width that does not fit: 2000 pixels of columns in a client area of
  // 600 leave 1400 to scroll.
  HScrollMax = std::max(ColumnWidth * BrowserColumns - before.right, 0);
  // The bar goes first: the rows are counted in the client area that is left.
  SetScrollRange(platform::SB_HORZ, 0, HScrollMax, false);
  // A window made wider may leave the old position beyond the new end.
  HScrollPos = std::min(HScrollPos, HScrollMax);
  // Read again because showing or hiding the horizontal bar changes the height of the client area.
  const platform::RECT client = GetClientRect();
  // A client height of 200 with rows of 16 gives 12 lines; a header and a footer take one each and
  // leave 10 rows.
  int rows = client.bottom / RowHeight;
  FirstRowLine = 1;
  if (!Header.empty()) {
    --rows;
    FirstRowLine = 2;
  }
  if (!Footer.empty()) --rows;
  // However small the window, one row remains, so the page never becomes empty or negative.
  VisibleRows = std::max(rows, 1);
}

// A tall window may have room for more rows than the cache holds; the page ends at the cache, and
// RowText leaves the lines below it empty.
int BTreeBrowser::PageLimit() const { return std::min(VisibleRows, rows_->RowCount()); }

void BTreeBrowser::SetupRows() {
  // Both BindRows and SetupWindow call this. It goes through once, when the rows and the window
  // are both there.
  if (RowsReady || rows_ == nullptr || !HasWindow()) return;
  CreateRowFont();
  ComputeLayout();
  rows_->SetPageRows(VisibleRows);
  // One past the last position means that no thumb is being dragged.
  HThumbTrack = HScrollMax + 1;
  SetScrollRange(platform::SB_HORZ, 0, HScrollMax, true);
  SetScrollRange(platform::SB_VERT, 0, VScrollMax, true);
  // Has to be set before ClearSearch, which reaches the rows through Refresh and would otherwise
  // do nothing.
  RowsReady = true;
  ClearSearch();
}

void BTreeBrowser::ResizeRows() {
  ComputeLayout();
  const int n = PageLimit();
  if (n < rows_->PageRows)
    rows_->ShrinkPage(n);
  else if (n > rows_->PageRows)
    rows_->GrowPage(n);
  // Erases the background too, since the lines do not cover a strip lower than one row at the
  // bottom.
  InvalidateRect(true);
}

const std::string& BTreeBrowser::RowText(int r) const {
  // Static, so that a reference to it can be returned. A reference to a cached row, in contrast,
  // is good only until that row changes.
  static const std::string empty;
  // Only the rows of the page are shown: a window taller than the cache shows
  // empty lines below its last row.
  if (rows_ == nullptr || r < 1 || r > rows_->PageRows) return empty;
  const model::BrowserRow* row = rows_->RowAt(r);
  // A row without a record shows nothing, whatever text a failed step left in it.
  if (row == nullptr || !row->Filled() || row->Lines.empty()) return empty;
  return row->Lines[0];
}

void BTreeBrowser::DrawLine(platform::DeviceContext& dc, int line, const std::string& text,
                            std::uint32_t background, std::uint32_t foreground) {
  std::string drawn = text;
  if (drawn.size() < DrawnLineLength) drawn.resize(DrawnLineLength, ' ');
  dc.SetBkColor(background);
  dc.SetTextColor(foreground);
  dc.TextOut(-HScrollPos, (line + FirstRowLine - 2) * RowHeight, drawn);
}

void BTreeBrowser::DrawRow(int r, platform::DeviceContext* dc, bool current) {
  std::unique_ptr<platform::DeviceContext> own;
  if (dc == nullptr) {
    // Callers outside a paint pass null. The context obtained here is given back when own goes out
    // of scope.
    own = platform::GetDC(this);
    dc = own.get();
    if (dc == nullptr) return;
  }
  const platform::Font font = dc->SelectObject(RowFont);
  const std::uint32_t bk = dc->GetBkColor();
  const std::uint32_t fg = dc->GetTextColor();
  // Header and footer are drawn together with row 1, so a full paint draws them once.
  if (r == 1 && (!Header.empty() || !Footer.empty())) {
    const std::uint32_t hb = platform::GetSysColor(platform::COLOR_HIGHLIGHT);
    const std::uint32_t ht = platform::GetSysColor(platform::COLOR_HIGHLIGHTTEXT);
    if (!Header.empty()) DrawLine(*dc, 0, Header, hb, ht);
    if (!Footer.empty()) DrawLine(*dc, VisibleRows + 1, Footer, hb, ht);
  }
  std::uint32_t back = platform::GetSysColor(platform::COLOR_WINDOW);
  std::uint32_t text = platform::GetSysColor(platform::COLOR_WINDOWTEXT);
  if (current) {
    back = Inverted(back);
    text = Inverted(text);
  }
  DrawLine(*dc, r, RowText(r), back, text);
  // The context may belong to the caller, so its colours and font are put back.
  dc->SetBkColor(bk);
  dc->SetTextColor(fg);
  dc->SelectObject(font);
}

void BTreeBrowser::Paint(platform::DeviceContext& dc, const platform::RECT& update) {
  if (!HasRows()) {
    Window::Paint(dc, update);
    return;
  }
  // Draws all visible rows, whatever the update area is. Rows past the page come out blank, which
  // wipes what stood there.
  for (int r = 1; r <= VisibleRows; ++r) DrawRow(r, &dc, r == rows_->CurrentRow);
}

void BTreeBrowser::SearchFor(const std::string& key, std::int32_t ref) {
  if (HasRows()) SearchTo(key, ref);
}

void BTreeBrowser::Refresh() {
  if (HasRows()) RefreshBody();
}

void BTreeBrowser::SearchTo(const std::string& key, std::int32_t ref) {
  bool changed = false;
  rows_->SeekKey(changed, rows_->PageRows, rows_->CurrentRow, ref, key, rows_->KeyNr);
  // No erasing is needed, as each line is padded to paint over its full width. The window is
  // redrawn even if the search ended on the same page.
  InvalidateRect(false);
  if (rows_->Valid) UpdateThumb();
}

void BTreeBrowser::RefreshBody() {
  bool changed = false;
  rows_->Reload(changed);
  // A reload that finds nothing new leaves the window alone, so the regular timed refresh does not
  // make it flicker.
  if (changed) {
    InvalidateRect(false);
    if (rows_->Valid) UpdateThumb();
  }
}

std::string BTreeBrowser::CurrentKeyText() const {
  return HasRows() ? rows_->CurrentKey() : std::string();
}

std::int32_t BTreeBrowser::CurrentRecordRef() const { return HasRows() ? rows_->CurrentRef() : 0; }

void BTreeBrowser::UpdateThumb() {
  std::uint16_t thumb = 0;
  rows_->KeyToThumb(CurrentRecordRef(), CurrentKeyText(), static_cast<std::uint16_t>(VScrollMax),
                    thumb);
  // If the rows are not valid after the conversion, the thumb goes to the top instead of to a
  // meaningless value.
  SetScrollPos(platform::SB_VERT, rows_->Valid ? thumb : 0, true);
}

void BTreeBrowser::CursorDown() {
  model::LowBrowser& s = *rows_;
  const int row = s.CurrentRow;
  const int last = s.LastFilledRow();
  // Inside the filled part of the page nothing has to be read: two rows are redrawn and the thumb
  // follows.
  if (last > 0 && row < last) {
    DrawRow(row, nullptr, false);
    s.SetCurrentRow(row + 1);
    DrawRow(s.CurrentRow, nullptr, true);
    UpdateThumb();
    return;
  }
  int got = 0;
  bool changed = false;
  // At the last filled row one more record is asked for; got says whether there was one.
  s.StepDown(1, got, true, 0, changed);
  if (!s.Valid) return;
  if (s.Reloaded) InvalidateRect(false);
  if (got == 1) {
    // With a single row there is nothing to scroll, so the new record is drawn over the old one.
    if (VisibleRows == 1) {
      DrawRow(s.CurrentRow, nullptr, true);
    } else if (s.LastFilledRow() == last) {
      // The rows moved up: the old cursor record, now one row higher, is
      // drawn plain at the bottom first so that the scrolled picture is right.
      if (auto dc = platform::GetDC(this)) {
        const platform::Font font = dc->SelectObject(RowFont);
        DrawLine(*dc, row, RowText(row - 1), platform::GetSysColor(platform::COLOR_WINDOW),
                 platform::GetSysColor(platform::COLOR_WINDOWTEXT));
        dc->SelectObject(font);
      }
      // A negative distance moves the picture up and frees the bottom row for the new record.
      ScrollWindow(0, -RowHeight);
      DrawRow(s.CurrentRow, nullptr, true);
    } else {
      // The page was not full: the new record filled an empty row below the cursor, so nothing
      // scrolls and the cursor moves onto it.
      s.SetCurrentRow(row + 1);
      DrawRow(row, nullptr, false);
      DrawRow(s.CurrentRow, nullptr, true);
    }
  }
  // At the end of the list, with no record gained and no reload, the thumb stays as it is.
  if (got > 0 || s.Reloaded) UpdateThumb();
}

void BTreeBrowser::CursorUp() {
  model::LowBrowser& s = *rows_;
  const int row = s.CurrentRow;
  if (row > 1) {
    DrawRow(row, nullptr, false);
    s.SetCurrentRow(row - 1);
    DrawRow(s.CurrentRow, nullptr, true);
    UpdateThumb();
    return;
  }
  int got = 0;
  bool changed = false;
  s.StepUp(1, got, true, 0, changed);
  if (!s.Valid) return;
  if (s.Reloaded) InvalidateRect(false);
  if (got == 1) {
    if (VisibleRows == 1) {
      DrawRow(1, nullptr, true);
    } else {
      if (auto dc = platform::GetDC(this)) {
        const platform::Font font = dc->SelectObject(RowFont);
        DrawLine(*dc, 1, RowText(2), platform::GetSysColor(platform::COLOR_WINDOW),
                 platform::GetSysColor(platform::COLOR_WINDOWTEXT));
        dc->SelectObject(font);
      }
      ScrollWindow(0, RowHeight);
      // Also draws the header and footer again, which the scroll has moved along with the rows.
      DrawRow(1, nullptr, true);
    }
  }
  if (got > 0 || s.Reloaded) UpdateThumb();
}

void BTreeBrowser::PageDown() {
  model::LowBrowser& s = *rows_;
  // The cursor may move within the page without a new record being read. Comparing with the saved
  // position catches that case, so the window is still redrawn.
  const model::PagePosition saved = s.SavePosition();
  int got = 0;
  bool changed = false;
  s.StepDown(PageLimit(), got, true, 1, changed);
  if (s.Valid && (s.Reloaded || got > 0 || changed || s.PositionChanged(saved))) {
    InvalidateRect(false);
    UpdateThumb();
  }
}

void BTreeBrowser::PageUp() {
  model::LowBrowser& s = *rows_;
  const model::PagePosition saved = s.SavePosition();
  int got = 0;
  bool changed = false;
  s.StepUp(PageLimit(), got, true, 1, changed);
  if (s.Valid && (s.Reloaded || got > 0 || changed || s.PositionChanged(saved))) {
    InvalidateRect(false);
    UpdateThumb();
  }
}

void BTreeBrowser::CursorTop() {
  const model::PagePosition saved = rows_->SavePosition();
  bool changed = false;
  rows_->GoTop(changed);
  if (rows_->Valid && (changed || rows_->PositionChanged(saved))) {
    InvalidateRect(false);
    UpdateThumb();
  }
}

void BTreeBrowser::CursorBottom() {
  const model::PagePosition saved = rows_->SavePosition();
  bool changed = false;
  rows_->GoBottom(changed);
  if (rows_->Valid && (changed || rows_->PositionChanged(saved))) {
    InvalidateRect(false);
    UpdateThumb();
  }
}

void BTreeBrowser::ClickAt(int y) {
  model::LowBrowser& s = *rows_;
  // Row 0 means that there is no current row, so a click has nothing to move.
  if (s.CurrentRow == 0) return;
  const int old = s.CurrentRow;
  s.SetCurrentRow(y / RowHeight + 2 - FirstRowLine);
  // Mouse moves come here for every few pixels while dragging; staying on the same row costs no
  // redraw.
  if (s.CurrentRow == old) return;
  DrawRow(old, nullptr, false);
  DrawRow(s.CurrentRow, nullptr, true);
  UpdateThumb();
}

void BTreeBrowser::GoToThumb(int pos) {
  std::int32_t ref = 0;
  std::string key;
  // The reverse of UpdateThumb: the position becomes a key and a record number. SearchTo then sets
  // the thumb to where the search really ended.
  rows_->ThumbToKey(ref, key, static_cast<std::uint16_t>(VScrollMax),
                    static_cast<std::uint16_t>(pos));
  SearchTo(key, ref);
}

void BTreeBrowser::ScrollColumns(int to) {
  // Callers may pass any target, such as ten columns before the start; it is held within the range
  // here.
  to = std::clamp(to, 0, HScrollMax);
  if (to == HScrollPos) return;
  HScrollPos = to;
  InvalidateRect(false);
  if (HScrollMax > 0) SetScrollPos(platform::SB_HORZ, HScrollPos, true);
}

void BTreeBrowser::OnSize(Message& m) {
  // A minimised window has no useful client area, and a layout for it would cut the page down to a
  // single row.
  if (HasRows() && m.wParam != platform::SIZE_MINIMIZED) UpdateSize();
  DefWndProc(m);
}

void BTreeBrowser::OnSetFocus(Message& m) {
  if (HasRows()) ResizeRows();
  DefWndProc(m);
}

void BTreeBrowser::OnLeftButtonDown(Message& m) {
  // The cast to a signed 16-bit value keeps a point above the window negative: 0xFFFF is -1 and
  // not 65535.
  if (HasRows()) ClickAt(static_cast<std::int16_t>(platform::HIWORD(m.lParam)));
}

void BTreeBrowser::OnMouseMove(Message& m) {
  // Compares the whole value rather than one bit, so dragging with Shift or Ctrl held does not
  // move the cursor.
  if (HasRows() && m.wParam == platform::MK_LBUTTON)
    ClickAt(static_cast<std::int16_t>(platform::HIWORD(m.lParam)));
}

void BTreeBrowser::OnTimer(Message&) {
  if (!HasRows() || IsIconic()) return;
  // Tells OnError that a failure during this Refresh comes from the timer and not from the user.
  timedRefresh_ = true;
  timedError_ = 0;
  Refresh();
  timedRefresh_ = false;
  lastTimedError_ = timedError_;
}

void BTreeBrowser::OnVScroll(Message& m) {
  if (!HasRows()) return;
  switch (m.wParam) {
    case platform::SB_LINEUP:
      CursorUp();
      break;
    case platform::SB_LINEDOWN:
      CursorDown();
      break;
    case platform::SB_PAGEUP:
      PageUp();
      break;
    case platform::SB_PAGEDOWN:
      PageDown();
      break;
    case platform::SB_THUMBTRACK:
      // While the thumb is dragged only its position is noted. The search waits for the end of the
      // scroll, so the index is not read for each step of the drag.
      VThumbTrack = platform::LOWORD(m.lParam);
      break;
    case platform::SB_TOP:
      CursorTop();
      break;
    case platform::SB_BOTTOM:
      CursorBottom();
      break;
    case platform::SB_ENDSCROLL:
      // The end of a scroll also follows clicks on the arrows and the bar. Only a noted position,
      // one that differs from the mark past the end, leads to a jump.
      if (VThumbTrack != VScrollMax + 1) {
        const int pos = VThumbTrack;
        VThumbTrack = VScrollMax + 1;
        GoToThumb(pos);
      }
      break;
    default:
      break;
  }
}

void BTreeBrowser::OnHScroll(Message& m) {
  if (!HasRows()) return;
  switch (m.wParam) {
    case platform::SB_LINEUP:
      ScrollColumns(HScrollPos - ColumnWidth);
      break;
    case platform::SB_LINEDOWN:
      ScrollColumns(HScrollPos + ColumnWidth);
      break;
    case platform::SB_PAGEUP:
      ScrollColumns(HScrollPos - 10 * ColumnWidth);
      break;
    case platform::SB_PAGEDOWN:
      ScrollColumns(HScrollPos + 10 * ColumnWidth);
      break;
    case platform::SB_THUMBTRACK:
      HThumbTrack = platform::LOWORD(m.lParam);
      break;
    case platform::SB_TOP:
      ScrollColumns(0);
      break;
    case platform::SB_BOTTOM:
      ScrollColumns(HScrollMax);
      break;
    case platform::SB_ENDSCROLL:
      // Works like the vertical bar, but the jump needs no search: the noted position is a pixel
      // offset.
      if (HThumbTrack != HScrollMax + 1) {
        const int pos = HThumbTrack;
        HThumbTrack = HScrollMax + 1;
        ScrollColumns(pos);
      }
      break;
    default:
      break;
  }
}

void BTreeBrowser::OnKeyDown(Message& m) {
  // Escape closes the list as it does a dialog.
  if (m.wParam == platform::VK_ESCAPE) {
    // Posted rather than sent, so the window is closed only after this handler and its caller have
    // returned.
    platform::PostMessage(this, platform::WM_CLOSE, 0, 0);
    return;
  }
  if (HasRows()) {
    switch (m.wParam) {
      case platform::VK_DOWN:
        CursorDown();
        break;
      case platform::VK_UP:
        CursorUp();
        break;
      case platform::VK_NEXT:
        // With Ctrl held the page keys move nothing and only reach the default handling.
        if (!ControlDown) PageDown();
        break;
      case platform::VK_PRIOR:
        if (!ControlDown) PageUp();
        break;
      case platform::VK_HOME:
        if (ControlDown)
          CursorTop();
        else
          ScrollColumns(0);
        break;
      case platform::VK_END:
        if (ControlDown)
          CursorBottom();
        else
          ScrollColumns(HScrollMax);
        break;
      case platform::VK_RIGHT:
        ScrollColumns(HScrollPos + (ControlDown ? 10 : 1) * ColumnWidth);
        break;
      case platform::VK_LEFT:
        ScrollColumns(HScrollPos - (ControlDown ? 10 : 1) * ColumnWidth);
        break;
      case platform::VK_CONTROL:
        ControlDown = true;
        break;
      case platform::VK_MENU:
        // On Windows AltGr arrives as Ctrl followed by Alt. Clearing the flag here keeps AltGr
        // from counting as Ctrl.
        ControlDown = false;
        break;
      default:
        break;
    }
  }
  DefWndProc(m);
}

void BTreeBrowser::OnKeyUp(Message& m) {
  if (m.wParam == platform::VK_CONTROL) ControlDown = false;
  DefWndProc(m);
}

void BTreeBrowser::OnChar(Message& m) {
  if (!HasRows()) {
    DefWndProc(m);
    return;
  }
  // A derived class gets the character first. IndexBrowser uses up every one, so the code below
  // serves browsers without a search text of their own.
  if (HandleChar(m)) return;
  const auto c = static_cast<unsigned char>(m.wParam & 0xFF);
  if (c == '+')
    Refresh();
  else if (IsSearchStart(c))
    SearchFor(std::string(1, static_cast<char>(c)), 0);
  else
    DefWndProc(m);
}

IndexBrowser::IndexBrowser(platform::Window* parent, std::string title, const Setup& setup)
    : BTreeBrowser(parent, std::move(title)),
      SearchText(setup.InitialKey.substr(0, model::RowKeyLength)) {
  // OnKeyDownIndex calls OnKeyDown itself, so the keys of the base class keep working.
  Bind(platform::WM_KEYDOWN, &IndexBrowser::OnKeyDownIndex);
  Attr.x = setup.X;
  Attr.y = setup.Y;
  Attr.w = setup.W;
  Attr.h = setup.H;
  // This assignment replaces the style set by the base constructor, so both scroll bars have to be
  // named again.
  Attr.style = platform::WS_POPUP | platform::WS_BORDER | platform::WS_CAPTION |
               platform::WS_SYSMENU | platform::WS_THICKFRAME | platform::WS_VSCROLL |
               platform::WS_HSCROLL;
  auto rows = model::LowBrowser::Make(setup.File, setup.LinesPerRow, setup.RowCount, setup.KeyNr,
                                      setup.LowKey, setup.HighKey, setup.RecordBuffer, false);
  // No rows are loaded yet, as the window does not exist at this point. SearchText keeps the start
  // key until SetupRows calls ClearSearch.
  built_ = BindRows(std::move(rows), setup.Header, setup.Footer);
  // Construction finishes even without rows. The window then shows nothing of its own, and built_
  // is what records the failure.
  if (!built_) {
    platform::MessageBox(platform::GetActiveWindow(), "Fehler beim init des Low-Browsers", "",
                         platform::MB_OK);
  }
}

IndexBrowser::~IndexBrowser() {
  if (engine::DbNetMode() != 0) KillTimer(BrowserRefreshTimer);
}

void IndexBrowser::SetupRows() {
  // Remembers the state before the call, so that the timer is started only by the call that
  // completes the set-up.
  const bool was = RowsReady;
  BTreeBrowser::SetupRows();
  // In network mode the list follows the other stations' changes.
  if (!was && RowsReady && engine::DbNetMode() != 0)
    SetTimer(BrowserRefreshTimer, BrowserRefreshMs);
}

void IndexBrowser::ClearSearch() {
  Refresh();
  SearchFor(SearchText, 0);
  // The start key is used once; after that the first typed character begins a new search.
  SearchText.clear();
}

bool IndexBrowser::HandleChar(Message& m) {
  char c = static_cast<char>(m.wParam & 0xFF);
  // Raises only the plain letters a to z; other characters go to FoldKey as they are.
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (c == '+') {
    Refresh();
  } else if (c == ' ') {
    // A space starts a new search text and leaves the cursor where it is, so a space cannot be
    // part of a typed search.
    SearchText.clear();
  } else {
    // The text grows with each key: typing m and then u searches for M and then for MU, apart from
    // what FoldKey changes. At full length further characters are cut off again.
    SearchText += c;
    if (SearchText.size() > model::RowKeyLength) SearchText.resize(model::RowKeyLength);
    SearchText = model::FoldKey(SearchText);
    SearchFor(SearchText, 0);
  }
  return true;
}

void IndexBrowser::OnKeyDownIndex(Message& m) {
  // For Escape this only posts WM_CLOSE, so the window still exists when the key is looked at
  // below.
  OnKeyDown(m);
  // Enter picks as a double click does.
  if (m.wParam == platform::VK_RETURN)
    platform::SendMessage(this, platform::WM_LBUTTONDBLCLK, 0, 0);
}

}  // namespace app
