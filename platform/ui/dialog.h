// Dialogs from templates, and the controls in them. A control object made before
// the dialog's window (in the dialog's constructor) is bound to the template's
// control of its id when the window is created; the others get a plain Control.
#pragma once

#include <optional>
#include <string>

#include "platform/ui/dialogtemplate.h"
#include "platform/ui/window.h"

namespace platform {

class Control : public Window {
 public:
  // Bound to the template control id of parent; textLen limits an edit field to
  // textLen - 1 characters (0 = the template's length).
  Control(Window* parent, int id, int textLen = 0);
  int TextLen() const { return textLen_; }
  const ControlTemplate* Template() const { return template_ ? &*template_ : nullptr; }
  void BindTemplate(const ControlTemplate& t, QWidget* widget);

  // Check boxes and radio buttons: 0 unchecked, 1 checked.
  void SetCheck(int state);
  int GetCheck() const;

 protected:
  int textLen_;

 private:
  std::optional<ControlTemplate> template_;
};

class EditControl : public Control {
 public:
  EditControl(Window* parent, int id, int textLen);
  // The text, cut to size - 1 characters and zero-terminated; returns its length.
  int GetText(char* buffer, int size) const;
  void SetText(const std::string& text);
};

class Dialog : public Window {
 public:
  Dialog(Window* parent, std::string resourceName);

  bool Create() override;  // the modeless dialog
  int Execute();           // the modal one: the result of EndDialog, -1 on failure
  void EndDialog(int result);
  bool IsModal() const { return modal_; }
  int Result() const { return result_; }
  const std::string& ResourceName() const { return resourceName_; }

  void DefWndProc(Message& m) override;
  // OK asks CanClose and ends the dialog with 1; Cancel ends it with 2.
  virtual void Ok(Message& m);
  virtual void Cancel(Message& m);

  Window* GetDlgItem(int id) const;
  int GetDlgItemText(int id, char* buffer, int size) const;
  void SetDlgItemText(int id, const std::string& text);
  void CheckRadioButton(int first, int last, int check);
  void CheckDlgButton(int id, int state);
  int IsDlgButtonChecked(int id) const;
  LRESULT SendDlgItemMessage(int id, UINT message, WPARAM wParam, LPARAM lParam);

 protected:
  QWidget* MakeWidget(QWidget* parentWidget) override;

 private:
  std::string resourceName_;
  std::optional<DialogTemplate> template_;
  bool modal_ = false;
  bool ended_ = false;
  int result_ = 0;
};

// The kit's centring of a dialog on the screen.
void DLGBOXCENTER(Window* dialog);

// Makes the widget of a template control; the kit's kinds come from their files.
QWidget* MakeControlWidget(const ControlTemplate& t, QWidget* parent, double unitX, double unitY);

}  // namespace platform
