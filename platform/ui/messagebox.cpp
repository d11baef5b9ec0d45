/*
 * Translates Win32 message box styles into a QMessageBox and the button pressed back into an ID
 * code. MessageBox packs its arguments into a request and gives it to the answer function if one
 * is set, otherwise to Show, which blocks until the box is closed.
 */
#include "platform/ui/messagebox.h"

#include <QMessageBox>

#include "platform/ui/qtext.h"
#include "platform/ui/window.h"

namespace platform {

namespace {

MessageBoxAnswer& Answer() {
  static MessageBoxAnswer answer;
  return answer;
}

int Show(const MessageBoxRequest& r) {
  // IsWindow comes first so that the owner is dereferenced only after passing it; without a usable
  // widget the box has no parent.
  QWidget* parent =
      IsWindow(r.owner) && r.owner->Widget() != nullptr ? r.owner->Widget()->window() : nullptr;
  QMessageBox box(parent);
  box.setWindowTitle(ToQString(r.caption));
  box.setText(ToQString(r.text));
  // The style is packed in hex digits: 0x24 is icon 0x20, the question mark, plus button set 0x04,
  // Yes and No.
  switch (r.style & 0xF0) {
    case MB_ICONSTOP:
      box.setIcon(QMessageBox::Critical);
      break;
    case MB_ICONQUESTION:
      box.setIcon(QMessageBox::Question);
      break;
    case MB_ICONEXCLAMATION:
      box.setIcon(QMessageBox::Warning);
      break;
    case MB_ICONINFORMATION:
      box.setIcon(QMessageBox::Information);
      break;
    default:
      break;
  }
  switch (r.style & 0x0F) {
    case MB_OKCANCEL:
      box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      break;
    case MB_YESNO:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      break;
    case MB_YESNOCANCEL:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      break;
    case MB_RETRYCANCEL:
      box.setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel);
      break;
    // MB_OK and any button set not listed get a single OK, which matches the IDOK default at the
    // end of the function.
    default:
      box.setStandardButtons(QMessageBox::Ok);
      break;
  }
  if ((r.style & (MB_SYSTEMMODAL | MB_TASKMODAL)) != 0) box.setWindowModality(Qt::ApplicationModal);
  switch (box.exec()) {
    case QMessageBox::Yes:
      return IDYES;
    case QMessageBox::No:
      return IDNO;
    case QMessageBox::Retry:
      return IDRETRY;
    case QMessageBox::Cancel:
      return IDCANCEL;
    case QMessageBox::Ok:
      return IDOK;
    default:
      break;
  }
  // Closed without a button: the answer that changes nothing.
  switch (r.style & 0x0F) {
    case MB_YESNO:
      return IDNO;
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL:
      return IDCANCEL;
    default:
      return IDOK;
  }
}

}  // namespace

int MessageBox(Window* owner, const std::string& text, const std::string& caption, UINT style) {
  const MessageBoxRequest r{owner, text, caption, style};
  if (Answer()) return Answer()(r);
  return Show(r);
}

void SetMessageBoxAnswer(MessageBoxAnswer answer) { Answer() = std::move(answer); }

}  // namespace platform
