// Restoring and saving a window's placement under its key of the profile section
// "WindowPos", on top of the settings' reader and writer of the eleven words.
#pragma once

#include "platform/ui/window.h"

namespace app {

// Applies the placement stored under key. A missing or all-zero placement leaves
// the window at its own default; a stored rectangle keeps its size, and one that
// lies off the screen is brought onto it. False when nothing was applied.
bool RestoreWindowPos(platform::Window& window, const char* key);

// Writes the window's placement under key when the window exists and is neither
// minimised nor maximised; false when nothing was written.
bool SaveWindowPos(const platform::Window& window, const char* key);

}  // namespace app
