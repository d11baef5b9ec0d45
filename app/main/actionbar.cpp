#include "app/main/actionbar.h"

#include <QWidget>

#include "app/main/mainwindow.h"

namespace app {

using namespace platform;

CmdButton::CmdButton(Window* parent, int id) : Control(parent, id) {
  Bind(WM_MOUSEMOVE, &CmdButton::OnMouseMove);
  Bind(WM_LBUTTONDOWN, &CmdButton::OnLeftButtonDown);
  Bind(WM_LBUTTONUP, &CmdButton::OnLeftButtonUp);
}

Window* CmdButton::Target() const { return Parent() != nullptr ? Parent()->Parent() : nullptr; }

void CmdButton::OnMouseMove(Message& m) {
  DefWndProc(m);
  PostMessage(Target(), MsgShowHint, static_cast<WPARAM>(GetId()), 0);
}

void CmdButton::OnLeftButtonDown(Message& m) {
  pressed_ = true;
  DefWndProc(m);
}

void CmdButton::OnLeftButtonUp(Message& m) {
  // The button keeps the mouse from the press: a release off the button, after
  // the pointer was dragged away, cancels the press as on any push button.
  const int x = static_cast<std::int16_t>(LOWORD(m.lParam));
  const int y = static_cast<std::int16_t>(HIWORD(m.lParam));
  const bool over = Widget() != nullptr && Widget()->rect().contains(x, y);
  const bool pressed = pressed_;
  pressed_ = false;
  // The button releases and redraws itself before the command runs.
  DefWndProc(m);
  if (pressed && over) PostMessage(Target(), WM_COMMAND, static_cast<WPARAM>(GetId()), 0);
}

ActionBar::ActionBar(Window* parent, const char* resourceName) : Dialog(parent, resourceName) {
  for (std::size_t i = 0; i < ActionBarCommands.size(); ++i)
    Buttons[i] = new CmdButton(this, ActionBarCommands[i]);
}

Window* MakeActionBar(Window* mainWindow) {
  auto* bar = new ActionBar(mainWindow);
  if (!bar->Create()) {
    DestroyWindow(bar);
    return nullptr;
  }
  return bar;
}

}  // namespace app
