// What the aspectarian and the chart data window share: a popup with the Font
// menu that shows one or two horoscope data sets it does not own, a label font
// made from its setting and the same font in the symbol face for the glyphs, and
// a placement kept under its own key.
//
// A popup is a child of the window that owns its data sets (a chart window or
// the main window) and is destroyed with it; each kind exists at most once and
// its global pointer is cleared when it goes.
#pragma once

#include <string>

#include "model/horoscope.h"
#include "platform/ui/gdiobjects.h"
#include "platform/ui/window.h"

namespace app {

// The Font command of the menu "ZusatzMenu".
constexpr int CmdFont = 101;

// The glyph of planet 0..10 in the symbol font: 'Q' to 'Z', the node "<".
std::string PlanetGlyph(int planet);
// The glyph of aspect 1..11 in the symbol font.
std::string AspectGlyph(int aspect);
// A font as the symbol face: upright, not italic, underlined or struck out.
platform::LOGFONT SymbolLogFont(platform::LOGFONT font);

class TableWindow : public platform::Window {
 public:
  // titleId: the caption's string (room for 49 characters); placementKey: the
  // key in "WindowPos"; font and color: the settings the Font command edits.
  TableWindow(platform::Window* parent, unsigned titleId, const char* placementKey,
              model::Horoscope* h1, model::Horoscope* h2, platform::LOGFONT& font,
              platform::COLORREF& color);
  // Saves the placement of a window neither minimised nor maximised.
  ~TableWindow() override;

  void SetupWindow() override;
  void GetWindowClass(platform::WindowClass& wc) override;

  model::Horoscope* Horoscope1;
  model::Horoscope* Horoscope2;  // null for one data set
  platform::LOGFONT LabelLogFont;
  platform::LOGFONT GlyphLogFont;
  platform::Font LabelFont;
  platform::Font GlyphFont;

 protected:
  virtual const char* IconName() const = 0;

 private:
  // Edits the setting's font and colour in the font dialog; the open window
  // keeps its fonts until it is built again.
  void OnFont(platform::Message& m);

  const char* placementKey_;
  platform::LOGFONT& font_;
  platform::COLORREF& color_;
};

}  // namespace app
