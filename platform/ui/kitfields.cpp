/*
 * Implements the kit's edit fields, the regional format they share and the functions that reach a
 * field through its window. Validators limit what can be typed, but half-typed text passes them,
 * so Value, Date and Time parse the whole text again and return false if it is not complete. Date
 * and time fields copy the shared format when they are built; a later SetKitFieldFormat reaches
 * only fields created afterwards. RangeFieldFocus works beside the fields: it checks a value when
 * the focus leaves and posts a message to bring the focus back, with one file-wide pointer showing
 * which field is waiting.
 */
#include "platform/ui/kitfields.h"

#include <QDate>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

#include "platform/base/kitdate.h"
#include "platform/base/profile.h"

#include "platform/ui/dialog.h"
#include "platform/ui/kitcalendar.h"
#include "platform/ui/qtext.h"

namespace platform {

namespace {

// Empty until the first GetKitFieldFormat or SetKitFieldFormat; after that WIN.INI is not read
// again by GetKitFieldFormat.
std::optional<KitFieldFormat> fieldFormat;

std::string Intl(const char* key, const char* fallback) {
  const std::string def = IntlDefault(key, fallback);
  // Holds nine characters and the terminator, so a longer picture such as "dd.MM.yyyy" arrives
  // cut. The callers look at the first character only.
  char buffer[10];  // as the program reads its own pictures
  GetProfileString("intl", key, def.c_str(), buffer, sizeof buffer);
  return buffer;
}

bool ParseLong(const std::string& s, long& v) {
  const char* first = s.data();
  const char* last = s.data() + s.size();
  auto [p, ec] = std::from_chars(first, last, v);
  // The number must use up the whole text, so "12a" and an empty text fail. from_chars takes no
  // leading plus sign or blanks either.
  return ec == std::errc() && p == last && first != last;
}

bool ParseDouble(const std::string& s, double& v) {
  const char* first = s.data();
  const char* last = s.data() + s.size();
  auto [p, ec] = std::from_chars(first, last, v);
  // from_chars also reads "inf" and "nan"; the last test refuses them.
  return ec == std::errc() && p == last && first != last && std::isfinite(v);
}

// Typing that can still end in runs of exactly these many digits joined by the
// separator; anything else is refused as it is typed.
QValidator* LayoutValidator(std::initializer_list<int> digits, char separator, QObject* parent) {
  // Digits 2, 2, 4 with a dot give [0-9]{2}\.[0-9]{2}\.[0-9]{4}. The escape keeps the dot from
  // matching any character, and a separator of '\0' leaves one run of eight digits.
  QString pattern;
  bool first = true;
  for (int n : digits) {
    if (!first && separator != '\0')
      pattern += QRegularExpression::escape(ToQString(std::string(1, separator)));
    pattern += QString("[0-9]{%1}").arg(n);
    first = false;
  }
  return new QRegularExpressionValidator(QRegularExpression(pattern), parent);
}

template <class Field>
Field* FieldOf(Window* w) {
  // Null for a dead window as well as for a widget of another class, so the kit functions below
  // need one test for both.
  return IsWindow(w) ? dynamic_cast<Field*>(w->Widget()) : nullptr;
}

}  // namespace

// --- Integer field

IntegerField::IntegerField(QWidget* parent) : QLineEdit(parent), low_(LONG_MIN), high_(LONG_MAX) {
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
  // long may be wider than 32 bits, so the limits are checked explicitly. v keeps its old value on
  // failure.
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
  // For "9.99" the size is 4 and the dot at 1, which gives 2 decimals; "9." gives 0, and a picture
  // without a dot keeps the default of 2.
  if (dot >= 0) decimals_ = static_cast<int>(picture.size() - dot - 1);
  setValidator(new QRegularExpressionValidator(QRegularExpression("[-0-9.,' ]*"), this));
}

bool FloatField::SetRange(double low, double high) {
  // Written as a negation so that NaN is refused too: every comparison with it is false.
  if (!(low <= high)) return false;
  low_ = low;
  high_ = high;
  return true;
}

// Rewrites the text with a plain dot before parsing. With decimal ',' and thousands '.', "1.234,5"
// becomes "1234.5"; with the default format "1,5" is refused. Use v only when the result is true.
bool FloatField::Value(double& v) const {
  std::string s;
  for (const char c : FromQString(text().trimmed())) {
    if (format_.thousands != '\0' && c == format_.thousands) continue;
    if (c == format_.decimal)
      s += '.';
    else if (c == '.' || c == ',')
      return false;  // a separator of another format
    else
      s += c;
  }
  return ParseDouble(s, v);
}

void FloatField::SetValue(double v) {
  char buffer[64];
  auto [p, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, decimals_);
  // A number whose digits do not fit the buffer, such as 1e70, leaves the field empty. Thousands
  // separators are not inserted.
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
  const std::string sep = Intl("sDate", ".");
  f.date.Separator = sep.empty() ? '\0' : sep[0];
  f.date.FourDigitYear = 1;
  const std::string picture = Intl("sShortDate", "d.MM.yy");
  const bool dayFirst = !picture.empty() && (picture[0] == 'd' || picture[0] == 'D');
  f.date.Order = dayFirst ? DateOrderDayMonthYear : DateOrderMonthDayYear;
  f.date.Option = 0;
  const std::string timeSep = Intl("sTime", ".");
  f.time.Separator = timeSep.empty() ? '\0' : timeSep[0];
  f.time.Is24Hour = 1;
  f.time.ShowSeconds = 0;
  f.time.Option = 1;
  return f;
}

void SetKitFieldFormat(const KitFieldFormat& f) { fieldFormat = f; }

KitFieldFormat GetKitFieldFormat() {
  if (!fieldFormat) fieldFormat = KitFieldFormatFromWinIni();
  return *fieldFormat;
}

DateField::DateField(QWidget* parent) : QLineEdit(parent), format_(GetKitFieldFormat()) {
  setMaxLength(10);
  setContextMenuPolicy(Qt::NoContextMenu);
  setValidator(LayoutValidator({2, 2, 4}, format_.date.Separator, this));
}

bool DateField::Date(int& day, int& month, int& year) const {
  const std::string s = FromQString(text());
  if (DATESTRINGISVALID(s.c_str(), format_.date) == 0) return false;
  const KitDate d = DATESTRINGTODMY(s.c_str(), format_.date);
  day = d.Day;
  month = d.Month;
  year = d.Year;
  return true;
}

void DateField::SetDate(int day, int month, int year) {
  KitDate d;
  d.Day = static_cast<std::int16_t>(day);
  d.Month = static_cast<std::int16_t>(month);
  d.Year = static_cast<std::int16_t>(year);
  setText(ToQString(DATEDMYTOSTRING(d, format_.date)));
}

void DateField::OpenCalendar() {
  if (calendar_ == nullptr) {
    calendar_ = new KitCalendar(this);
    // Capturing this is sound because the calendar is a child of the field and is destroyed with
    // it.
    calendar_->OnPicked = [this](const QDate& d) {
      SetDate(d.day(), d.month(), d.year());
      calendar_->hide();
      setFocus();
    };
  }
  int day = 0, month = 0, year = 0;
  // The three numbers are used only when Date succeeds; an incomplete or invalid text opens the
  // calendar on today.
  calendar_->SetDate(Date(day, month, year) ? QDate(year, month, day) : QDate::currentDate());
  calendar_->move(mapToGlobal(QPoint(0, height())));
  calendar_->show();
}

// The function keys are consumed here; everything else goes to QLineEdit, where the validator
// applies.
void DateField::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_F2:
      clear();
      return;
    case Qt::Key_F3: {
      const QDate today = QDate::currentDate();
      SetDate(today.day(), today.month(), today.year());
      return;
    }
    case Qt::Key_F4:
      OpenCalendar();
      return;
    default:
      QLineEdit::keyPressEvent(e);
  }
}

