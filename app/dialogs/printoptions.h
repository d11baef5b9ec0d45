// The print option dialogs of the three printable chart kinds: which sections of
// the report to print, and black and white or colour. OK stores the choices in
// the section flags and ColorPrint of the settings (saved with all settings
// later); Cancel changes nothing. Flags the dialog offers no box for keep their
// value.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/settings.h"
#include "platform/ui/dialog.h"

namespace app {

constexpr int PrintNameField1 = 100;
constexpr int PrintNameField2 = 101;
constexpr int PrintBlackWhiteRadio = 201;
constexpr int PrintColorRadio = 202;

// Which flags (from flag 1) each dialog offers a check box for.
inline constexpr std::array<bool, 4> TransitOffer = {false, true, true, true};
inline constexpr std::array<bool, 6> SynastryOffer = {false, true, true, true, false, false};
inline constexpr std::array<bool, 14> NatalOffer = {false, true, true, true, true, false, true,
                                                    true,  true, true, true, true, false, true};

class PrintOptionsDialog : public platform::Dialog {
 public:
  // The box of flag i has the id firstBox + i; flags is the settings' array
  // (indexed from 1) that OK writes.
  PrintOptionsDialog(platform::Window* parent, std::string resource, model::PrintOptions& flags,
                     std::span<const bool> offer, int firstBox, std::vector<std::string> names);

  void SetupWindow() override;
  bool CanClose() override;

  // The control id of flag i's check box, 0 when the dialog has none.
  int BoxOf(int flag) const;

 private:
  model::PrintOptions& flags_;
  std::span<const bool> offer_;
  int firstBox_;
  std::vector<std::string> names_;  // for the fields 100 and 101, windows-1252
};

class TransitPrintDialog : public PrintOptionsDialog {
 public:
  TransitPrintDialog(platform::Window* parent, std::string_view name1, std::string_view name2);
};

class SynastryPrintDialog : public PrintOptionsDialog {
 public:
  SynastryPrintDialog(platform::Window* parent, std::string_view name1, std::string_view name2);
};

class NatalPrintDialog : public PrintOptionsDialog {
 public:
  NatalPrintDialog(platform::Window* parent, std::string_view name1);
};

// Each runs its dialog modally and returns its result: 1 for OK (print), any
// other value for cancelled. The names are the chart's persons (windows-1252);
// a transit chart's second is "Transit".
int RunTransitPrintDialog(platform::Window* owner, std::string_view name1, std::string_view name2);
int RunSynastryPrintDialog(platform::Window* owner, std::string_view name1, std::string_view name2);
int RunNatalPrintDialog(platform::Window* owner, std::string_view name1);

}  // namespace app
