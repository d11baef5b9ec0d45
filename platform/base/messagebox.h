// The program's message box: a caption, a text, an icon and its buttons, answered
// with the button the user pressed. Texts are windows-1252 bytes. The window layer
// installs a handler that shows a real box; tests install one that answers from a
// script. Without one, the box is written to the standard error stream and
// answered with its safe choice.
#pragma once

#include <functional>
#include <string_view>

namespace platform {

// An owner window; null for none.
using WindowHandle = void*;

// Styles: the buttons in the low four bits, the icon in the next four, the
// modality in bits 12 and 13.
inline constexpr unsigned MB_OK = 0x00;
inline constexpr unsigned MB_YESNOCANCEL = 0x03;
inline constexpr unsigned MB_YESNO = 0x04;
inline constexpr unsigned MB_RETRYCANCEL = 0x05;
inline constexpr unsigned MB_ICONSTOP = 0x10;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_SYSTEMMODAL = 0x1000;
inline constexpr unsigned MB_TASKMODAL = 0x2000;
inline constexpr unsigned MB_TYPEMASK = 0x0F;

// Buttons.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDRETRY = 4;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

using MessageBoxHandler = std::function<int(WindowHandle owner, std::string_view text,
                                            std::string_view caption, unsigned style)>;

// Shows the box through the installed handler; returns the button pressed.
int ShowMessageBox(WindowHandle owner, std::string_view text, std::string_view caption,
                   unsigned style);

// Installs a handler (an empty one puts the default back); returns the previous one.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// The default: writes caption and text to stderr and answers OK, No or Cancel.
int StderrMessageBox(WindowHandle owner, std::string_view text, std::string_view caption,
                     unsigned style);

// The button that declines a box of this style: OK, No or Cancel.
int SafeAnswer(unsigned style);

// The active window, the owner of the boxes the program shows; the window layer
// installs its own provider.
using ActiveWindowProvider = std::function<WindowHandle()>;
WindowHandle MessageBoxOwner();
ActiveWindowProvider SetActiveWindowProvider(ActiveWindowProvider provider);

}  // namespace platform
