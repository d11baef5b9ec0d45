/*
 * Passes each message box to the installed handler, or writes it to stderr and answers it without
 * waiting when there is none; the setters return the previous callback, so a caller can put it
 * back.
 */
#include "platform/base/messagebox.h"

#include <cstdio>
#include <utility>

namespace platform {

namespace {

MessageBoxHandler& Handler() {
  static MessageBoxHandler handler;
  return handler;
}

ActiveWindowProvider& Provider() {
  static ActiveWindowProvider provider;
  return provider;
}

}  // namespace

int SafeAnswer(unsigned style) {
  // The mask drops the icon and modality bits: MB_YESNO with MB_ICONQUESTION is 0x24, which leaves
  // 0x04 and answers IDNO.
  switch (style & MB_TYPEMASK) {
    case MB_YESNO:
      return IDNO;
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL:
      return IDCANCEL;
    default:
      return IDOK;
  }
}

int StderrMessageBox(WindowHandle, std::string_view text, std::string_view caption,
                     unsigned style) {
  // The lengths are passed explicitly because a string_view need not end in a zero byte.
  std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(caption.size()), caption.data(),
               static_cast<int>(text.size()), text.data());
  return SafeAnswer(style);
}

int ShowMessageBox(WindowHandle owner, std::string_view text, std::string_view caption,
                   unsigned style) {
  if (Handler()) return Handler()(owner, text, caption, style);
  return StderrMessageBox(owner, text, caption, style);
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
  return std::exchange(Handler(), std::move(handler));
}

WindowHandle MessageBoxOwner() { return Provider() ? Provider()() : nullptr; }

ActiveWindowProvider SetActiveWindowProvider(ActiveWindowProvider provider) {
  return std::exchange(Provider(), std::move(provider));
}

}  // namespace platform
