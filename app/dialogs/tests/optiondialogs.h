// The ground of the option dialog tests: a program directory of the test's own
// with the settings loaded from it, the bytes of its files, and a way to act on
// a modal dialog while it runs.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/tests/appqt.h"
#include "model/settings.h"
#include "platform/base/datadir.h"
#include "platform/ui/application.h"
#include "platform/ui/dialog.h"
#include "platform/ui/help.h"
#include "platform/ui/messagebox.h"

namespace app::testing {

// The file's bytes, or nothing when it does not exist.
inline std::optional<std::string> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void Settle();

// Runs act on the modal dialog of type D once it shows and is active; act ends
// it. A dialog that does not show, or is of another type, is cancelled and
// counted.
template <class D>
void WhenShown(std::function<void(D&)> act, int* missed = nullptr) {
  QTimer::singleShot(0, [act = std::move(act), missed] {
    auto* d = dynamic_cast<D*>(platform::WindowOf(QApplication::activeModalWidget()));
    if (d == nullptr) {
      if (missed != nullptr) ++*missed;
      if (auto* other = dynamic_cast<platform::Dialog*>(
              platform::WindowOf(QApplication::activeModalWidget())))
        other->EndDialog(platform::IDCANCEL);
      return;
    }
    Settle();
    act(*d);
  });
}

// Lets the posted messages and Qt's events run.
inline void Settle() {
  for (int i = 0; i < 10; ++i) {
    QApplication::processEvents();
    while (platform::PendingMessages() > 0) platform::PumpMessages();
  }
}

// The field's text replaced as a user types it: focus, select all, erase, type.
inline void TypeInto(platform::Window* field, const char* text) {
  auto* e = qobject_cast<QLineEdit*>(field->Widget());
  ASSERT_NE(e, nullptr);
  FocusTo(e);
  e->selectAll();
  QTest::keyClick(e, Qt::Key_Backspace);
  QTest::keyClicks(e, text);
}

// A mouse click on a dialog's control as a user makes it: press, the events of
// the press handled, then release.
inline void ClickSlowly(platform::Window* control) {
  QWidget* w = control->Widget();
  QTest::mousePress(w, Qt::LeftButton);
  Settle();
  QTest::mouseRelease(w, Qt::LeftButton);
  Settle();
}

class OptionDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApp();
    ASSERT_TRUE(dir_.isValid());
    platform::SetProgramDirectory(dir_.path().toStdString() + "/");
    model::LoadSettings();
    platform::SetMessageBoxAnswer([this](const platform::MessageBoxRequest& r) {
      boxes.push_back(r.caption + ": " + r.text);
      return platform::IDOK;
    });
    platform::SetHelpViewer([this](const std::string& page) {
      helpPages.push_back(page);
      return true;
    });
  }
  void TearDown() override {
    platform::SetMessageBoxAnswer({});
    platform::SetHelpViewer({});
    platform::SetProgramDirectory("");
  }

  std::string Profile() const { return model::ProfilePath(); }
  std::optional<std::string> ProfileBytes() const { return FileBytes(Profile()); }

  QTemporaryDir dir_;
  std::vector<std::string> boxes;
  std::vector<std::string> helpPages;
};

}  // namespace app::testing
