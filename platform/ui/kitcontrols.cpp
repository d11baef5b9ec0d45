/*
 * Implements three widgets driven by window messages, and the functions that create kit controls.
 * Each WndProc returns true for a message it handles, even when the arguments are refused, and
 * false for any other; m.result carries the answer where there is one. The status bar joins its
 * panes into one label text, the gauge keeps its position within its range, and the palette keeps
 * a list of buttons whose index decides the cell used for both painting and clicks.
 */
#include "platform/ui/kitcontrols.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "platform/ui/bitmapdata.h"
#include "platform/ui/dialog.h"
#include "platform/ui/kitcalendar.h"
#include "platform/ui/kitfields.h"
#include "platform/ui/qtext.h"

namespace platform {

// --- Status bar

StatusBar::StatusBar(int panes, QWidget* parent) : QLabel(parent) {
  // At least one pane exists whatever the caller asks for, because Show reads panes_[0]
  // unconditionally.
  panes_.resize(static_cast<std::size_t>(std::max(panes, 1)));
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setTextFormat(Qt::PlainText);
}

bool StatusBar::WndProc(Message& m) {
  if (m.message != KIT_STATUS_SETPANE) return false;
  const auto pane = static_cast<std::size_t>(m.wParam);
  // Pane numbers start at 1, so 0 has to be refused before the subtraction below. The result is
  // set to 1 only when a pane was really changed.
  if (pane < 1 || pane > panes_.size()) return true;
  panes_[pane - 1] = m.lParam != 0 ? std::string(reinterpret_cast<const char*>(m.lParam)) : "";
  Show();
  m.result = 1;
  return true;
}

std::string StatusBar::PaneText(int pane) const {
  if (pane < 1 || pane > static_cast<int>(panes_.size())) return {};
  return panes_[static_cast<std::size_t>(pane - 1)];
}

void StatusBar::Show() {
  QString text = ToQString(panes_[0]);
  for (std::size_t i = 1; i < panes_.size(); ++i) {
    // Empty panes after the first take no space: "A", "" and "C" are shown as "A    C".
    if (!panes_[i].empty()) text += "    " + ToQString(panes_[i]);
  }
  setText(text);
}

// --- Progress gauge

ProgressGauge::ProgressGauge(QWidget* parent) : QProgressBar(parent) {
  setRange(0, 100);
  setValue(0);
}

bool ProgressGauge::WndProc(Message& m) {
  if (m.message == KIT_PROGRESS_SETRANGE) {
    const int low = LOWORD(m.lParam);
    const int high = HIWORD(m.lParam);
    // A reversed range is dropped and the old one stays. An lParam of 0x00C80000 gives 0 to 200.
    if (low <= high) setRange(low, high);
    return true;
  }
  if (m.message == KIT_PROGRESS_SETPOS) {
    // QProgressBar ignores a value outside its range, so without the clamp a position of 250 on a
    // 0 to 100 gauge would leave the bar where it was instead of filling it.
    setValue(std::clamp(static_cast<int>(m.wParam & 0xFFFF), minimum(), maximum()));
    return true;
  }
  return false;
}

// --- Tool palette

namespace {

QPixmap Picture(const Bitmap& bitmap) {
  return bitmap ? QPixmap::fromImage(bitmap.Data()->image) : QPixmap();
}

}  // namespace

ToolPalette::ToolPalette(int columns, int rows, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), columns_(std::max(columns, 1)), rows_(std::max(rows, 1)) {
  setMouseTracking(true);
  setAutoFillBackground(true);
}

bool ToolPalette::WndProc(Message& m) {
  if (m.message == KIT_TOOLBOX_ADD) {
    const auto* b = reinterpret_cast<const ToolboxButton*>(m.lParam);
    if (b == nullptr) return true;
    // The pictures are turned into pixmaps here and the id is copied, so the caller's record is
    // not needed after the message.
    buttons_.push_back(Button{b->id, Picture(b->upBitmap), Picture(b->downBitmap), false});
    Fit();
    update();
    m.result = 1;
    return true;
  }
  if (m.message == KIT_TOOLBOX_ISDOWN) {
    m.result = IsDown(static_cast<int>(m.wParam)) ? 1 : 0;
    return true;
  }
  if (m.message == KIT_TOOLBOX_SETSTATE) {
    // An id without a button is accepted and changes nothing.
    for (Button& b : buttons_) {
      if (b.id == static_cast<int>(m.wParam)) b.isDown = m.lParam != 0;
    }
    update();
    return true;
  }
  return false;
}

bool ToolPalette::IsDown(int id) const {
  for (const Button& b : buttons_) {
    if (b.id == id) return b.isDown;
  }
  return false;
}

// Grows the palette until each cell can hold the largest released picture, at least 24 by 24, and
// never shrinks it. With 3 columns, 2 rows and a 32 by 20 picture the cell is 32 by 24, so the
// palette becomes at least 96 by 48.
void ToolPalette::Fit() {
  int w = 24, h = 24;
  for (const Button& b : buttons_) {
    w = std::max(w, b.up.width());
    h = std::max(h, b.up.height());
  }
  const QSize wanted(w * columns_, h * rows_);
  if (width() < wanted.width() || height() < wanted.height())
    resize(std::max(width(), wanted.width()), std::max(height(), wanted.height()));
}

// Cells fill row by row: with 3 columns, index 4 is column 1 of row 1. The division drops
// remainders, so a width of 100 gives cells of 33 and one unused pixel at the right.
QRect ToolPalette::CellRect(int index) const {
  const int cw = width() / columns_;
  const int ch = height() / rows_;
  return QRect((index % columns_) * cw, (index / columns_) * ch, cw, ch);
}

void ToolPalette::paintEvent(QPaintEvent*) {
  QPainter p(this);
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    const Button& b = buttons_[i];
    // A button without pictures is an empty cell.
    if (b.up.isNull() && b.down.isNull()) continue;
    const QRect r = CellRect(static_cast<int>(i)).adjusted(1, 1, -1, -1);
    // A pressed button without a pressed picture shows the released one; the darker background
    // still marks it.
    const QPixmap& pic = b.isDown && !b.down.isNull() ? b.down : b.up;
    p.fillRect(r, b.isDown ? palette().dark() : palette().button());
    if (!pic.isNull()) {
      // A picture keeps its own pixels where it fits the cell and shrinks where not.
      const QSize size = pic.size().boundedTo(r.size());
      const QSize shown = pic.size().scaled(size, Qt::KeepAspectRatio);
      QRect at(QPoint(0, 0), shown);
      at.moveCenter(r.center());
      p.drawPixmap(at, pic);
    }
    p.setPen(b.isDown ? palette().shadow().color() : palette().light().color());
    // The one pixel pen draws past the right and bottom of the rectangle it is given, hence the
    // reduction.
    p.drawRect(r.adjusted(0, 0, -1, -1));
  }
}

