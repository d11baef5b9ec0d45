/*
 * Builds a floating palette of toggle buttons and keeps the aspect switches in step with it.
 * SetupWindow loads the pictures, adds the buttons and presses them from Settings.AspectSwitches.
 * From then on the buttons lead: a mouse release copies their state back into the settings and
 * posts a redraw request. CellAt turns a mouse position into a cell number, which selects the hint
 * to show.
 */
#include "app/charts/aspecttool.h"

#include "app/charts/popups.h"
#include "app/main/verozapp.h"
#include "app/main/windowplacement.h"
#include "model/aspects.h"
#include "model/settings.h"
#include "platform/ui/application.h"
#include "platform/ui/resources.h"

namespace app {

using platform::Message;

namespace {

constexpr unsigned TextAspects = 440;
constexpr int TitleSize = 50;  // room for 49 characters
// The picture ids are the base plus the button id, so button 441 uses bitmaps 1441 (released) and
// 5441 (pressed).
constexpr int UpBitmapBase = 1000;
constexpr int DownBitmapBase = 5000;
// A set-state for an id without a button, sent once after the buttons.
constexpr int NoButtonId = 898;
constexpr std::uint32_t LightGray = 0x00C0C0C0;

std::string CaptionText() {
  char text[TitleSize] = {};
  platform::LoadString(TextAspects, text, TitleSize);
  return text;
}

}  // namespace

AspectToolbox::AspectToolbox(platform::Window* parent)
    : ToolboxWindow(parent, CaptionText(), AspectPaletteColumns, AspectPaletteRows) {
  LayoutValue = 1;
  Attr.style = AspectToolboxStyle;
  Attr.noActivate = true;
  // Default place, two thirds across and one third down: 682, 256 on a 1024 x 768 screen.
  // RestoreWindowPos runs later, in SetupWindow.
  Attr.x = static_cast<int>(static_cast<std::int32_t>(ScreenWidth) * 2 / 3);
  Attr.y = static_cast<int>(static_cast<std::int32_t>(ScreenHeight) / 3);
  Attr.w = 2 * LayoutValue + 41;
  Attr.h = 2 * LayoutValue + 39;
  Bind(platform::WM_MOUSEMOVE, &AspectToolbox::OnMouseMove);
  Bind(platform::WM_LBUTTONUP, &AspectToolbox::OnLeftButtonUp);
  Bind(platform::WM_LBUTTONDBLCLK, &AspectToolbox::OnDoubleClick);
}

AspectToolbox::~AspectToolbox() {
  for (platform::Bitmap& b : UpBitmaps) platform::DeleteObject(b);
  for (platform::Bitmap& b : DownBitmaps) platform::DeleteObject(b);
  if (OpenPopups.AspectToolbox.Get() == this) OpenPopups.AspectToolbox = nullptr;
}

void AspectToolbox::GetWindowClass(platform::WindowClass& wc) {
  Window::GetWindowClass(wc);
  wc.background = LightGray;
  // Windows reports a second quick press as WM_LBUTTONDBLCLK only to classes with this style;
  // OnDoubleClick relies on it.
  wc.style |= platform::CS_DBLCLKS;
}

void AspectToolbox::SetupWindow() {
  ToolboxWindow::SetupWindow();
  RestoreWindowPos(*this, "AspectWin");
  for (int k = 1; k <= AspectButtonCount; ++k) {
    const int id = AspectButtonBase + k;
    const auto i = static_cast<std::size_t>(k);
    // The twelfth button has no pictures: LoadBitmap gives null handles.
    UpBitmaps[i] = platform::LoadBitmap(UpBitmapBase + id);
    DownBitmaps[i] = platform::LoadBitmap(DownBitmapBase + id);
    ToolboxButton button;
    button.id = static_cast<std::int16_t>(id);
    button.upBitmap = UpBitmaps[i];
    button.downBitmap = DownBitmaps[i];
    AddButton(button);
  }
  // The buttons must already have been added, since their states are set by id.
  for (int r = 1; r <= model::AspectCount; ++r)
    SetButtonState(AspectButtonBase + r,
                   model::Settings.AspectSwitches[static_cast<std::size_t>(r)] ? 1 : 0);
  SetButtonState(NoButtonId, 0);
}

// Cell sizes are whole pixels: in a 44 x 40 client area they are 14 x 10, so point (30, 25) gives
// column 2, row 2 and cell 9, while x = 43 gives column 3 and so 0.
int AspectToolbox::CellAt(platform::LPARAM point) const {
  const platform::RECT client = GetClientRect();
  const int cellWidth = client.right / AspectPaletteColumns;
  const int cellHeight = client.bottom / AspectPaletteRows;
  if (cellWidth == 0 || cellHeight == 0) return 0;
  const int column = platform::LOWORD(point) / cellWidth;
  const int row = platform::HIWORD(point) / cellHeight;
  if (column >= AspectPaletteColumns || row >= AspectPaletteRows) return 0;
  return column + 1 + AspectPaletteColumns * row;
}

void AspectToolbox::OnMouseMove(Message& m) {
  const int cell = CellAt(m.lParam);
  if (cell == 0) return;
  platform::Window* main =
      platform::Application() != nullptr ? platform::Application()->MainWindow : nullptr;
  if (main == nullptr) main = Parent();
  platform::PostMessage(main, MsgShowHint, static_cast<platform::WPARAM>(AspectButtonBase + cell),
                        0);
}

void AspectToolbox::OnLeftButtonUp(Message&) {
  // The kit toggled the button on the press; all eleven are read wherever the
  // release happened.
  for (int r = 1; r <= model::AspectCount; ++r)
    model::Settings.AspectSwitches[static_cast<std::size_t>(r)] =
        IsButtonDown(AspectButtonBase + r) != 0;
  // The switches are written before the message is posted, so its handler finds the new values.
  platform::PostMessage(Parent(), MsgAspectsChanged, 0, 0);
}

// The second press of a double click toggles nothing.
void AspectToolbox::OnDoubleClick(Message&) {}

}  // namespace app
