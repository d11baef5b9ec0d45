/*
 * Small system services answered from Qt's application, screen, palette and locale objects and,
 * for free memory, from Linux's /proc. They work independently of one another, apart from the
 * cursor pair; the state kept here is the beep count and the start of the tick clock. What cannot
 * be found out is reported as 0, an empty string or false.
 */
#include "platform/ui/system.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QWidget>
#include <QLocale>
#include <QPalette>
#include <QScreen>

#include "platform/ui/qtext.h"

namespace platform {

QCursor QtCursorOf(Cursor c) {
  switch (c) {
    case Cursor::Wait:
      return QCursor(Qt::WaitCursor);
    case Cursor::Cross:
      return QCursor(Qt::CrossCursor);
    case Cursor::IBeam:
      return QCursor(Qt::IBeamCursor);
    case Cursor::Arrow:
      break;
  }
  return QCursor(Qt::ArrowCursor);
}

// Qt stacks override cursors. Emptying the stack first keeps repeated calls from piling up, so one
// call with Arrow ends any wait cursor; Arrow sets no override, which lets the widgets show their
// own cursors.
void SetCursor(Cursor c) {
  while (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
  if (c != Cursor::Arrow) QApplication::setOverrideCursor(QtCursorOf(c));
}

int GetSystemMetrics(int index) {
  const QScreen* s = QGuiApplication::primaryScreen();
  if (s == nullptr) return 0;
  if (index == SM_CXSCREEN) return s->geometry().width();
  if (index == SM_CYSCREEN) return s->geometry().height();
  return 0;
}

std::vector<RECT> GetMonitorWorkAreas() {
  std::vector<RECT> areas;
  const QScreen* primary = QGuiApplication::primaryScreen();
  if (primary != nullptr) {
    const QRect a = primary->availableGeometry();
    // Right and bottom lie just past the area, whereas QRect::right() is the last pixel: a width
    // of 1920 from 0 gives 1920, not 1919.
    areas.push_back({a.left(), a.top(), a.left() + a.width(), a.top() + a.height()});
  }
  for (const QScreen* s : QGuiApplication::screens()) {
    if (s == primary) continue;
    const QRect a = s->availableGeometry();
    areas.push_back({a.left(), a.top(), a.left() + a.width(), a.top() + a.height()});
  }
  return areas;
}

std::uint32_t GetTickCount() {
  // The clock starts with the first call, which therefore returns about 0.
  static QElapsedTimer clock = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  // Wraps after 2^32 ms, about 49.7 days; an unsigned difference of two readings stays right
  // across one wrap.
  return static_cast<std::uint32_t>(clock.elapsed() & 0xFFFFFFFF);
}

namespace {
int beeps = 0;
}

void MessageBeep(UINT) {
  ++beeps;
  QApplication::beep();
}

int MessageBeepCount() { return beeps; }

std::uint32_t GetSysColor(int index) {
  const QPalette pal = QApplication::palette();
  QColor c;
  switch (index) {
    case COLOR_WINDOW:
      c = pal.color(QPalette::Base);
      break;
    case COLOR_WINDOWTEXT:
      c = pal.color(QPalette::Text);
      break;
    case COLOR_HIGHLIGHT:
      c = pal.color(QPalette::Highlight);
      break;
    case COLOR_HIGHLIGHTTEXT:
      c = pal.color(QPalette::HighlightedText);
      break;
    default:
      // COLOR_BTNFACE comes here too, along with every index not listed.
      c = pal.color(QPalette::Button);
      break;
  }
  // Red goes into the lowest byte: red 0x11, green 0x22, blue 0x33 give 0x00332211.
  return static_cast<std::uint32_t>(c.red()) | (static_cast<std::uint32_t>(c.green()) << 8) |
         (static_cast<std::uint32_t>(c.blue()) << 16);
}

std::uint64_t GetFreeSpace() {
  QFile f("/proc/meminfo");
  if (!f.open(QIODevice::ReadOnly)) return 0;
  // The file reports no size: read it whole.
  for (const QByteArray& line : f.readAll().split('\n')) {
    if (!line.startsWith("MemAvailable:")) continue;
    // simplified() folds the run of blanks, so "MemAvailable:   2048 kB" splits into three parts
    // and yields 2048 * 1024 = 2097152.
    const QList<QByteArray> parts = line.simplified().split(' ');
    bool ok = false;
    const qulonglong kb = parts.size() >= 2 ? parts[1].toULongLong(&ok) : 0;
    return ok ? static_cast<std::uint64_t>(kb) * 1024 : 0;
  }
  return 0;
}

void InvalidateAllWindows() {
  // update() only schedules the paint; it happens when the event loop runs.
  for (QWidget* w : QApplication::topLevelWidgets()) w->update();
}

std::string GetModuleFileName() { return QApplication::applicationFilePath().toStdString(); }

bool SetCurrentDirectory(const std::string& dir) {
  return QDir::setCurrent(QString::fromStdString(dir));
}

std::string LocaleDayName(int index) {
  if (index < 0 || index > 6) return {};
  // Qt counts days from 1 for Monday, hence the + 1; months below are shifted likewise.
  return FromQString(QLocale::system().dayName(index + 1, QLocale::LongFormat));
}

std::string LocaleMonthName(int index) {
  if (index < 0 || index > 11) return {};
  return FromQString(QLocale::system().monthName(index + 1, QLocale::LongFormat));
}

}  // namespace platform
