// Help with a context number. The help files of the program are HTML pages in the
// folder help/ of the program directory or of the install's shared data folder:
// <file without extension>/<context>.html, and index.html for the index; a page in
// the program directory stands before the install's. WinHelp shows the page in the
// program's help window (its links followed, with Back and Forward); a page that
// cannot be found is reported in a message box and WinHelp returns false.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/winmessages.h"

class QWidget;

namespace platform {

class Window;

bool WinHelp(Window* owner, const std::string& helpFile, UINT command, unsigned long data);
// The page WinHelp would open (the program directory's when neither has it),
// empty for HELP_QUIT.
std::string HelpPage(const std::string& helpFile, UINT command, unsigned long data);

// Tests see the pages opened through this seam; an empty function restores the
// help window.
void SetHelpViewer(std::function<bool(const std::string& page)> viewer);

// The help window while it is open, else null.
QWidget* HelpWindowWidget();
// The page the help window shows, empty when it is closed.
std::string HelpWindowPage();

}  // namespace platform
