#include "platform/ui/menu.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <sstream>

#include "platform/ui/qtext.h"
#include "platform/ui/resources.h"
#include "platform/ui/window.h"

namespace platform {

namespace {

// The quoted text of a line from position i; false when there is none.
bool Quoted(const std::string& line, std::size_t i, std::string& text) {
  // Takes everything between the first quote and the last one on the line, so the text may itself
  // contain quotes. With a single quote both searches meet at the same place and the result is
  // false; "" gives an empty text and true.
  i = line.find('"', i);
  if (i == std::string::npos) return false;
  const std::size_t end = line.rfind('"');
  if (end <= i) return false;
  text = line.substr(i + 1, end - i - 1);
  return true;
}

// An item is a plain command; it shows a check box only once the program has set or
// cleared its check mark with CheckMenuItem.
template <class Container>
QAction* AddItem(Container* container, const MenuNode& n, Window* owner) {
  QAction* a = container->addAction(ToQString(n.text));
  // Copied because the handler outlives the node, which belongs to a tree that Load drops on
  // return.
  const int id = n.id;
  QObject::connect(a, &QAction::triggered, a, [owner, id, a] {
    // Qt toggles a checkable item as it is chosen; its mark follows CheckMenuItem only.
    if (a->isCheckable()) a->setChecked(!a->isChecked());
    SendMessage(owner, WM_COMMAND, static_cast<WPARAM>(id), 0);
  });
  return a;
}

void Build(const std::vector<MenuNode>& nodes, QMenu* menu, Window* owner,
           std::map<int, QAction*>& items) {
  for (const MenuNode& n : nodes) {
    if (n.kind == MenuNode::Separator) {
      menu->addSeparator();
    } else if (n.kind == MenuNode::Popup) {
      Build(n.children, menu->addMenu(ToQString(n.text)), owner, items);
    } else {
      // All levels share one map. If an id occurs twice, the later item replaces the earlier one
      // in it, though both stay in the menu.
      items[n.id] = AddItem(menu, n, owner);
    }
  }
}

// The letter after the '&' of a menu text, upper case; 0 for none.
QChar Mnemonic(const QString& text) {
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] != '&') return text[i + 1].toUpper();
    ++i;
  }
  return QChar();
}

QAction* ActionOfLetter(const QMenuBar* bar, QChar letter) {
  for (QAction* a : bar->actions()) {
    if (a->isVisible() && a->isEnabled() && Mnemonic(a->text()) == letter) return a;
  }
  return nullptr;
}

}  // namespace

// Alt and a letter in any other window of the program that has no menu of its
// own with that letter opens the main window's menu of the letter.
class MenuKeys : public QObject {
 public:
  explicit MenuKeys(QMenuBar* bar) : bar_(bar) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::KeyPress || !watched->isWidgetType() || bar_ == nullptr) return false;
    const auto* ke = static_cast<QKeyEvent*>(e);
    if ((ke->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier) return false;
    if (ke->key() < Qt::Key_A || ke->key() > Qt::Key_Z) return false;
    if (QApplication::activeModalWidget() != nullptr ||
        QApplication::activePopupWidget() != nullptr)
      return false;
    QWidget* top = static_cast<QWidget*>(watched)->window();
    QWidget* mainTop = bar_->window();
    if (top == mainTop || !mainTop->isVisible() || WindowOf(top) == nullptr) return false;
    const QChar letter(static_cast<char16_t>('A' + (ke->key() - Qt::Key_A)));
    for (const QMenuBar* own : top->findChildren<QMenuBar*>()) {
      if (ActionOfLetter(own, letter) != nullptr) return false;
    }
    QAction* action = ActionOfLetter(bar_, letter);
    if (action == nullptr) return false;
    mainTop->raise();
    mainTop->activateWindow();
    bar_->setActiveAction(action);
    return true;
  }

 private:
  QPointer<QMenuBar> bar_;
};

