/*
 * Builds dialogs from templates and runs them modally or modelessly. Create loads the template,
 * makes the widget, sizes it in units of its font, then makes a widget per control and binds it to
 * a Control object, before SetupWindow runs. Clicks and edits come back through Notify; Enter,
 * Escape and the close box become WM_COMMAND messages, which DefWndProc hands to Ok or Cancel, and
 * these lead to EndDialog. Execute wraps Create in a modal loop and returns the result that
 * EndDialog stored; modal_, ended_ and result_ tie these steps together.
 */
#include "platform/ui/dialog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/ui/cp1252validator.h"
#include "platform/ui/kitcontrols.h"
#include "platform/ui/kitfields.h"
#include "platform/ui/messagewidget.h"
#include "platform/ui/qtext.h"
#include "platform/ui/resources.h"

namespace platform {

namespace {

constexpr std::uint32_t ES_MULTILINE = 0x0004;
constexpr std::uint32_t ES_READONLY = 0x0800;

// Turns template units into pixels, rounded to the nearest: 50 units of 1.75 pixels are 87.5, so
// 88.
int Units(int v, double unit) { return static_cast<int>(std::lround(v * unit)); }

// The pixmap is null when the resource is missing or cannot be decoded; callers test for that and
// fall back to text.
QPixmap BitmapOf(int id) {
  QPixmap p;
  if (auto bytes = ReadBitmapResource(id))
    p.loadFromData(reinterpret_cast<const uchar*>(bytes->data()), static_cast<uint>(bytes->size()));
  return p;
}

// A push button drawn from bitmaps id + 1000 (up), + 3000 (pressed) and + 5000
// (focused); without its bitmaps it shows its text.
class BitmapButton : public QPushButton {
 public:
  BitmapButton(int id, const QString& text, QWidget* parent) : QPushButton(parent) {
    up_ = BitmapOf(id + 1000);
    down_ = BitmapOf(id + 3000);
    focus_ = BitmapOf(id + 5000);
    if (up_.isNull()) {
      setText(text);
    } else {
      // The icon stands for the whole button, so the frame is left out by making it flat.
      setIcon(QIcon(up_));
      setFlat(true);
    }
    connect(this, &QPushButton::pressed, this, [this] { Show(down_); });
    // After the release the focused picture returns if the button still has the focus, otherwise
    // the plain one.
    connect(this, &QPushButton::released, this, [this] { Show(hasFocus() ? focus_ : up_); });
  }

 protected:
  void focusInEvent(QFocusEvent* e) override {
    Show(focus_);
    QPushButton::focusInEvent(e);
  }
  void focusOutEvent(QFocusEvent* e) override {
    Show(up_);
    QPushButton::focusOutEvent(e);
  }
  void resizeEvent(QResizeEvent* e) override {
    // The icon size follows the button; the default one is that of a small icon and would shrink
    // the bitmap.
    setIconSize(size());
    QPushButton::resizeEvent(e);
  }

 private:
  // A missing pressed or focused picture falls back to the up picture; without that one too, the
  // button keeps its text.
  void Show(const QPixmap& p) {
    if (!p.isNull())
      setIcon(QIcon(p));
    else if (!up_.isNull())
      setIcon(QIcon(up_));
  }
  QPixmap up_, down_, focus_;
};

class DialogWidget : public QDialog {
 public:
  DialogWidget(Dialog* owner, QWidget* parent) : QDialog(parent), owner_(owner) {}
  // Qt calls this for Escape and the close box. It does not close the widget itself: the dialog
  // gets the command and decides, as it does for a click on its Cancel button.
  void reject() override {
    SendMessage(owner_.Get(), WM_COMMAND, IDCANCEL, MAKELONG(0, BN_CLICKED));
  }
  void accept() override { SendMessage(owner_.Get(), WM_COMMAND, IDOK, MAKELONG(0, BN_CLICKED)); }
  // Ends the modal loop. It calls done directly, because accept and reject here would just send
  // the command again.
  void Finish(int r) { QDialog::done(r); }

