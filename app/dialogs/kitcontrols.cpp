/*
 * Wraps the kit's palette, gauge and entry fields in typed methods that turn into kit messages or
 * kit calls. The hint number fields add two steps: gaining the focus shows the hint, and losing it
 * runs a range test that either clears the hint or takes the focus back. InitKitControls connects
 * the model's resource text function to the string table and to windows; ShowDialogHint writes
 * through that function, so the hooks must be set first.
 */
#include "app/dialogs/kitcontrols.h"

#include <functional>

#include "model/conversions.h"
#include "platform/ui/kitcalendar.h"
#include "platform/ui/resources.h"
#include "platform/ui/system.h"

namespace app {

using platform::Message;

// --- ToolboxWindow

ToolboxWindow::ToolboxWindow(platform::Window* parent, const std::string& title,
                             std::int16_t columns, std::int16_t rows)
    : Window(parent, title), Columns(columns), Rows(rows) {
  Attr.style |= ToolboxStyle;
  Attr.w = 30;
  Attr.h = 30;
}

QWidget* ToolboxWindow::MakeWidget(QWidget* parentWidget) {
  return new platform::ToolPalette(Columns, Rows, parentWidget, Qt::Tool);
}

void ToolboxWindow::AddButton(const ToolboxButton& button) {
  // The button travels as an address in LPARAM; SendMessage is synchronous, so the caller's object
  // is alive while the message is handled.
  platform::SendMessage(this, platform::KIT_TOOLBOX_ADD, 0,
                        reinterpret_cast<platform::LPARAM>(&button));
}

std::int16_t ToolboxWindow::IsButtonDown(int id) {
  return static_cast<std::int16_t>(platform::SendMessage(this, platform::KIT_TOOLBOX_ISDOWN,
                                                         static_cast<platform::WPARAM>(id), 0));
}

void ToolboxWindow::SetButtonState(int id, std::int32_t state) {
  platform::SendMessage(this, platform::KIT_TOOLBOX_SETSTATE, static_cast<platform::WPARAM>(id),
                        state);
}

// --- ProgressBar

void ProgressBar::SetRange(std::uint16_t low, std::uint16_t high) {
  // Both limits share one 32-bit value, low in the lower word and high in the upper: 0 and 100
  // give 100 * 65536 = 6553600.
  platform::SendMessage(this, platform::KIT_PROGRESS_SETRANGE, 0, platform::MAKELONG(low, high));
}

void ProgressBar::SetPosition(std::uint16_t position) {
  platform::SendMessage(this, platform::KIT_PROGRESS_SETPOS, position, 0);
}

// --- Number fields

bool IntegerEdit::GetValue(std::int32_t& value) {
  // The kit writes a long, which can be wider than 32 bits, so it goes through a local; on failure
  // value keeps what it had.
  long v = 0;
  if (!platform::INTGETVALUE(this, &v)) return false;
  value = static_cast<std::int32_t>(v);
  return true;
}

bool IntegerEdit::SetRange(std::int32_t low, std::int32_t high) {
  return platform::INTSETRANGE(this, low, high);
}

bool IntegerEdit::SetValue(std::int32_t value) { return platform::INTSETVALUE(this, value); }

bool FloatEdit::GetValue(double& value) { return platform::FLOATGETVALUE(this, &value); }

bool FloatEdit::SetFormat(const platform::FloatFormat& format) {
  return platform::FLOATSETFORMAT(this, &format);
}

bool FloatEdit::SetRange(double low, double high) {
  return platform::FLOATSETRANGE(this, low, high);
}

bool FloatEdit::SetValue(double value) { return platform::FLOATSETVALUE(this, value); }

// --- DateEdit

DateEdit::DateEdit(platform::Window* parent, int id) : EditControl(parent, id, 12) {
  Bind(platform::WM_RBUTTONDOWN, &DateEdit::OnRightButtonDown);
}

// The key message is posted, not sent, so it is handled after this handler has returned.
void DateEdit::OnRightButtonDown(Message&) {
  // The press itself is not passed on.
  platform::PostMessage(this, platform::WM_KEYDOWN, platform::VK_F4, 0);
}

// --- Hint number fields

namespace {

// Null when the parent is no Dialog; ShowDialogHint then does nothing.
platform::Dialog* DialogOf(platform::Window* field) {
  return dynamic_cast<platform::Dialog*>(field->Parent());
}

// The hint while the field has the focus.
template <class Field>
void BindHint(Field* field) {
  field->BindNotification(platform::EN_SETFOCUS,
                          [field](Message&) { ShowDialogHint(field->HintId, DialogOf(field)); });
}

// On leaving, a readable value within Low..High clears the hint; any other takes
// the focus back.
template <class Value, class Field>
std::function<bool()> InRange(Field* field) {
  // Low and High are read at the time of the test, through the captured field, so later changes to
  // them count. Both limits are inside the range: with 1..10, 1 and 10 pass and 11 fails.
  return [field] {
    Value v{};
    return field->GetValue(v) && field->Low <= v && v <= field->High;
  };
}

template <class Field>
std::function<void()> ClearHint(Field* field) {
  return [field] { ShowDialogHint(0, DialogOf(field)); };
}

}  // namespace

HintIntegerEdit::HintIntegerEdit(platform::Dialog* parent, int id, std::int32_t low,
                                 std::int32_t high, std::uint16_t hintId)
    : IntegerEdit(parent, id),
      HintId(hintId),
      Low(low),
      High(high),
      rangeFocus_(this, InRange<std::int32_t>(this), ClearHint(this)) {
  BindHint(this);
}

HintFloatEdit::HintFloatEdit(platform::Dialog* parent, int id, double low, double high,
                             std::uint16_t hintId)
    : FloatEdit(parent, id),
      HintId(hintId),
      Low(low),
      High(high),
      rangeFocus_(this, InRange<double>(this), ClearHint(this)) {
  BindHint(this);
}

void ShowDialogHint(std::uint16_t hintId, platform::Dialog* dialog) {
  if (dialog == nullptr) return;
  model::SetResourceText(dialog->GetDlgItem(DialogHintLine), hintId);
}

// --- Start-up

void InitKitControls() {
  model::SetResourceTextHooks(
      [](int id, int maxLength) {
        std::string text = platform::LoadString(static_cast<unsigned>(id));
        // A negative maxLength means no limit; with 10, a text of 14 characters keeps its first
        // 10.
        if (maxLength >= 0 && text.size() > static_cast<std::size_t>(maxLength))
          text.resize(static_cast<std::size_t>(maxLength));
        return text;
      },
      [](model::WindowHandle wnd, const std::string& text) {
        auto* w = static_cast<platform::Window*>(wnd);
        if (platform::IsWindow(w)) w->SetWindowText(text);
      });
  LoadCalendarNames();
}

void LoadCalendarNames() {
  // Builds one TAB-separated list from name(0) to name(count - 1), without a TAB after the last.
  // limit cuts the whole list: seven day names of 20 characters with six TABs would be 146, of
  // which 81 are kept.
  auto join = [](std::string (*name)(int), int count, std::size_t limit) {
    std::string joined;
    for (int i = 0; i < count; ++i) {
      std::string n = name(i).substr(0, 20);
      if (i > 0) joined += '\t';
      joined += n;
    }
    return joined.substr(0, limit);
  };
  const std::string days = join(platform::LocaleDayName, 7, 81);
  const std::string months = join(platform::LocaleMonthName, 12, 201);
  // Without names from the locale the calendar keeps its own.
  platform::CALSETNAMES(days.c_str(), months.c_str());
}

}  // namespace app
