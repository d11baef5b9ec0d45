#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdlib>

#include "platform/ui/application.h"
#include "platform/ui/singleinstance.h"
#include "platform/ui/tests/qtapp.h"

namespace platform {
namespace {

// Run as the second start by the test below: hands over and ends.
TEST(SingleInstanceChild, HandsOverToTheFirst) {
  const char* path = std::getenv("VEROZ_TEST_SOCKET");
  if (path == nullptr) GTEST_SKIP() << "run by SecondStartHandsOverToTheFirst";
  testing::EnsureQtApp();
  SingleInstance second(path);
  ASSERT_TRUE(second.PreviousInstance());
  ASSERT_TRUE(second.PostToFirst(WM_SHOWWINDOW, 1, 0));
}

class FirstApp : public ApplicationBase {
 public:
  FirstApp() : ApplicationBase("first") {}
  bool ProcessAppMsg(QueuedMessage& m) override {
    if (m.window == nullptr && m.msg.message == WM_SHOWWINDOW) {
      handedOver = static_cast<int>(m.msg.wParam);
      return true;
    }
    return false;
  }
  int handedOver = 0;
};

TEST(SingleInstanceTest, SecondStartHandsOverToTheFirst) {
  testing::EnsureQtApp();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string path = (dir.path() + "/veroz.socket").toStdString();
  FirstApp app;
  SingleInstance first(path);
  EXPECT_FALSE(first.PreviousInstance());
  ASSERT_TRUE(first.Listen());

  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("VEROZ_TEST_SOCKET", QString::fromStdString(path));
  child.setProcessEnvironment(env);
  child.start(QCoreApplication::applicationFilePath(),
              {"--gtest_filter=SingleInstanceChild.HandsOverToTheFirst"});
  ASSERT_TRUE(child.waitForStarted(10000));
  QElapsedTimer clock;
  clock.start();
  while ((app.handedOver == 0 || child.state() != QProcess::NotRunning) && clock.elapsed() < 20000)
    PumpMessages();
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
  EXPECT_EQ(app.handedOver, 1);
}

TEST(SingleInstanceTest, AStaleSocketFileIsTakenOver) {
  testing::EnsureQtApp();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string path = (dir.path() + "/veroz.socket").toStdString();
  // The file stays behind when an instance ends abruptly; none answers on it.
  QFile stale(QString::fromStdString(path));
  ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
  stale.close();
  SingleInstance next(path);
  EXPECT_FALSE(next.PreviousInstance());
  EXPECT_TRUE(next.Listen());
  EXPECT_FALSE(SingleInstance((dir.path() + "/other.socket").toStdString()).PostToFirst(WM_SHOWWINDOW, 1, 0));
}

}  // namespace
}  // namespace platform
