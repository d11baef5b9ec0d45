/*
 * Builds fixed-width list lines by padding each field to its column and then the whole line to
 * RecordRowLength.
 */
#include "model/recordrows.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "model/conversions.h"
#include "model/utilities.h"

namespace model {

namespace {

// A stored text as far as its field reaches, whatever its length byte says.
template <std::size_t N>
std::string_view FieldText(const CountedString<N>& s) {
  // A length byte of 200 in a 30-character field yields 30 characters, so the view stays inside
  // Chars.
  return std::string_view(s.Chars.data(), std::min<std::size_t>(s.Length, N));
}

// The sign is shown only by the word: -13.5 gives 13 degrees 30 minutes with the negative word,
// and 0 takes the positive one.
std::string Angle(const Real6& value, const std::string& positive, const std::string& negative) {
  const double x = value;
  std::int16_t deg = 0;
  std::int16_t min = 0;
  std::int16_t sec = 0;
  // The seconds are not shown.
  DegToDms(Real6(std::fabs(x)), deg, min, sec);
  char text[32];
  std::snprintf(text, sizeof text, "%3d\xB0 %2d' ", deg, min);
  return text + PadRight(x < 0 ? negative : positive, 7);
}

}  // namespace

std::string UnreadableRowText(std::string_view key) {
  return PadRight("****  " + std::string(key), RecordRowLength);
}

std::string PlaceRowText(const PlaceRecord& rec, const CompassWords& words) {
  std::string row = PadRight(FieldText(rec.Name), 30) + " " + PadRight(FieldText(rec.Country), 5);
  // Longitude follows 30 + 1 + 5 = 36 characters; an angle normally takes 16, 9 for the figures
  // and 7 for the word.
  row += Angle(rec.Longitude, words.East, words.West);
  row += Angle(rec.Latitude, words.North, words.South);
  return PadRight(row, RecordRowLength);
}

std::string PersonRowText(const PersonRecord& rec) {
  return PadRight(std::string(PadRight(FieldText(rec.Name), 30)) + " " +
                      PadRight(FieldText(rec.BirthPlace), 30),
                  RecordRowLength);
}

}  // namespace model
