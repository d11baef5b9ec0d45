// Menus from the menu resources (resources/menus/<name>.menu): popups and items
// with their command ids; an item sends WM_COMMAND with its id to the window.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/winmessages.h"

class QAction;
class QMenu;
class QMenuBar;

namespace platform {

class Window;
class MenuKeys;

struct MenuItem {
  int id = 0;
  std::string text;  // windows-1252, '&' before the mnemonic
};

class Menu {
 public:
  // Null when the resource is missing or malformed.
  static std::unique_ptr<Menu> Load(const std::string& name, Window* owner);
  ~Menu();
  Menu(const Menu&) = delete;
  Menu& operator=(const Menu&) = delete;

  QMenuBar* Bar() const { return bar_; }
  QAction* Item(int id) const;
  // Sets or clears the item's check mark; from then on the item shows a check box.
  // Returns the previous state (MF_CHECKED or MF_UNCHECKED), -1 for an unknown id.
  int CheckItem(int id, UINT flags);
  bool IsChecked(int id) const;
  std::string Text(int id) const;

 private:
  Menu() = default;
  QMenuBar* bar_ = nullptr;
  std::map<int, QAction*> items_;
  std::unique_ptr<MenuKeys> keys_;  // the main window's letters from its other windows
};

// Parses a menu resource; false with a message on a malformed one. Each line is
// POPUP "text" ... END, ITEM id "text" or SEPARATOR; nesting by POPUP and END.
struct MenuNode {
  enum Kind { Popup, Item, Separator } kind = Item;
  int id = 0;
  std::string text;
  std::vector<MenuNode> children;
};
bool ParseMenu(const std::string& source, std::vector<MenuNode>& top, std::string* error);

int CheckMenuItem(Menu* menu, int id, UINT flags);

}  // namespace platform
