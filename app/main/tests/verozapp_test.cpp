/*
 * Starts and ends the program inside the test process, against temporary folders, and checks what
 * is left on disk, in the globals and in the collected message boxes. The fixture points
 * VEROZ_HOME at a folder that does not exist yet, makes an unrelated folder current and answers
 * the boxes itself. A typical test prepares files, calls InitApplication and InitInstance, looks
 * at the window and the engine, then destroys the window and calls Done. The single-instance tests
 * run this same binary again as a child process, with an environment variable letting the chosen
 * child test run. Engine, settings and program directory belong to the whole process, so tests put
 * back what they change.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/charts/chartwindow.h"
#include "app/main/mainwindow.h"
#include "app/main/tests/filecontents.h"
#include "app/tests/appqt.h"
#include "app/main/tests/mainwindow_fixture.h"
#include "app/main/datafolder.h"
#include "app/main/verozapp.h"
#include "engine/dbinterface.h"
#include "engine/error_state.h"
#include "model/persons.h"
#include "model/places.h"
#include "model/recordfiles.h"
#include "model/texts.h"
#include "platform/base/messageloop.h"
#include "platform/base/datadir.h"
#include "platform/base/profile.h"
#include "platform/ui/application.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/singleinstance.h"

namespace app {
namespace {

using testing::ReadFile;
using testing::WriteFile;

// The length is compared first, then each character with A to Z folded to lower case. The accepted
// names have 11 characters; the rejected ones fail on length, such as "netware.drv " with 12 and
// "novell.drv" with 10.
TEST(StartupTest, OnlyTheNetwareDriverSelectsTheNetworkMode) {
  struct Case {
    const char* driver;
    bool netware;
  } cases[] = {{"netware.drv", true}, {"NETWARE.DRV", true},  {"NetWare.Drv", true},
               {"", false},           {"netware", false},     {"netware.drv ", false},
               {"novell.drv", false}, {"xnetware.drv", false}};
  for (const Case& c : cases) EXPECT_EQ(IsNetwareDriver(c.driver), c.netware) << c.driver;
}

// The socket name carries 12 hex digits of a hash over the cleaned path. Cleaning drops the
// trailing slash, so both spellings of one folder must meet at the same socket, or two programs
// could run on the same data.
TEST(StartupTest, EachDataFolderHasASocketOfItsOwn) {
  testing::EnsureApp();
  const std::string a = InstanceSocketPath("/home/u/.local/share/veroz/");
  EXPECT_EQ(a, InstanceSocketPath("/home/u/.local/share/veroz"));
  EXPECT_NE(a, InstanceSocketPath("/tmp/other/"));
}

// A program directory of the test's own through VEROZ_HOME, and a current folder
// elsewhere; both are put back afterwards.
class StartupRun : public ::testing::Test {
 protected:
  // A start fixes the program directory for the whole process, so the setting of an earlier test
  // is replaced here, once VEROZ_HOME names the new folder.
  void SetUp() override {
    testing::EnsureApp();
    ASSERT_TRUE(home_.isValid());
    ASSERT_TRUE(elsewhere_.isValid());
    // Only the path is formed here. Tests rely on the folder being absent until a helper or the
    // program makes it.
    data = home_.filePath("data");
    kept_ = QDir::currentPath();
    ASSERT_EQ(setenv("VEROZ_HOME", data.toUtf8().constData(), 1), 0);
    platform::SetProgramDirectory("");
    ASSERT_TRUE(QDir::setCurrent(elsewhere_.path()));
    // Boxes are answered at once, so no test waits for a click, and are kept as "caption: text" in
    // the order shown. The callback holds this fixture's address, so TearDown has to replace it
    // before the fixture goes.
    platform::SetMessageBoxAnswer([this](const platform::MessageBoxRequest& r) {
      boxes.push_back(r.caption + ": " + r.text);
      return platform::IDOK;
    });
  }
  void TearDown() override {
    platform::SetMessageBoxAnswer({});
    QDir::setCurrent(kept_);
    unsetenv("VEROZ_HOME");
    platform::SetProgramDirectory("");
    // Reached with a running engine when a test started it itself and no application owned it.
    // Left running, it would make the next DbInit fail.
    if (engine::EngineInitialised) engine::DbExit();
  }

  // The evaluation-texts file, made where the program will look for it.
  void MakeTextFile() {
    // The engine is given a bare file name, so the data folder is made current for the creation.
    // The engine is ended again because the program's own DbInit fails while one is running.
    QDir().mkpath(data);
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(data);
    engine::DbInit(0, 1 << 20, 0);
    engine::KeyDescription keys{};
    keys[0] = {30, 1};
    engine::CreateFileBlock("Ks_Text", 128, 1, keys);
    // An EXPECT lets the function go on after a failure, so that the engine still ends and the
    // current folder is still restored.
    EXPECT_TRUE(engine::DbOk) << engine::DbError;
    engine::DbExit();
    QDir::setCurrent(cwd);
  }

  // A person and a place stored in the data folder before the program starts.
  void StorePersonAndPlace() {
    QDir().mkpath(data);
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(data);
    engine::DbInit(0, 1 << 22, 0);
    testing::StoreBirth("Muster, Hans", "Bern", 1964, 7, 21);
    engine::DbExit();
    QDir::setCurrent(cwd);
  }

  QString data;
  std::vector<std::string> boxes;
  QTemporaryDir home_;
  QTemporaryDir elsewhere_;
  QString kept_;
};

// In the joined form of the collected boxes: the caption ends with the exclamation mark, and ": "
// comes from the callback.
const char* const NoTexts =
    "Evaluation-Texts not found!: Cannot open database \"KS_Text.DAT\" (Evaluation-Texts).\n\n"
    "Please check the working directory in the Program Manager!!";

TEST_F(StartupRun, AFirstStartFromAnotherFolderWorksInTheDataFolder) {
  {
    MainApplication app;
    app.InitApplication();
    app.InitInstance();
    ASSERT_NE(app.Main(), nullptr);
    EXPECT_TRUE(app.Main()->IsVisible());
    EXPECT_TRUE(app.DatabaseStarted());
    // Canonical paths are compared because the temporary folder may be reached through a symbolic
    // link.
    EXPECT_EQ(QDir::current().canonicalPath(), QDir(data).canonicalPath());
    EXPECT_FALSE(QDir(data).entryList({"LRZ5_*"}).isEmpty());
    EXPECT_EQ(QDir(data).entryList({"LRZ5_*"}),
              QDir(QString(VEROZ_SOURCE_DIR) + "/zerovez/ephe").entryList({"LRZ5_*"}));
    // The delivered texts file is copied into the new folder and opens.
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    QFile copied(data + "/Ks_Text.DAT");
    QFile delivered(QString::fromStdString(TextsSource()) + "Ks_Text.DAT");
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly) && delivered.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), delivered.readAll());
    EXPECT_EQ(HelpFileName, "Veroz.HLP");
    EXPECT_FALSE(model::NetwareMode);
    // The window goes while the engine still runs; Done then closes the record files and ends the
    // engine. The destructor calls Done once more, which returns at once.
    platform::DestroyWindow(app.MainWindow);
    app.Done();
    EXPECT_FALSE(engine::EngineInitialised);
  }
  EXPECT_TRUE(QFile::exists(data + "/Veroz.INI"));
  // Nothing may be written to the folder the program was started from.
  EXPECT_TRUE(QDir(elsewhere_.path()).isEmpty());
}

TEST_F(StartupRun, WithTheTextsFileAndANetworkDriverNoBoxIsShown) {
  MakeTextFile();
  // Written before the start, since InitMainWindow reads the driver once and picks the engine's
  // mode from it. MakeTextFile has already made the folder.
  platform::WritePrivateProfileString("System", "network.drv", "NETWARE.DRV",
                                      (data + "/Veroz.INI").toStdString());
  MainApplication app;
  app.InitApplication();
  app.InitInstance();
  EXPECT_TRUE(model::NetwareMode);
  EXPECT_TRUE(app.DatabaseStarted());
  EXPECT_EQ(engine::DbNetMode(), 1);
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  ASSERT_NE(app.Main(), nullptr);
  platform::DestroyWindow(app.MainWindow);
  app.Done();
  // The flag is a global that outlives the application object, so later tests would inherit it.
  model::NetwareMode = false;
}

TEST_F(StartupRun, WhenTheEngineCannotStartNoMainWindowIsShown) {
  // An engine already running makes the program's start of it fail.
  engine::DbInit(0, 1 << 20, 0);
  ASSERT_TRUE(engine::DbOk);
  {
    MainApplication app;
    // InitMainWindow has already constructed the window when DbInit fails; it destroys it, clears
    // the pointer and posts the quit code that Run returns.
    EXPECT_EQ(app.Run(), QuitNoDatabase);
    EXPECT_EQ(app.MainWindow, nullptr);
    EXPECT_FALSE(app.DatabaseStarted());
  }
  // One box only: the failed start returns before the check of the texts file.
  EXPECT_EQ(boxes, std::vector<std::string>{"File-Error: Unable to initialize database"});
  EXPECT_FALSE(QFile::exists(data + "/Veroz.INI"));
}

TEST_F(StartupRun, ADataFolderThatCannotBeMadeEndsTheStartWithAMessage) {
  // No folder can be made below a plain file, whatever rights the user has; a mere write
  // protection would not stop root.
  WriteFile(home_.filePath("plain-file"), "not a folder");
  const QString blocked = home_.filePath("plain-file/data");
  ASSERT_EQ(setenv("VEROZ_HOME", blocked.toUtf8().constData(), 1), 0);
  {
    MainApplication app;
    EXPECT_EQ(app.Run(), QuitNoMainWindow);
    EXPECT_EQ(app.MainWindow, nullptr);
    EXPECT_FALSE(app.DatabaseStarted());
  }
  ASSERT_EQ(boxes.size(), 1u);
  // The program directory ends with a slash even though VEROZ_HOME was given without one.
  EXPECT_EQ(boxes[0],
            "Error: Cannot create or write the data folder " + blocked.toStdString() + "/");
  // The start gives up before it changes the current folder.
  EXPECT_EQ(QDir::current().canonicalPath(), QDir(elsewhere_.path()).canonicalPath());
}

TEST_F(StartupRun, ChartsFindTheStoredRecordsAndTheExitClosesTheFiles) {
  StorePersonAndPlace();
  MakeTextFile();
  MainApplication app;
  app.InitApplication();
  app.InitInstance();
  ASSERT_NE(app.Main(), nullptr);
  ASSERT_TRUE(app.DatabaseStarted());
  const int slot =
      app.Main()->OpenChart(ChartRadix, "Muster, Hans", "", platform::KitDate{1, 1, 2000}, false);
  // The cast yields null both for an empty slot and for a window of another kind.
  auto* chart = dynamic_cast<ChartWindow*>(app.Main()->ChartSlots[slot]);
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(chart->Person1().BirthPlace.Str(), "Bern");
  EXPECT_TRUE(chart->Horoscope1()->Valid());
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  // Files a window left open are closed by the exit, before the engine ends.
  model::OpenPersonFile();
  model::OpenPlaceFile();
  model::OpenTextFile(model::TextFileName);
  // All three must be open here, or the checks after Done would prove nothing.
  ASSERT_TRUE(model::PersonFileOpen && model::PlaceFileOpen && model::TextFileOpen);
  platform::DestroyWindow(app.MainWindow);
  app.Done();
  EXPECT_FALSE(model::PersonFileOpen);
  EXPECT_FALSE(model::PlaceFileOpen);
  EXPECT_FALSE(model::TextFileOpen);
  EXPECT_FALSE(engine::EngineInitialised);
}

TEST_F(StartupRun, ADamagedTextsFileIsShownWithTheEnginesErrorToo) {
  QDir().mkpath(data);
  // Files already in the data folder are not replaced by the delivered ones, so the damage is
  // still there when the engine opens them.
  WriteFile(data + "/Ks_Text.DAT", QByteArray(300, 'x'));
  WriteFile(data + "/Ks_Text.IX", QByteArray(300, 'x'));
  WriteFile(data + "/Ks_Text.DIA", QByteArray(300, 'x'));
  MainApplication app;
  app.InitApplication();
  app.InitInstance();
  ASSERT_NE(app.Main(), nullptr);
  // An error other than a missing file brings the engine's box first, then the program's own. The
  // start goes on all the same.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].rfind("Database-Error: ", 0), 0u) << boxes[0];
  EXPECT_EQ(boxes[0].find("9903"), std::string::npos) << boxes[0];
  EXPECT_EQ(boxes[1], NoTexts);
  platform::DestroyWindow(app.MainWindow);
  app.Done();
}

TEST_F(StartupRun, ARelativeDataFolderKeepsItsSettingsAndEphemeris) {
  // Started from the folder above it, with VEROZ_HOME naming it relatively.
  ASSERT_TRUE(QDir::setCurrent(home_.path()));
  // The name must be resolved once, before the data folder becomes current. Resolved again from
  // inside it, "data" would mean data/data, which the last checks rule out.
  ASSERT_EQ(setenv("VEROZ_HOME", "data", 1), 0);
  StorePersonAndPlace();
  MakeTextFile();
  platform::WritePrivateProfileString("Astrology", "Houses", "Koch",
                                      (data + "/Veroz.INI").toStdString());
  {
    MainApplication app;
    app.InitApplication();
    app.InitInstance();
    ASSERT_NE(app.Main(), nullptr);
    ASSERT_TRUE(app.DatabaseStarted());
    EXPECT_EQ(QDir::current().canonicalPath(), QDir(data).canonicalPath());
    EXPECT_EQ(model::Settings.HouseSystem, 1);
    // The outer planets come from the ephemeris files copied into the folder.
    const int slot =
        app.Main()->OpenChart(ChartRadix, "Muster, Hans", "", platform::KitDate{1, 1, 2000}, false);
    auto* chart = dynamic_cast<ChartWindow*>(app.Main()->ChartSlots[slot]);
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(chart->Horoscope1()->Valid()) << chart->Horoscope1()->Error;
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    platform::DestroyWindow(app.MainWindow);
    app.Done();
  }
  // The exit wrote into the same folder.
  const QByteArray profile = ReadFile(data + "/Veroz.INI");
  EXPECT_TRUE(profile.contains("Houses=Koch"));
  EXPECT_TRUE(profile.contains("[WindowPos]"));
  EXPECT_FALSE(QFileInfo::exists(data + "/data"));
  // The settings are shared by the whole process and would carry Koch into later tests.
  model::Settings.HouseSystem = 0;
}

TEST_F(StartupRun, AFirstStartLeavesAReadyDataFolder) {
  // An install without texts.
  QTemporaryDir share;
  // An empty install folder leaves CopyTextsFile nothing to copy.
  platform::SetInstallDataDirectory(share.path().toStdString());
  {
    MainApplication app;
    app.InitApplication();
    app.InitInstance();
    ASSERT_NE(app.Main(), nullptr);
    // The first chart creates the persons file; nobody is stored yet.
    app.Main()->OpenChart(ChartRadix, "Muster, Hans", "", platform::KitDate{1, 1, 2000}, false);
    // Without a stored person no chart window takes the slot.
    EXPECT_EQ(app.Main()->ChartSlots[1], nullptr);
    platform::DestroyWindow(app.MainWindow);
    app.Done();
  }
  EXPECT_TRUE(QFile::exists(data + "/Veroz.INI"));
  EXPECT_FALSE(QDir(data).entryList({"Ks_Name*"}).isEmpty());
  EXPECT_TRUE(QDir(data).entryList({"Ks_Text*"}).isEmpty());
  // The next start finds the files it made and says only that the texts are missing.
  boxes.clear();
  MainApplication again;
  again.InitApplication();
  again.InitInstance();
  ASSERT_NE(again.Main(), nullptr);
  EXPECT_EQ(boxes, std::vector<std::string>{NoTexts});
  platform::DestroyWindow(again.MainWindow);
  again.Done();
  platform::SetInstallDataDirectory("");
}

TEST(StartupSplash, TheSplashWaitDispatchesMessages) {
  testing::EnsureApp();
  bool fired = false;
  // Due after 20 ms, well inside the 300 ms wait, so it fires only if the wait handles events.
  QTimer::singleShot(20, [&fired] { fired = true; });
  std::unique_ptr<platform::Splash> splash = ShowSplash(300);
  // Without a picture ShowSplash returns at once and does not wait, so the timer would not have
  // fired.
  if (splash == nullptr) GTEST_SKIP() << "no splash picture on this screen";
  EXPECT_TRUE(fired);
  // The wait's own pump is gone: with no application there is nothing to dispatch.
  EXPECT_FALSE(platform::PeekAndDispatchMessage());
}

// Run as the second start by the test below.
TEST(StartupChild, SecondStartHandsOver) {
  // An ordinary run of all tests skips this one; only the parent test sets the variable.
  if (std::getenv("VEROZ_TEST_SECOND_START") == nullptr)
    GTEST_SKIP() << "run by ASecondStartHandsOverToTheFirst";
  // QApplication keeps references to argc and argv, so they are static and outlive it.
  static int argc = 1;
  static char arg0[] = "veroz";
  static char* argv[] = {arg0, nullptr};
  EXPECT_EQ(RunVeroz(argc, argv), 0);
}

// Run by the test below: a start that finds another instance holding the data
// folder but not answering; its boxes go to the output.
TEST(StartupChild, SecondStartCannotReachTheFirst) {
  if (std::getenv("VEROZ_TEST_UNREACHABLE") == nullptr)
    GTEST_SKIP() << "run by AStartThatCannotReachTheFirstSaysSoAndEnds";
  platform::SetMessageBoxAnswer([](const platform::MessageBoxRequest& r) {
    std::printf("box=%s: %s\n", r.caption.c_str(), r.text.c_str());
    return platform::IDOK;
  });
  static int argc = 1;
  static char arg0[] = "veroz";
  static char* argv[] = {arg0, nullptr};
  // The code is checked in the child, since the parent sees only the test runner's own exit code.
  EXPECT_EQ(RunVeroz(argc, argv), ExitOtherInstance);
  std::fflush(stdout);
}

TEST_F(StartupRun, AStartThatCannotReachTheFirstSaysSoAndEnds) {
  // The lock is held, but nobody listens: the start neither runs nor hands over.
  platform::SingleInstance first(InstanceSocketPath(platform::ProgramDirectory()));
  ASSERT_TRUE(first.Lock());
  QProcess second;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("VEROZ_TEST_UNREACHABLE", "1");
  env.insert("VEROZ_HOME", data);
  second.setProcessEnvironment(env);
  second.setWorkingDirectory(elsewhere_.path());
  second.start(QCoreApplication::applicationFilePath(),
               {"--gtest_filter=StartupChild.SecondStartCannotReachTheFirst"});
  ASSERT_TRUE(second.waitForFinished(30000));
  const std::string out = second.readAllStandardOutput().toStdString();
  // Zero means the child's expectations held, but a skipped test gives zero as well; the box text
  // below shows that the start really ran.
  EXPECT_EQ(second.exitCode(), 0) << out;
  EXPECT_NE(out.find("box=Vaduzadi 2.0: Vaduzadi 2.0 is already running on the data folder " +
                     platform::ProgramDirectory() + " but does not answer."),
            std::string::npos)
      << out;
  // The child returns before any application object exists, so it never makes the folder.
  EXPECT_FALSE(QFileInfo::exists(data));
  EXPECT_TRUE(QDir(elsewhere_.path()).isEmpty());
}

class WatchedApplication : public MainApplication {
 public:
  bool ProcessAppMsg(platform::QueuedMessage& m) override {
    // Decided before the base call, which receives the message by reference and may alter it. The
    // condition is the one MainApplication uses to recognise a handover.
    const bool handover = m.window == nullptr && m.msg.message == platform::WM_SHOWWINDOW;
    const bool handled = MainApplication::ProcessAppMsg(m);
    if (handover && handled) ++handovers;
    return handled;
  }
  int handovers = 0;
};

TEST_F(StartupRun, ASecondStartHandsOverToTheFirst) {
  WatchedApplication app;
  platform::SingleInstance first(InstanceSocketPath(platform::ProgramDirectory()));
  // This test does not go through RunVeroz, so it takes the first role itself, with the same
  // message and arguments.
  ASSERT_EQ(first.Start(platform::WM_SHOWWINDOW, 1, 0), platform::SingleInstance::Role::First);
  app.InitApplication();
  app.InitInstance();
  ASSERT_NE(app.Main(), nullptr);
  app.Main()->ShowWindow(platform::SW_SHOWMINIMIZED);
  QCoreApplication::processEvents();
  // Not every display setup really minimises a window; restoring is demanded only where it did.
  const bool minimised = app.Main()->IsIconic();
  const std::size_t boxesBefore = boxes.size();

  QProcess second;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("VEROZ_TEST_SECOND_START", "1");
  env.insert("VEROZ_HOME", data);
  second.setProcessEnvironment(env);
  second.setWorkingDirectory(elsewhere_.path());
  second.start(QCoreApplication::applicationFilePath(),
               {"--gtest_filter=StartupChild.SecondStartHandsOver"});
  ASSERT_TRUE(second.waitForStarted(10000));
  QElapsedTimer clock;
  clock.start();
  // Both processes must advance: the handover arrives only while messages are pumped here, and the
  // child needs time to end. Each turn pumps, then waits up to 10 ms for the child, until both
  // have happened or 30 seconds are over.
  while ((app.handovers == 0 || second.state() != QProcess::NotRunning) &&
         clock.elapsed() < 30000) {
    platform::PumpMessages();
    second.waitForFinished(10);
  }
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardOutput().toStdString();
  // RunVeroz also returns 0 after an ordinary run, so this count is what proves that the child
  // handed over, and did so once.
  EXPECT_EQ(app.handovers, 1);
  if (minimised) {
    EXPECT_FALSE(app.Main()->IsIconic());
  }
  // The second start showed nothing and left the data folder alone.
  EXPECT_EQ(boxes.size(), boxesBefore);
  EXPECT_TRUE(QDir(elsewhere_.path()).isEmpty());
  platform::DestroyWindow(app.MainWindow);
  app.Done();
}

}  // namespace
}  // namespace app
