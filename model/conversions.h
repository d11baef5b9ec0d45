// Number texts, degree-minute-second splits and the angle text of tables and
// printouts. Numbers are read and written with a point, whatever the locale.
#pragma once

#include "model/real6.h"

#include <cstdint>
#include <string>

namespace model {

// The decimal value of s after leading blanks (an optional sign, then digits and
// nothing else); 0 when s is null, not a whole number or outside 32 bits.
std::int32_t StrToLong(const char* s);

// The value of s after leading blanks (sign, digits with an optional point and
// exponent, nothing else); 1.0 when s is null or not a finite number.
double StrToReal(const char* s);

// value in decimal, minus sign when negative, no blanks.
std::string LongToStr(std::int32_t value);

// value in fixed notation with digits decimals (0..40), right-aligned with blanks to
// at least digits + 1 characters; at most 255 characters.
std::string RealToStr(double value, int digits);

// x rounded to the nearest integer, a half to the even neighbour.
long double RoundHalfEven(long double x);

// Deg + Min / 60 stored as a Real6, then + Sec / 3600.
Real6 DmsToDeg(std::int16_t deg, std::int16_t min, std::int16_t sec);

// Splits an angle (its absolute value, at most 32767 degrees) into whole degrees,
// minutes and seconds, the seconds rounded (a half to even) with the carry into
// minutes and degrees: 10.999999 gives 11 0 0.
void DegToDms(Real6 x, std::int16_t& deg, std::int16_t& min, std::int16_t& sec);

// The absolute value of x as 12 characters: degrees right-aligned in 3, the degree
// sign (byte 0xB0) and a blank, minutes in 2, an apostrophe and a blank, seconds in
// 2, a double quote; seconds rounded (a half to even) with the carry. Magnitudes of
// 1000 degrees and more widen the degree field.
std::string AngleToText(Real6 x);

// Loading a string-table text into a window belongs to the window layer, which
// installs these hooks at start.
using WindowHandle = void*;
using LoadStringHook = std::string (*)(int id, int maxLength);
using SetWindowTextHook = void (*)(WindowHandle wnd, const std::string& text);
void SetResourceTextHooks(LoadStringHook load, SetWindowTextHook set);

// Sets string-table entry id (at most 150 characters) as the text of wnd; nothing
// for a null handle or while no hooks are installed.
void SetResourceText(WindowHandle wnd, int id);

}  // namespace model
