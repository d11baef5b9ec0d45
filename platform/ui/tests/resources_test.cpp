#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QIcon>
#include <QMenuBar>
#include <QWidget>
#include <map>
#include <string>

#include "platform/ui/dialogtemplate.h"
#include "platform/ui/menu.h"
#include "platform/ui/resources.h"
#include "platform/ui/tests/qtapp.h"
#include "platform/ui/window.h"

namespace platform {
namespace {

TEST(StringTableTest, LoadsTextsByNumberWithinTheBuffer) {
  testing::EnsureQtApp();
  EXPECT_EQ(LoadString(42), "Veroz.HLP");
  EXPECT_EQ(LoadString(460), "Conjunktion");
  EXPECT_EQ(LoadString(1004),
            "Cannot open database \"KS_Text.DAT\" (Evaluation-Texts).\n\n"
            "Please check the working directory in the Program Manager!!");
  // Texts are windows-1252 bytes: the degree sign is one byte 0xB0.
  EXPECT_EQ(LoadString(441), "Conjunction (0\xB0) on/off");
  char buffer[8];
  EXPECT_EQ(LoadString(1005, buffer, sizeof buffer), 5);
  EXPECT_STREQ(buffer, "Error");
  EXPECT_EQ(LoadString(1006, buffer, sizeof buffer), 7);
  EXPECT_STREQ(buffer, "Unable ");
  EXPECT_EQ(LoadString(452, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(LoadString(42, buffer, 0), 0);
}

TEST(StringTableTest, RefusesMalformedLines) {
  const struct {
    const char* source;
    const char* error;
  } cases[] = {
      {"12 text\n", "line 1: number and quoted text expected"},
      {"# c\n\n13 \"open\n", "line 3: unterminated text"},
      {"\"no number\"\n", "line 1: number and quoted text expected"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(detail::ParseStringTable(c.source, [](unsigned, std::string, void*) {}, nullptr,
                                          &error));
    EXPECT_EQ(error, c.error);
  }
  std::map<unsigned, std::string> got;
  ASSERT_TRUE(detail::ParseStringTable(
      "7 \"a \\\"b\\\" \\\\ c\"\n8 \"tab\\there\"\n",
      [](unsigned id, std::string t, void* ctx) {
        (*static_cast<std::map<unsigned, std::string>*>(ctx))[id] = t;
      },
      &got, nullptr));
  EXPECT_EQ(got[7], "a \"b\" \\ c");
  EXPECT_EQ(got[8], "tab\there");
}

TEST(ResourceFilesTest, EveryDialogTemplateAndMenuParses) {
  testing::EnsureQtApp();
  const QDir dialogs(":/resources/dialogs");
  ASSERT_FALSE(dialogs.entryList().isEmpty());
  for (const QString& file : dialogs.entryList()) {
    const auto source = ReadResource("dialogs/" + file.toStdString());
    ASSERT_TRUE(source);
    std::string error;
    const auto t = ParseDialogTemplate(*source, &error);
    ASSERT_TRUE(t) << file.toStdString() << ": " << error;
    EXPECT_EQ(t->name + ".dlg", file.toStdString());
  }
  for (const QString& file : QDir(":/resources/menus").entryList()) {
    std::vector<MenuNode> nodes;
    std::string error;
    EXPECT_TRUE(ParseMenu(*ReadResource("menus/" + file.toStdString()), nodes, &error))
        << file.toStdString() << ": " << error;
  }
}

TEST(ResourceFilesTest, TheStringTableHoldsEachNumberOnce) {
  testing::EnsureQtApp();
  std::map<unsigned, int> count;
  std::string error;
  ASSERT_TRUE(detail::ParseStringTable(
      *ReadResource("strings/strings.txt"),
      [](unsigned id, std::string, void* ctx) { ++(*static_cast<std::map<unsigned, int>*>(ctx))[id]; },
      &count, &error))
      << error;
  for (const auto& [id, n] : count) EXPECT_EQ(n, 1) << id;
}

TEST(ResourceFilesTest, TheBitmapsThePartsNameExist) {
  testing::EnsureQtApp();
  std::vector<int> present = {1000};
  for (int id : {102, 103, 201, 202, 203, 204, 301, 302, 311, 312, 314, 898, 899}) {
    present.push_back(id + 1000);
    present.push_back(id + 3000);
    if (id != 302) present.push_back(id + 5000);
  }
  for (int id = 1401; id <= 1412; ++id) present.push_back(id);
  for (int id = 1420; id <= 1431; ++id) present.push_back(id);
  for (int id = 441; id <= 451; ++id) {
    present.push_back(id + 1000);
    present.push_back(id + 5000);
  }
  for (int id : present) EXPECT_TRUE(ReadBitmapResource(id)) << id;
  for (int id : {5302, 1452, 5452}) EXPECT_FALSE(ReadBitmapResource(id)) << id;
}

TEST(MenuTest, ItemsSendTheirCommandAndCarryCheckMarks) {
  testing::EnsureQtApp();
  Window w(nullptr, "menu");
  w.Attr.menu = "VerozMenu";
  int command = 0;
  w.BindCommand(899, [&](Message& m) { command = static_cast<int>(m.wParam); });
  ASSERT_TRUE(w.Create());
  Menu* menu = w.GetMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->Text(527), "&Equal");
  EXPECT_EQ(CheckMenuItem(menu, 501, MF_CHECKED), static_cast<int>(MF_UNCHECKED));
  EXPECT_TRUE(menu->IsChecked(501));
  EXPECT_EQ(CheckMenuItem(menu, 501, MF_UNCHECKED), static_cast<int>(MF_CHECKED));
  EXPECT_EQ(CheckMenuItem(menu, 4711, MF_CHECKED), -1);
  menu->Item(899)->trigger();
  EXPECT_EQ(command, 899);
  // Choosing an item does not check it, nor uncheck one that is checked.
  menu->Item(502)->trigger();
  EXPECT_FALSE(menu->IsChecked(502));
  CheckMenuItem(menu, 503, MF_CHECKED);
  menu->Item(503)->trigger();
  EXPECT_TRUE(menu->IsChecked(503));
  CheckMenuItem(menu, 503, MF_UNCHECKED);
  menu->Item(503)->trigger();
  EXPECT_FALSE(menu->IsChecked(503));
}

// Every item id of a menu resource, popups included.
void ItemIds(const std::vector<MenuNode>& nodes, std::vector<int>& ids) {
  for (const MenuNode& n : nodes) {
    if (n.kind == MenuNode::Item) ids.push_back(n.id);
    ItemIds(n.children, ids);
  }
}

TEST(MenuTest, OnlyItemsWhoseMarkTheProgramSetsShowACheckBox) {
  testing::EnsureQtApp();
  Window w(nullptr, "menu");
  w.Attr.menu = "VerozMenu";
  ASSERT_TRUE(w.Create());
  Menu* menu = w.GetMenu();
  ASSERT_NE(menu, nullptr);
  std::vector<MenuNode> nodes;
  ASSERT_TRUE(ParseMenu(*ReadResource("menus/VerozMenu.menu"), nodes, nullptr));
  std::vector<int> ids;
  ItemIds(nodes, ids);
  ASSERT_EQ(ids.size(), 32u);
  for (int id : ids) EXPECT_FALSE(menu->Item(id)->isCheckable()) << id;
  // As the main window sets them up: the legend on, the two tables off.
  CheckMenuItem(menu, 501, MF_CHECKED);
  CheckMenuItem(menu, 502, MF_UNCHECKED);
  CheckMenuItem(menu, 503, MF_UNCHECKED);
  for (int id : ids) {
    const bool windowItem = id >= 501 && id <= 503;
    EXPECT_EQ(menu->Item(id)->isCheckable(), windowItem) << id;
    EXPECT_EQ(menu->IsChecked(id), id == 501) << id;
  }
}

TEST(MenuTest, TheFontMenuOfThePopupsIsOneCommandOnTheBar) {
  testing::EnsureQtApp();
  Window w(nullptr, "Aspektarian");
  w.Attr.menu = "ZusatzMenu";
  int command = 0;
  w.BindCommand(101, [&](Message& m) { command = static_cast<int>(m.wParam); });
  ASSERT_TRUE(w.Create());
  Menu* menu = w.GetMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->Text(101), "&Font");
  ASSERT_EQ(menu->Bar()->actions().size(), 1);
  EXPECT_EQ(menu->Bar()->actions().front(), menu->Item(101));
  EXPECT_EQ(menu->Item(101)->menu(), nullptr);
  EXPECT_FALSE(menu->Item(101)->isCheckable());
  menu->Item(101)->trigger();
  EXPECT_EQ(command, 101);
}

class IconWindow : public Window {
 public:
  explicit IconWindow(std::string icon) : Window(nullptr, "icon"), icon_(std::move(icon)) {}
  void GetWindowClass(WindowClass& wc) override {
    Window::GetWindowClass(wc);
    wc.icon = icon_;
  }

 private:
  std::string icon_;
};

TEST(ResourceFilesTest, TheClassIconBecomesTheWindowsIcon) {
  testing::EnsureQtApp();
  const struct {
    const char* name;
    bool present;
  } cases[] = {{"_VerozIcon", true}, {"AspektIcon", true}, {"HoroTabIcon", true}, {"", false},
               {"NoSuchIcon", false}};
  for (const auto& c : cases) {
    IconWindow w(c.name);
    ASSERT_TRUE(w.Create());
    EXPECT_EQ(w.Widget()->windowIcon().isNull(), !c.present) << c.name;
    if (!c.present) continue;
    const QIcon icon = w.Widget()->windowIcon();
    EXPECT_EQ(icon.availableSizes(), QList<QSize>{QSize(32, 32)}) << c.name;
  }
}

class Refusing : public Window {
 public:
  Refusing() : Window(nullptr, "refusing") { Attr.menu = "VerozMenu"; }
  bool CanClose() override {
    ++asked;
    return allow;
  }
  int asked = 0;
  bool allow = false;
};

TEST(MenuTest, TheCloseBoxOfAWindowWithAMenuAsksCanClose) {
  testing::EnsureQtApp();
  auto* w = new Refusing;
  ASSERT_TRUE(w->Create());
  w->ShowWindow(SW_SHOWNORMAL);
  QWidget* frame = w->Widget()->window();
  ASSERT_NE(frame, w->Widget());
  frame->close();
  EXPECT_EQ(w->asked, 1);
  EXPECT_TRUE(frame->isVisible());
  w->allow = true;
  frame->close();
  QCoreApplication::processEvents();
  EXPECT_FALSE(IsWindow(w));
}

TEST(MenuTest, RefusesUnbalancedMenus) {
  const struct {
    const char* source;
    const char* error;
  } cases[] = {
      {"POPUP \"a\"\nITEM 1 \"x\"\n", "line 2: POPUP without END"},
      {"END\n", "line 1: END without POPUP"},
      {"ITEM x \"y\"\n", "line 1: item id expected"},
      {"BUTTON 1\n", "line 1: unknown word BUTTON"},
  };
  for (const auto& c : cases) {
    std::vector<MenuNode> nodes;
    std::string error;
    EXPECT_FALSE(ParseMenu(c.source, nodes, &error));
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace platform
