// The program's thin types around the kit's controls: the tool palette, the
// progress gauge, the integer, float, date and time fields, and the two number
// fields that show a hint while they have the focus and check their range when
// they lose it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/dialog.h"
#include "platform/ui/kitcontrols.h"
#include "platform/ui/kitfields.h"

namespace app {

using platform::ToolboxButton;

// Style of the palette: visible, caption, system menu and the kit's bit 1.
constexpr std::uint32_t ToolboxStyle = 0x10C80001;

class ToolboxWindow : public platform::Window {
 public:
  ToolboxWindow(platform::Window* parent, const std::string& title, std::int16_t columns,
                std::int16_t rows);
  const char* GetClassName() const { return "tbToolbox"; }

  void AddButton(const ToolboxButton& button);
  std::int16_t IsButtonDown(int id);
  void SetButtonState(int id, std::int32_t state);

  std::int16_t Columns;
  std::int16_t Rows;
  std::int16_t LayoutValue = 2;

 protected:
  // The kit's palette, painted by the kit.
  QWidget* MakeWidget(QWidget* parentWidget) override;
};

class ProgressBar : public platform::Control {
 public:
  ProgressBar(platform::Window* parent, int id) : Control(parent, id) {}
  const char* GetClassName() const { return "tbProgress"; }
  void SetRange(std::uint16_t low, std::uint16_t high);
  void SetPosition(std::uint16_t position);
};

// The common base of the two number fields; text length 16.
class KitEdit : public platform::EditControl {
 public:
  KitEdit(platform::Window* parent, int id) : EditControl(parent, id, 16) {}
};

class IntegerEdit : public KitEdit {
 public:
  IntegerEdit(platform::Window* parent, int id) : KitEdit(parent, id) {}
  const char* GetClassName() const { return "tbInteger"; }
  bool GetValue(std::int32_t& value);
  bool SetRange(std::int32_t low, std::int32_t high);
  bool SetValue(std::int32_t value);
};

class FloatEdit : public KitEdit {
 public:
  FloatEdit(platform::Window* parent, int id) : KitEdit(parent, id) {}
  const char* GetClassName() const { return "tbFloat"; }
  bool GetValue(double& value);
  bool SetFormat(const platform::FloatFormat& format);
  bool SetRange(double low, double high);
  bool SetValue(double value);
};

// A right click opens the calendar as F4 does.
class DateEdit : public platform::EditControl {
 public:
  DateEdit(platform::Window* parent, int id);
  const char* GetClassName() const { return "tbDate"; }

 private:
  void OnRightButtonDown(platform::Message& m);
};

class TimeEdit : public platform::EditControl {
 public:
  TimeEdit(platform::Window* parent, int id) : EditControl(parent, id, 11) {}
  const char* GetClassName() const { return "Edit"; }
};

class HintIntegerEdit : public IntegerEdit {
 public:
  HintIntegerEdit(platform::Dialog* parent, int id, std::int32_t low, std::int32_t high,
                  std::uint16_t hintId);
  std::uint16_t HintId;
  std::int32_t Low;
  std::int32_t High;

 private:
  platform::RangeFieldFocus rangeFocus_;
};

class HintFloatEdit : public FloatEdit {
 public:
  HintFloatEdit(platform::Dialog* parent, int id, double low, double high, std::uint16_t hintId);
  std::uint16_t HintId;
  double Low;
  double High;

 private:
  platform::RangeFieldFocus rangeFocus_;
};

// The hint line of the option dialogs.
constexpr int DialogHintLine = 299;
// String hintId (0 empties the line) in the dialog's control 299; nothing without it.
void ShowDialogHint(std::uint16_t hintId, platform::Dialog* dialog);

// Once at start, before any window: the string-table hooks of SetResourceText and
// the calendar's day and month names from the user's locale.
void InitKitControls();
// Day names Monday to Sunday and month names joined by TAB, at most 20 characters
// each, handed to the kit calendar.
void LoadCalendarNames();

}  // namespace app
