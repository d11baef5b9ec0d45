#include "platform/ui/kitfields.h"

#include <QDate>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cmath>
#include <optional>
#include <string>

#include "platform/base/kitdate.h"
#include "platform/base/profile.h"

#include "platform/ui/dialog.h"
#include "platform/ui/kitcalendar.h"
#include "platform/ui/qtext.h"

namespace platform {

namespace {

std::optional<KitFieldFormat> fieldFormat;

std::string Intl(const char* key, const char* fallback) {
  const std::string def = IntlDefault(key, fallback);
  char buffer[16];
  GetProfileString("intl", key, def.c_str(), buffer, sizeof buffer);
  return buffer;
}

bool ParseLong(const std::string& s, long& v) {
  const char* first = s.data();
  const char* last = s.data() + s.size();
  auto [p, ec] = std::from_chars(first, last, v);
  return ec == std::errc() && p == last && first != last;
}

bool ParseDouble(const std::string& s, double& v) {
  const char* first = s.data();
  const char* last = s.data() + s.size();
  auto [p, ec] = std::from_chars(first, last, v);
  return ec == std::errc() && p == last && first != last && std::isfinite(v);
}

std::string Digits(int v, int width) {
  std::string s = std::to_string(v);
  while (static_cast<int>(s.size()) < width) s.insert(s.begin(), '0');
  return s;
}

template <class Field>
Field* FieldOf(Window* w) {
  return IsWindow(w) ? dynamic_cast<Field*>(w->Widget()) : nullptr;
}

}  // namespace

// --- Integer field

IntegerField::IntegerField(QWidget* parent)
    : QLineEdit(parent), low_(LONG_MIN), high_(LONG_MAX) {
  setMaxLength(15);
  setValidator(new QRegularExpressionValidator(QRegularExpression("-?[0-9]*"), this));
}

bool IntegerField::SetRange(long low, long high) {
  if (low > high) return false;
  low_ = low;
  high_ = high;
  return true;
}

// Values are signed 32-bit numbers.
bool IntegerField::Value(long& v) const {
  long read = 0;
  if (!ParseLong(text().trimmed().toStdString(), read) || read < INT32_MIN || read > INT32_MAX)
    return false;
  v = read;
  return true;
}

void IntegerField::SetValue(long v) { setText(QString::fromStdString(std::to_string(v))); }

// --- Float field

FloatField::FloatField(const QString& picture, QWidget* parent)
    : QLineEdit(parent), decimals_(2), low_(-HUGE_VAL), high_(HUGE_VAL) {
  setMaxLength(15);
  const qsizetype dot = picture.indexOf('.');
  if (dot >= 0) decimals_ = static_cast<int>(picture.size() - dot - 1);
  setValidator(new QRegularExpressionValidator(QRegularExpression("[-0-9.,' ]*"), this));
}

bool FloatField::SetRange(double low, double high) {
  if (!(low <= high)) return false;
  low_ = low;
  high_ = high;
  return true;
}

bool FloatField::Value(double& v) const {
  std::string s;
  for (const char c : FromQString(text().trimmed())) {
    if (format_.thousands != '\0' && c == format_.thousands) continue;
    if (c == format_.decimal) s += '.';
    else if (c == '.' || c == ',') return false;  // a separator of another format
    else s += c;
  }
  return ParseDouble(s, v);
}

void FloatField::SetValue(double v) {
  char buffer[64];
  auto [p, ec] = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed,
                               decimals_);
  std::string s = ec == std::errc() ? std::string(buffer, p) : std::string();
  if (format_.decimal != '.') {
    for (char& c : s) {
      if (c == '.') c = format_.decimal;
    }
  }
  setText(ToQString(s));
}

// --- Date field

KitFieldFormat KitFieldFormatFromWinIni() {
  KitFieldFormat f;
  const std::string order = Intl("iDate", "");
  if (order == "0") {
    f.order = 0;
  } else if (order == "1") {
    f.order = 1;
  } else if (order == "2") {
    f.order = 2;
  } else {
    const std::string picture = Intl("sShortDate", "d.MM.yy");
    f.order = !picture.empty() && (picture[0] == 'd' || picture[0] == 'D') ? 1 : 0;
  }
  const std::string sep = Intl("sDate", ".");
  if (!sep.empty()) f.separator = sep[0];
  const std::string timeSep = Intl("sTime", ".");
  if (!timeSep.empty()) f.timeSeparator = timeSep[0];
  f.fourDigitYear = true;
  return f;
}

void SetKitFieldFormat(const KitFieldFormat& f) { fieldFormat = f; }

KitFieldFormat GetKitFieldFormat() {
  if (!fieldFormat) fieldFormat = KitFieldFormatFromWinIni();
  return *fieldFormat;
}

