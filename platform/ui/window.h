// Window objects: a window holds its Qt widget, its children and its message
// tables, and answers messages by number like the window procedures it stands in for.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/wintypes.h"
#include "platform/ui/winmessages.h"

class QEvent;
class QWidget;
class QScrollBar;

namespace platform {

class Menu;
class Scroller;
class WindowFilter;

struct POINT {
  int x = 0;
  int y = 0;
};

struct RECT {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// The placement record of a window as eleven 16-bit words (22 bytes): length,
// flags, show command, minimised and maximised positions, the normal rectangle
// (the window's area inside its frame, in screen coordinates).
struct WINDOWPLACEMENT {
  std::uint16_t length = 0;
  std::uint16_t flags = 0;
  std::uint16_t showCmd = 0;
  std::int16_t ptMinPosition[2] = {0, 0};
  std::int16_t ptMaxPosition[2] = {0, 0};
  std::int16_t rcNormalPosition[4] = {0, 0, 0, 0};  // left, top, right, bottom
};
constexpr std::uint16_t WINDOWPLACEMENT_LENGTH = 22;
WINDOWPLACEMENT PlacementOf(const WindowPos& words);
WindowPos WordsOf(const WINDOWPLACEMENT& wp);

struct Message {
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  LRESULT result = 0;
  QEvent* native = nullptr;  // the Qt event a message was made from, if any
  bool defaulted = false;    // the default processing has run
};

// Creation attributes, read when the window is created.
struct WindowAttr {
  std::uint32_t style = WS_OVERLAPPEDWINDOW;
  int x = CW_USEDEFAULT;
  int y = CW_USEDEFAULT;
  int w = CW_USEDEFAULT;
  int h = CW_USEDEFAULT;
  std::string menu;  // menu resource name, empty for none
  int id = 0;        // control id of a child
  // A top-level window shown without taking the focus from the window the user is in.
  bool noActivate = false;
};

// Class values: style bits, cursor, icon and background of the client area.
enum class Cursor { Arrow, Wait, Cross, IBeam };
struct WindowClass {
  std::uint32_t style = 0;
  Cursor cursor = Cursor::Arrow;
  std::string icon;  // icon resource name (resources/icons/<name>.png), empty for none
  std::uint32_t background = 0x00FFFFFF;  // COLORREF 0x00BBGGRR
};

class DeviceContext;

class Window {
 public:
  using Handler = std::function<void(Message&)>;

  Window(Window* parent, std::string title);
  virtual ~Window();  // the children are destroyed first, then the widget
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Makes the widget and runs SetupWindow; false when it cannot be made.
  virtual bool Create();
  virtual void SetupWindow() {}
  virtual bool CanClose();  // asks every child
  virtual void GetWindowClass(WindowClass& wc);
  virtual void Paint(DeviceContext& dc, const RECT& update);
  // The processing of a message that no table binds.
  virtual void DefWndProc(Message& m);

  // Message tables by number: window messages, commands by id (menus and child
  // controls), and the notifications of this window sent to its parent.
  void Bind(UINT message, Handler h);
  void BindCommand(int id, Handler h) { commands_[id] = std::move(h); }
  void BindNotification(std::uint16_t code, Handler h) { notifications_[code] = std::move(h); }
  template <class W>
  void Bind(UINT message, void (W::*fn)(Message&)) {
    Bind(message, [this, fn](Message& m) { (static_cast<W*>(this)->*fn)(m); });
  }
  template <class W>
  void BindCommand(int id, void (W::*fn)(Message&)) {
    BindCommand(id, [this, fn](Message& m) { (static_cast<W*>(this)->*fn)(m); });
  }
  template <class W>
  void BindNotification(std::uint16_t code, void (W::*fn)(Message&)) {
    BindNotification(code, [this, fn](Message& m) { (static_cast<W*>(this)->*fn)(m); });
  }
  bool Binds(UINT message) const { return messages_.count(message) != 0; }

  // Runs the message now and returns its result.
  LRESULT Dispatch(Message& m);
  // A control's notification to this window (its parent): the control's own
  // notification table first, else the command table of this window.
  void Notify(Window* control, std::uint16_t code);

  // Asks CanClose, then destroys the object (deferred when asked from inside a handler).
  void CloseWindow();
  // Hides the window and destroys the object once the current message is done.
  void DestroyLater();

  Window* Parent() const { return parent_; }
  const std::vector<Window*>& Children() const { return children_; }
  Window* ChildWithId(int id) const;
  QWidget* Widget() const { return widget_; }
  QWidget* Client() const;  // the client area (below the menu bar)
  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& title);  // windows-1252
  Menu* GetMenu() const { return menu_.get(); }
  bool HasWindow() const { return widget_ != nullptr; }
  int GetId() const { return Attr.id; }

