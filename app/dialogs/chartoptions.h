// The chart options dialog: the circle radii of the chart wheel for printer and
// screen, the six pen widths and the glyph offsets. Each field shows its hint in
// the hint line while it has the focus and keeps the focus while it holds a
// value outside its range.
#pragma once

#include <array>
#include <variant>
#include <vector>

#include "app/dialogs/kitcontrols.h"
#include "platform/ui/dialog.h"

namespace app {

constexpr int ChartOptionsHelpContext = 126;

constexpr int FirstPenWidthField = 130;  // 130..135, ThickCircle .. ThickHouse
constexpr std::int32_t PenWidthLow = 1;
constexpr std::int32_t PenWidthHigh = 200;
// Geometry entry j 1..11 of device 0 (printer) or 1 (screen): 151..161, 171..181.
constexpr int GeometryFieldId(int device, int j) { return 150 + 20 * device + j; }
constexpr std::int32_t GeometryLow = 0;
constexpr std::int32_t GeometryHigh = 20000;
// Offset k 0..9 (PlanetXOfs .. ElePlanetYOfs): printer 191..200, screen 201..206
// for the first six; the last four have no screen field.
constexpr int OffsetFieldId(int device, int k) { return (device == 0 ? 191 : 201) + k; }
constexpr int ScreenOffsetCount = 6;
constexpr double OffsetLow = -9.99;
constexpr double OffsetHigh = 9.99;

class ChartOptionsDialog : public platform::Dialog {
 public:
  explicit ChartOptionsDialog(platform::Window* parent);
  void SetupWindow() override;
  // Every field must hold a value within its range: the first that does not gets
  // the focus (and so shows its hint), and nothing is stored. Else every field
  // goes into its setting.
  bool CanClose() override;

  std::array<HintIntegerEdit*, 6> PenWidths{};
  std::array<std::array<HintIntegerEdit*, 12>, 2> GeometryFields{};  // [device][1..11]
  std::array<std::array<HintFloatEdit*, 10>, 2> OffsetFields{};      // screen 6..9 null

 private:
  void OnHelp(platform::Message& m);
  // The fields in the order of the template.
  std::vector<std::variant<HintIntegerEdit*, HintFloatEdit*>> fields_;
};

// Runs the dialog modally. OK saves all settings; any other end restores the
// settings as they were when the dialog opened (the profile is not touched).
// Returns the dialog's result (1 OK, 2 Cancel), -1 when it cannot be shown.
int RunChartOptions(platform::Window* parent);

}  // namespace app
