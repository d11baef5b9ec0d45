// The common dialogs: colour choice, font choice and the file-open dialog. Each
// has a seam through which tests answer it instead of the user.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/base/wintypes.h"
#include "platform/ui/winmessages.h"

class QFont;

namespace platform {

class DeviceContext;
class Window;

// --- Colour

constexpr std::uint32_t CC_RGBINIT = 0x0001;
constexpr std::uint32_t CC_FULLOPEN = 0x0002;

struct CHOOSECOLOR {
  Window* owner = nullptr;
  COLORREF rgbResult = 0;                          // in with CC_RGBINIT, out on OK
  std::array<COLORREF, 16>* custColors = nullptr;  // kept by the caller between calls
  std::uint32_t flags = 0;
};

// True when the user confirms; the custom colours come back in custColors.
bool ChooseColor(CHOOSECOLOR& cc);

// --- Font

constexpr std::uint32_t CF_SCREENFONTS = 0x00000001;
constexpr std::uint32_t CF_PRINTERFONTS = 0x00000002;
constexpr std::uint32_t CF_INITTOLOGFONTSTRUCT = 0x00000040;
constexpr std::uint32_t CF_EFFECTS = 0x00000100;
constexpr std::uint32_t CF_ANSIONLY = 0x00000400;
constexpr std::uint32_t CF_FORCEFONTEXIST = 0x00010000;

// Pixels per inch of the heights of printer fonts: the reports scale from it.
constexpr int kPrinterFontReferencePpi = 120;

struct CHOOSEFONT {
  Window* owner = nullptr;
  DeviceContext* dc = nullptr;  // screen fonts: its LOGPIXELSY sets the height's unit
  LOGFONT* lf = nullptr;        // in with CF_INITTOLOGFONTSTRUCT, out on OK
  std::uint32_t flags = 0;
  COLORREF rgbColors = 0;  // with CF_EFFECTS, in and out
  int pointSize = 0;       // out: tenths of a point
};

// True when the user confirms. Heights are character heights (negative) in pixels
// of the context's resolution, or of 120 pixels per inch for printer fonts.
bool ChooseFont(CHOOSEFONT& cf);

// The resolution ChooseFont measures heights in.
int FontDialogPpi(const CHOOSEFONT& cf);
// A LOGFONT as a Qt font at ppi pixels per inch, and back (the fields Qt knows
// replaced, the others kept from base).
QFont QtFontOf(const LOGFONT& lf, int ppi);
LOGFONT LogFontOf(const QFont& font, const LOGFONT& base, int ppi);

// --- File open

struct OPENFILENAME {
  Window* owner = nullptr;
  std::string file;    // in: the initial name, a pattern such as "A:\\*.ASC"; out: the path, in the
                       // system's encoding
  std::string filter;  // "Places (*.ASC)"; empty: from the initial pattern
};

// True when the user picks a file. A drive letter and backslashes of the initial
// name are not paths here: its pattern filters the files (in any letter case),
// and the dialog opens in the current directory.
bool GetOpenFileName(OPENFILENAME& ofn);

// --- Test seams; empty functions restore the dialogs.

void SetColorDialogAnswer(std::function<bool(CHOOSECOLOR&)> answer);
// The answer gets the Qt font and colour that the dialog would show, and changes them.
void SetFontDialogAnswer(std::function<bool(QFont& font, COLORREF& color)> answer);
void SetFileDialogAnswer(std::function<bool(OPENFILENAME&)> answer);

}  // namespace platform