void ToolPalette::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    // Uses the same test as paintEvent, so a cell that is not painted cannot be toggled.
    const bool inert = buttons_[i].up.isNull() && buttons_[i].down.isNull();
    if (!inert && CellRect(static_cast<int>(i)).contains(e->position().toPoint())) {
      buttons_[i].isDown = !buttons_[i].isDown;
      update();
    }
  }
}

// --- Factory and start-up

QWidget* MakeKitWidget(const ControlTemplate& t, QWidget* parent) {
  const QString text = ToQString(t.text);
  if (t.kind == "int") {
    auto* f = new IntegerField(parent);
    f->setText(text);
    return f;
  }
  if (t.kind == "float") {
    // The template text serves twice: as the picture that sets the number of decimals and as the
    // first content.
    auto* f = new FloatField(text, parent);
    f->setText(text);
    return f;
  }
  if (t.kind == "date") return new DateField(parent);
  if (t.kind == "time") return new TimeField(parent);
  if (t.kind == "statusbar") {
    auto* s = new StatusBar(1, parent);
    s->setText(text);
    return s;
  }
  if (t.kind == "progress") return new ProgressGauge(parent);
  if (t.kind == "calendar") {
    auto* c = new KitCalendar(parent);
    // The constructor makes a popup; inside a dialog the calendar has to be an ordinary child, so
    // the popup flag is taken off.
    c->setWindowFlags(Qt::Widget);
    return c;
  }
  return nullptr;
}

Window* CreateKitStatusBar(Window* parent, int id, int x, int y, int w, int h, int panes) {
  if (!IsWindow(parent) || parent->Client() == nullptr) return nullptr;
  auto* bar = new Control(parent, id);
  auto* widget = new StatusBar(panes, parent->Client());
  widget->setGeometry(x, y, w, h);
  bar->Attach(widget);
  // A child added to a parent that is already visible stays hidden until it is shown explicitly.
  widget->show();
  return bar;
}

bool INITTOOLBOX() { return true; }
bool TOOLBOXLOADDLLS(int) { return true; }
void TOOLBOXFREEALLDLLS() {}

}  // namespace platform
