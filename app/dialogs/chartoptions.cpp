/*
 * Pairs each edit field of the dialog with a member of model::Settings through tables of member
 * pointers, so that the same index leads to the field, its id, its hint and its setting. The
 * constructor creates the fields, SetupWindow fills them from the settings, and CanClose first
 * checks them all and only then writes them back. The typed arrays serve the loading and storing,
 * while fields_ holds the same pointers in one sequence for the check.
 */
#include "app/dialogs/chartoptions.h"

#include <cstddef>

#include "app/dialogs/settingsdialog.h"
#include "app/main/verozapp.h"
#include "model/settings.h"
#include "platform/base/messagebox.h"
#include "platform/ui/application.h"
#include "platform/ui/help.h"
#include "platform/ui/kitfields.h"

namespace app {

namespace {

using model::ChartGeometry;
using model::SettingsRecord;

// The order must match PenWidthHints and the field ids 130 to 135: index 2 is MainAspect, field
// 132, hint 1040.
std::int32_t SettingsRecord::*const PenWidthSettings[6] = {
    &SettingsRecord::ThickCircle, &SettingsRecord::ThinCircle, &SettingsRecord::MainAspect,
    &SettingsRecord::HelpAspect,  &SettingsRecord::ThickACMC,  &SettingsRecord::ThickHouse,
};
constexpr std::uint16_t PenWidthHints[6] = {1038, 1039, 1040, 1041, 1042, 1043};

// Entry j 1..11 of ChartGeometry; hint 1062 + j.
std::int32_t ChartGeometry::*const GeometrySettings[12] = {
    nullptr,
    &ChartGeometry::CenterX,
    &ChartGeometry::CenterY,
    &ChartGeometry::CircleChart,
    &ChartGeometry::CircleTransit,
    &ChartGeometry::CircleCusp,
    &ChartGeometry::CircleOutSide,
    &ChartGeometry::CircleScale1,
    &ChartGeometry::CircleScale2,
    &ChartGeometry::CircleScale3,
    &ChartGeometry::CirclePlanet,
    &ChartGeometry::CircleAspect,
};
constexpr std::uint16_t FirstGeometryHint = 1062;

// Each setting is a pair indexed by device. Even places are X offsets and odd ones Y offsets,
// which the constructor relies on when it takes k and k + 1 as one row.
std::array<double, 2> SettingsRecord::*const OffsetSettings[10] = {
    &SettingsRecord::PlanetXOfs,    &SettingsRecord::PlanetYOfs,  &SettingsRecord::SignXOfs,
    &SettingsRecord::SignYOfs,      &SettingsRecord::AspXOfs,     &SettingsRecord::AspYOfs,
    &SettingsRecord::ElementXOfs,   &SettingsRecord::ElementYOfs, &SettingsRecord::ElePlanetXOfs,
    &SettingsRecord::ElePlanetYOfs,
};
// The planets in the element table share the hints of the planets in the chart.
constexpr std::uint16_t OffsetHints[10] = {1059, 1060, 1061, 1062, 1104,
                                           1105, 1149, 1150, 1059, 1060};

// The fields' own number format, whatever the user's regional settings.
constexpr platform::FloatFormat OffsetFormat{'\0', '.', '\''};

std::size_t At(int i) { return static_cast<std::size_t>(i); }

// Text that GetValue cannot read counts as out of range; both bounds themselves are allowed.
bool InRange(HintIntegerEdit* f) {
  std::int32_t v = 0;
  return f->GetValue(v) && f->Low <= v && v <= f->High;
}

bool InRange(HintFloatEdit* f) {
  double v = 0;
  return f->GetValue(v) && f->Low <= v && v <= f->High;
}

}  // namespace

ChartOptionsDialog::ChartOptionsDialog(platform::Window* parent) : Dialog(parent, "ChartPar") {
  // Counting starts at 1 because entry 0 of GeometrySettings is null. The two devices alternate,
  // so the ids run 151, 171, 152, 172 and so on; both fields of a radius share one hint, 1065 for
  // j = 3.
  for (int j = 1; j <= 11; ++j) {
    for (int device : {model::DevicePrinter, model::DeviceScreen}) {
      auto* f = new HintIntegerEdit(this, GeometryFieldId(device, j), GeometryLow, GeometryHigh,
                                    static_cast<std::uint16_t>(FirstGeometryHint + j));
      GeometryFields[At(device)][At(j)] = f;
      fields_.emplace_back(f);
    }
  }
  for (int i = 0; i < 6; ++i) {
    PenWidths[At(i)] = new HintIntegerEdit(this, FirstPenWidthField + i, PenWidthLow, PenWidthHigh,
                                           PenWidthHints[i]);
    fields_.emplace_back(PenWidths[At(i)]);
  }
  // Rows of an X and a Y offset: printer X, printer Y, then screen X, screen Y.
  for (int k = 0; k < 10; k += 2) {
    for (int device : {model::DevicePrinter, model::DeviceScreen}) {
      // For k = 6 and 8 the screen is skipped, so its places 6 to 9 stay null and users of
      // OffsetFields must test for that. The row k = 4 still has both devices: fields 195 and 196,
      // then 205 and 206.
      if (device == model::DeviceScreen && k >= ScreenOffsetCount) continue;
      for (int xy : {k, k + 1}) {
        auto* f = new HintFloatEdit(this, OffsetFieldId(device, xy), OffsetLow, OffsetHigh,
                                    OffsetHints[xy]);
        OffsetFields[At(device)][At(xy)] = f;
        fields_.emplace_back(f);
      }
    }
  }
  BindCommand(platform::IDHELP, &ChartOptionsDialog::OnHelp);
}

void ChartOptionsDialog::SetupWindow() {
  Dialog::SetupWindow();
  const SettingsRecord& s = model::Settings;
  for (int i = 0; i < 6; ++i) PenWidths[At(i)]->SetValue(s.*PenWidthSettings[i]);
  for (int device : {model::DevicePrinter, model::DeviceScreen}) {
    for (int j = 1; j <= 11; ++j)
      GeometryFields[At(device)][At(j)]->SetValue(s.Geometry[At(device)].*GeometrySettings[j]);
    for (int k = 0; k < 10; ++k) {
      if (HintFloatEdit* f = OffsetFields[At(device)][At(k)]) {
        // The format goes in ahead of the value, so that the number is not first handled under
        // another format.
        f->SetFormat(OffsetFormat);
        f->SetValue((s.*OffsetSettings[k])[At(device)]);
      }
    }
  }
  // Leaving with Cancel or asking for help works while a field holds a bad value.
  platform::KeepFocusOnClick(GetDlgItem(platform::IDCANCEL));
  platform::KeepFocusOnClick(GetDlgItem(platform::IDHELP));
  // The first pen width gets the focus although the radius fields were created earlier.
  PenWidths[0]->SetFocus();
}

// Works in two passes so that storing is all or nothing: a bad value in the last field must not
// leave the earlier ones already written to the settings.
bool ChartOptionsDialog::CanClose() {
  for (const auto& field : fields_) {
    // The generic lambda lets the variant's actual type choose the integer or the float InRange.
    const bool good = std::visit([](auto* f) { return InRange(f); }, field);
    if (!good) {
      std::visit([](auto* f) { f->SetFocus(); }, field);
      return false;
    }
  }
  // The results of GetValue can be ignored from here on, since the pass above has just read every
  // one of these fields successfully. The values go straight into the live settings, before the
  // base class is asked.
  SettingsRecord& s = model::Settings;
  for (int i = 0; i < 6; ++i) PenWidths[At(i)]->GetValue(s.*PenWidthSettings[i]);
  for (int device : {model::DevicePrinter, model::DeviceScreen}) {
    for (int j = 1; j <= 11; ++j)
      GeometryFields[At(device)][At(j)]->GetValue(s.Geometry[At(device)].*GeometrySettings[j]);
    for (int k = 0; k < 10; ++k) {
      if (HintFloatEdit* f = OffsetFields[At(device)][At(k)])
        f->GetValue((s.*OffsetSettings[k])[At(device)]);
    }
  }
  return Dialog::CanClose();
}

void ChartOptionsDialog::OnHelp(platform::Message&) {
  platform::WinHelp(this, HelpFileName, platform::HELP_CONTEXT, ChartOptionsHelpContext);
}

int RunChartOptions(platform::Window* parent) {
  // Cancel undoes nothing but what this dialog did: not the settings changed
  // since the last save, as a reload of the profile would.
  ChartOptionsDialog dialog(parent);
  return RunSettingsDialog(dialog);
}

}  // namespace app
