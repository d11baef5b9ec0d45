// The aspect tool window: a floating palette of eleven toggle buttons, one per
// aspect, pressed while the aspect is switched on. Every release of the mouse
// button copies the buttons into Settings.AspectSwitches and asks the main window
// to redraw the current chart and the aspectarian; moving over a button shows its
// hint in the main window's status bar.
#pragma once

#include <array>

#include "app/dialogs/kitcontrols.h"
#include "platform/ui/gdiobjects.h"

namespace app {

// Button 440 + k sits in cell k (1..12, three to a row from the top left); 441
// to 451 stand for the aspects 1 to 11, 452 only fills the last cell.
constexpr int AspectButtonBase = 440;
constexpr int AspectButtonCount = 12;
constexpr int AspectPaletteColumns = 3;
constexpr int AspectPaletteRows = 4;
// Visible, clip-siblings, caption and the palette's bit 2; no system menu.
constexpr std::uint32_t AspectToolboxStyle = 0x14C00002;

class AspectToolbox : public ToolboxWindow {
 public:
  explicit AspectToolbox(platform::Window* parent);
  // Saves no placement: the main window keeps it under "AspectWin".
  ~AspectToolbox() override;

  void GetWindowClass(platform::WindowClass& wc) override;
  // Restores the placement, adds the twelve buttons and presses those of the
  // aspects switched on.
  void SetupWindow() override;

  // The cell 1..12 under a client point (the message's unsigned 16-bit
  // coordinates); 0 when the point lies in no cell, the margin right of the
  // last full column or below the last full row among them.
  int CellAt(platform::LPARAM point) const;

  // [1..12]; released and pressed pictures of button 440 + k.
  std::array<platform::Bitmap, AspectButtonCount + 1> UpBitmaps;
  std::array<platform::Bitmap, AspectButtonCount + 1> DownBitmaps;

 private:
  void OnMouseMove(platform::Message& m);
  void OnLeftButtonUp(platform::Message& m);
  void OnDoubleClick(platform::Message& m);
};

}  // namespace app
