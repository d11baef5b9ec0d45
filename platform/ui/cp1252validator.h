// Text fields hold windows-1252: a field refuses a typed or pasted character
// outside it, and a stop box owned by the field's window names the character.
#pragma once

#include <QValidator>

#include "platform/ui/window.h"

namespace platform {

class Cp1252Validator : public QValidator {
 public:
  Cp1252Validator(Window* owner, QObject* parent);
  State validate(QString& input, int& pos) const override;

 private:
  WindowRef owner_;
  mutable bool boxPending_ = false;
};

// The box's text for a refused character: "... U+6771 ...".
std::string RefusedCharacterText(char32_t character);

}  // namespace platform
