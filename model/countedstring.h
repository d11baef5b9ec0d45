// A length byte and at most N characters (windows-1252 bytes), as records and
// the settings hold short texts.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace model {

template <std::size_t N>
struct CountedString {
  static_assert(N <= 255);
  std::uint8_t Length = 0;
  std::array<char, N> Chars{};

  CountedString() = default;
  CountedString(std::string_view s) { Assign(s); }  // NOLINT: cut to N
  CountedString(const char* s) { Assign(s ? std::string_view(s) : std::string_view()); }  // NOLINT

  void Assign(std::string_view s) {
    Length = static_cast<std::uint8_t>(std::min(s.size(), N));
    Chars.fill('\0');
    std::copy_n(s.begin(), Length, Chars.begin());
  }
  std::string_view View() const { return {Chars.data(), std::min<std::size_t>(Length, N)}; }
  std::string Str() const { return std::string(View()); }
  bool Empty() const { return Length == 0; }
};

}  // namespace model
