// Packed dates and times as records and horoscope data sets hold them: a length
// byte (0: none, 4: set) and four byte values. Comparing two packed dates field by
// field, length first, orders them in time.
#pragma once

#include <compare>
#include <cstdint>

namespace model {

struct PackedDate {
  std::uint8_t Length = 0;  // 0: no date, 4: a date
  std::uint8_t Century = 0;
  std::uint8_t YearOfCentury = 0;
  std::uint8_t Month = 0;
  std::uint8_t Day = 0;

  auto operator<=>(const PackedDate&) const = default;
  int Year() const { return Century * 100 + YearOfCentury; }
};
static_assert(sizeof(PackedDate) == 5);

// Year 0..25599, month and day as they stand.
constexpr PackedDate MakePackedDate(int year, int month, int day) {
  return PackedDate{4, static_cast<std::uint8_t>(year / 100), static_cast<std::uint8_t>(year % 100),
                    static_cast<std::uint8_t>(month), static_cast<std::uint8_t>(day)};
}

// The digit values of hours and minutes (HHMM).
struct PackedTime {
  std::uint8_t Length = 0;  // 0: no time, 4: a time
  std::uint8_t HourTens = 0;
  std::uint8_t HourUnits = 0;
  std::uint8_t MinuteTens = 0;
  std::uint8_t MinuteUnits = 0;

  auto operator<=>(const PackedTime&) const = default;
};
static_assert(sizeof(PackedTime) == 5);

constexpr PackedTime MakePackedTime(int hour, int minute) {
  return PackedTime{4, static_cast<std::uint8_t>(hour / 10), static_cast<std::uint8_t>(hour % 10),
                    static_cast<std::uint8_t>(minute / 10), static_cast<std::uint8_t>(minute % 10)};
}

}  // namespace model
