#include "platform/ui/help.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include "platform/base/datadir.h"
#include "platform/ui/system.h"

namespace platform {

namespace {

std::function<bool(const std::string&)>& Viewer() {
  static std::function<bool(const std::string&)> viewer;
  return viewer;
}

}  // namespace

std::string HelpPage(const std::string& helpFile, UINT command, unsigned long data) {
  if (command != HELP_CONTEXT && command != HELP_INDEX) return {};
  std::string base = helpFile;
  const std::size_t dot = base.rfind('.');
  if (dot != std::string::npos) base.erase(dot);
  const std::string page = "help/" + base + "/" +
                           (command == HELP_INDEX ? "index.html" : std::to_string(data) + ".html");
  // The data folder's page stands before the install's.
  const std::string own = ProgramDirectory() + page;
  if (QFileInfo::exists(QString::fromStdString(own))) return own;
  const std::string installed = InstallDataDirectory() + page;
  if (QFileInfo::exists(QString::fromStdString(installed))) return installed;
  return own;
}

bool WinHelp(Window*, const std::string& helpFile, UINT command, unsigned long data) {
  if (command == HELP_QUIT) return true;
  const std::string page = HelpPage(helpFile, command, data);
  if (page.empty()) return false;
  if (Viewer()) return Viewer()(page);
  if (!QFileInfo::exists(QString::fromStdString(page))) {
    MessageBeep(0);
    return false;
  }
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(page)));
}

void SetHelpViewer(std::function<bool(const std::string&)> viewer) { Viewer() = std::move(viewer); }

}  // namespace platform
