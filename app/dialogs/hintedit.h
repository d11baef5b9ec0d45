// Text fields of the data dialogs that show a hint from the string table in the
// dialog's status line while they have the focus, and clear it when they lose it.
// Neither checks nor changes the text.
#pragma once

#include <cstdint>

#include "app/dialogs/kitcontrols.h"
#include "platform/ui/dialog.h"

namespace app {

// A dialog with a status line of its own: each dialog type knows the line's id.
class HintDialog {
 public:
  virtual ~HintDialog() = default;
  // String id in the status line; 0 empties it.
  virtual void ShowHint(std::uint16_t stringId) = 0;
};

// The common show-hint step: string id (0 empties) through SetResourceText on the
// dialog's control statusId (the first control of that id in the template);
// nothing without it.
void ShowStatusHint(platform::Dialog* dialog, int statusId, std::uint16_t stringId);

// The hint on the date fields' function keys.
constexpr std::uint16_t DateFunctionsHint = 28;

class HintEdit : public platform::EditControl {
 public:
  // Accepts at most textLen - 1 characters.
  HintEdit(platform::Dialog* parent, int id, int textLen, std::uint16_t hintId);
  std::uint16_t HintId;

 private:
  void OnSetFocus(platform::Message& m);
  void OnKillFocus(platform::Message& m);
};

class HintDateEdit : public DateEdit {
 public:
  HintDateEdit(platform::Dialog* parent, int id);

 private:
  void OnSetFocus(platform::Message& m);
  void OnKillFocus(platform::Message& m);
};

}  // namespace app
