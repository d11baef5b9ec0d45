// Restoring and saving a window's placement under its key of the profile section
// "WindowPos": every window that keeps a placement goes through these.
#pragma once

#include <vector>

#include "platform/ui/window.h"

namespace app {

// The placement as it is applied on screens with these work areas (the primary
// first): a normal rectangle that lies on any of them stays where it is; one
// that lies on none moves onto the nearest, keeping its size (its top left
// corner inside that screen when it is the larger). The other words stay.
platform::WindowPos PlaceOnScreens(platform::WindowPos pos,
                                   const std::vector<platform::RECT>& screens);

// Applies the placement stored under key, as the settings read and repair it,
// on the connected screens. Nothing stored (a length other than 22) leaves the
// window at its own default. False when nothing was applied.
bool RestoreWindowPos(platform::Window& window, const char* key);

// Writes the window's placement under key when the window exists and is neither
// minimised nor maximised; false when nothing was written.
bool SaveWindowPos(const platform::Window& window, const char* key);

}  // namespace app
