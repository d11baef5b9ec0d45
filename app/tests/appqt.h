// The Qt application and the kit's start-up of a test program, made once.
#pragma once

#include <QApplication>

#include "app/dialogs/kitcontrols.h"

namespace app::testing {

inline void EnsureApp() {
  if (QApplication::instance() == nullptr) {
    static int argc = 1;
    static char arg0[] = "test";
    static char* argv[] = {arg0, nullptr};
    new QApplication(argc, argv);  // lives until the program ends
    InitKitControls();
  }
}

// Moves the keyboard focus as a user would, and lets the queued work run.
inline void FocusTo(QWidget* w) {
  QApplication::setActiveWindow(w->window());
  w->setFocus(Qt::TabFocusReason);
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

}  // namespace app::testing
