/*
 * Converts between numbers, angles and their texts, and passes string-table texts to windows. The
 * parsers share NumberStart and demand that the whole text is consumed, falling back to a fixed
 * value instead of reporting an error. The angle splitters round seconds with RoundHalfEven and
 * then carry upwards. SetResourceText works through two hooks kept in this file's shared state, so
 * SetResourceTextHooks has to run first.
 */
#include "model/conversions.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace model {

namespace {

// s after leading blanks and a plus sign.
const char* NumberStart(const char* s) {
  while (*s == ' ' || *s == '\t') ++s;
  // std::from_chars accepts no leading plus, so it is dropped here. In "+-5" it stays, which makes
  // the parse fail instead of reading -5.
  if (*s == '+' && s[1] != '-') ++s;
  return s;
}

std::string RightAligned(std::string text, std::size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

LoadStringHook loadStringHook = nullptr;
SetWindowTextHook setWindowTextHook = nullptr;

}  // namespace

std::int32_t StrToLong(const char* s) {
  if (!s) return 0;
  s = NumberStart(s);
  const char* end = s + std::strlen(s);
  std::int32_t v = 0;
  auto [ptr, ec] = std::from_chars(s, end, v);
  // Without the test on ptr, "12abc" would pass as 12, since from_chars stops quietly at the first
  // character it cannot use.
  if (ec != std::errc() || ptr != end) return 0;
  return v;
}

double StrToReal(const char* s) {
  if (!s) return 1.0;
  s = NumberStart(s);
  const char* end = s + std::strlen(s);
  double v = 0;
  auto [ptr, ec] = std::from_chars(s, end, v, std::chars_format::general);
  if (ec != std::errc() || ptr != end || !std::isfinite(v)) return 1.0;
  return v;
}

std::string LongToStr(std::int32_t value) {
  char buf[16];
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, res.ptr);
}

std::string RealToStr(double value, int digits) {
  digits = digits < 0 ? 0 : (digits > 40 ? 40 : digits);
  if (!std::isfinite(value)) value = 0.0;
  if (value == 0.0) value = 0.0;  // no sign on a negative zero
  // The largest double has 309 digits before the point; with a sign, the point and 40 decimals
  // that makes 351 characters, so the buffer holds them all.
  char buf[400];
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, digits);
  std::string text = res.ec == std::errc() ? std::string(buf, res.ptr) : std::string("0");
  text = RightAligned(std::move(text), static_cast<std::size_t>(digits) + 1);
  if (text.size() > 255) text.resize(255);
  return text;
}

long double RoundHalfEven(long double x) {
  long double r = std::floor(x);
  // d is in [0, 1) for negative x too. 2.5 has the even floor 2 and stays there, 3.5 goes from 3
  // to 4, and -2.5 goes from -3 to -2.
  long double d = x - r;
  if (d > 0.5L || (d == 0.5L && std::fmod(r, 2.0L) != 0)) r += 1;
  return r;
}

Real6 DmsToDeg(std::int16_t deg, std::int16_t min, std::int16_t sec) {
  // The sum is rounded to Real6 before the seconds are added; merging both steps could change the
  // last bits of the result.
  Real6 partial(static_cast<double>(deg + static_cast<long double>(min) / 60.0L));
  return Real6(
      static_cast<double>(static_cast<double>(partial) + static_cast<long double>(sec) / 3600.0L));
}

void DegToDms(Real6 x, std::int16_t& deg, std::int16_t& min, std::int16_t& sec) {
  long double a = std::fabs(static_cast<long double>(static_cast<double>(x)));
  // The cap leaves no fraction, so no carry can push the degrees past the 16-bit range.
  if (a > 32767.0L) a = 32767.0L;
  long double d = std::trunc(a);
  long double f = (a - d) * 60.0L;
  long double m = std::trunc(f);
  long double s = RoundHalfEven((f - m) * 60.0L);
  // For 29.99999 the split gives 29, 59 and 59.964 seconds, rounded to 60; the carry then makes it
  // 30 0 0.
  if (s >= 59.999999L) {
    m += 1;
    s -= 60;
    if (m >= 60) {
      d += 1;
      m -= 60;
    }
  }
  deg = static_cast<std::int16_t>(d);
  min = static_cast<std::int16_t>(m);
  sec = static_cast<std::int16_t>(s);
}

std::string AngleToText(Real6 x) {
  long double a = std::fabs(static_cast<long double>(static_cast<double>(x)));
  if (a > 1e9L) a = 1e9L;
  long double d = std::trunc(a);
  long double frac = a - d;
  long double m = std::trunc(frac * 60.0L);
  long double s = RoundHalfEven(frac * 3600.0L - m * 60.0L);
  if (s >= 60) {
    s = 0;
    m += 1;
  }
  // Tested after the seconds, because their carry can be what brings the minutes to 60.
  if (m >= 60) {
    m = 0;
    d += 1;
  }
  std::string text = RightAligned(LongToStr(static_cast<std::int32_t>(d)), 3);
  text += '\xB0';
  text += ' ';
  text += RightAligned(LongToStr(static_cast<std::int32_t>(m)), 2);
  text += "' ";
  text += RightAligned(LongToStr(static_cast<std::int32_t>(s)), 2);
  text += '"';
  return text;
}

void SetResourceTextHooks(LoadStringHook load, SetWindowTextHook set) {
  loadStringHook = load;
  setWindowTextHook = set;
}

void SetResourceText(WindowHandle wnd, int id) {
  if (!wnd || !loadStringHook || !setWindowTextHook) return;
  std::string text = loadStringHook(id, 150);
  // Holds the limit even if the hook returns more than the length it was asked for.
  if (text.size() > 150) text.resize(150);
  setWindowTextHook(wnd, text);
}

}  // namespace model
