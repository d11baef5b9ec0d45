/*
 * Keeps a copy of the settings while the dialog edits them in place, and either saves them or puts
 * the copy back.
 */
#include "app/dialogs/settingsdialog.h"

#include "model/settings.h"
#include "platform/ui/application.h"

namespace app {

int RunSettingsDialog(platform::Dialog& dialog, const std::function<void()>& restored) {
  const model::SettingsRecord opened = model::Settings;
  const int result = platform::ExecModal(dialog);
  if (result == platform::IDOK) {
    model::SaveSettings();
  } else {
    model::Settings = opened;
    if (restored) restored();
  }
  return result;
}

}  // namespace app
