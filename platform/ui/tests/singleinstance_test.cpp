#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/ui/application.h"
#include "platform/ui/singleinstance.h"
#include "platform/ui/tests/qtapp.h"

namespace platform {
namespace {

using Role = SingleInstance::Role;

const char* RoleName(Role role) {
  switch (role) {
    case Role::First:
      return "first";
    case Role::HandedOver:
      return "handed-over";
    case Role::Unreachable:
      return "unreachable";
    case Role::NoLock:
      return "no-lock";
  }
  return "?";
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

// Pumps until the first instance has the hand-over or the child has ended.
void PumpUntil(FirstApp& app, QProcess& child) {
  QElapsedTimer clock;
  clock.start();
  while ((app.handedOver == 0 || child.state() != QProcess::NotRunning) &&
         clock.elapsed() < 20000) {
    PumpMessages();
    child.waitForFinished(10);
  }
}

QProcess* StartChild(const char* filter, const QProcessEnvironment& env, QObject* parent) {
  auto* child = new QProcess(parent);
  child->setProcessEnvironment(env);
  child->start(QCoreApplication::applicationFilePath(), {QString("--gtest_filter=") + filter});
  return child;
}

// Run as the second start by the test below: hands over and ends.
TEST(SingleInstanceChild, HandsOverToTheFirst) {
  const char* path = std::getenv("VEROZ_TEST_SOCKET");
  if (path == nullptr) GTEST_SKIP() << "run by SecondStartHandsOverToTheFirst";
  testing::EnsureQtApp();
  SingleInstance second(path);
  EXPECT_EQ(second.Start(WM_SHOWWINDOW, 1, 0), Role::HandedOver);
}

TEST(SingleInstanceTest, SecondStartHandsOverToTheFirst) {
  testing::EnsureQtApp();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string path = (dir.path() + "/veroz.socket").toStdString();
  FirstApp app;
  SingleInstance first(path);
  ASSERT_EQ(first.Start(WM_SHOWWINDOW, 1, 0), Role::First);
  EXPECT_EQ(first.LockPath(), (dir.path() + "/veroz.lock").toStdString());

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("VEROZ_TEST_SOCKET", QString::fromStdString(path));
  QObject owner;
  QProcess* child = StartChild("SingleInstanceChild.HandsOverToTheFirst", env, &owner);
  ASSERT_TRUE(child->waitForStarted(10000));
  PumpUntil(app, *child);
  EXPECT_EQ(child->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(child->exitCode(), 0) << child->readAllStandardOutput().toStdString();
  EXPECT_EQ(app.handedOver, 1);
}

TEST(SingleInstanceTest, TheLockDecidesWhoIsFirst) {
  testing::EnsureQtApp();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string path = (dir.path() + "/veroz.socket").toStdString();
  // A socket file left by an instance that ended abruptly does not stop the next.
  QFile stale(QString::fromStdString(path));
  ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
  stale.close();
  {
    // The first holds the lock but does not listen yet: a second start waits for
    // it, then says it cannot reach it; it never becomes a first of its own.
    SingleInstance first(path);
    ASSERT_TRUE(first.Lock());
    SingleInstance second(path);
    EXPECT_FALSE(second.Lock());
    EXPECT_EQ(second.Start(WM_SHOWWINDOW, 1, 0, 100), Role::Unreachable);
    // Once it listens, the hand-over reaches it.
    ASSERT_TRUE(first.Listen());
    EXPECT_EQ(second.Start(WM_SHOWWINDOW, 1, 0, 100), Role::HandedOver);
  }
  // The first has ended: the next start is the first.
  SingleInstance next(path);
  EXPECT_EQ(next.Start(WM_SHOWWINDOW, 1, 0, 100), Role::First);
  EXPECT_TRUE(SingleInstance(path).PostToFirst(WM_SHOWWINDOW, 1, 0));
  EXPECT_FALSE(SingleInstance((dir.path() + "/other.socket").toStdString())
                   .PostToFirst(WM_SHOWWINDOW, 1, 0));
  // A lock file that cannot be made never lets a start run as a first of its own.
  SingleInstance nowhere((dir.path() + "/missing/veroz.socket").toStdString());
  EXPECT_FALSE(nowhere.Lock());
  EXPECT_EQ(nowhere.Start(WM_SHOWWINDOW, 1, 0, 100), Role::NoLock);
}

// Run twice at once by the test below: says which role it got; the first waits
// for the other's hand-over.
TEST(SingleInstanceChild, Races) {
  const char* path = std::getenv("VEROZ_TEST_RACE_SOCKET");
  const char* go = std::getenv("VEROZ_TEST_RACE_GO");
  const char* ready = std::getenv("VEROZ_TEST_RACE_READY");
  if (path == nullptr || go == nullptr || ready == nullptr)
    GTEST_SKIP() << "run by TwoStartsAtOnceMakeExactlyOneFirst";
  testing::EnsureQtApp();
  FirstApp app;
  QFile(ready).open(QIODevice::WriteOnly);
  QElapsedTimer clock;
  clock.start();
  while (!QFile::exists(go) && clock.elapsed() < 20000) QThread::usleep(200);
  SingleInstance instance(path);
  const Role role = instance.Start(WM_SHOWWINDOW, 1, 0);
  std::printf("role=%s\n", RoleName(role));
  if (role == Role::First) {
    clock.restart();
    while (app.handedOver == 0 && clock.elapsed() < 20000) {
      PumpMessages();
      QThread::msleep(5);
    }
    std::printf("received=%d\n", app.handedOver);
  }
  std::fflush(stdout);
}

TEST(SingleInstanceTest, TwoStartsAtOnceMakeExactlyOneFirst) {
  testing::EnsureQtApp();
  for (int round = 0; round < 6; ++round) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QObject owner;
    QProcess* children[2];
    for (int i = 0; i < 2; ++i) {
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      env.insert("VEROZ_TEST_RACE_SOCKET", dir.filePath("veroz.socket"));
      env.insert("VEROZ_TEST_RACE_GO", dir.filePath("go"));
      env.insert("VEROZ_TEST_RACE_READY", dir.filePath("ready" + QString::number(i)));
      children[i] = StartChild("SingleInstanceChild.Races", env, &owner);
    }
    // Both wait at the line; then they start together.
    QElapsedTimer clock;
    clock.start();
    while (!(QFile::exists(dir.filePath("ready0")) && QFile::exists(dir.filePath("ready1"))) &&
           clock.elapsed() < 20000)
      QThread::msleep(1);
    QFile(dir.filePath("go")).open(QIODevice::WriteOnly);
    std::string out[2];
    for (int i = 0; i < 2; ++i) {
      ASSERT_TRUE(children[i]->waitForFinished(30000));
      EXPECT_EQ(children[i]->exitCode(), 0);
      out[i] = children[i]->readAllStandardOutput().toStdString();
    }
    const int firsts = (out[0].find("role=first") != std::string::npos) +
                       (out[1].find("role=first") != std::string::npos);
    EXPECT_EQ(firsts, 1) << "round " << round << "\n" << out[0] << "\n" << out[1];
    for (int i = 0; i < 2; ++i) {
      if (out[i].find("role=handed-over") != std::string::npos)
        EXPECT_NE(out[1 - i].find("received=1"), std::string::npos) << out[1 - i];
      else
        EXPECT_NE(out[i].find("role=first"), std::string::npos) << out[i];
    }
  }
}

}  // namespace
}  // namespace platform
