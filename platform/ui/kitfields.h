// The kit's edit fields: integer and float fields with ranges and formats, date
// fields (F2 erases, F3 today, F4 or a right click opens the calendar) and time
// fields, with the kit functions that drive them through their window.
#pragma once

#include <QLineEdit>
#include <string>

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

// The texts of the date and time fields: the date's order and separator, the
// time's separator (hours and minutes, 24-hour clock).
struct KitFieldFormat {
  int order = 1;  // 0 month first, 1 day first, 2 year first
  char separator = '.';
  bool fourDigitYear = true;
  char timeSeparator = ':';
};
// The kit's default from WIN.INI section "intl": the order from "iDate" (0 month
// first, 1 day first, 2 year first; without it, day first when "sShortDate" starts
// with d or D, as the program's date picture reads it), the separators from
// "sDate" and "sTime". The year always has four digits, as the program's date
// conversions require.
KitFieldFormat KitFieldFormatFromWinIni();
// The format new fields take: read from WIN.INI on first use unless set.
void SetKitFieldFormat(const KitFieldFormat& f);
KitFieldFormat GetKitFieldFormat();

class DateField : public QLineEdit {
 public:
  explicit DateField(QWidget* parent);
  // The date shown; false for an empty or incomplete text.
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
  bool Time(int& hours, int& minutes) const;
  void SetTime(int hours, int minutes);

 private:
  char separator_;
};

class Window;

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
