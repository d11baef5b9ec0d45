// Widgets that answer messages of their own, as a window class's procedure does
// (the kit's controls), and the text of the plain Qt controls.
#pragma once

#include <string>

#include "platform/ui/window.h"

class QWidget;

namespace platform {

class MessageWidget {
 public:
  virtual ~MessageWidget();
  // True when the message was one of the widget's own.
  virtual bool WndProc(Message& m) = 0;
};

// The text of a label, edit field, button or group box, windows-1252.
void SetWidgetText(QWidget* widget, const std::string& text);
std::string WidgetText(const QWidget* widget);

}  // namespace platform
