// Plain records of the old window system that settings and drawing share; no
// window system behind them.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

// A colour as 0x00BBGGRR.
using COLORREF = std::uint32_t;

constexpr COLORREF RGB(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) |
         (static_cast<COLORREF>(b) << 16);
}

// The 50-byte logical font record: five 16-bit values, eight bytes, a 32-byte
// zero-terminated face name.
struct LOGFONT {
  std::int16_t lfHeight = 0;  // negative: character height; positive: cell height
  std::int16_t lfWidth = 0;
  std::int16_t lfEscapement = 0;
  std::int16_t lfOrientation = 0;
  std::int16_t lfWeight = 0;
  std::uint8_t lfItalic = 0;
  std::uint8_t lfUnderline = 0;
  std::uint8_t lfStrikeOut = 0;
  std::uint8_t lfCharSet = 0;
  std::uint8_t lfOutPrecision = 0;
  std::uint8_t lfClipPrecision = 0;
  std::uint8_t lfQuality = 0;
  std::uint8_t lfPitchAndFamily = 0;
  std::array<char, 32> lfFaceName{};
};
static_assert(sizeof(LOGFONT) == 50);

// A window placement as eleven 16-bit values: length, flags, showCmd, minimised
// x and y, maximised x and y, normal rectangle left, top, right, bottom.
using WindowPos = std::array<std::int16_t, 11>;

}  // namespace platform
