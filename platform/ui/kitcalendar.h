// The kit's calendar: a month of days under the day names, with the month's name
// and year above; the names are the kit's own until CALSETNAMES replaces them.
#pragma once

#include <QDate>
#include <QWidget>
#include <functional>
#include <string>

class QLabel;
class QTableWidget;

namespace platform {

class KitCalendar : public QWidget {
 public:
  explicit KitCalendar(QWidget* parent);
  void SetDate(const QDate& d);
  QDate SelectedDate() const { return date_; }
  // Called when the user picks a day (a click or Return).
  std::function<void(const QDate&)> OnPicked;
  QString HeaderText() const;
  QString DayHeader(int column) const;  // column 0 is Monday

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void Fill();
  QDate date_;
  QLabel* title_;
  QTableWidget* grid_;
};

// Day names Monday to Sunday and month names January to December, each list
// joined by TAB; a list with the wrong number of names is refused.
bool CALSETNAMES(const char* dayNames, const char* monthNames);
std::string CalendarDayName(int index);    // 0 Monday .. 6 Sunday
std::string CalendarMonthName(int index);  // 0 January .. 11 December

}  // namespace platform
