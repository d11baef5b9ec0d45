// The kit's printer setup dialog: a printer of the system or a PDF file, the paper
// and the orientation. A printer chosen brings its queue's paper (so does the
// dialog's printer when no paper was ever chosen); OK on a paused queue says so.
// OK writes the WIN.INI entry "windows"/"device"
// ("device,driver,port"; a PDF file is "PDF file,PDF,<path>") and the paper and
// orientation (WritePageSetup of printerdc.h).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/printerdc.h"

namespace platform {

class Window;

// True when the user confirmed and the entries were written.
bool DLGPRINTERSETUP(Window* owner);

// The device entry of the system printer name, or of a PDF file at path.
std::string PrinterDeviceEntry(const std::string& printer);
std::string PdfDeviceEntry(const std::string& path);

// Test seam: the printers the setup lists, the default among them and their
// paper and state, in place of the system's (without a state function the
// seam's printers have no paper of their own and are not paused); empty
// functions restore the system's.
void SetSetupPrinters(std::function<std::vector<std::string>()> printers,
                      std::function<std::string()> defaultPrinter,
                      std::function<SystemPrinterState(const std::string&)> state = {});

}  // namespace platform
