#include "app/dialogs/printoptions.h"

#include <cstddef>
#include <utility>

#include "platform/ui/application.h"

namespace app {

namespace {

// The name fields are statics of 80 characters.
constexpr int NameLength = 80;

int Run(PrintOptionsDialog& dialog) { return platform::ExecModal(dialog); }

}  // namespace

PrintOptionsDialog::PrintOptionsDialog(platform::Window* parent, std::string resource,
                                       model::PrintOptions& flags, std::span<const bool> offer,
                                       int firstBox, std::vector<std::string> names)
    : Dialog(parent, std::move(resource)),
      flags_(flags),
      offer_(offer),
      firstBox_(firstBox),
      names_(std::move(names)) {
  for (std::size_t i = 0; i < names_.size(); ++i)
    new platform::Control(this, PrintNameField1 + static_cast<int>(i), NameLength);
  for (int flag = 1; flag <= static_cast<int>(offer_.size()); ++flag) {
    if (BoxOf(flag) != 0) new platform::Control(this, BoxOf(flag));
  }
  new platform::Control(this, PrintBlackWhiteRadio);
  new platform::Control(this, PrintColorRadio);
}

int PrintOptionsDialog::BoxOf(int flag) const {
  if (flag < 1 || flag > static_cast<int>(offer_.size())) return 0;
  return offer_[static_cast<std::size_t>(flag - 1)] ? firstBox_ + flag : 0;
}

void PrintOptionsDialog::SetupWindow() {
  Dialog::SetupWindow();
  for (std::size_t i = 0; i < names_.size(); ++i)
    SetDlgItemText(PrintNameField1 + static_cast<int>(i), names_[i].substr(0, NameLength - 1));
  for (int flag = 1; flag <= static_cast<int>(offer_.size()); ++flag) {
    if (const int box = BoxOf(flag); box != 0)
      CheckDlgButton(box, flags_[static_cast<std::size_t>(flag)] ? 1 : 0);
  }
  CheckRadioButton(PrintBlackWhiteRadio, PrintColorRadio,
                   model::Settings.ColorPrint ? PrintColorRadio : PrintBlackWhiteRadio);
}

bool PrintOptionsDialog::CanClose() {
  for (int flag = 1; flag <= static_cast<int>(offer_.size()); ++flag) {
    if (const int box = BoxOf(flag); box != 0)
      flags_[static_cast<std::size_t>(flag)] = IsDlgButtonChecked(box) != 0;
  }
  model::Settings.ColorPrint = IsDlgButtonChecked(PrintColorRadio) != 0;
  return Dialog::CanClose();
}

TransitPrintDialog::TransitPrintDialog(platform::Window* parent, std::string_view name1,
                                       std::string_view name2)
    : PrintOptionsDialog(parent, "PrnTransit", model::Settings.PrnTransit, TransitOffer, 101,
                         {std::string(name1), std::string(name2)}) {}

SynastryPrintDialog::SynastryPrintDialog(platform::Window* parent, std::string_view name1,
                                         std::string_view name2)
    : PrintOptionsDialog(parent, "PrnSyna", model::Settings.PrnSynastry, SynastryOffer, 101,
                         {std::string(name1), std::string(name2)}) {}

NatalPrintDialog::NatalPrintDialog(platform::Window* parent, std::string_view name1)
    : PrintOptionsDialog(parent, "PrnRadix", model::Settings.PrnRadix, NatalOffer, 100,
                         {std::string(name1)}) {}

int RunTransitPrintDialog(platform::Window* owner, std::string_view name1, std::string_view name2) {
  TransitPrintDialog dialog(owner, name1, name2);
  return Run(dialog);
}

int RunSynastryPrintDialog(platform::Window* owner, std::string_view name1,
                           std::string_view name2) {
  SynastryPrintDialog dialog(owner, name1, name2);
  return Run(dialog);
}

int RunNatalPrintDialog(platform::Window* owner, std::string_view name1) {
  NatalPrintDialog dialog(owner, name1);
  return Run(dialog);
}

}  // namespace app
