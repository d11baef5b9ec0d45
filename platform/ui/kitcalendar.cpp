/*
 * Draws a month as a table of day numbers and reports the chosen day through OnPicked. The
 * selected date is the only state: the buttons and outside callers change it through SetDate,
 * which rebuilds title, headings and cells in Fill. Day and month names are shared by all
 * calendars, so a calendar already built shows replaced names only after its next Fill.
 */
#include "platform/ui/kitcalendar.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <array>
#include <sstream>

#include "platform/ui/qtext.h"

namespace platform {

namespace {

std::array<std::string, 7> days = {"Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"};
std::array<std::string, 12> months = {"January",   "February", "March",    "April",
                                      "May",       "June",     "July",     "August",
                                      "September", "October",  "November", "December"};

// The text must hold exactly N names: a further name is refused before it could be written past
// the array, and too few are refused at the end. Nothing reaches out unless the whole list fits.
template <std::size_t N>
bool Split(const char* joined, std::array<std::string, N>& out) {
  if (joined == nullptr) return false;
  std::array<std::string, N> parts;
  std::size_t n = 0;
  std::string current;
  for (const char* p = joined;; ++p) {
    if (*p == '\t' || *p == '\0') {
      if (n == N) return false;
      parts[n++] = current;
      current.clear();
      if (*p == '\0') break;
    } else {
      current += *p;
    }
  }
  if (n != N) return false;
  out = parts;
  return true;
}

}  // namespace

// Both lists are parsed into locals first, so a bad month list leaves the day names unchanged too.
bool CALSETNAMES(const char* dayNames, const char* monthNames) {
  std::array<std::string, 7> d;
  std::array<std::string, 12> m;
  if (!Split(dayNames, d) || !Split(monthNames, m)) return false;
  days = d;
  months = m;
  return true;
}

std::string CalendarDayName(int index) {
  return index >= 0 && index < 7 ? days[static_cast<std::size_t>(index)] : std::string();
}

std::string CalendarMonthName(int index) {
  return index >= 0 && index < 12 ? months[static_cast<std::size_t>(index)] : std::string();
}

KitCalendar::KitCalendar(QWidget* parent) : QWidget(parent, Qt::Popup) {
  auto* layout = new QVBoxLayout(this);
  auto* head = new QHBoxLayout;
  auto* back = new QPushButton("<", this);
  auto* next = new QPushButton(">", this);
  title_ = new QLabel(this);
  title_->setAlignment(Qt::AlignCenter);
  head->addWidget(back);
  head->addWidget(title_, 1);
  head->addWidget(next);
  layout->addLayout(head);
  grid_ = new QTableWidget(6, 7, this);
  grid_->verticalHeader()->hide();
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  layout->addWidget(grid_);
  // addMonths shortens the day where the target month lacks it: from 31 January, one step forward
  // selects the last day of February.
  connect(back, &QPushButton::clicked, this, [this] { SetDate(date_.addMonths(-1)); });
  connect(next, &QPushButton::clicked, this, [this] { SetDate(date_.addMonths(1)); });
  connect(grid_, &QTableWidget::cellClicked, this, [this](int row, int col) {
    const QTableWidgetItem* item = grid_->item(row, col);
    // Cells before the first and after the last day hold no item, so a click there picks nothing.
    if (item == nullptr || item->text().isEmpty()) return;
    date_ = QDate(date_.year(), date_.month(), item->text().toInt());
    if (OnPicked) OnPicked(date_);
  });
  SetDate(QDate::currentDate());
}

void KitCalendar::SetDate(const QDate& d) {
  // Fill computes with date_, so an invalid date is replaced by today here.
  date_ = d.isValid() ? d : QDate::currentDate();
  Fill();
}

QString KitCalendar::HeaderText() const { return title_->text(); }

QString KitCalendar::DayHeader(int column) const {
  const QTableWidgetItem* item = grid_->horizontalHeaderItem(column);
  return item != nullptr ? item->text() : QString();
}

void KitCalendar::Fill() {
  title_->setText(ToQString(CalendarMonthName(date_.month() - 1)) + " " +
                  QString::number(date_.year()));
  QStringList heads;
  for (int i = 0; i < 7; ++i) heads << ToQString(CalendarDayName(i));
  grid_->setHorizontalHeaderLabels(heads);
  grid_->clearContents();
  const QDate first(date_.year(), date_.month(), 1);
  // In a month starting on Wednesday the offset is 2: day 1 goes to row 0, column 2, and day 31 to
  // cell 32, row 4, column 4. The largest offset, 6, puts day 31 in cell 36, which is why the grid
  // needs six rows.
  const int offset = first.dayOfWeek() - 1;  // Monday 0
  for (int day = 1; day <= date_.daysInMonth(); ++day) {
    const int cell = offset + day - 1;
    auto* item = new QTableWidgetItem(QString::number(day));
    item->setTextAlignment(Qt::AlignCenter);
    grid_->setItem(cell / 7, cell % 7, item);
    if (day == date_.day()) grid_->setCurrentCell(cell / 7, cell % 7);
  }
}

void KitCalendar::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    if (OnPicked) OnPicked(date_);
    return;
  }
  if (e->key() == Qt::Key_Escape) {
    hide();
    return;
  }
  QWidget::keyPressEvent(e);
}

}  // namespace platform
