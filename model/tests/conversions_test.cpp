/*
 * Checks the conversions between numbers, angles and text, mostly by running tables of inputs
 * against exact results. Malformed text is expected to give a fixed fallback, 0 for integers and
 * 1.0 for reals, and number texts must keep the decimal point whatever the locale. The last test
 * instead installs two hook functions that record their calls in file-level variables. It relies
 * on no hooks being set when it starts and removes its own at the end.
 */
#include "model/conversions.h"

#include "platform/base/tests/testenv.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

using namespace model;

// The whole text must be a number: leading blanks and tabs are skipped, but a trailing blank, as
// in "42 ", gives 0. So does a value one past the 32-bit range; it is not clamped.
TEST(Conversions, StrToLong) {
  struct Case {
    const char* text;
    std::int32_t expected;
  } cases[] = {
      {"123", 123},
      {"-5", -5},
      {"12a", 0},
      {"  42", 42},
      {"+7", 7},
      {"", 0},
      {"-", 0},
      {"42 ", 0},
      {"1.5", 0},
      {"+-3", 0},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"2147483648", 0},
      {"99999999999999999999", 0},
      {"\t9", 9},
  };
  for (const Case& c : cases) EXPECT_EQ(StrToLong(c.text), c.expected) << '"' << c.text << '"';
  EXPECT_EQ(StrToLong(nullptr), 0);
}

// Texts that a C parser would accept as infinity or not-a-number, and those that overflow like
// 1e400, get the fallback too, so callers receive a finite value.
TEST(Conversions, StrToReal) {
  struct Case {
    const char* text;
    double expected;
  } cases[] = {
      {"2.5", 2.5}, {"x", 1.0},      {"-0.25", -0.25}, {" 1.30", 1.3}, {"1e2", 100.0},
      {"", 1.0},    {"2,5", 1.0},    {"inf", 1.0},     {"nan", 1.0},   {"1e400", 1.0},
      {"+3", 3.0},  {"3.5abc", 1.0}, {"-5", -5.0},
  };
  for (const Case& c : cases) EXPECT_EQ(StrToReal(c.text), c.expected) << '"' << c.text << '"';
  EXPECT_EQ(StrToReal(nullptr), 1.0);
}

// 0.125 is exact in binary, so its tie goes to the even digit, 0.12; 2.675 is stored slightly
// below its decimal value and gives 2.67. Negative zero loses its sign.
TEST(Conversions, NumberTexts) {
  EXPECT_EQ(LongToStr(0), "0");
  EXPECT_EQ(LongToStr(-16711680), "-16711680");
  EXPECT_EQ(LongToStr(INT32_MIN), "-2147483648");
  struct Case {
    double value;
    int digits;
    const char* text;
  } cases[] = {
      {3.14159, 2, "3.14"}, {-0.5, 2, "-0.50"}, {7, 0, "7"},        {1.3, 2, "1.30"},
      {-0.25, 2, "-0.25"},  {9, 1, "9.0"},      {-5, 1, "-5.0"},    {1.5, 1, "1.5"},
      {-0.0, 2, "0.00"},    {0.125, 2, "0.12"}, {2.675, 2, "2.67"}, {1e6, 2, "1000000.00"},
  };
  for (const Case& c : cases) EXPECT_EQ(RealToStr(c.value, c.digits), c.text) << c.value;
  // The full text would have 301 digits, a point and 2 decimals, 304 characters; it is cut to 255.
  EXPECT_EQ(RealToStr(1e300, 2).size(), 255u);
}

TEST(Conversions, NumbersUseAPointUnderACommaLocale) {
  // Must come before the stream, which takes the global locale when it is constructed.
  testenv::CommaLocale comma;
  std::ostringstream os;
  os << 1.5;
  ASSERT_EQ(os.str(), "1,5");  // the C++ global locale took the comma
  if (comma.cCommaActive) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.2f", 1.5);
    EXPECT_STREQ(buf, "1,50");  // so has the C side
  }
  EXPECT_EQ(RealToStr(1.5, 2), "1.50");
  EXPECT_EQ(RealToStr(-1234.5, 1), "-1234.5");
  EXPECT_EQ(StrToReal("2.5"), 2.5);
  EXPECT_EQ(StrToReal("2,5"), 1.0);
  EXPECT_EQ(LongToStr(1234567), "1234567");
  EXPECT_EQ(StrToLong("1234567"), 1234567);
  EXPECT_EQ(AngleToText(10.51), " 10\xB0 30' 36\"");
}

