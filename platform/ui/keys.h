// Qt keys and the virtual key codes of WM_KEYDOWN and WM_KEYUP.
#pragma once

#include "platform/ui/winmessages.h"

namespace platform {

// 0 for a key without a virtual key code of ours.
WPARAM VirtualKeyOf(int qtKey);
int QtKeyOf(WPARAM vk);

}  // namespace platform
