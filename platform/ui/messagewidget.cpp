/*
 * Sets and reads the text of a plain Qt control by finding its class at run time and using the
 * matching text property. Both functions test the same classes and fall back to the window title.
 */
#include "platform/ui/messagewidget.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "platform/ui/qtext.h"

namespace platform {

void SetWidgetText(QWidget* widget, const std::string& text) {
  const QString t = ToQString(text);
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    // Cut to the field's limit first: with a maxLength of 5, "ABCDEFG" is set as "ABCDE".
    edit->setText(t.left(edit->maxLength()));
  } else if (auto* label = qobject_cast<QLabel*>(widget)) {
    label->setText(t);
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    button->setText(t);
  } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
    group->setTitle(t);
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
    plain->setPlainText(t);
  } else if (widget != nullptr) {
    widget->setWindowTitle(t);
  }
}

// Null is allowed: qobject_cast passes it through, each test fails, and the last line returns an
// empty string.
std::string WidgetText(const QWidget* widget) {
  if (auto* edit = qobject_cast<const QLineEdit*>(widget)) return FromQString(edit->text());
  if (auto* label = qobject_cast<const QLabel*>(widget)) return FromQString(label->text());
  if (auto* button = qobject_cast<const QAbstractButton*>(widget))
    return FromQString(button->text());
  if (auto* group = qobject_cast<const QGroupBox*>(widget)) return FromQString(group->title());
  if (auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
    return FromQString(plain->toPlainText());
  return widget != nullptr ? FromQString(widget->windowTitle()) : std::string();
}

}  // namespace platform