TEST(Conversions, RoundHalfEven) {
  struct Case {
    long double x, expected;
  } cases[] = {{0.5L, 0},   {1.5L, 2},    {2.5L, 2},    {-0.5L, 0},  {-1.5L, -2},
               {-2.5L, -2}, {2.4999L, 2}, {2.5001L, 3}, {-2.6L, -3}, {7, 7}};
  for (const Case& c : cases) EXPECT_EQ(RoundHalfEven(c.x), c.expected) << static_cast<double>(c.x);
}

TEST(Conversions, DegreesMinutesSeconds) {
  // The expected value goes through Real6 as well, because 10.51 rounded to the 6-byte real
  // differs from the double 10.51.
  EXPECT_EQ(static_cast<double>(DmsToDeg(10, 30, 36)), static_cast<double>(Real6(10.51)));
  EXPECT_EQ(static_cast<double>(DmsToDeg(0, 0, 0)), 0.0);
  struct Case {
    double x;
    int deg, min, sec;
  } cases[] = {
      {10.999999, 11, 0, 0},  {10.5, 10, 30, 0},  {10.51, 10, 30, 36}, {0, 0, 0, 0},
      {59.9999999, 60, 0, 0}, {0.99999, 1, 0, 0}, {1e30, 32767, 0, 0}, {-10.5, 10, 30, 0},
  };
  // Rounding the seconds can carry upward: 10.999999 is 10 degrees 59 minutes 59.9964 seconds,
  // which becomes 11, 0, 0. The sign is dropped, and degrees too large for 16 bits stop at 32767.
  for (const Case& c : cases) {
    std::int16_t d = -1, m = -1, s = -1;
    DegToDms(Real6(c.x), d, m, s);
    EXPECT_EQ(d, c.deg) << c.x;
    EXPECT_EQ(m, c.min) << c.x;
    EXPECT_EQ(s, c.sec) << c.x;
  }
}

TEST(Conversions, AngleText) {
  struct Case {
    double x;
    const char* text;
  } cases[] = {
      {5 + 7 / 60.0 + 9 / 3600.0, "  5\xB0  7'  9\""},
      {-12.5, " 12\xB0 30'  0\""},
      {359.99999, "360\xB0  0'  0\""},
      {29 + 59 / 60.0 + 59.9999 / 3600, " 30\xB0  0'  0\""},  // seconds and minutes carry
      {0, "  0\xB0  0'  0\""},
      {123.6 / 3600, "  0\xB0  2'  4\""},
      {0.25 + 14.4 / 3600, "  0\xB0 15' 14\""},
  };
  for (const Case& c : cases) {
    std::string text = AngleToText(Real6(c.x));
    EXPECT_EQ(text, c.text) << c.x;
    // Three columns of degrees, the one-byte degree sign, then a blank, two columns and a mark for
    // both minutes and seconds: 4 + 4 + 4 = 12.
    EXPECT_EQ(text.size(), 12u) << c.x;
  }
  // Here the degrees are not held to 16 bits, and the field grows past its three columns.
  EXPECT_EQ(AngleToText(Real6(std::numeric_limits<double>::infinity())).substr(0, 10),
            "1000000000");
}

namespace {

int loads = 0;
std::string lastText;
void* lastWindow = nullptr;

// For id 7 the text is 6 + 200 = 206 characters, long enough to show the cut to 150.
std::string LoadLong(int id, int) {
  ++loads;
  return "hint " + std::to_string(id) + std::string(200, 'x');
}

void SetText(WindowHandle wnd, const std::string& text) {
  lastWindow = wnd;
  lastText = text;
}

}  // namespace

TEST(Conversions, ResourceTextGoesToTheWindowCutTo150) {
  SetResourceText(&loads, 7);  // no hooks yet: nothing happens
  SetResourceTextHooks(LoadLong, SetText);
  // A null window must return before the loader runs, so the count stays 0.
  SetResourceText(nullptr, 7);
  EXPECT_EQ(loads, 0);
  int window = 0;
  SetResourceText(&window, 7);
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(lastWindow, &window);
  EXPECT_EQ(lastText.size(), 150u);
  EXPECT_EQ(lastText.substr(0, 7), "hint 7x");
  // The hooks outlive this test unless cleared, and later calls would still reach these recorders.
  SetResourceTextHooks(nullptr, nullptr);
}