DateField::DateField(QWidget* parent) : QLineEdit(parent), format_(GetKitFieldFormat()) {
  setMaxLength(11);
  setContextMenuPolicy(Qt::NoContextMenu);
}

bool DateField::Date(int& day, int& month, int& year) const {
  const std::string s = FromQString(text().trimmed());
  int parts[3] = {0, 0, 0};
  int n = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= s.size() && n < 3; ++i) {
    if (i == s.size() || s[i] == format_.separator) {
      long v = 0;
      if (!ParseLong(s.substr(start, i - start), v) || v < 0 || v > 9999) return false;
      parts[n++] = static_cast<int>(v);
      start = i + 1;
    }
  }
  if (n != 3 || start <= s.size()) return false;
  switch (format_.order) {
    case 0: month = parts[0]; day = parts[1]; year = parts[2]; break;
    case 2: year = parts[0]; month = parts[1]; day = parts[2]; break;
    default: day = parts[0]; month = parts[1]; year = parts[2]; break;
  }
  return QDate(year, month, day).isValid();
}

void DateField::SetDate(int day, int month, int year) {
  const std::string sep(1, format_.separator);
  const std::string y = format_.fourDigitYear ? std::to_string(year) : Digits(year % 100, 2);
  std::string s;
  switch (format_.order) {
    case 0: s = Digits(month, 2) + sep + Digits(day, 2) + sep + y; break;
    case 2: s = y + sep + Digits(month, 2) + sep + Digits(day, 2); break;
    default: s = Digits(day, 2) + sep + Digits(month, 2) + sep + y; break;
  }
  setText(ToQString(s));
}

void DateField::OpenCalendar() {
  if (calendar_ == nullptr) {
    calendar_ = new KitCalendar(this);
    calendar_->OnPicked = [this](const QDate& d) {
      SetDate(d.day(), d.month(), d.year());
      calendar_->hide();
      setFocus();
    };
  }
  int day = 0, month = 0, year = 0;
  calendar_->SetDate(Date(day, month, year) ? QDate(year, month, day) : QDate::currentDate());
  calendar_->move(mapToGlobal(QPoint(0, height())));
  calendar_->show();
}

void DateField::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_F2: clear(); return;
    case Qt::Key_F3: {
      const QDate today = QDate::currentDate();
      SetDate(today.day(), today.month(), today.year());
      return;
    }
    case Qt::Key_F4: OpenCalendar(); return;
    default: QLineEdit::keyPressEvent(e);
  }
}

// --- Time field

TimeField::TimeField(QWidget* parent)
    : QLineEdit(parent), separator_(GetKitFieldFormat().timeSeparator) {
  setMaxLength(10);
}

bool TimeField::Time(int& hours, int& minutes) const {
  const std::string s = FromQString(text().trimmed());
  const std::size_t sep = s.find(separator_);
  long h = 0, m = 0;
  if (sep == std::string::npos || !ParseLong(s.substr(0, sep), h) || !ParseLong(s.substr(sep + 1), m))
    return false;
  if (h < 0 || h > 23 || m < 0 || m > 59) return false;
  hours = static_cast<int>(h);
  minutes = static_cast<int>(m);
  return true;
}

void TimeField::SetTime(int hours, int minutes) {
  setText(ToQString(Digits(hours, 2) + std::string(1, separator_) + Digits(minutes, 2)));
}

// --- Kit functions

bool INTSETRANGE(Window* w, long low, long high) {
  auto* f = FieldOf<IntegerField>(w);
  return f != nullptr && f->SetRange(low, high);
}

bool INTGETVALUE(Window* w, long* value) {
  auto* f = FieldOf<IntegerField>(w);
  return f != nullptr && value != nullptr && f->Value(*value);
}

bool INTSETVALUE(Window* w, long value) {
  auto* f = FieldOf<IntegerField>(w);
  if (f == nullptr) return false;
  f->SetValue(value);
  return true;
}

bool FLOATSETFORMAT(Window* w, const FloatFormat* format) {
  auto* f = FieldOf<FloatField>(w);
  if (f == nullptr || format == nullptr || format->decimal == '\0') return false;
  f->SetFormat(*format);
  return true;
}

bool FLOATSETRANGE(Window* w, double low, double high) {
  auto* f = FieldOf<FloatField>(w);
  return f != nullptr && f->SetRange(low, high);
}

bool FLOATGETVALUE(Window* w, double* value) {
  auto* f = FieldOf<FloatField>(w);
  return f != nullptr && value != nullptr && f->Value(*value);
}

bool FLOATSETVALUE(Window* w, double value) {
  auto* f = FieldOf<FloatField>(w);
  if (f == nullptr || !std::isfinite(value)) return false;
  f->SetValue(value);
  return true;
}

}  // namespace platform
