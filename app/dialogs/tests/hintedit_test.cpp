/*
 * Moves the focus between real widgets and reads back the text of the control with id 199. A field
 * that gains the focus hands a string id to the dialog's ShowHint, which passes it with the line's
 * id to ShowStatusHint. The fixture is built anew for each test, and its dialog must be created
 * and shown before the focus can move.
 */
#include <gtest/gtest.h>

#include <QLineEdit>

#include "app/dialogs/hintedit.h"
#include "app/tests/appqt.h"
#include "platform/ui/application.h"
#include "platform/ui/resources.h"

namespace app {
namespace {

// The transit dialog's fields, with its status line 199.
class TransitFields : public platform::Dialog, public HintDialog {
 public:
  TransitFields() : Dialog(nullptr, "Transite") {
    name = new HintEdit(this, 101, 31, 1051);
    place = new HintEdit(this, 105, 31, 1057);
    date = new HintDateEdit(this, 103);
  }
  void ShowHint(std::uint16_t id) override { ShowStatusHint(this, 199, id); }
  std::string Status() const { return GetDlgItem(199)->GetWindowText(); }
  HintEdit* name;
  HintEdit* place;
  HintDateEdit* date;
};

class HintEditTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::EnsureApp(); }
  void SetUp() override {
    ASSERT_TRUE(d.Create());
    d.Widget()->show();
  }
  TransitFields d;
};

TEST_F(HintEditTest, FocusShowsTheFieldsHintAndLeavingClearsIt) {
  testing::FocusTo(d.name->Widget());
  EXPECT_EQ(d.Status(), platform::LoadString(1051));
  testing::FocusTo(d.place->Widget());
  EXPECT_EQ(d.Status(), "Enter place of residence or choose from list");
  testing::FocusTo(d.date->Widget());
  // The date field was built without a hint id, yet it shows string 28.
  EXPECT_EQ(d.Status(), platform::LoadString(28));
  // A push button has no hint: the line stays empty.
  testing::FocusTo(d.GetDlgItem(platform::IDOK)->Widget());
  EXPECT_EQ(d.Status(), "");
}

TEST_F(HintEditTest, TheHintGoesToTheStatusBarNotTheButtonOfTheSameId) {
  testing::FocusTo(d.place->Widget());
  EXPECT_EQ(d.Status(), platform::LoadString(1057));
  // The place list button, the second control with id 199, keeps its caption.
  int buttons = 0;
  for (platform::Window* c : d.Children()) {
    // GetDlgItem yields one control for an id that two share, so comparing pointers finds the
    // other one.
    if (c->GetId() == 199 && c != d.GetDlgItem(199)) {
      EXPECT_EQ(c->GetWindowText(), "Place");
      ++buttons;
    }
  }
  EXPECT_EQ(buttons, 1);
}

TEST_F(HintEditTest, TextsStayAsTypedAndKeepTheirLength) {
  testing::FocusTo(d.name->Widget());
  d.name->SetText("  mixed Case name that is longer than thirty chars");
  testing::FocusTo(d.place->Widget());
  char buffer[64];
  // The field was built with 31 and keeps 30 characters: two leading blanks and 28 more, which
  // cuts "longer" after "long". Blanks and letter case stay as typed.
  EXPECT_EQ(d.name->GetText(buffer, sizeof buffer), 30);
  EXPECT_STREQ(buffer, "  mixed Case name that is long");
}

TEST_F(HintEditTest, ADialogWithoutAStatusLineShowsNothing) {
  platform::Dialog plain(nullptr, "Radix");
  auto* field = new HintEdit(&plain, 101, 31, 1051);
  ASSERT_TRUE(plain.Create());
  plain.Widget()->show();
  testing::FocusTo(field->Widget());  // the dialog is no HintDialog: nothing happens
  EXPECT_EQ(plain.GetDlgItem(199)->GetWindowText(), "");
  ShowStatusHint(&plain, 4711, 1051);  // no such control
  // There is no text to compare after these two calls; the test asks that they return.
  ShowStatusHint(nullptr, 199, 1051);
}

}  // namespace
}  // namespace app
