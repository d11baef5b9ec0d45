// The action bar: the strip of picture buttons at the top of the main window's
// client area, one per command. Moving the mouse over a button shows the
// command's hint in the status bar; releasing the left button over the button
// it was pressed on sends the command to the main window.
#pragma once

#include <array>

#include "platform/ui/dialog.h"

namespace app {

// The commands of the bar, in its order from left to right.
inline constexpr std::array<int, 13> ActionBarCommands = {102, 103, 201, 202, 203, 204, 301,
                                                          302, 311, 312, 314, 898, 899};

// One picture button; its control id is its command.
class CmdButton : public platform::Control {
 public:
  CmdButton(platform::Window* parent, int id);

 private:
  void OnMouseMove(platform::Message& m);
  void OnLeftButtonDown(platform::Message& m);
  void OnLeftButtonUp(platform::Message& m);
  // The window that hears the hints and commands: the bar's parent.
  platform::Window* Target() const;

  bool pressed_ = false;  // the left button went down on this button
};

class ActionBar : public platform::Dialog {
 public:
  ActionBar(platform::Window* parent, const char* resourceName = "VerozActionBar");

  std::array<CmdButton*, ActionBarCommands.size()> Buttons{};
};

// The bar of the main window, created at once; null when it cannot be made.
platform::Window* MakeActionBar(platform::Window* mainWindow);

}  // namespace app
