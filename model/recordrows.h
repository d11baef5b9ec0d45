// The row texts of the person and place lists: a record turned into one line of
// 128 characters, and the line of a row whose record cannot be read.
#pragma once

#include <string>
#include <string_view>

#include "model/persons.h"
#include "model/places.h"

namespace model {

inline constexpr std::uint8_t RecordRowLength = 128;

// The hemisphere words of a place row (string table 1015..1018).
struct CompassWords {
  std::string East;
  std::string West;
  std::string South;
  std::string North;
};

// "****  " and the row's key.
std::string UnreadableRowText(std::string_view key);
// Name in 30, a blank, country in 5, then longitude and latitude each as
// degrees in 3, "° ", minutes in 2, "' " and the hemisphere word in 7; the
// seconds are dropped, not rounded.
std::string PlaceRowText(const PlaceRecord& rec, const CompassWords& words);
// Name in 30, a blank, birthplace in 30.
std::string PersonRowText(const PersonRecord& rec);

}  // namespace model