// On failure, top keeps the nodes read so far, so a caller should discard it as Load does.
bool ParseMenu(const std::string& source, std::vector<MenuNode>& top, std::string* error) {
  // The last pointer is the list that takes the next node: top at first, then the children of the
  // innermost open POPUP.
  std::vector<std::vector<MenuNode>*> stack{&top};
  std::istringstream in(source);
  std::string line;
  int lineNo = 0;
  auto fail = [&](const std::string& what) {
    if (error != nullptr) *error = "line " + std::to_string(lineNo) + ": " + what;
    return false;
  };
  while (std::getline(in, line)) {
    ++lineNo;
    std::istringstream words(line);
    std::string word;
    if (!(words >> word) || word[0] == '#') continue;
    MenuNode node;
    if (word == "POPUP") {
      node.kind = MenuNode::Popup;
      if (!Quoted(line, 0, node.text)) return fail("popup text expected");
      stack.back()->push_back(node);
      // Points into the stored copy, not into the local node. The pointer stays valid because the
      // list holding that copy gets no further nodes until END has popped this one.
      stack.push_back(&stack.back()->back().children);
    } else if (word == "ITEM") {
      if (!(words >> node.id) || node.id <= 0) return fail("item id expected");
      if (!Quoted(line, 0, node.text)) return fail("item text expected");
      stack.back()->push_back(node);
    } else if (word == "SEPARATOR") {
      node.kind = MenuNode::Separator;
      stack.back()->push_back(node);
    } else if (word == "END") {
      // The bottom entry is top itself and must not be popped.
      if (stack.size() == 1) return fail("END without POPUP");
      stack.pop_back();
    } else {
      return fail("unknown word " + word);
    }
  }
  if (stack.size() != 1) return fail("POPUP without END");
  return true;
}

std::unique_ptr<Menu> Menu::Load(const std::string& name, Window* owner) {
  const auto source = ReadResource("menus/" + name + ".menu");
  if (!source) return nullptr;
  std::vector<MenuNode> nodes;
  if (!ParseMenu(*source, nodes, nullptr)) return nullptr;
  std::unique_ptr<Menu> menu(new Menu);
  menu->bar_ = new QMenuBar;
  for (const MenuNode& n : nodes) {
    if (n.kind == MenuNode::Popup) {
      Build(n.children, menu->bar_->addMenu(ToQString(n.text)), owner, menu->items_);
    } else if (n.kind == MenuNode::Item) {
      menu->items_[n.id] = AddItem(menu->bar_, n, owner);
    }
  }
  // The menu of the program's main window, the one window that has no owner.
  if (owner != nullptr && owner->Parent() == nullptr && qApp != nullptr) {
    menu->keys_ = std::make_unique<MenuKeys>(menu->bar_);
    qApp->installEventFilter(menu->keys_.get());
  }
  return menu;
}

Menu::~Menu() {
  if (keys_ != nullptr && qApp != nullptr) qApp->removeEventFilter(keys_.get());
  // The bar belongs to the frame's layout once set; only a lone bar is ours.
  if (bar_ != nullptr && bar_->parent() == nullptr) delete bar_;
}

QAction* Menu::Item(int id) const {
  auto it = items_.find(id);
  return it != items_.end() ? it->second : nullptr;
}

int Menu::CheckItem(int id, UINT flags) {
  QAction* a = Item(id);
  if (a == nullptr) return -1;
  // The old state is read before anything changes. The action must then be made checkable before
  // the mark is set, since Qt checks only checkable actions.
  const int before = a->isChecked() ? static_cast<int>(MF_CHECKED) : static_cast<int>(MF_UNCHECKED);
  a->setCheckable(true);
  a->setChecked((flags & MF_CHECKED) != 0);
  return before;
}

bool Menu::IsChecked(int id) const {
  const QAction* a = Item(id);
  return a != nullptr && a->isChecked();
}

// The text comes back with its '&'; an unknown id gives an empty string.
std::string Menu::Text(int id) const {
  const QAction* a = Item(id);
  return a != nullptr ? FromQString(a->text()) : std::string();
}

int CheckMenuItem(Menu* menu, int id, UINT flags) {
  return menu != nullptr ? menu->CheckItem(id, flags) : -1;
}

}  // namespace platform