  // Window services on this window.
  void ShowWindow(int cmd);
  bool IsIconic() const;
  bool IsZoomed() const;
  bool IsVisible() const;
  void SetFocus();
  void EnableWindow(bool enable);
  bool IsWindowEnabled() const;
  void InvalidateRect(bool erase);
  void UpdateWindow();
  RECT GetClientRect() const;
  RECT GetWindowRect() const;  // frame included, screen coordinates
  void MoveWindow(int x, int y, int w, int h, bool repaint);
  void ScrollWindow(int dx, int dy);
  void SetWindowText(const std::string& text);  // windows-1252
  std::string GetWindowText() const;
  bool GetWindowPlacement(WINDOWPLACEMENT& wp) const;
  bool SetWindowPlacement(const WINDOWPLACEMENT& wp);
  // The same as the eleven words the profile keeps.
  bool GetWindowPlacement(WindowPos& words) const;
  bool SetWindowPlacement(const WindowPos& words);
  void SetCursor(Cursor c);  // the class cursor over this window
  // Scroll bars: a range of min == max hides the bar.
  void SetScrollRange(int bar, int min, int max, bool redraw);
  void SetScrollPos(int bar, int pos, bool redraw);
  int GetScrollPos(int bar) const;
  // The scroller that answers this window's scroll bars, sizes and keys when no
  // handler of its own does; null for none. Setting one replaces the one before.
  Scroller* GetScroller() const { return scroller_.get(); }
  void SetScroller(std::unique_ptr<Scroller> scroller);
  // Timers post WM_TIMER with wParam = id.
  bool SetTimer(UINT id, UINT ms);
  bool KillTimer(UINT id);
  // Inside a paint: the window's device context and the area to paint; null otherwise.
  DeviceContext* BeginPaint(RECT* update) const;
  // Paints now on dc (the paint event of the window's surface calls it).
  void PaintNow(DeviceContext& dc, const RECT& update);
  // Takes over a widget made elsewhere (a control of a dialog template).
  void Attach(QWidget* widget);

  WindowAttr Attr;

  // The number this window was made with: never given to another window, so a
  // window made later at the same address is not taken for this one.
  std::uint64_t Serial() const { return serial_; }

 protected:
  // Makes the widget of Create; the default is a plain window surface.
  virtual QWidget* MakeWidget(QWidget* parentWidget);
  // The widget that is the window on the screen: the frame, else the widget.
  QWidget* TopWidget() const;
  // True when this owned window is to be shown while its owner is still being
  // made: it is shown right after its owner (and counts as visible till then).
  bool WaitForOwner();

 private:
  friend class WindowFilter;
  bool HandleEvent(QEvent* e);
  void Adopt(Window* child);
  void Forget(Window* child);
  void Translate(UINT message, WPARAM w, LPARAM l, QEvent* e, bool& handled);
  // Hides the owned windows while this one is minimised; shows them again after.
  void ShowOwnedWindows(bool show);
  // Shows the owned windows that waited for this one to be shown.
  void ShowWaitingWindows();
  void PlaceScrollBars();

  std::uint64_t serial_;
  Window* parent_;
  std::vector<Window*> children_;
  std::string title_;
  QWidget* widget_ = nullptr;
  QWidget* frame_ = nullptr;  // the top-level frame when a menu bar sits above the client
  std::unique_ptr<Menu> menu_;
  std::unique_ptr<WindowFilter> filter_;
  std::map<UINT, Handler> messages_;
  std::map<int, Handler> commands_;
  std::map<std::uint16_t, Handler> notifications_;
  std::map<UINT, int> timers_;  // id -> Qt timer id
  QScrollBar* scroll_[2] = {nullptr, nullptr};
  std::unique_ptr<Scroller> scroller_;
  DeviceContext* paintDC_ = nullptr;
  RECT paintRect_;
  bool inDefault_ = false;
  bool closing_ = false;
  bool hiddenWithOwner_ = false;
  bool creating_ = false;       // inside Create: the set-up runs
  bool showWithOwner_ = false;  // to be shown when the owner is
  int wheel_ = 0;               // wheel turns short of a notch
};

// True while an object exists at w (messages to destroyed windows are dropped).
// A pointer kept past the current message is checked through a WindowRef.
bool IsWindow(const Window* w);

// A reference that a window's destruction empties for good: it never reaches a
// window made later at the same address.
class WindowRef {
 public:
  WindowRef() = default;
  WindowRef(const Window* w);  // NOLINT: made from a pointer wherever one is kept
  Window* Get() const;         // the window, or null once it is gone
  explicit operator bool() const { return Get() != nullptr; }

 private:
  const Window* window_ = nullptr;
  std::uint64_t serial_ = 0;
};

LRESULT SendMessage(Window* w, UINT message, WPARAM wParam, LPARAM lParam);
bool PostMessage(Window* w, UINT message, WPARAM wParam, LPARAM lParam);
// A device context that draws on the window outside its paint (the drawing shows
// when the context is destroyed); a screen context for measuring when w is null;
// null for a window without a surface of its own.
std::unique_ptr<DeviceContext> GetDC(Window* w);
Window* GetFocus();
Window* GetActiveWindow();
void SetActiveWindow(Window* w);
void DestroyWindow(Window* w);
Window* WindowOf(const QWidget* widget);

}  // namespace platform
