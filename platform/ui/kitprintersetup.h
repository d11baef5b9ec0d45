// The kit's printer setup dialog: a printer of the system or a PDF file, the paper
// and the orientation. OK writes the WIN.INI entry "windows"/"device"
// ("device,driver,port"; a PDF file is "PDF file,PDF,<path>") and the paper and
// orientation (WritePageSetup of printerdc.h).
#pragma once

#include <string>

#include "platform/ui/printerdc.h"

namespace platform {

class Window;

// True when the user confirmed and the entries were written.
bool DLGPRINTERSETUP(Window* owner);

// The device entry of the system printer name, or of a PDF file at path.
std::string PrinterDeviceEntry(const std::string& printer);
std::string PdfDeviceEntry(const std::string& path);

}  // namespace platform