 private:
  WindowRef owner_;
};

}  // namespace

// Makes the Qt widget for a template's control, placed in pixels within parent. The result is null
// for a kind that neither this list nor MakeKitWidget knows, and Create then skips the control.
QWidget* MakeControlWidget(const ControlTemplate& t, QWidget* parent, double unitX, double unitY) {
  const QString text = ToQString(t.text);
  QWidget* w = nullptr;
  const std::string& k = t.kind;
  if (k == "static" || k == "label") {
    auto* l = new QLabel(text, parent);
    // Labels higher than 12 units have room for more than one line and wrap; lower ones stay on
    // one.
    l->setWordWrap(t.h > 12);
    w = l;
  } else if (k == "edit") {
    if ((t.style & ES_MULTILINE) != 0) {
      auto* e = new QPlainTextEdit(text, parent);
      e->setReadOnly((t.style & ES_READONLY) != 0);
      w = e;
    } else {
      auto* e = new QLineEdit(text, parent);
      e->setReadOnly((t.style & ES_READONLY) != 0);
      // The length includes the closing zero of a C string: 21 lets 20 characters be typed. A
      // length of 0 sets no limit here.
      if (t.length > 0) e->setMaxLength(t.length - 1);
      w = e;
    }
  } else if (k == "button") {
    auto* b = new QPushButton(text, parent);
    b->setDefault(t.isDefault);
    // Inside a QDialog a push button is auto-default, and Enter would press whichever has the
    // focus; this leaves Enter to the template's default button.
    b->setAutoDefault(false);
    w = b;
  } else if (k == "captionbutton") {
    w = new QPushButton(text, parent);
  } else if (k == "bitmapbutton") {
    w = new BitmapButton(t.id, text, parent);
  } else if (k == "check") {
    w = new QCheckBox(text, parent);
  } else if (k == "radio") {
    auto* r = new QRadioButton(text, parent);
    r->setAutoExclusive(false);  // the dialog checks its groups itself
    w = r;
  } else if (k == "group") {
    w = new QGroupBox(text, parent);
  } else if (k == "shade") {
    auto* f = new QFrame(parent);
    f->setFrameStyle(QFrame::Panel | ((t.style & 1) != 0 ? QFrame::Sunken : QFrame::Raised));
    w = f;
  } else if (k == "bitmap") {
    auto* l = new QLabel(parent);
    const QPixmap p = BitmapOf(t.id + 1000);
    if (p.isNull())
      l->setText(text);
    else
      l->setPixmap(p);
    l->setScaledContents(true);
    w = l;
  } else if (k == "combobox") {
    w = new QComboBox(parent);
  } else {
    w = MakeKitWidget(t, parent);
  }
  if (w == nullptr) return nullptr;
  // The size is at least one pixel, so that a thin line or frame does not round away to nothing.
  w->setGeometry(Units(t.x, unitX), Units(t.y, unitY), std::max(Units(t.w, unitX), 1),
                 std::max(Units(t.h, unitY), 1));
  // Labels and decoration take no focus; other controls without a tab stop can still be clicked
  // into. Create reads this policy when it builds the tab order.
  if (k == "static" || k == "label" || k == "shade" || k == "bitmap" || k == "group" ||
      k == "statusbar" || k == "progress")
    w->setFocusPolicy(Qt::NoFocus);
  else if (!t.tabStop)
    w->setFocusPolicy(Qt::ClickFocus);
  return w;
}

// --- Control

Control::Control(Window* parent, int id, int textLen) : Window(parent, ""), textLen_(textLen) {
  Attr.id = id;
  Attr.style = WS_CHILD | WS_VISIBLE;
}

void Control::BindTemplate(const ControlTemplate& t, QWidget* widget) {
  template_ = t;
  Attr.style = WS_CHILD | WS_VISIBLE | t.style;
  // A length given to the constructor wins over the template's: with 11 there and 31 in the
  // template, the field takes 10 characters, replacing the limit set by MakeControlWidget.
  if (textLen_ == 0) textLen_ = t.length;
  if (auto* e = qobject_cast<QLineEdit*>(widget); e != nullptr && textLen_ > 0)
    e->setMaxLength(textLen_ - 1);
  Attach(widget);
}

void Control::SetCheck(int state) {
  if (auto* b = qobject_cast<QAbstractButton*>(Widget())) {
    // A plain push button is not checkable, and setChecked would have no effect on it.
    b->setCheckable(true);
    b->setChecked(state != 0);
  }
}

int Control::GetCheck() const {
  auto* b = qobject_cast<QAbstractButton*>(Widget());
  return b != nullptr && b->isChecked() ? 1 : 0;
}

EditControl::EditControl(Window* parent, int id, int textLen) : Control(parent, id, textLen) {}

// Copies at most size - 1 bytes, closes them with a zero and returns the count without it:
// "window" into 5 bytes gives "wind" and 4. With no buffer or no size nothing is written.
int EditControl::GetText(char* buffer, int size) const {
  if (buffer == nullptr || size <= 0) return 0;
  const std::string text = GetWindowText();
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

void EditControl::SetText(const std::string& text) { SetWindowText(text); }

// --- Dialog

Dialog::Dialog(Window* parent, std::string resourceName)
    : Window(parent, ""), resourceName_(std::move(resourceName)) {
  Attr.style = 0;
}

QWidget* Dialog::MakeWidget(QWidget* parentWidget) {
  // A child dialog becomes a plain widget inside its parent; the others become a QDialog over the
  // parent's top-level window. The template must be loaded before this is called.
  if ((template_->style & WS_CHILD) != 0 && parentWidget != nullptr) {
    auto* w = new QWidget(parentWidget);
    return w;
  }
  auto* d = new DialogWidget(this, parentWidget != nullptr ? parentWidget->window() : nullptr);
  d->setModal(modal_);
  return d;
}

bool Dialog::Create() {
  // A second call keeps the existing widget and does not run SetupWindow again.
  if (Widget() != nullptr) return true;
  template_ = LoadDialogTemplate(resourceName_);
  if (!template_) return false;
  Attr.style = template_->style;
  Window* parent = Parent();
  QWidget* parentWidget = parent != nullptr ? parent->Client() : nullptr;
  QWidget* w = MakeWidget(parentWidget);
  QFont font = w->font();
  if (template_->fontSize > 0) font.setPointSize(template_->fontSize);
  w->setFont(font);
  const QFontMetrics fm(font);
  // A horizontal unit is a quarter of the average character width, a vertical one an eighth of the
  // font height, so the font has to be set first. With a width of 7 and a height of 16, a template
  // of 200 x 100 becomes 350 x 200 pixels.
  const double unitX = fm.averageCharWidth() / 4.0;
  const double unitY = fm.height() / 8.0;
  w->setWindowTitle(ToQString(template_->caption));
  SetTitle(template_->caption);
  if (w->isWindow()) {
    w->resize(Units(template_->w, unitX), Units(template_->h, unitY));
    if (parentWidget != nullptr) {
      // A top-level window is moved in screen coordinates, while the template counts from the
      // parent's client area.
      const QPoint origin = parentWidget->mapToGlobal(QPoint(0, 0));
      w->move(origin.x() + Units(template_->x, unitX), origin.y() + Units(template_->y, unitY));
    } else {
      w->move(Units(template_->x, unitX), Units(template_->y, unitY));
    }
  } else {
    w->setGeometry(Units(template_->x, unitX), Units(template_->y, unitY),
                   Units(template_->w, unitX), Units(template_->h, unitY));
  }
  // Has to be set before the widget is shown.
  if (w->isWindow() && Attr.noActivate) w->setAttribute(Qt::WA_ShowWithoutActivating);
  Attach(w);
  QWidget* previous = nullptr;
  // Radio buttons from one marked "group" to the next control so marked form a
  // group: a click checks its button and clears the others.
  auto group = std::make_shared<std::vector<QPointer<QAbstractButton>>>();
  for (const ControlTemplate& t : template_->controls) {
    QWidget* cw = MakeControlWidget(t, w, unitX, unitY);
    if (cw == nullptr) continue;
    // A control of another kind ends the group as well, so radio buttons on either side of it are
    // independent.
    if (t.group || t.kind != "radio")
      group = std::make_shared<std::vector<QPointer<QAbstractButton>>>();
    if (t.kind == "radio") {
      auto* radio = qobject_cast<QAbstractButton*>(cw);
      group->push_back(radio);
      // The handlers share the list, so the first button also sees those added after it; starting
      // a new group leaves this list to them. A click on a checked button would switch it off,
      // since auto-exclusion is off, and the loop checks it again. setChecked does not emit
      // clicked, so the handler does not call itself.
      QObject::connect(radio, &QAbstractButton::clicked, radio, [radio, members = group] {
        for (const QPointer<QAbstractButton>& other : *members) {
          if (other != nullptr) other->setChecked(other == radio);
        }
      });
    }
    // A Control made for this id beforehand, perhaps of a derived class, is bound to the widget;
    // when there is none, or it has a window already (a repeated id), a new one is made.
    Window* existing = ChildWithId(t.id);
    auto* control = dynamic_cast<Control*>(existing);
    if (control == nullptr || control->HasWindow()) control = new Control(this, t.id);
    control->BindTemplate(t, cw);
    if (auto* b = qobject_cast<QAbstractButton*>(cw)) {
      // Qt calls handlers in the order they were connected, so a radio group is already up to date
      // when the dialog is notified of the click.
      QObject::connect(b, &QAbstractButton::clicked, b, [this, ref = WindowRef(control)] {
        if (Window* c = ref.Get()) Notify(c, BN_CLICKED);
      });
    } else if (auto* e = qobject_cast<QLineEdit*>(cw)) {
      // textEdited reports changes made by the user, not text set with setText, so filling a field
      // from code sends no EN_CHANGE here.
      QObject::connect(e, &QLineEdit::textEdited, e, [this, ref = WindowRef(control)] {
        if (Window* c = ref.Get()) Notify(c, EN_CHANGE);
      });
      // A field that brought its own validator keeps it. The new one is a child of the field and
      // is deleted with it.
      if (e->validator() == nullptr && !e->isReadOnly())
        e->setValidator(new Cp1252Validator(this, e));
    }
    if (cw->focusPolicy() & Qt::TabFocus) {
      // Tab follows the order of the controls in the template, leaving out those without a tab
      // stop.
      if (previous != nullptr) QWidget::setTabOrder(previous, cw);
      previous = cw;
    }
  }
  // SetupWindow may destroy this dialog; the reference tells, and after that no member may be
  // touched.
  const WindowRef self(this);
  SetupWindow();
  if (!self) return false;
  // A modal dialog is shown by exec in Execute, and one that SetupWindow has ended is not shown at
  // all.
  if (!modal_ && !ended_ && (Attr.style & WS_VISIBLE) != 0 && !WaitForOwner()) w->show();
  return true;
}

int Dialog::Execute() {
  // Create and MakeWidget read modal_, so it is set before them. A result of -1 means that the
  // dialog could not be created, or that its template made it a child widget, which has no modal
  // loop.
  modal_ = true;
  ended_ = false;
  result_ = 0;
  if (!Create()) return -1;
  // SetupWindow may have ended the dialog already.
  if (ended_) return result_;
  auto* d = dynamic_cast<DialogWidget*>(Widget());
  if (d == nullptr) return -1;
  d->setModal(true);
  d->exec();
  // The loop can end without EndDialog, for instance when the widget is hidden; that counts as a
  // cancel.
  if (!ended_) result_ = IDCANCEL;
  ended_ = true;
  return result_;
}

void Dialog::EndDialog(int result) {
  result_ = result;
  ended_ = true;
  if (modal_) {
    // While SetupWindow runs, the modal widget is not visible yet and there is no loop to end;
    // Execute then sees ended_ and returns the result stored above.
    if (auto* d = dynamic_cast<DialogWidget*>(Widget()); d != nullptr && d->isVisible())
      d->Finish(result);
    return;
  }
  DestroyLater();
}

void Dialog::DefWndProc(Message& m) {
  // Commands sent by the program or by DialogWidget carry no native event: the control's id is in
  // the low word of wParam, the notification code in the high word of lParam. Commands other than
  // OK and Cancel clicks stop here and do not reach Window.
  if (m.message == WM_COMMAND && m.native == nullptr) {
    const int id = static_cast<int>(m.wParam & 0xFFFF);
    const std::uint16_t code = HIWORD(m.lParam);
    if (code == BN_CLICKED && id == IDOK) return Ok(m);
    if (code == BN_CLICKED && id == IDCANCEL) return Cancel(m);
    return;
  }
  if (m.message == WM_CLOSE && m.native == nullptr) return Cancel(m);
  Window::DefWndProc(m);
}

// CanClose can keep the dialog open, say for a wrong entry; Cancel does not ask it.
void Dialog::Ok(Message&) {
  if (CanClose()) EndDialog(IDOK);
}

void Dialog::Cancel(Message&) { EndDialog(IDCANCEL); }

Window* Dialog::GetDlgItem(int id) const { return ChildWithId(id); }

int Dialog::GetDlgItemText(int id, char* buffer, int size) const {
  if (buffer == nullptr || size <= 0) return 0;
  // Emptied first, so that a missing control yields an empty string and 0 rather than old
  // contents.
  buffer[0] = '\0';
  const Window* w = GetDlgItem(id);
  if (w == nullptr) return 0;
  const std::string text = w->GetWindowText();
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

void Dialog::SetDlgItemText(int id, const std::string& text) {
  if (Window* w = GetDlgItem(id)) w->SetWindowText(text);
}

// Both ends are included, and ids without a control are skipped. With 101, 103 and 102 the middle
// button is checked and the others are cleared; a check outside the range clears them all.
void Dialog::CheckRadioButton(int first, int last, int check) {
  for (int id = first; id <= last; ++id) {
    if (auto* c = dynamic_cast<Control*>(GetDlgItem(id))) c->SetCheck(id == check ? 1 : 0);
  }
}

void Dialog::CheckDlgButton(int id, int state) {
  if (auto* c = dynamic_cast<Control*>(GetDlgItem(id))) c->SetCheck(state);
}

int Dialog::IsDlgButtonChecked(int id) const {
  auto* c = dynamic_cast<Control*>(GetDlgItem(id));
  return c != nullptr ? c->GetCheck() : 0;
}

LRESULT Dialog::SendDlgItemMessage(int id, UINT message, WPARAM wParam, LPARAM lParam) {
  return SendMessage(GetDlgItem(id), message, wParam, lParam);
}

void DLGBOXCENTER(Window* dialog) {
  if (!IsWindow(dialog) || dialog->Widget() == nullptr) return;
  // For a child dialog this is the top-level window around it, and that is what moves.
  QWidget* w = dialog->Widget()->window();
  const QScreen* s = w->screen() != nullptr ? w->screen() : QGuiApplication::primaryScreen();
  if (s == nullptr) return;
  const QRect a = s->availableGeometry();
  // The available area leaves out task bars and may not begin at 0 on a second screen. An area
  // 1920 wide from 0 and a frame 400 wide give x = 760.
  w->move(a.left() + (a.width() - w->frameGeometry().width()) / 2,
          a.top() + (a.height() - w->frameGeometry().height()) / 2);
}

}  // namespace platform
