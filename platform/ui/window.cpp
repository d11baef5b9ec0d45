/*
 * Gives Qt widgets the window model of Win32: handles, messages, handlers and device contexts. A
 * WindowFilter on the widget passes Qt events to HandleEvent, which turns them into messages for
 * Dispatch; a bound handler takes the message, otherwise DefWndProc does, and it can hand the
 * original event back to Qt. Drawing goes into the image of a WindowSurface and from there to the
 * screen. Handlers may destroy the window they run for, so code that continues after a dispatch
 * first checks a WindowRef. The registries are plain statics without a lock, so windows belong to
 * one thread.
 */
#include "platform/ui/window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <map>

#include "platform/ui/application.h"
#include "platform/ui/keys.h"
#include "platform/ui/menu.h"
#include "platform/ui/messagewidget.h"
#include "platform/ui/painterdc.h"
#include "platform/ui/qtext.h"
#include "platform/ui/resources.h"
#include "platform/ui/scroller.h"
#include "platform/ui/system.h"

namespace platform {

namespace {

// The windows that exist, by address, with their serial numbers.
std::map<const Window*, std::uint64_t>& Live() {
  // Built at the first call, so a window made by another static's constructor finds the map ready.
  static std::map<const Window*, std::uint64_t> live;
  return live;
}

// Counts from 1 and does not reuse a number, which tells a new window from a destroyed one whose
// address it got.
std::uint64_t NextSerial() {
  static std::uint64_t last = 0;
  return ++last;
}

// Maps a window's client widget and, if it has one, its frame to the window. The destructor must
// take both out, because the widgets live on until Qt's deferred deletion.
std::map<const QWidget*, Window*>& Owners() {
  static std::map<const QWidget*, Window*> owners;
  return owners;
}

// Red is in the lowest byte: 0x00FF8000 gives red 0, green 128 and blue 255.
QColor ColorOf(std::uint32_t colorref) {
  return QColor(static_cast<int>(colorref & 0xFF), static_cast<int>((colorref >> 8) & 0xFF),
                static_cast<int>((colorref >> 16) & 0xFF));
}

// The coordinates go through a signed 16-bit value, so a point left of or above the window keeps
// its sign: x = -3 is stored as 0xFFFD in the low word. Fractions are cut off.
LPARAM PointParam(const QPointF& p) {
  return MAKELONG(static_cast<std::uint16_t>(static_cast<std::int16_t>(p.x())),
                  static_cast<std::uint16_t>(static_cast<std::int16_t>(p.y())));
}

// Qt's buttons() is the state after the event, so on a release the released button is no longer
// among the keys.
WPARAM MouseKeys(const QMouseEvent* e) {
  WPARAM keys = 0;
  if (e->buttons() & Qt::LeftButton) keys |= MK_LBUTTON;
  if (e->buttons() & Qt::RightButton) keys |= MK_RBUTTON;
  if (e->modifiers() & Qt::ShiftModifier) keys |= MK_SHIFT;
  if (e->modifiers() & Qt::ControlModifier) keys |= MK_CONTROL;
  return keys;
}

// Asks isHidden and not isVisible: a bar in a window that is not on screen yet still counts as
// shown.
bool Shown(const QScrollBar* sb) { return sb != nullptr && !sb->isHidden(); }

// Edit fields tell their parent when they gain and lose the focus.
bool IsEditWidget(const QWidget* w) {
  return qobject_cast<const QLineEdit*>(w) != nullptr ||
         qobject_cast<const QPlainTextEdit*>(w) != nullptr;
}

// Limits instead of wrapping: 40000 becomes 32767, where a bare cast would give -25536.
std::int16_t Clamp16(int v) { return static_cast<std::int16_t>(std::clamp(v, -32768, 32767)); }

// A window with an owner is a dialog-type window of the owner's widget: it stays
// above its owner, and X11 hints only such windows as transient for their owner.
Qt::WindowFlags TopLevelFlags(std::uint32_t style, bool owned) {
  if (!owned) return Qt::Window;
  // With hints named, Qt no longer adds its own set of buttons, so minimise and maximise appear
  // just with their style bits.
  Qt::WindowFlags f =
      Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if ((style & WS_MINIMIZEBOX) != 0) f |= Qt::WindowMinimizeButtonHint;
  if ((style & WS_MAXIMIZEBOX) != 0) f |= Qt::WindowMaximizeButtonHint;
  return f;
}

// Qt disables the windows that a widget holds together with it; a window disabled
// on its own stays so, a popup belongs to its control.
bool KeepsInputOfItsOwn(const QWidget* w) {
  // Qt sets WA_ForceDisabled on a widget disabled by its own setEnabled(false), and not on one
  // that merely follows its parent.
  return w->isWindow() && !w->testAttribute(Qt::WA_ForceDisabled) && w->windowType() != Qt::Popup &&
         w->windowType() != Qt::ToolTip;
}

// The kinds of event a disabled window must not see as messages. Focus, resize, show and close are
// left out, so they get through even then.
bool IsInputEvent(QEvent::Type t) {
  switch (t) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Window surface. Its picture lives in an image: WM_PAINT paints the image when
// the window was invalidated or resized, a device context from GetDC draws on it
// between paints, and every paint event shows it.
class WindowSurface : public QWidget {
 public:
  WindowSurface(Window* owner, QWidget* parent, Qt::WindowFlags flags)
      : QWidget(parent, flags), owner_(owner) {
    // The image covers the whole widget, so Qt need not clear the background before a paint, which
    // would flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

  // Returns the picture at the widget's present size. After a resize the old one is dropped, and
  // the new one is filled and marked stale so that the next paint event sends WM_PAINT.
  QImage& Image() {
    if (image_.size() != size()) {
      // At least 1 by 1, because an empty QImage is null and a painter cannot draw on it.
      image_ = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
      image_.fill(palette().color(QPalette::Window));
      stale_ = true;
      erase_ = false;  // filled just now
    }
    return image_;
  }
  // Without erasing, the paint draws over the picture as it stands.
  void Invalidate(bool erase) {
    stale_ = true;
    // A wish to erase is kept until the paint: Invalidate(true) followed by Invalidate(false)
    // still erases once.
    erase_ = erase_ || erase;
    update();
  }

 protected:
  // Lets the window repaint the image if it is stale, then copies the image to the screen. A mere
  // exposure, such as another window moving away, needs the copy alone.
  void paintEvent(QPaintEvent* e) override {
    QImage& image = Image();
    // The window's destructor clears owner_, but the widget can still get events until Qt deletes
    // it.
    if (stale_ && owner_ != nullptr && IsWindow(owner_)) {
      // Both flags are reset before the window paints, so an invalidation made by its paint
      // handler is kept and leads to another paint.
      stale_ = false;
      if (erase_) image.fill(palette().color(QPalette::Window));
      erase_ = false;
      QPainter painter(&image);
      PainterDC dc(painter, width(), height());
      const QRect r = e->rect();
      // A RECT's right and bottom lie one past the area, while QRect::right() is the last pixel
      // inside it, hence left plus width.
      owner_->PaintNow(dc, RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()});
    }
    // The painter on the image has ended with the block above, so its drawing is complete when the
    // image is copied.
    QPainter(this).drawImage(0, 0, image_);
  }

 public:
  // Null once the window is destroyed; public so that the window's destructor can clear it.
  Window* owner_;

 private:
  QImage image_;
  bool stale_ = true;
  bool erase_ = true;
};

// A device context on a window's picture outside its paint; the window shows
// what was drawn once the context is released.
class WindowDC : public PainterDC {
 public:
  // Image() first brings the picture to the widget's size, so drawing starts on a picture that
  // fits.
  explicit WindowDC(WindowSurface* surface) : PainterDC(&surface->Image()), surface_(surface) {}
  ~WindowDC() override {
    // Schedules a copy to the screen without marking the picture stale; an Invalidate here would
    // make the window paint over what was just drawn.
    if (surface_ != nullptr) surface_->update();
  }

 private:
  // Becomes null by itself if the widget is deleted while the context is still held.
  QPointer<WindowSurface> surface_;
};

// Translates the Qt events of a window's widget into its messages.
class WindowFilter : public QObject {
 public:
  explicit WindowFilter(Window* owner) : owner_(owner) {}
  // Returning true keeps the event from the widget; false lets Qt go on with it.
  bool eventFilter(QObject* watched, QEvent* e) override {
    // Of the frame around a menu and client, only the close request, the
    // minimising and the activation are the window's.
    if (watched != owner_->widget_)
      return (e->type() == QEvent::Close || e->type() == QEvent::WindowStateChange ||
              e->type() == QEvent::WindowActivate) &&
             owner_->HandleEvent(e);
    return owner_->HandleEvent(e);
  }

 protected:
  // Qt's timer ids differ from the window's own, so the event is traced back through timers_. The
  // loop ends right after the post, before anything can change the map.
  void timerEvent(QTimerEvent* e) override {
    for (const auto& [id, qtId] : owner_->timers_) {
      if (qtId == e->timerId()) {
        // One WM_TIMER of a timer waits at a time, however slow its handler.
        if (!detail::IsPending(owner_, WM_TIMER, id)) PostMessage(owner_, WM_TIMER, id, 0);
        return;
      }
    }
  }

 private:
  Window* owner_;
};

MessageWidget::~MessageWidget() = default;

// Registers the window and hands it to its parent, which from then on deletes it. The widget comes
// later, with Create.
Window::Window(Window* parent, std::string title)
    : serial_(NextSerial()), parent_(parent), title_(std::move(title)) {
  Live()[this] = serial_;
  if (parent_ != nullptr) parent_->Adopt(this);
}

// Takes the window out of what still points to it, then leaves the widget to Qt. The order
// matters: the registries and queued messages go first, so nothing started by the later steps
// finds a half-destroyed window.
Window::~Window() {
  // From here on IsWindow and WindowRef report the window as gone, also to handlers that run while
  // its children are deleted.
  Live().erase(this);
  // A message still queued would otherwise be delivered to a freed address.
  detail::DropMessagesFor(this);
  // The children go first: owned popups and controls never outlive their owner.
  while (!children_.empty()) delete children_.back();
  // This call in a child's destructor is what shrinks the parent's children_ and lets the loop
  // above end.
  if (parent_ != nullptr) parent_->Forget(this);
  QWidget* top = frame_ != nullptr ? frame_ : widget_;
  if (widget_ != nullptr) {
    // The filter dies with the window while the widget stays for a while, so it is taken off here.
    widget_->removeEventFilter(filter_.get());
    Owners().erase(widget_);
    if (auto* surface = dynamic_cast<WindowSurface*>(widget_)) surface->owner_ = nullptr;
  }
  if (frame_ != nullptr) {
    frame_->removeEventFilter(filter_.get());
    Owners().erase(frame_);
  }
  // The bars are children of the widget and outlive the window too; their slots hold its address,
  // so they must be cut off.
  for (QScrollBar* bar : scroll_) {
    if (bar != nullptr) bar->disconnect();
  }
  menu_.reset();
  widget_ = nullptr;
  frame_ = nullptr;
  // The widget may be in the middle of one of its own events (a button whose click
  // closes its dialog): Qt deletes it once that event is done.
  if (top != nullptr) {
    top->hide();
    top->deleteLater();
  }
  // The end of the main window ends the program. The pointer is cleared first, so no one finds the
  // deleted window through it.
  if (Application() != nullptr && Application()->MainWindow == this) {
    Application()->MainWindow = nullptr;
    PostQuitMessage(0);
  }
}

// Replaces an earlier handler of the same message. Mouse tracking is switched on here if the
// widget exists, and otherwise by Attach, so a handler may be bound before or after Create.
void Window::Bind(UINT message, Handler h) {
  messages_[message] = std::move(h);
  if (message == WM_MOUSEMOVE && widget_ != nullptr) widget_->setMouseTracking(true);
}

void Window::Adopt(Window* child) { children_.push_back(child); }

void Window::Forget(Window* child) {
  children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
}

// Looks at direct children in the order they were made; with a duplicate id the earliest wins.
Window* Window::ChildWithId(int id) const {
  for (Window* c : children_) {
    if (c->Attr.id == id) return c;
  }
  return nullptr;
}

QWidget* Window::Client() const { return widget_; }

// Makes a drawing surface. A WS_CHILD window without a parent widget has nothing to sit in, so it
// becomes a top-level window.
QWidget* Window::MakeWidget(QWidget* parentWidget) {
  const bool child = (Attr.style & WS_CHILD) != 0 && parentWidget != nullptr;
  return new WindowSurface(this, parentWidget,
                           child ? Qt::Widget : TopLevelFlags(Attr.style, parentWidget != nullptr));
}

QWidget* Window::TopWidget() const { return frame_ != nullptr ? frame_ : widget_; }

// Builds the widget, applies the attributes, runs SetupWindow and shows the result. A second call
// changes nothing and returns true.
bool Window::Create() {
  if (widget_ != nullptr) return true;
  QWidget* parentWidget = parent_ != nullptr ? parent_->Client() : nullptr;
  // The parent must have been created before its children; without its widget there is nothing to
  // attach to.
  if (parent_ != nullptr && parentWidget == nullptr) return false;
  const bool child = (Attr.style & WS_CHILD) != 0 && parentWidget != nullptr;
  // With a menu, the surface is made without a parent and moves into the frame below, which takes
  // the parent's place for it.
  QWidget* surface = MakeWidget(child || Attr.menu.empty() ? parentWidget : nullptr);
  if (surface == nullptr) return false;
  // A top-level window with a menu consists of two widgets: the frame carries title, menu and
  // owner, and widget_ is the client area inside. Code that moves, shows or titles the window must
  // use the frame.
  if (!child && !Attr.menu.empty()) {
    frame_ = new QWidget(parentWidget, TopLevelFlags(Attr.style, parentWidget != nullptr));
    auto* layout = new QVBoxLayout(frame_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    menu_ = Menu::Load(Attr.menu, this);
    if (menu_ != nullptr) layout->setMenuBar(menu_->Bar());
    // Qt::Widget takes away the flags of a top-level window, which the surface was made with.
    surface->setParent(frame_, Qt::Widget);
    layout->addWidget(surface);
    Owners()[frame_] = this;
  }
  Attach(surface);
  // Must follow Attach, which creates the filter.
  if (frame_ != nullptr) frame_->installEventFilter(filter_.get());
  WindowClass wc;
  GetWindowClass(wc);
  // The class's background goes into the palette, from which the surface takes the colour to erase
  // with.
  if (dynamic_cast<WindowSurface*>(surface) != nullptr) {
    QPalette pal = surface->palette();
    pal.setColor(QPalette::Window, ColorOf(wc.background));
    surface->setPalette(pal);
    surface->setAutoFillBackground(true);
  }
  SetCursor(wc.cursor);
  QWidget* top = frame_ != nullptr ? frame_ : widget_;
  top->setWindowTitle(ToQString(title_));
  if (!wc.icon.empty()) {
    if (auto bytes = ReadResource("icons/" + wc.icon + ".png")) {
      QPixmap icon;
      icon.loadFromData(reinterpret_cast<const uchar*>(bytes->data()),
                        static_cast<uint>(bytes->size()));
      top->setWindowIcon(QIcon(icon));
    }
  }
  if (!child) {
    // Position and size count as pairs for a top-level window: one CW_USEDEFAULT leaves both
    // values to Qt and the window system. A child below gets a default for each value, 0 for the
    // place and 100 for the size.
    if (Attr.x != CW_USEDEFAULT && Attr.y != CW_USEDEFAULT) top->move(Attr.x, Attr.y);
    if (Attr.w != CW_USEDEFAULT && Attr.h != CW_USEDEFAULT) top->resize(Attr.w, Attr.h);
  } else {
    widget_->setGeometry(Attr.x == CW_USEDEFAULT ? 0 : Attr.x, Attr.y == CW_USEDEFAULT ? 0 : Attr.y,
                         Attr.w == CW_USEDEFAULT ? 100 : Attr.w,
                         Attr.h == CW_USEDEFAULT ? 100 : Attr.h);
  }
  if ((Attr.style & WS_DISABLED) != 0) top->setEnabled(false);
  if (!child && Attr.noActivate) top->setAttribute(Qt::WA_ShowWithoutActivating);
  // A window surface made with scroll bars has them from the start, at the
  // standard range 0..100 until the window sets its own.
  if (dynamic_cast<WindowSurface*>(widget_) != nullptr) {
    if ((Attr.style & WS_VSCROLL) != 0) SetScrollRange(SB_VERT, 0, 100, false);
    if ((Attr.style & WS_HSCROLL) != 0) SetScrollRange(SB_HORZ, 0, 100, false);
  }
  // A scroller set before Create found no widget to put bars on, so its ranges are applied now.
  if (scroller_ != nullptr) {
    scroller_->SetSBarRange();
    scroller_->SetPageSize();
  }
  const WindowRef self(this);
  // The owned windows made in the set-up are shown after this one: mapped
  // before their owner, the window manager would not keep them above it.
  creating_ = true;
  // The set-up may destroy the window, so no member is touched after it before the check.
  SetupWindow();
  if (!self) return false;
  creating_ = false;
  if ((Attr.style & WS_VISIBLE) != 0 && widget_ != nullptr) {
    if (!WaitForOwner()) {
      top->show();
      ShowWaitingWindows();
    }
  } else if (child && widget_ != nullptr) {
    top->hide();
  }
  return true;
}

// Says whether showing must wait because the owner is still in its set-up, and if so notes it in
// showWithOwner_. Children inside the owner's widget do not wait, since they are not windows of
// the window system.
bool Window::WaitForOwner() {
  const QWidget* top = TopWidget();
  if (parent_ == nullptr || !parent_->creating_ || top == nullptr || !top->isWindow()) return false;
  showWithOwner_ = true;
  return true;
}

void Window::ShowWaitingWindows() {
  for (Window* c : children_) {
    if (!c->showWithOwner_) continue;
    // Cleared before the show, so a handler that runs from it does not find the window still
    // waiting.
    c->showWithOwner_ = false;
    if (QWidget* top = c->TopWidget()) top->show();
  }
}

void Window::Attach(QWidget* widget) {
  widget_ = widget;
  // Mouse moves without a button pressed reach the windows that bind them.
  if (Binds(WM_MOUSEMOVE)) widget->setMouseTracking(true);
  // Lets WindowOf find this window from any widget inside it.
  Owners()[widget] = this;
  filter_ = std::make_unique<WindowFilter>(this);
  widget->installEventFilter(filter_.get());
}

// Asks the children in order and stops at the first that refuses, so the ones after it are not
// asked.
bool Window::CanClose() {
  for (Window* c : children_) {
    if (!c->CanClose()) return false;
  }
  return true;
}

void Window::GetWindowClass(WindowClass& wc) { wc = WindowClass{}; }

void Window::Paint(DeviceContext&, const RECT&) {}

// Hands out the context of the paint that is running. It belongs to the caller of PaintNow and
// must not be kept or deleted; outside a paint the result is null and update stays as it was.
DeviceContext* Window::BeginPaint(RECT* update) const {
  if (update != nullptr && paintDC_ != nullptr) *update = paintRect_;
  return paintDC_;
}

// Makes the context reachable for BeginPaint and DefWndProc while WM_PAINT is handled. With a
// scroller at YPos 3 and a YUnit of 20 the origin moves to -60, so what the window draws at y = 60
// appears at the top edge.
void Window::PaintNow(DeviceContext& dc, const RECT& update) {
  const WindowRef self(this);
  paintDC_ = &dc;
  paintRect_ = update;
  // The scroller's position moves the origin of the picture, unless the window
  // offsets its drawing itself.
  if (scroller_ != nullptr && scroller_->AutoOrg)
    dc.SetViewportOrg(-scroller_->XPos * scroller_->XUnit, -scroller_->YPos * scroller_->YUnit);
  Message m{WM_PAINT, 0, 0, 0, nullptr, false};
  Dispatch(m);
  // If the handler destroyed the window, its members may not be written any more.
  if (self) paintDC_ = nullptr;
}

// Finds the handler. For WM_COMMAND the low word of wParam is looked up among the commands first;
// without a match the message goes on to the handlers by number, and last to DefWndProc.
LRESULT Window::Dispatch(Message& m) {
  if (m.message == WM_COMMAND) {
    auto it = commands_.find(static_cast<int>(m.wParam & 0xFFFF));
    if (it != commands_.end()) {
      Handler h = it->second;  // the handler may rebind or destroy the window
      h(m);
      return m.result;
    }
  }
  auto it = messages_.find(m.message);
  if (it != messages_.end()) {
    // Copied for the same reason as above: erasing the map entry would destroy the function while
    // it runs.
    Handler h = it->second;
    h(m);
  } else {
    DefWndProc(m);
  }
  // The result is read from the caller's message and not from the window, which may be gone by
  // now.
  return m.result;
}

// Reports an event of a control to its parent. A handler that the control holds for the code is
// preferred; otherwise this window handles it as a command with the control's id. The code is in
// the high word of lParam: 0x0100 arrives as 0x01000000.
void Window::Notify(Window* control, std::uint16_t code) {
  if (control != nullptr) {
    auto it = control->notifications_.find(code);
    if (it != control->notifications_.end()) {
      Message m{WM_COMMAND, static_cast<WPARAM>(control->Attr.id), MAKELONG(0, code), 0, nullptr,
                false};
      Handler h = it->second;
      h(m);
      return;
    }
  }
  Message m{WM_COMMAND,        control != nullptr ? static_cast<WPARAM>(control->Attr.id) : 0,
            MAKELONG(0, code), 0,
            nullptr,           false};
  Dispatch(m);
}

// Does what happens without a handler, or when a handler asks for it. The scroller comes first,
// then the original Qt event, then the widget's own message procedure, and last the built-in
// cases. m.defaulted marks the message as done, so asking twice does not act twice.
void Window::DefWndProc(Message& m) {
  if (scroller_ != nullptr && !m.defaulted) {
    switch (m.message) {
      case WM_VSCROLL:
        m.defaulted = true;
        scroller_->VScroll(m.wParam, LOWORD(m.lParam));
        return;
      case WM_HSCROLL:
        m.defaulted = true;
        scroller_->HScroll(m.wParam, LOWORD(m.lParam));
        return;
      case WM_SIZE:
        // Goes on after this, since a new size concerns the rest of the defaults as well.
        scroller_->SetPageSize();
        break;
      case WM_KEYDOWN:
        // Keys the scroller does not use fall through to the widget.
        if (scroller_->KeyDown(m.wParam)) {
          m.defaulted = true;
          return;
        }
        break;
      default:
        break;
    }
  }
  // A message made from a Qt event is completed by sending that event to the widget. The end of
  // this branch is a return even if it was done before, so the synthetic events below are not sent
  // on top.
  if (m.native != nullptr) {
    if (!m.defaulted && widget_ != nullptr) {
      m.defaulted = true;
      // While this is set, HandleEvent lets events pass; otherwise the event would be translated
      // again and come back here without end.
      inDefault_ = true;
      QCoreApplication::sendEvent(widget_, m.native);
      inDefault_ = false;
    }
    return;
  }
  if (m.defaulted) return;
  m.defaulted = true;
  // Widgets that understand messages themselves may take this one; false means that the built-in
  // cases follow.
  if (auto* kit = dynamic_cast<MessageWidget*>(widget_)) {
    if (kit->WndProc(m)) return;
  }
  switch (m.message) {
    case WM_CLOSE:
      CloseWindow();
      return;
    case WM_SETTEXT:
      if (m.lParam != 0) SetWindowText(reinterpret_cast<const char*>(m.lParam));
      return;
    case WM_PAINT:
      // WM_PAINT sent by hand finds no context, so it asks for a paint instead of drawing.
      if (paintDC_ != nullptr)
        Paint(*paintDC_, paintRect_);
      else
        InvalidateRect(false);
      return;
    case WM_KEYDOWN:
    case WM_KEYUP:
      if (widget_ != nullptr) {
        // This message was sent or posted by the program and carries no Qt event, so one is built
        // from the virtual key.
        QKeyEvent key(m.message == WM_KEYDOWN ? QEvent::KeyPress : QEvent::KeyRelease,
                      QtKeyOf(m.wParam), Qt::NoModifier);
        inDefault_ = true;
        QCoreApplication::sendEvent(widget_, &key);
        inDefault_ = false;
      }
      return;
    case WM_CHAR:
      if (widget_ != nullptr) {
        const char c = static_cast<char>(m.wParam & 0xFF);
        // The character travels as the event's text, with key 0, because the widget needs the text
        // to insert and not the key that types it.
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, ToQString(std::string_view(&c, 1)));
        inDefault_ = true;
        QCoreApplication::sendEvent(widget_, &key);
        inDefault_ = false;
      }
      return;
    default:
      return;
  }
}

// An unbound message leaves handled alone, and Qt treats the event as usual. For a bound one the
// event is held back, and the widget sees it just if the handler calls DefWndProc.
void Window::Translate(UINT message, WPARAM w, LPARAM l, QEvent* e, bool& handled) {
  if (!Binds(message)) return;
  Message m{message, w, l, 0, e, false};
  Dispatch(m);
  handled = true;
}

// Translates one Qt event. True means that the event is used up; notices such as resize, focus and
// show return false, because Qt must still do its own part.
bool Window::HandleEvent(QEvent* e) {
  if (inDefault_ || widget_ == nullptr) return false;
  // A disabled window gets no input; Qt drops it after the event filters.
  if (IsInputEvent(e->type()) && !widget_->isEnabled()) return false;
  const WindowRef self(this);  // a handler may destroy the window
  bool handled = false;
  switch (e->type()) {
    case QEvent::MouseMove: {
      auto* me = static_cast<QMouseEvent*>(e);
      Translate(WM_MOUSEMOVE, MouseKeys(me), PointParam(me->position()), e, handled);
      break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      auto* me = static_cast<QMouseEvent*>(e);
      // Without CS_DBLCLKS the second press of a double click arrives as another WM_LBUTTONDOWN,
      // so a window that does not expect double clicks misses no press. A right double click is a
      // WM_RBUTTONDOWN.
      UINT msg = me->button() == Qt::RightButton ? WM_RBUTTONDOWN : WM_LBUTTONDOWN;
      if (e->type() == QEvent::MouseButtonDblClick && msg == WM_LBUTTONDOWN) {
        WindowClass wc;
        GetWindowClass(wc);
        if ((wc.style & CS_DBLCLKS) != 0) msg = WM_LBUTTONDBLCLK;
      }
      // Needed because msg falls back to the left button: a middle click would otherwise count as
      // a left one.
      if (me->button() == Qt::LeftButton || me->button() == Qt::RightButton)
        Translate(msg, MouseKeys(me), PointParam(me->position()), e, handled);
      break;
    }
    case QEvent::MouseButtonRelease: {
      auto* me = static_cast<QMouseEvent*>(e);
      if (me->button() == Qt::LeftButton || me->button() == Qt::RightButton)
        Translate(me->button() == Qt::RightButton ? WM_RBUTTONUP : WM_LBUTTONUP, MouseKeys(me),
                  PointParam(me->position()), e, handled);
      break;
    }
    case QEvent::KeyPress: {
      // A key press is WM_KEYDOWN, then WM_CHAR for the character it types; the
      // widget processes the key at most once, for whichever calls the default first.
      auto* ke = static_cast<QKeyEvent*>(e);
      const WPARAM vk = VirtualKeyOf(ke->key());
      bool nativeDone = false;
      // A scroller needs the keys even when no handler is bound; DefWndProc offers them to it.
      if (vk != 0 && (Binds(WM_KEYDOWN) || scroller_ != nullptr)) {
        Message m{WM_KEYDOWN, vk, 1, 0, e, false};
        Dispatch(m);
        nativeDone = m.defaulted;
        handled = true;
      }
      const std::string text = FromQString(ke->text());
      // Enter, Tab and Backspace type control characters below 0x20 and so give no WM_CHAR, just
      // WM_KEYDOWN. The window may be gone after the first dispatch, hence self before Binds.
      if (text.size() == 1 && static_cast<unsigned char>(text[0]) >= 0x20 && self &&
          Binds(WM_CHAR)) {
        // Passing nativeDone as defaulted keeps the widget from inserting the character twice when
        // the WM_KEYDOWN handler already called the default.
        Message m{WM_CHAR, static_cast<unsigned char>(text[0]), 1, 0, e, nativeDone};
        Dispatch(m);
        handled = true;
      }
      break;
    }
    case QEvent::KeyRelease: {
      auto* ke = static_cast<QKeyEvent*>(e);
      const WPARAM vk = VirtualKeyOf(ke->key());
      if (vk != 0) Translate(WM_KEYUP, vk, 1, e, handled);
      break;
    }
    case QEvent::Wheel: {
      // The wheel scrolls a window with a vertical bar by three lines a notch,
      // as the bar's arrows do.
      if (!Binds(WM_VSCROLL) && scroller_ == nullptr) break;
      if (!Shown(scroll_[SB_VERT])) break;
      auto* we = static_cast<QWheelEvent*>(e);
      // A notch is 120 units, and fine wheels send less at a time, so the rest is carried over:
      // 50, 50 and 50 make one notch and leave 30. Division rounds towards zero, so the same holds
      // downwards with -150.
      wheel_ += we->angleDelta().y();
      const int notches = wheel_ / 120;
      wheel_ -= notches * 120;
      // Three line messages for a notch, as long as the handler leaves the window alive.
      for (int i = 0; i < 3 * std::abs(notches) && self; ++i)
        SendMessage(this, WM_VSCROLL, notches > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
      if (notches != 0 && self) SendMessage(this, WM_VSCROLL, SB_ENDSCROLL, 0);
      e->accept();
      return true;
    }
    case QEvent::Resize: {
      // The bars are placed first, so that a WM_SIZE handler finds them where they belong. The
      // size it gets is the client area without the bars.
      PlaceScrollBars();
      const RECT r = GetClientRect();
      const WPARAM kind = IsIconic() ? SIZE_MINIMIZED : IsZoomed() ? SIZE_MAXIMIZED : SIZE_RESTORED;
      Message m{WM_SIZE,
                kind,
                MAKELONG(static_cast<std::uint16_t>(r.right), static_cast<std::uint16_t>(r.bottom)),
                0,
                nullptr,
                false};
      Dispatch(m);
      return false;
    }
    case QEvent::FocusIn:
      // The parent hears of it before the control does, and its handler may destroy the control,
      // which is why self is checked next.
      if (parent_ != nullptr && IsEditWidget(widget_)) parent_->Notify(this, EN_SETFOCUS);
      if (self) Translate(WM_SETFOCUS, 0, 0, nullptr, handled);
      return false;
    case QEvent::FocusOut:
      if (parent_ != nullptr && IsEditWidget(widget_)) parent_->Notify(this, EN_KILLFOCUS);
      if (self) Translate(WM_KILLFOCUS, 0, 0, nullptr, handled);
      return false;
    case QEvent::Show:
      Translate(WM_SHOWWINDOW, 1, 0, nullptr, handled);
      return false;
    case QEvent::Hide:
      Translate(WM_SHOWWINDOW, 0, 0, nullptr, handled);
      return false;
    case QEvent::WindowActivate:
      // An activated window without a focused control takes the focus itself, and
      // hears of it with WM_SETFOCUS (a child window takes it only by SetFocus).
      if (dynamic_cast<WindowSurface*>(widget_) != nullptr && TopWidget()->isWindow() &&
          TopWidget()->focusWidget() == nullptr)
        widget_->setFocus(Qt::ActiveWindowFocusReason);
      return false;
    case QEvent::WindowStateChange: {
      const bool was =
          (static_cast<QWindowStateChangeEvent*>(e)->oldState() & Qt::WindowMinimized) != 0;
      const bool is = IsIconic();
      // Compares the old state with the new, so maximising or activating does not touch the owned
      // windows.
      if (was != is) ShowOwnedWindows(!is);
      return false;
    }
    case QEvent::Close: {
      // Qt must not close the widget on its own: the WM_CLOSE handler decides, and by default
      // CloseWindow asks the children first.
      e->ignore();
      Message m{WM_CLOSE, 0, 0, 0, nullptr, false};
      Dispatch(m);
      return true;
    }
    default:
      break;
  }
  return handled;
}

// The polite way to close: does nothing if a child refuses or the end is already under way.
// DestroyLater does not ask.
void Window::CloseWindow() {
  if (closing_ || !CanClose()) return;
  DestroyLater();
}

void Window::DestroyLater() {
  if (closing_) return;
  // Set at once, so a second request before the timer fires does not queue a second deletion.
  closing_ = true;
  QWidget* top = frame_ != nullptr ? frame_ : widget_;
  if (top != nullptr) top->hide();
  // Deferred: the close may be asked from inside one of this window's handlers.
  // By then this window may be gone and another made at its address.
  QTimer::singleShot(0, qApp, [self = WindowRef(this)] { delete self.Get(); });
}

// A child has no title bar, so for it the title is just remembered; SetWindowText changes what a
// control shows.
void Window::SetTitle(const std::string& title) {
  title_ = title;
  QWidget* top = frame_ != nullptr ? frame_ : widget_;
  if (top != nullptr && top->isWindow()) top->setWindowTitle(ToQString(title));
}

void Window::ShowWindow(int cmd) {
  QWidget* top = frame_ != nullptr ? frame_ : widget_;
  if (top == nullptr) return;
  // A child widget cannot be minimised or maximised, so any command but SW_HIDE simply shows it.
  if (!top->isWindow()) {
    top->setVisible(cmd != SW_HIDE);
    return;
  }
  if (cmd == SW_HIDE) {
    // Hiding during the owner's set-up also withdraws a show that is still waiting.
    showWithOwner_ = false;
    top->hide();
    return;
  }
  if (WaitForOwner()) return;
  switch (cmd) {
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
      top->showMinimized();
      break;
    case SW_SHOWMAXIMIZED:
      top->showMaximized();
      break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
      top->showNormal();
      break;
    default:
      top->show();
      break;
  }
  // Windows shown during this window's set-up may still wait for it, if it was not made visible by
  // Create.
  ShowWaitingWindows();
}

bool Window::IsIconic() const {
  const QWidget* top = frame_ != nullptr ? frame_ : widget_;
  return top != nullptr && top->isWindow() && (top->windowState() & Qt::WindowMinimized);
}

bool Window::IsZoomed() const {
  const QWidget* top = frame_ != nullptr ? frame_ : widget_;
  return top != nullptr && top->isWindow() && (top->windowState() & Qt::WindowMaximized);
}

// A window that waits for its owner counts as visible, since the program has already asked to show
// it.
bool Window::IsVisible() const {
  const QWidget* top = frame_ != nullptr ? frame_ : widget_;
  return top != nullptr && (top->isVisible() || showWithOwner_);
}

void Window::SetFocus() {
  if (widget_ == nullptr) return;
  // Qt gives the keyboard to the focus widget of the active window, so the top-level window is
  // activated first.
  if (widget_->window() != nullptr) widget_->window()->activateWindow();
  widget_->setFocus(Qt::OtherFocusReason);
}

void Window::EnableWindow(bool enable) {
  QWidget* top = TopWidget();
  if (top == nullptr) return;
  top->setEnabled(enable);
  // Only this window loses its input: the windows it owns are widgets of its
  // widget, which Qt disabled with it.
  if (!enable) {
    // Reaches widgets at any depth. An owned window that was disabled by its own call keeps that
    // state, see KeepsInputOfItsOwn.
    for (QWidget* w : top->findChildren<QWidget*>()) {
      if (KeepsInputOfItsOwn(w)) w->setEnabled(true);
    }
  }
}

// Hides the owned windows when this one is minimised and brings them back afterwards.
// hiddenWithOwner_ marks those hidden here, so a window the program had hidden itself does not
// reappear. Going down to the next level follows the same marks.
void Window::ShowOwnedWindows(bool show) {
  for (Window* c : children_) {
    QWidget* top = c->TopWidget();
    if (top == nullptr || !top->isWindow()) continue;
    if (!show && top->isVisible()) {
      c->hiddenWithOwner_ = true;
      top->hide();
      c->ShowOwnedWindows(false);
    } else if (show && c->hiddenWithOwner_) {
      c->hiddenWithOwner_ = false;
      top->show();
      c->ShowOwnedWindows(true);
    }
  }
}

bool Window::IsWindowEnabled() const {
  const QWidget* top = frame_ != nullptr ? frame_ : widget_;
  return top != nullptr && top->isEnabled();
}

void Window::InvalidateRect(bool erase) {
  // A surface has to mark its picture stale; other widgets draw themselves, and erase has no
  // meaning for them.
  if (auto* surface = dynamic_cast<WindowSurface*>(widget_))
    surface->Invalidate(erase);
  else if (widget_ != nullptr)
    widget_->update();
}

void Window::UpdateWindow() {
  // repaint() paints before it returns, unlike update(), which waits for the event loop.
  if (widget_ != nullptr) widget_->repaint();
}

// The widget's area without its scroll bars: 400 by 300 with a vertical bar 16 wide gives {0, 0,
// 384, 300}. In a window smaller than its bars the size stops at 0.
RECT Window::GetClientRect() const {
  if (widget_ == nullptr) return {};
  int w = widget_->width();
  int h = widget_->height();
  // Bars count from when they are set, before the window is shown.
  if (Shown(scroll_[SB_VERT])) w -= scroll_[SB_VERT]->sizeHint().width();
  if (Shown(scroll_[SB_HORZ])) h -= scroll_[SB_HORZ]->sizeHint().height();
  return {0, 0, std::max(w, 0), std::max(h, 0)};
}

// In screen coordinates for children too, and for a top-level window including the frame drawn by
// the window system.
RECT Window::GetWindowRect() const {
  const QWidget* top = frame_ != nullptr ? frame_ : widget_;
  if (top == nullptr) return {};
  if (top->isWindow()) {
    const QRect f = top->frameGeometry();
    return {f.left(), f.top(), f.left() + f.width(), f.top() + f.height()};
  }
  const QPoint p = top->mapToGlobal(QPoint(0, 0));
  return {p.x(), p.y(), p.x() + top->width(), p.y() + top->height()};
}

void Window::MoveWindow(int x, int y, int w, int h, bool repaint) {
  QWidget* top = frame_ != nullptr ? frame_ : widget_;
  if (top == nullptr) return;
  if (top->isWindow()) {
    top->move(x, y);
    const QRect f = top->frameGeometry();
    const QRect g = top->geometry();
    // w and h include the frame, but Qt's resize sets the inside. With a frame of 808 by 634
    // around 800 by 600, a request for 400 by 300 becomes 392 by 266. Qt needs at least 1 by 1
    // here.
    top->resize(std::max(w - (f.width() - g.width()), 1),
                std::max(h - (f.height() - g.height()), 1));
  } else {
    top->setGeometry(x, y, w, h);
  }
  if (repaint) top->update();
}

void Window::ScrollWindow(int dx, int dy) {
  auto* surface = dynamic_cast<WindowSurface*>(widget_);
  if (surface == nullptr) return;
  QImage& image = surface->Image();
  // Source and target overlap, so the shifted picture is drawn from a copy.
  const QImage before = image.copy();
  QPainter(&image).drawImage(dx, dy, before);
  // The strip that scrolled in is painted anew.
  surface->Invalidate(true);
}

// Null stands for the whole screen. A destroyed window, or one whose widget is not a drawing
// surface, gives no context, so callers must check the result.
std::unique_ptr<DeviceContext> GetDC(Window* w) {
  if (w == nullptr) return CreateScreenDC();
  auto* surface = IsWindow(w) ? dynamic_cast<WindowSurface*>(w->Widget()) : nullptr;
  if (surface == nullptr) return nullptr;
  return std::make_unique<WindowDC>(surface);
}

void Window::SetWindowText(const std::string& text) {
  title_ = text;
  QWidget* top = frame_ != nullptr ? frame_ : widget_;
  if (top == nullptr) return;
  // For a control the text is its contents; for a top-level window or one with a frame it is the
  // title.
  if ((Attr.style & WS_CHILD) != 0 && frame_ == nullptr) {
    SetWidgetText(widget_, text);
  } else {
    top->setWindowTitle(ToQString(text));
  }
}

// A control is asked for its present text, which the user may have changed since it was set;
// title_ serves for the other windows and before Create.
std::string Window::GetWindowText() const {
  if (widget_ == nullptr || (Attr.style & WS_CHILD) == 0 || frame_ != nullptr) return title_;
  return WidgetText(widget_);
}

// Fills the record for a top-level window; wp is left alone when the result is false. For a
// minimised or maximised window the rectangle is the one it returns to.
bool Window::GetWindowPlacement(WINDOWPLACEMENT& wp) const {
  const QWidget* top = frame_ != nullptr ? frame_ : widget_;
  if (top == nullptr || !top->isWindow()) return false;
  wp = WINDOWPLACEMENT{};
  wp.length = WINDOWPLACEMENT_LENGTH;
  wp.showCmd = IsIconic() ? SW_SHOWMINIMIZED : IsZoomed() ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
  wp.ptMinPosition[0] = wp.ptMinPosition[1] = -1;
  wp.ptMaxPosition[0] = wp.ptMaxPosition[1] = -1;
  // The rectangle is the window's area inside its frame: the frame's size is the
  // window system's and is not known before the window is shown, so a rectangle
  // of the frame would grow by the frame at every round trip.
  const QRect n = (IsIconic() || IsZoomed()) && top->normalGeometry().isValid()
                      ? top->normalGeometry()
                      : top->geometry();
  // The record holds 16-bit values, and right and bottom lie one past the area, so
  // SetWindowPlacement gets width and height by plain subtraction.
  wp.rcNormalPosition[0] = Clamp16(n.left());
  wp.rcNormalPosition[1] = Clamp16(n.top());
  wp.rcNormalPosition[2] = Clamp16(n.left() + n.width());
  wp.rcNormalPosition[3] = Clamp16(n.top() + n.height());
  return true;
}

bool Window::SetWindowPlacement(const WINDOWPLACEMENT& wp) {
  QWidget* top = frame_ != nullptr ? frame_ : widget_;
  if (top == nullptr || !top->isWindow()) return false;
  // A record of another length, or an empty rectangle, keeps the window where it is.
  if (wp.length != WINDOWPLACEMENT_LENGTH) return false;
  int left = wp.rcNormalPosition[0];
  int topY = wp.rcNormalPosition[1];
  const int w = wp.rcNormalPosition[2] - left;
  const int h = wp.rcNormalPosition[3] - topY;
  if (w <= 0 || h <= 0) return false;
  // A rectangle that lies off every screen is moved onto the nearest one, keeping its size.
  const QRect wanted(left, topY, w, h);
  bool visible = false;
  for (const QScreen* s : QGuiApplication::screens()) {
    const QRect inter = s->availableGeometry().intersected(wanted);
    // A part of at least 32 by 32 pixels on one screen is enough to leave the window where it was;
    // less could hardly be grabbed with the mouse.
    if (inter.width() >= 32 && inter.height() >= 32) visible = true;
  }
  if (!visible) {
    // The screen is the one that holds the rectangle's centre; if none does, the primary screen is
    // taken.
    const QScreen* s = QGuiApplication::screenAt(wanted.center());
    if (s == nullptr) s = QGuiApplication::primaryScreen();
    if (s != nullptr) {
      // The frame, as far as it is known, stays on the screen too.
      const QRect f = top->frameGeometry();
      const QRect g = top->geometry();
      const QMargins m(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(),
                       f.bottom() - g.bottom());
      const QRect a = s->availableGeometry().marginsRemoved(m);
      // The minimum pulls the window in from the right, and the maximum then favours the left
      // edge. On a screen from 0 to 1920, a window 800 wide at 5000 moves to 1120; one 2500 wide
      // would get -580 and ends at 0.
      left = std::max(a.left(), std::min(left, a.left() + a.width() - w));
      topY = std::max(a.top(), std::min(topY, a.top() + a.height() - h));
    }
  }
  // Back to the normal state first, so that the rectangle becomes the one the window returns to
  // after being minimised or maximised.
  if (top->isMinimized() || top->isMaximized()) top->setWindowState(Qt::WindowNoState);
  top->setGeometry(left, topY, w, h);
  if (wp.showCmd == SW_SHOWMINIMIZED || wp.showCmd == SW_MINIMIZE) {
    top->setWindowState(Qt::WindowMinimized);
  } else if (wp.showCmd == SW_SHOWMAXIMIZED) {
    top->setWindowState(Qt::WindowMaximized);
  }
  return true;
}

// Unpacks eleven words: length, flags, show command, two for the minimised position, two for the
// maximised one and four for the rectangle. WordsOf writes the same order, so both must be changed
// together.
WINDOWPLACEMENT PlacementOf(const WindowPos& w) {
  WINDOWPLACEMENT wp;
  wp.length = static_cast<std::uint16_t>(w[0]);
  wp.flags = static_cast<std::uint16_t>(w[1]);
  wp.showCmd = static_cast<std::uint16_t>(w[2]);
  for (int i = 0; i < 2; ++i) {
    wp.ptMinPosition[i] = w[static_cast<std::size_t>(3 + i)];
    wp.ptMaxPosition[i] = w[static_cast<std::size_t>(5 + i)];
  }
  for (int i = 0; i < 4; ++i) wp.rcNormalPosition[i] = w[static_cast<std::size_t>(7 + i)];
  return wp;
}

WindowPos WordsOf(const WINDOWPLACEMENT& wp) {
  WindowPos w{};
  // Values above 32767 turn negative here, and the cast in PlacementOf restores them: 0xFFFF
  // becomes -1 and then 0xFFFF again.
  w[0] = static_cast<std::int16_t>(wp.length);
  w[1] = static_cast<std::int16_t>(wp.flags);
  w[2] = static_cast<std::int16_t>(wp.showCmd);
  for (int i = 0; i < 2; ++i) {
    w[static_cast<std::size_t>(3 + i)] = wp.ptMinPosition[i];
    w[static_cast<std::size_t>(5 + i)] = wp.ptMaxPosition[i];
  }
  for (int i = 0; i < 4; ++i) w[static_cast<std::size_t>(7 + i)] = wp.rcNormalPosition[i];
  return w;
}

bool Window::GetWindowPlacement(WindowPos& words) const {
  WINDOWPLACEMENT wp;
  // On failure the caller's words stay as they were, so a stored placement is not overwritten.
  if (!GetWindowPlacement(wp)) return false;
  words = WordsOf(wp);
  return true;
}

bool Window::SetWindowPlacement(const WindowPos& words) {
  return SetWindowPlacement(PlacementOf(words));
}

void Window::SetCursor(Cursor c) {
  if (widget_ != nullptr) widget_->setCursor(QtCursorOf(c));
}

// Makes the bar at the first call and reuses it later. Equal limits hide it, which gives its strip
// back to the client area.
void Window::SetScrollRange(int bar, int min, int max, bool redraw) {
  if (widget_ == nullptr || (bar != SB_HORZ && bar != SB_VERT)) return;
  // A reference to the array's slot, so the new bar is stored in it.
  QScrollBar*& sb = scroll_[bar];
  if (sb == nullptr) {
    sb = new QScrollBar(bar == SB_VERT ? Qt::Vertical : Qt::Horizontal, widget_);
    // A click on the bar must not take the keyboard focus from the window.
    sb->setFocusPolicy(Qt::NoFocus);
    const int which = bar;
    // Qt emits this before the value changes: sliderPosition() is already the new position while
    // value() is still the old one. The handler thus learns where the user wants to go and can
    // decide otherwise.
    QObject::connect(sb, &QScrollBar::actionTriggered, sb, [this, which](int action) {
      WPARAM code = SB_ENDSCROLL;
      switch (action) {
        case QAbstractSlider::SliderSingleStepAdd:
          code = SB_LINEDOWN;
          break;
        case QAbstractSlider::SliderSingleStepSub:
          code = SB_LINEUP;
          break;
        case QAbstractSlider::SliderPageStepAdd:
          code = SB_PAGEDOWN;
          break;
        case QAbstractSlider::SliderPageStepSub:
          code = SB_PAGEUP;
          break;
        case QAbstractSlider::SliderToMinimum:
          code = SB_TOP;
          break;
        case QAbstractSlider::SliderToMaximum:
          code = SB_BOTTOM;
          break;
        case QAbstractSlider::SliderMove:
          code = SB_THUMBTRACK;
          break;
        default:
          return;
      }
      QScrollBar* s = scroll_[which];
      const int pos = s->sliderPosition();
      const WindowRef self(this);
      SendMessage(this, which == SB_VERT ? WM_VSCROLL : WM_HSCROLL, code,
                  MAKELONG(static_cast<std::uint16_t>(pos), 0));
      // The window sets the position itself, as its scroll handler decides.
      if (self && code != SB_THUMBTRACK) s->setSliderPosition(s->value());
    });
    QObject::connect(sb, &QScrollBar::sliderReleased, sb, [this, which] {
      QScrollBar* s = scroll_[which];
      // Letting go of the thumb ends a drag with two messages: the final position, then
      // SB_ENDSCROLL, unless the first handler destroyed the window.
      const UINT msg = which == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
      const WindowRef self(this);
      SendMessage(this, msg, SB_THUMBPOSITION,
                  MAKELONG(static_cast<std::uint16_t>(s->sliderPosition()), 0));
      if (self) SendMessage(this, msg, SB_ENDSCROLL, 0);
    });
  }
  sb->setRange(min, max);
  sb->setVisible(min != max);
  // Both bars are placed again, since the length of one depends on whether the other is shown.
  PlaceScrollBars();
  if (redraw) sb->update();
}

// The bars along the right and the bottom edge, short of each other's corner.
void Window::PlaceScrollBars() {
  if (widget_ == nullptr) return;
  QScrollBar* v = scroll_[SB_VERT];
  QScrollBar* h = scroll_[SB_HORZ];
  // A hidden bar counts as 0 wide, so the other one gets the full edge. In 400 by 300 with bars of
  // 16, the vertical one stands at x = 384 with height 284 and the horizontal one at y = 284 with
  // width 384.
  const int vw = Shown(v) ? v->sizeHint().width() : 0;
  const int hh = Shown(h) ? h->sizeHint().height() : 0;
  if (Shown(v)) v->setGeometry(widget_->width() - vw, 0, vw, std::max(widget_->height() - hh, 0));
  if (Shown(h)) h->setGeometry(0, widget_->height() - hh, std::max(widget_->width() - vw, 0), hh);
}

void Window::SetScrollPos(int bar, int pos, bool redraw) {
  if (bar != SB_HORZ && bar != SB_VERT) return;
  QScrollBar* sb = scroll_[bar];
  if (sb == nullptr || widget_ == nullptr) return;
  // The program sets this position, so listeners must not take it for an action of the user.
  // QScrollBar limits the value to its range.
  const QSignalBlocker block(sb);
  sb->setValue(pos);
  sb->setSliderPosition(pos);
  if (redraw) sb->update();
}

// A bar that was not made, or an unknown bar number, reads as 0.
int Window::GetScrollPos(int bar) const {
  if (bar != SB_HORZ && bar != SB_VERT) return 0;
  return scroll_[bar] != nullptr ? scroll_[bar]->value() : 0;
}

// Takes ownership and deletes the previous scroller; null removes it. Before Create there is no
// widget yet, and Create does this set-up then.
void Window::SetScroller(std::unique_ptr<Scroller> scroller) {
  scroller_ = std::move(scroller);
  if (scroller_ != nullptr && widget_ != nullptr) {
    scroller_->SetSBarRange();
    scroller_->SetPageSize();
  }
}

// Starts or restarts the timer with this id; a running one is stopped first, so an id has one Qt
// timer at most. It fails before Create, because the filter that receives the ticks does not exist
// yet.
bool Window::SetTimer(UINT id, UINT ms) {
  if (filter_ == nullptr) return false;
  KillTimer(id);
  const int qtId = filter_->startTimer(static_cast<int>(ms));
  if (qtId == 0) return false;
  timers_[id] = qtId;
  return true;
}

// Returns false for an id that is not running.
bool Window::KillTimer(UINT id) {
  auto it = timers_.find(id);
  if (it == timers_.end() || filter_ == nullptr) return false;
  filter_->killTimer(it->second);
  timers_.erase(it);
  return true;
}

// Looks up the address without reading through it, so a pointer to a destroyed window may be
// passed. A new window at the same address also passes; WindowRef tells the two apart.
bool IsWindow(const Window* w) { return w != nullptr && Live().count(w) != 0; }

// A null or destroyed window leaves the reference empty, and Get then returns null.
WindowRef::WindowRef(const Window* w) {
  if (IsWindow(w)) {
    window_ = w;
    serial_ = w->Serial();
  }
}

Window* WindowRef::Get() const {
  if (window_ == nullptr) return nullptr;
  auto it = Live().find(window_);
  // If the window with serial 7 is gone and number 12 now lives at its address, the serials differ
  // and the result is null.
  return it != Live().end() && it->second == serial_ ? const_cast<Window*>(window_) : nullptr;
}

// Runs the handler before it returns, with 0 as the answer for a window that does not exist. The
// window may be gone afterwards.
LRESULT SendMessage(Window* w, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsWindow(w)) return 0;
  Message m{message, wParam, lParam, 0, nullptr, false};
  return w->Dispatch(m);
}

// Queues the message for later. If the window is destroyed before then, its destructor drops the
// message.
bool PostMessage(Window* w, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsWindow(w)) return false;
  detail::Enqueue(w, Message{message, wParam, lParam, 0, nullptr, false});
  return true;
}

// Climbs from the widget to the nearest one that belongs to a window, so the inner parts of a
// control lead to the control and not to its dialog. Null when none does.
Window* WindowOf(const QWidget* widget) {
  for (const QWidget* p = widget; p != nullptr; p = p->parentWidget()) {
    auto it = Owners().find(p);
    if (it != Owners().end()) return it->second;
  }
  return nullptr;
}

Window* GetFocus() { return WindowOf(QApplication::focusWidget()); }

Window* GetActiveWindow() { return WindowOf(QApplication::activeWindow()); }

void SetActiveWindow(Window* w) {
  if (!IsWindow(w) || w->Widget() == nullptr) return;
  // The top-level widget around the window, as raising a child would not bring its dialog to the
  // front.
  QWidget* top = w->Widget()->window();
  top->raise();
  top->activateWindow();
}

// Deletes at once, without asking CanClose; DestroyLater serves for a window that is still inside
// one of its handlers.
void DestroyWindow(Window* w) {
  if (IsWindow(w)) delete w;
}

}  // namespace platform
