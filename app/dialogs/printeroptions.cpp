#include "app/dialogs/printeroptions.h"

#include <utility>

#include "app/dialogs/settingsdialog.h"
#include "app/main/verozapp.h"
#include "model/settings.h"
#include "platform/base/messagebox.h"
#include "platform/ui/application.h"
#include "platform/ui/commondialogs.h"
#include "platform/ui/help.h"
#include "platform/ui/kitfields.h"
#include "platform/ui/kitprintersetup.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/resources.h"

namespace app {

namespace {

using model::SettingsRecord;

constexpr unsigned TextBadNumber = 1201;
constexpr unsigned TextNoWidth = 1202;
constexpr unsigned TextNoHeight = 1203;
constexpr unsigned FirstFieldName = 1204;  // + PrinterField

struct FieldSpec {
  int id;
  double low, high;
  const char* lowText;
  const char* highText;
  std::uint16_t hint;
  double SettingsRecord::*setting;
};

// In the order of PrinterField.
const FieldSpec Specs[PrinterFieldCount] = {
    {101, 0.4, 1.5, "0.4", "1.5", 1032, &SettingsRecord::XFactor},
    {102, 0.4, 1.5, "0.4", "1.5", 1033, &SettingsRecord::YFactor},
    {103, 0.0, 5.5, "0", "5.5", 1034, &SettingsRecord::LMargin},
    {104, 0.0, 5.5, "0", "5.5", 1035, &SettingsRecord::RMargin},
    {105, 0.0, 5.5, "0", "5.5", 1036, &SettingsRecord::TMargin},
    {106, 0.0, 5.5, "0", "5.5", 1037, &SettingsRecord::BMargin},
    {107, 0.0, 4.5, "0", "4.5", 1101, &SettingsRecord::Head},
    {108, 0.0, 4.5, "0", "4.5", 1102, &SettingsRecord::Foot},
};
// The fields as the dialog shows them, top to bottom.
constexpr PrinterField TabOrder[PrinterFieldCount] = {FieldXFactor, FieldYFactor, FieldHead,
                                                      FieldFoot,    FieldLMargin, FieldRMargin,
                                                      FieldTMargin, FieldBMargin};

// The font and colour of each button, head to table.
struct FontSpec {
  platform::LOGFONT SettingsRecord::*font;
  platform::COLORREF SettingsRecord::*color;
};
const FontSpec Fonts[PrinterFonts] = {
    {&SettingsRecord::HeadFont, &SettingsRecord::ColHead},
    {&SettingsRecord::TitleFont, &SettingsRecord::ColTitle},
    {&SettingsRecord::TextFont, &SettingsRecord::ColText},
    {&SettingsRecord::ElementFont, &SettingsRecord::ColAspect},
    {&SettingsRecord::TableFont, &SettingsRecord::ColTable},
};

// The fields' own number format, whatever the user's regional settings.
constexpr platform::FloatFormat NumberFormat{'\0', '.', '\''};

// Centimetres of the papers of the printer setup, portrait.
struct Paper {
  const char* name;
  double width, height;
};
constexpr Paper Papers[] = {
    {"A4", 21.0, 29.7}, {"A5", 14.8, 21.0}, {"Letter", 21.59, 27.94}, {"Legal", 21.59, 35.56}};

std::size_t At(int i) { return static_cast<std::size_t>(i); }

// The text with each "%s" replaced by the next piece.
std::string Fill(std::string text, std::initializer_list<std::string> pieces) {
  std::size_t from = 0;
  for (const std::string& p : pieces) {
    const std::size_t at = text.find("%s", from);
    if (at == std::string::npos) break;
    text.replace(at, 2, p);
    from = at + p.size();
  }
  return text;
}

}  // namespace

PageSizeCm PageSizeOf(platform::DeviceContext* dc) {
  if (dc != nullptr) {
    const double ppiX = dc->GetDeviceCaps(platform::LOGPIXELSX);
    const double ppiY = dc->GetDeviceCaps(platform::LOGPIXELSY);
    if (ppiX > 0 && ppiY > 0)
      return {dc->GetDeviceCaps(platform::HORZRES) / ppiX * CentimetresPerInch,
              dc->GetDeviceCaps(platform::VERTRES) / ppiY * CentimetresPerInch};
  }
  const platform::PageSetup setup = platform::ReadPageSetup();
  PageSizeCm page{Papers[0].width, Papers[0].height};
  for (const Paper& p : Papers)
    if (setup.paper == p.name) page = {p.width, p.height};
  if (setup.landscape) std::swap(page.Width, page.Height);
  return page;
}

bool PickPrinterFont(platform::Dialog* dialog, platform::DeviceContext* dc,
                     platform::COLORREF& color, platform::LOGFONT& font) {
  platform::LOGFONT chosen = font;
  platform::CHOOSEFONT cf;
  cf.owner = dialog;
  cf.dc = dc;
  cf.lf = &chosen;
  cf.flags = PrinterFontFlags;
  cf.rgbColors = color;
  if (!platform::ChooseFont(cf)) return false;
  font = chosen;
  color = cf.rgbColors;
  return true;
}

PrinterOptionsDialog::PrinterOptionsDialog(platform::Window* parent) : Dialog(parent, "DruckPar") {
  for (int k = 0; k < PrinterFieldCount; ++k) {
    const FieldSpec& s = Specs[k];
    Fields[At(k)] = new HintFloatEdit(this, s.id, s.low, s.high, s.hint);
  }
  for (int k = 0; k < PrinterFonts; ++k)
    BindCommand(FirstFontButton + k, [this, k](platform::Message&) { OnFont(k); });
  BindCommand(PrinterSetupButton, &PrinterOptionsDialog::OnSetup);
  BindCommand(platform::IDHELP, &PrinterOptionsDialog::OnHelp);
}

void PrinterOptionsDialog::OpenPrinter() {
  printerDc_.reset();
  PrinterOk = ReadPrinterDevice(entry_);
  if (PrinterOk) printerDc_ = platform::CreateDC(entry_.Driver, entry_.Device, entry_.Port);
  PrinterOk = printerDc_ != nullptr;
}

void PrinterOptionsDialog::SetupWindow() {
  Dialog::SetupWindow();
  // Without a printer the dialog still opens: its Set-Up offers the PDF file,
  // and the fonts are chosen at the printer fonts' reference resolution.
  OpenPrinter();
  const SettingsRecord& s = model::Settings;
  for (int k = 0; k < PrinterFieldCount; ++k) {
    Fields[At(k)]->SetFormat(NumberFormat);
    Fields[At(k)]->SetValue(s.*Specs[k].setting);
  }
  ShowFaceNames();
  // Buttons that must work while a field holds a bad value: the click leaves
  // the focus (and the typed number) in the field.
  for (int id : {platform::IDCANCEL, platform::IDHELP, PrinterSetupButton})
    platform::KeepFocusOnClick(GetDlgItem(id));
  for (int k = 0; k < PrinterFonts; ++k)
    platform::KeepFocusOnClick(GetDlgItem(FirstFontButton + k));
  Fields[FieldXFactor]->SetFocus();
}

void PrinterOptionsDialog::ShowFaceNames() {
  for (int k = 0; k < PrinterFonts; ++k) {
    const platform::LOGFONT& lf = model::Settings.*Fonts[k].font;
    SetDlgItemText(FirstFaceName + k, lf.lfHeight != 0 ? platform::FaceName(lf) : "???");
  }
}

// The choice goes into the settings at once (Cancel restores them); the numbers
// in the fields stay as typed.
void PrinterOptionsDialog::OnFont(int k) {
  SettingsRecord& s = model::Settings;
  if (PickPrinterFont(this, printerDc_.get(), s.*Fonts[k].color, s.*Fonts[k].font)) ShowFaceNames();
}

// The printer chosen in the setup is the one the page is measured on from now.
void PrinterOptionsDialog::OnSetup(platform::Message&) {
  if (platform::DLGPRINTERSETUP(this)) OpenPrinter();
}

void PrinterOptionsDialog::OnHelp(platform::Message&) {
  platform::WinHelp(this, HelpFileName, platform::HELP_CONTEXT, PrinterOptionsHelpContext);
}

bool PrinterOptionsDialog::Refuse(PrinterField field, const std::string& text) {
  platform::MessageBox(this, text, GetWindowText(), platform::MB_OK | platform::MB_ICONSTOP);
  Fields[At(field)]->SetFocus();
  return false;
}

bool PrinterOptionsDialog::CanClose() {
  std::array<double, PrinterFieldCount> v{};
  for (PrinterField k : TabOrder) {
    const FieldSpec& s = Specs[k];
    double value = 0;
    if (!Fields[At(k)]->GetValue(value) || value < s.low || value > s.high)
      return Refuse(k, Fill(platform::LoadString(TextBadNumber),
                            {s.lowText, s.highText, platform::LoadString(FirstFieldName + k)}));
    v[At(k)] = value;
  }
  // The reports refuse a page whose text area is smaller than this: so does OK.
  const PageSizeCm page = PageSizeOf(printerDc_.get());
  auto name = [](PrinterField k) { return platform::LoadString(FirstFieldName + k); };
  if (page.Width * v[FieldXFactor] - v[FieldLMargin] - v[FieldRMargin] < MinimumTextWidthCm) {
    const PrinterField wider = v[FieldLMargin] >= v[FieldRMargin] ? FieldLMargin : FieldRMargin;
    return Refuse(wider, Fill(platform::LoadString(TextNoWidth), {name(wider)}));
  }
  if (page.Height * v[FieldYFactor] - v[FieldTMargin] - v[FieldBMargin] < MinimumTextHeightCm) {
    const PrinterField higher = v[FieldTMargin] >= v[FieldBMargin] ? FieldTMargin : FieldBMargin;
    return Refuse(higher, Fill(platform::LoadString(TextNoHeight), {name(higher)}));
  }
  SettingsRecord& s = model::Settings;
  for (int k = 0; k < PrinterFieldCount; ++k) s.*Specs[k].setting = v[At(k)];
  return Dialog::CanClose();
}

int RunPrinterOptions(platform::Window* parent) {
  // Cancel undoes what this dialog did, font choices included: not the
  // settings changed since the last save, as a reload of the profile would.
  PrinterOptionsDialog dialog(parent);
  return RunSettingsDialog(dialog);
}

}  // namespace app
