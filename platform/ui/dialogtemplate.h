// Dialog templates (resources/dialogs/<name>.dlg): the dialog's caption, style,
// rectangle and font, then one line per control in tab order. Positions and sizes
// are in dialog units (a quarter of the font's average character width across, an
// eighth of its height down).
//
//   DIALOG "NAME"
//   CAPTION "Caption"
//   STYLE 0x10CC0040
//   RECT x y w h
//   FONT 8 "Helv"
//   CONTROL id kind x y w h "text" [style=0x..] [len=N] [tab] [group] [default]
//
// Kinds: static, label, edit, button, bitmapbutton, check, radio, group, shade,
// bitmap, combobox, int, float, date, time, statusbar, progress, calendar,
// captionbutton.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct ControlTemplate {
  int id = 0;
  std::string kind;
  int x = 0, y = 0, w = 0, h = 0;
  std::string text;  // windows-1252
  std::uint32_t style = 0;
  int length = 0;  // text length with the terminating zero; 0 = no limit
  bool tabStop = false;
  bool group = false;
  bool isDefault = false;
};

struct DialogTemplate {
  std::string name;
  std::string caption;
  std::uint32_t style = 0;
  int x = 0, y = 0, w = 0, h = 0;
  int fontSize = 8;
  std::string fontFace;
  std::vector<ControlTemplate> controls;

  const ControlTemplate* Find(int id) const;
};

// Parses a template; nothing, with the reason in error, for a malformed one.
std::optional<DialogTemplate> ParseDialogTemplate(const std::string& source, std::string* error);
// Reads resources/dialogs/<name>.dlg.
std::optional<DialogTemplate> LoadDialogTemplate(const std::string& name);

}  // namespace platform
