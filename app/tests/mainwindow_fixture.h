// The ground of the main window tests: the Qt application, a program directory
// of the test's own and a fixed screen size.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "app/tests/appqt.h"
#include "app/verozapp.h"
#include "platform/base/datadir.h"

namespace app::testing {

class MainWindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApp();
    ASSERT_TRUE(dir_.isValid());
    platform::SetProgramDirectory(dir_.path().toStdString());
    ScreenWidth = 1200;
    ScreenHeight = 900;
  }
  void TearDown() override { platform::SetProgramDirectory(""); }

  QTemporaryDir dir_;
};

}  // namespace app::testing
