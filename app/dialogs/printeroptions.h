// The printer options dialog: the page factors, the four margins and the head
// and foot lines in centimetres, the five printout fonts with their colours, and
// the printer setup. OK keeps the values only when each is within its range and
// the margins leave the reports room on the page.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "app/dialogs/kitcontrols.h"
#include "app/reports/reportframe.h"
#include "platform/ui/dialog.h"
#include "platform/ui/printerdc.h"

namespace app {

constexpr int PrinterOptionsHelpContext = 108;
constexpr int PrinterSetupButton = 17;
constexpr int FirstFontButton = 110;  // 110..114: head, title, text, element, table
constexpr int FirstFaceName = 120;    // 120..124: the face names of the buttons' fonts
constexpr int PrinterFonts = 5;
// The flags of the font choice: printer fonts, from the font given, with effects
// (the colour), ANSI fonts only, existing fonts only.
constexpr std::uint32_t PrinterFontFlags = 0x00010542;

// The eight number fields in the order of the dialog's fields.
enum PrinterField {
  FieldXFactor,
  FieldYFactor,
  FieldLMargin,
  FieldRMargin,
  FieldTMargin,
  FieldBMargin,
  FieldHead,
  FieldFoot,
  PrinterFieldCount
};

// The page the reports print on, in centimetres (before the page factors).
struct PageSizeCm {
  double Width = 0;
  double Height = 0;
};
// The page of the device, or, without one, of the paper the printer setup chose.
PageSizeCm PageSizeOf(platform::DeviceContext* dc);

class PrinterOptionsDialog : public platform::Dialog {
 public:
  explicit PrinterOptionsDialog(platform::Window* parent);
  void SetupWindow() override;
  // Every field within its range and the text area of the page at least as
  // large as the reports need; else the user is told which field to change, it
  // gets the focus and nothing is stored.
  bool CanClose() override;

  // True when the printer entry was complete and a device could be made for it.
  bool PrinterOk = false;
  std::array<HintFloatEdit*, PrinterFieldCount> Fields{};

 private:
  void ShowFaceNames();
  void OnFont(int k);
  void OnSetup(platform::Message& m);
  void OnHelp(platform::Message& m);
  bool Refuse(PrinterField field, const std::string& text);
  void OpenPrinter();

  PrinterEntry entry_;
  std::unique_ptr<platform::PrinterDC> printerDc_;
};

// The font choice of one button: the common font dialog on the printer fonts at
// their reference resolution, opening with the font and colour given; true and
// both changed when the user confirms.
bool PickPrinterFont(platform::Dialog* dialog, platform::DeviceContext* dc,
                     platform::COLORREF& color, platform::LOGFONT& font);

// Runs the dialog modally. OK saves all settings; any other end restores the
// settings as they were when the dialog opened, font choices included (the
// profile is not touched). Returns the dialog's result, -1 when it cannot be shown.
int RunPrinterOptions(platform::Window* parent);

}  // namespace app
