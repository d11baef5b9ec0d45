// One record of an additional-places file, the text file of fixed-column
// places supplied on a diskette, read into a places record.
//
// Additional-places file: no header, records of 74 bytes, columns from 1, text
// in the DOS code page (850):
//     1-30  place name, trailing blanks removed
//    31-39  longitude in degrees, east positive
//    40-49  latitude in degrees, north positive
//    50-52  country code, trailing blanks removed
//    53-54  not read
//    55-63  zone meridian in degrees, east positive
//    64-72  the meridian before zone time (from 1 January 1880)
//    73-74  CR LF
// A number is read from its field's first column on: blanks skipped, then an
// optional minus, digits, and a full stop with more digits; only blanks may
// follow it up to the field's last column (the previous meridian's: up to the
// CR).
#pragma once

#include "model/places.h"

namespace model {

inline constexpr int PlaceLineLength = 74;

// The record of one line (PlaceLineLength bytes, the DOS code page): the fields
// above, converted to windows-1252, Gregorian calendar since 1583-01-01, zone
// time since 1880-01-01. False, rec unspecified, when the line is not a place:
// no CR LF at its end; a blank name; a name or country with a control
// character or a character that windows-1252 does not hold (the box drawing
// and block characters of the code page, which is what the bytes of UTF-8
// text mostly read as); a number field that is empty, malformed ("5-",
// "1.2.3", "8,25", "7.44abc", "1e2") or out of range (a longitude or a
// meridian beyond 180, a latitude beyond 90).
bool ReadPlaceLine(const char* line, PlaceRecord& rec);

}  // namespace model
