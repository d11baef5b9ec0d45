// Lines of the additional-places file's layout for the tests: the columns as
// given, blank padded, CR LF at the end.
#pragma once

#include <string>
#include <string_view>

namespace model::testing {

inline std::string Right(std::string_view s, std::size_t width) {
  return std::string(width > s.size() ? width - s.size() : 0, ' ') + std::string(s);
}
inline std::string Left(std::string_view s, std::size_t width) {
  return std::string(s) + std::string(width > s.size() ? width - s.size() : 0, ' ');
}

// A record of the columns given (DOS code page), CR LF at its end.
inline std::string Line(std::string_view name, std::string_view lon, std::string_view lat,
                        std::string_view country = "CH", std::string_view zone = "15",
                        std::string_view prev = "7") {
  return Left(name, 30) + Right(lon, 9) + Right(lat, 10) + Left(country, 3) + "  " +
         Right(zone, 9) + Right(prev, 9) + "\r\n";
}

}  // namespace model::testing