// --- Time field

TimeField::TimeField(QWidget* parent) : QLineEdit(parent), format_(GetKitFieldFormat().time) {
  setMaxLength(5);
  setValidator(LayoutValidator({2, 2}, format_.Separator, this));
}

bool TimeField::Time(int& hours, int& minutes) const {
  const std::string s = FromQString(text());
  if (TIMESTRINGISVALID(s.c_str(), format_) == 0) return false;
  const KitTime t = TIMESTRINGTOHMS(s.c_str(), format_);
  hours = t.Hours;
  minutes = t.Minutes;
  return true;
}

void TimeField::SetTime(int hours, int minutes) {
  KitTime t;
  t.Hours = static_cast<std::int16_t>(hours);
  t.Minutes = static_cast<std::int16_t>(minutes);
  setText(ToQString(TIMEHMSTOSTRING(t, format_)));
}

// --- Range fields

namespace {

// The field that is taking the focus back, if any.
Window* refocusing = nullptr;

}  // namespace

RangeFieldFocus::RangeFieldFocus(Window* field, std::function<bool()> valueGood,
                                 std::function<void()> accepted)
    : field_(field), valueGood_(std::move(valueGood)), accepted_(std::move(accepted)) {
  field_->BindNotification(EN_KILLFOCUS, [this](Message&) { Leaving(); });
  field_->Bind(KIT_FIELD_REFOCUS, [this](Message&) {
    field_->SetFocus();
    // Cleared only after SetFocus: moving the focus makes the other field run Leaving, which must
    // still find this field here to skip its check.
    refocusing = nullptr;
  });
}

// A field destroyed before it took the focus back (its dialog closed) must not
// live on in a later window built at the same address.
RangeFieldFocus::~RangeFieldFocus() {
  if (refocusing == field_) refocusing = nullptr;
}

void RangeFieldFocus::Leaving() {
  // Example with A and B both bad: leaving A for B records A and posts the message. When A takes
  // the focus back, B's Leaving finds A recorded and returns, so B posts nothing. The IsWindow
  // test keeps a window that is gone from blocking later checks.
  if (IsWindow(refocusing) && refocusing != field_) return;
  if (valueGood_()) {
    if (accepted_) accepted_();
    return;
  }
  refocusing = field_;
  PostMessage(field_, KIT_FIELD_REFOCUS, 0, 0);
}

void KeepFocusOnClick(Window* button) {
  if (!IsWindow(button) || button->Widget() == nullptr) return;
  QWidget* w = button->Widget();
  // Only the Tab part of the policy survives: a button taking focus by click and Tab keeps Tab,
  // one taking it by click alone ends with none.
  w->setFocusPolicy((w->focusPolicy() & Qt::TabFocus) != 0 ? Qt::TabFocus : Qt::NoFocus);
}

// --- Kit functions

bool INTSETRANGE(Window* w, long low, long high) {
  auto* f = FieldOf<IntegerField>(w);
  return f != nullptr && f->SetRange(low, high);
}

bool INTGETVALUE(Window* w, long* value) {
  auto* f = FieldOf<IntegerField>(w);
  // The null test must come before Value, which writes through the reference.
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
  // SetValue puts the decimal character in place of the dot, so '\0' would end up inside the text.
  if (f == nullptr || format == nullptr || format->decimal == '\0') return false;
  // Text already in the field is not rewritten, so set the format before the value; old separators
  // would be read under the new format.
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
  // Infinity and NaN are refused because they would be written as words that Value cannot read
  // back.
  if (f == nullptr || !std::isfinite(value)) return false;
  f->SetValue(value);
  return true;
}

}  // namespace platform
