// Message boxes: the stop box with OK (0x10), the system-modal OK box (0x3000),
// the yes/no (0x24) and retry/cancel (0x25) questions; the button pressed is
// returned (IDOK, IDYES, IDNO, IDRETRY, IDCANCEL).
#pragma once

#include <functional>
#include <string>

#include "platform/ui/winmessages.h"

namespace platform {

class Window;

struct MessageBoxRequest {
  Window* owner = nullptr;
  std::string text;     // windows-1252
  std::string caption;  // windows-1252
  UINT style = 0;
};

int MessageBox(Window* owner, const std::string& text, const std::string& caption, UINT style);

// Tests answer the boxes through this seam; an empty function restores the dialogs.
using MessageBoxAnswer = std::function<int(const MessageBoxRequest&)>;
void SetMessageBoxAnswer(MessageBoxAnswer answer);

}  // namespace platform
