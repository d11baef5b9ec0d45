// The Qt application of a test program, made once.
#pragma once

#include <QApplication>

namespace platform::testing {

inline QApplication* EnsureQtApp() {
  if (QApplication::instance() == nullptr) {
    static int argc = 1;
    static char arg0[] = "test";
    static char* argv[] = {arg0, nullptr};
    new QApplication(argc, argv);  // lives until the program ends
  }
  return qobject_cast<QApplication*>(QApplication::instance());
}

}  // namespace platform::testing
