#include "platform/ui/cp1252validator.h"

#include <QTimer>
#include <cstdio>

#include "platform/ui/codepage.h"
#include "platform/ui/messagebox.h"

namespace platform {

Cp1252Validator::Cp1252Validator(Window* owner, QObject* parent)
    : QValidator(parent), owner_(owner) {}

QValidator::State Cp1252Validator::validate(QString& input, int&) const {
  const char32_t refused = FirstNotInCp1252(input);
  if (refused == 0) return Acceptable;
  // One box for a burst of refusals (a held key, a long paste), shown after
  // the key press has been handled.
  if (!boxPending_) {
    boxPending_ = true;
    QTimer::singleShot(0, this, [this, refused] {
      Window* owner = owner_.Get();
      MessageBox(owner, RefusedCharacterText(refused), owner != nullptr ? owner->Title() : "",
                 MB_ICONSTOP | MB_OK);
      boxPending_ = false;
    });
  }
  return Invalid;
}

std::string RefusedCharacterText(char32_t character) {
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(character));
  return std::string("The character ") + code +
         " cannot be entered here: only the characters of windows-1252 (Western "
         "European letters, digits and signs) can be stored.";
}

}  // namespace platform
