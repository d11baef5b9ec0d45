// Help with a context number. The help files of the program are HTML pages in the
// folder help/ of the program directory or of the install's shared data folder:
// <file without extension>/<context>.html, and index.html for the index; a page in
// the program directory stands before the install's. WinHelp opens the page in the
// desktop's browser; without the page it beeps and returns false.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/winmessages.h"

namespace platform {

class Window;

bool WinHelp(Window* owner, const std::string& helpFile, UINT command, unsigned long data);
// The page WinHelp would open (the program directory's when neither has it),
// empty for HELP_QUIT.
std::string HelpPage(const std::string& helpFile, UINT command, unsigned long data);

// Tests see the pages opened through this seam; an empty function restores the browser.
void SetHelpViewer(std::function<bool(const std::string& page)> viewer);

}  // namespace platform
