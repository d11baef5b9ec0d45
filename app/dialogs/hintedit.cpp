/*
 * Shows a field's hint while the field has the focus and empties the line when the focus goes. The
 * fields bind the focus notifications to handlers that hand a string id to their parent, and a
 * parent that is a HintDialog puts it into its own status line.
 */
#include "app/dialogs/hintedit.h"

#include "model/conversions.h"

namespace app {

namespace {

// A parent that is not a HintDialog fails the cast and gets no hint.
void Show(platform::Window* parent, std::uint16_t id) {
  if (auto* d = dynamic_cast<HintDialog*>(parent)) d->ShowHint(id);
}

}  // namespace

void ShowStatusHint(platform::Dialog* dialog, int statusId, std::uint16_t stringId) {
  if (dialog == nullptr) return;
  model::SetResourceText(dialog->GetDlgItem(statusId), stringId);
}

HintEdit::HintEdit(platform::Dialog* parent, int id, int textLen, std::uint16_t hintId)
    : EditControl(parent, id, textLen), HintId(hintId) {
  BindNotification(platform::EN_SETFOCUS, &HintEdit::OnSetFocus);
  BindNotification(platform::EN_KILLFOCUS, &HintEdit::OnKillFocus);
}

void HintEdit::OnSetFocus(platform::Message&) { Show(Parent(), HintId); }

void HintEdit::OnKillFocus(platform::Message&) { Show(Parent(), 0); }

HintDateEdit::HintDateEdit(platform::Dialog* parent, int id) : DateEdit(parent, id) {
  BindNotification(platform::EN_SETFOCUS, &HintDateEdit::OnSetFocus);
  BindNotification(platform::EN_KILLFOCUS, &HintDateEdit::OnKillFocus);
}

void HintDateEdit::OnSetFocus(platform::Message&) { Show(Parent(), DateFunctionsHint); }

void HintDateEdit::OnKillFocus(platform::Message&) { Show(Parent(), 0); }

}  // namespace app
