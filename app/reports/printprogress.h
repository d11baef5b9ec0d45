// The printing progress dialog: a small modeless dialog that shows the printer,
// its port and what is being printed, with a Cancel button, and the printer
// abort procedure that keeps the program alive while pages are output. While it
// is open every other window of the program is disabled.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/ui/dialog.h"

namespace app {

// Set once the user asked to cancel; read by the report before each section and
// by the abort procedure. Keeps its value after the dialog closes, until the
// next OpenPrintDlg.
extern bool PrintAborted;

class PrintProgressDialog : public platform::Dialog {
 public:
  PrintProgressDialog();
  // The Cancel button, Escape and the close box all cancel the printing; the
  // dialog stays open until the report closes it.
  void Cancel(platform::Message& m) override;
  void CancelPrinting(platform::Message& m);
};

// The open dialog, or null.
extern PrintProgressDialog* PrintDialog;

// Shows the dialog for a printer entry (device name, driver and port separated
// by commas: the device name and the port are shown), disables every window of
// the program reachable from owner (or from the main window), and clears
// PrintAborted. False, and nothing done, while a dialog is already open.
bool OpenPrintDlg(platform::Window* owner, const std::string& deviceEntry);
// Closes the dialog and enables again exactly the windows it disabled, giving
// the owner the focus. Nothing while no dialog is open.
void ClosePrintDlg();
// Shows the text in the status line and lets one pending message be handled.
void SetPrintStatus(std::string_view s);
// The abort procedure: handles the pending messages while the printing is not
// cancelled; false (abandon the job) once it is.
bool PrintAbortProc();

// Tests watch the status lines as they are set (and may press Cancel there).
void SetPrintStatusObserver(std::function<void(const std::string&)> observer);

}  // namespace app
