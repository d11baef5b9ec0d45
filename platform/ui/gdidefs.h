// Constants and plain records of the drawing calls: mapping modes, pen styles,
// text alignment, background modes, device capabilities, stock objects and the
// text metrics record.
#pragma once

#include <cstdint>

#include "platform/base/wintypes.h"
#include "platform/ui/window.h"  // POINT, RECT

namespace platform {

// Mapping modes.
constexpr int MM_TEXT = 1;       // one unit = one device pixel, y down
constexpr int MM_ISOTROPIC = 7;  // window and viewport extents, equal scale on both axes

// Pen styles.
constexpr int PS_SOLID = 0;
constexpr int PS_DOT = 2;
constexpr int PS_NULL = 5;

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Text alignment: the reference point is the top of the text cell, at its left
// end, its middle or its right end.
constexpr unsigned TA_LEFT = 0;
constexpr unsigned TA_TOP = 0;
constexpr unsigned TA_RIGHT = 2;
constexpr unsigned TA_CENTER = 6;

// Device capabilities.
constexpr int HORZRES = 8;      // width in pixels
constexpr int VERTRES = 10;     // height in pixels
constexpr int LOGPIXELSX = 88;  // pixels per inch across
constexpr int LOGPIXELSY = 90;  // pixels per inch down

// Raster operation of BitBlt.
constexpr std::uint32_t SRCCOPY = 0x00CC0020;

// Stock objects.
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int ANSI_FIXED_FONT = 11;
constexpr int ANSI_VAR_FONT = 12;
constexpr int SYSTEM_FONT = 13;
constexpr int SYSTEM_FIXED_FONT = 16;

// LOGFONT values.
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;
constexpr std::uint8_t ANSI_CHARSET = 0;
constexpr std::uint8_t SYMBOL_CHARSET = 2;
constexpr std::uint8_t DEFAULT_PITCH = 0;
constexpr std::uint8_t FIXED_PITCH = 1;
constexpr std::uint8_t VARIABLE_PITCH = 2;
constexpr std::uint8_t FF_DONTCARE = 0x00;
constexpr std::uint8_t FF_ROMAN = 0x10;
constexpr std::uint8_t FF_SWISS = 0x20;
constexpr std::uint8_t FF_MODERN = 0x30;
constexpr std::uint8_t FF_SCRIPT = 0x40;
constexpr std::uint8_t FF_DECORATIVE = 0x50;

// The face name of the program's symbol font.
inline constexpr const char* kSymbolFace = "VEROZ";

struct SIZE {
  int cx = 0;
  int cy = 0;
};

// Text metrics of the selected font, in logical units.
struct TEXTMETRIC {
  int tmHeight = 0;  // cell height: ascent + descent
  int tmAscent = 0;
  int tmDescent = 0;
  int tmInternalLeading = 0;  // cell height less the character height
  int tmExternalLeading = 0;  // room the font asks for between lines
  int tmAveCharWidth = 0;
  int tmMaxCharWidth = 0;
  int tmWeight = 0;
  std::uint8_t tmItalic = 0;
  std::uint8_t tmPitchAndFamily = 0;
  std::uint8_t tmCharSet = 0;
};

// A logical pen: style, width in logical units (0 = one pixel), colour.
struct LOGPEN {
  int lopnStyle = PS_SOLID;
  int lopnWidth = 0;
  COLORREF lopnColor = 0;
};

}  // namespace platform
