// The kit's edit fields: integer and float fields with ranges and formats, date
// fields (F2 erases, F3 today, F4 or a right click opens the calendar) and time
// fields, with the kit functions that drive them through their window, and the
// focus rule of range fields that refuse a value.
#pragma once

#include <QLineEdit>
#include <functional>
#include <string>

#include "platform/base/kitdate.h"
#include "platform/ui/messagewidget.h"

namespace platform {

class KitCalendar;

class IntegerField : public QLineEdit {
 public:
  explicit IntegerField(QWidget* parent);
  bool SetRange(long low, long high);
  bool Value(long& v) const;
  void SetValue(long v);
  long Low() const { return low_; }
  long High() const { return high_; }

 private:
  long low_;
  long high_;
};

// The kit's float format record: currency, decimal point and thousands separator.
struct FloatFormat {
  char currency = '\0';
  char decimal = '.';
  char thousands = '\0';
};

class FloatField : public QLineEdit {
 public:
  // The template's text gives the number of decimals shown ("9.99": two).
  FloatField(const QString& picture, QWidget* parent);
  bool SetRange(double low, double high);
  void SetFormat(const FloatFormat& f) { format_ = f; }
  bool Value(double& v) const;
  void SetValue(double v);
  int Decimals() const { return decimals_; }

 private:
  FloatFormat format_;
  int decimals_;
  double low_;
  double high_;
};

// The layout of the date and time fields' texts: the regional picture's, so that
// every text a field accepts is one the kit's date and time conversions read
// (DATESTRINGISVALID, TIMESTRINGISVALID under the same format).
struct KitFieldFormat {
  KitDateFormat date;  // day and month in two digits, the year in four, in its order
  KitTimeFormat time;  // hours and minutes in two digits each
};
// The pictures from WIN.INI section "intl", read as the program reads its own:
// the separators are the first characters of "sDate" and "sTime" (default ".");
// day first when "sShortDate" (default "d.MM.yy") starts with d or D, else month
// first; always a four-digit year.
KitFieldFormat KitFieldFormatFromWinIni();
// The format new fields take: read from WIN.INI on first use unless set.
void SetKitFieldFormat(const KitFieldFormat& f);
KitFieldFormat GetKitFieldFormat();

// Typing is held to the layout; F2 erases, F3 writes today, F4 opens the calendar.
class DateField : public QLineEdit {
 public:
  explicit DateField(QWidget* parent);
  // The date shown; false unless the text is a valid date in the field's layout.
  bool Date(int& day, int& month, int& year) const;
  void SetDate(int day, int month, int year);
  void OpenCalendar();
  KitCalendar* Calendar() const { return calendar_; }

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  KitFieldFormat format_;
  KitCalendar* calendar_ = nullptr;
};

class TimeField : public QLineEdit {
 public:
  explicit TimeField(QWidget* parent);
  // False unless the text is a valid time in the field's layout.
  bool Time(int& hours, int& minutes) const;
  void SetTime(int hours, int minutes);

 private:
  KitTimeFormat format_;
};

// A range field checks its value as it loses the focus and, on a bad value,
// takes the focus back once the focus change is done (the field that gained the
// focus has been told by then). While one field takes the focus back, another
// that loses the focus to it skips its own check, so that two fields in error
// cannot pull the focus from each other without end. It binds the field's
// EN_KILLFOCUS notification and the message KIT_FIELD_REFOCUS, and lives as long
// as its field (a member of it).
constexpr UINT KIT_FIELD_REFOCUS = WM_USER + 100;

class RangeFieldFocus {
 public:
  // valueGood reads and checks the field's value; accepted runs after a good one.
  RangeFieldFocus(Window* field, std::function<bool()> valueGood,
                  std::function<void()> accepted = nullptr);
  ~RangeFieldFocus();
  RangeFieldFocus(const RangeFieldFocus&) = delete;
  RangeFieldFocus& operator=(const RangeFieldFocus&) = delete;

 private:
  void Leaving();
  Window* field_;
  std::function<bool()> valueGood_;
  std::function<void()> accepted_;
};

// A button that must work while a range field holds a bad value (Cancel, Help):
// a click does not give it the focus, so the field keeps the focus and does not
// take it back in the middle of the click, which would lose the click. The
// keyboard still reaches a button of the tab order with Tab.
void KeepFocusOnClick(Window* button);

// The kit functions on a field's window; false when the window is no such field
// or the call is refused.
bool INTSETRANGE(Window* w, long low, long high);  // refuses low > high
bool INTGETVALUE(Window* w, long* value);          // fails on an empty or unreadable text
bool INTSETVALUE(Window* w, long value);
bool FLOATSETFORMAT(Window* w, const FloatFormat* format);
bool FLOATSETRANGE(Window* w, double low, double high);
bool FLOATGETVALUE(Window* w, double* value);
bool FLOATSETVALUE(Window* w, double value);

}  // namespace platform
