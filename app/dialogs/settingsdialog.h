// Running a dialog that edits the settings in place.
#pragma once

#include <functional>

#include "platform/ui/dialog.h"

namespace app {

// Runs the dialog modally. OK saves all settings; any other end puts back the
// settings as they were when the dialog opened (not the profile's, which would
// also undo what was changed since the last save), then runs restored.
int RunSettingsDialog(platform::Dialog& dialog, const std::function<void()>& restored = {});

}  // namespace app
