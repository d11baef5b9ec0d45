#include "app/main/verozapp.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QStandardPaths>

#include <unistd.h>

#include "app/dialogs/kitcontrols.h"
#include "app/main/datafolder.h"
#include "app/main/mainwindow.h"
#include "app/lists/recordlookup.h"
#include "engine/dbglue.h"
#include "engine/dbinterface.h"
#include "engine/error_state.h"
#include "engine/errors.h"
#include "engine/heap.h"
#include "model/persons.h"
#include "model/places.h"
#include "model/recordfiles.h"
#include "model/settings.h"
#include "model/texts.h"
#include "model/utilities.h"
#include "platform/base/datadir.h"
#include "platform/base/messageloop.h"
#include "platform/ui/kitcontrols.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/resources.h"
#include "platform/ui/singleinstance.h"
#include "platform/ui/system.h"
#include "zerovez/kosmalib.h"

namespace app {

using namespace platform;

std::int32_t ScreenWidth = 0;
std::int32_t ScreenHeight = 0;
std::string HelpFileName;

namespace {

// The engine keeps this much of its memory free for the rest of the program.
constexpr std::int64_t KeptFreeBytes = 50000;

// The boxes of the start-up stand alone; the splash picture must not cover them.
void StopBox(std::unique_ptr<Splash>& splash, const std::string& text, const std::string& caption) {
  splash.reset();
  MessageBox(nullptr, text, caption, MB_ICONSTOP | MB_OK);
}

void StopBox(std::unique_ptr<Splash>& splash, unsigned textId, unsigned captionId) {
  StopBox(splash, LoadString(textId), LoadString(captionId));
}

// The evaluation-texts file opens: the record engine finds it in the program
// directory. The check opens it quietly, so that a missing file is said once, by
// the program's own box; any other failure is shown with the engine's number and
// text first.
bool TextFileOpens() {
  if (model::TextFileOpen) return true;
  engine::FileBlock* probe = nullptr;
  engine::OpenDatabase(probe, std::string_view(model::TextFileName).substr(0, 8), false, false,
                       false, model::NetwareMode);
  if (!engine::DbOk) {
    if (engine::DbError != engine::err::FileNotFound) engine::ShowDbError();
    return false;
  }
  engine::CloseFileBlock(probe);
  return true;
}

// The message pump of the splash's wait, before the application object installs
// its own: Qt's events are handled, and waiting blocks until one comes.
class SplashPump {
 public:
  SplashPump() {
    MessageLoopHooks hooks;
    hooks.dispatchOne = [] {
      QCoreApplication::processEvents(QEventLoop::AllEvents);
      return false;
    };
    hooks.waitMessage = platform::WaitForEvents;
    previous_ = SetMessageLoopHooks(std::move(hooks));
  }
  ~SplashPump() { SetMessageLoopHooks(std::move(previous_)); }
  SplashPump(const SplashPump&) = delete;
  SplashPump& operator=(const SplashPump&) = delete;

 private:
  MessageLoopHooks previous_;
};

}  // namespace

bool IsNetwareDriver(std::string_view driver) {
  constexpr std::string_view netware = "netware.drv";
  if (driver.size() != netware.size()) return false;
  for (std::size_t i = 0; i < driver.size(); ++i) {
    char c = driver[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != netware[i]) return false;
  }
  return true;
}

std::string InstanceSocketPath(const std::string& programDir) {
  QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (runtime.isEmpty()) runtime = QDir::tempPath();
  const QByteArray folder = QDir::cleanPath(QString::fromStdString(programDir)).toUtf8();
  const QString hash = QString::fromLatin1(
      QCryptographicHash::hash(folder, QCryptographicHash::Sha1).toHex().left(12));
  return (runtime + "/veroz-" + QString::number(getuid()) + "-" + hash + ".socket").toStdString();
}

std::unique_ptr<platform::Splash> ShowSplash(int ms) {
  auto splash = std::make_unique<platform::Splash>(SplashBitmapId);
  if (!splash->Shown()) return nullptr;
  SplashPump pump;
  engine::WaitMs(ms);
  return splash;
}

// --- The application object

MainApplication::MainApplication() : ApplicationBase(ProgramTitle) {}

MainApplication::~MainApplication() { Done(); }

app::MainWindow* MainApplication::Main() const {
  return dynamic_cast<app::MainWindow*>(MainWindow);
}

void MainApplication::InitApplication() {
  INITTOOLBOX();
  TOOLBOXLOADDLLS(31);
  ApplicationBase::InitApplication();
  platform::SetCursor(Cursor::Arrow);
}

void MainApplication::InitInstance() {
  InitMainWindow();
  if (MainWindow == nullptr) return;
  if (!MainWindow->Create()) {
    Window* broken = MainWindow;
    MainWindow = nullptr;
    DestroyWindow(broken);
    StopBox(SplashPicture, 1006, 1005);
    PostQuitMessage(QuitNoMainWindow);
    return;
  }
  MainWindow->ShowWindow(SW_SHOWNORMAL);
  SplashPicture.reset();
}

void MainApplication::InitMainWindow() {
  // The program directory is the data folder; from here on the profile, the
  // record files, the ephemeris files and the help pages are found in it. It is
  // fixed before it becomes current, so that a relative VEROZ_HOME keeps naming
  // the same folder.
  const std::string dir = ProgramDirectory();
  SetProgramDirectory(dir);
  std::string error;
  if (!MakeProgramDirectory(dir, &error)) {
    StopBox(SplashPicture, error, LoadString(1005));
    PostQuitMessage(QuitNoMainWindow);
    return;
  }
  // Without the files the outer planets cannot be computed; the rest works.
  if (CopyEphemerisFiles(EphemerisSources(GetModuleFileName()), dir, &error) < 0)
    StopBox(SplashPicture, error, LoadString(1005));
  // Without texts the program says so and runs on.
  if (CopyTextsFile(TextsSource(), dir, &error) < 0)
    StopBox(SplashPicture, error, LoadString(1005));
  SetCurrentDirectory(dir);
  std::string ephe = dir.size() < 128 ? dir : std::string("./");
  SET_EPHE_PATH(ephe.data());

  ScreenWidth = GetSystemMetrics(SM_CXSCREEN);
  ScreenHeight = GetSystemMetrics(SM_CYSCREEN);

  MainWindow = new app::MainWindow(nullptr, ProgramTitle);

  const std::string driver = model::ReadStringSetting("System", "network.drv", "", 20);
  model::NetwareMode = IsNetwareDriver(driver);

  engine::DbInit(model::NetwareMode ? 1 : 0, engine::TotalFreeHeap() - KeptFreeBytes, 0);
  if (!engine::DbOk) {
    StopBox(SplashPicture, 1002, 1001);
    // The main window was never made: it goes without a trace, then Done runs.
    Window* unused = MainWindow;
    MainWindow = nullptr;
    DestroyWindow(unused);
    PostQuitMessage(QuitNoDatabase);
    return;
  }
  dbStarted_ = true;
  SetChartRecords(RecordFileChartRecords());

  // The boxes of a missing texts file must not stand behind the splash picture.
  SplashPicture.reset();
  if (!TextFileOpens()) StopBox(SplashPicture, 1004, 1003);

  char help[13];
  LoadString(42, help, sizeof help);
  HelpFileName = help;
}

bool MainApplication::ProcessAppMsg(QueuedMessage& m) {
  if (m.window != nullptr || m.msg.message != WM_SHOWWINDOW)
    return ApplicationBase::ProcessAppMsg(m);
  if (Window* main = MainWindow; IsWindow(main)) {
    if (main->IsIconic()) main->ShowWindow(SW_RESTORE);
    SetActiveWindow(main);
  }
  return true;
}

void MainApplication::Done() {
  if (done_) return;
  done_ = true;
  if (dbStarted_) {
    model::CloseTextFile();
    model::ClosePersonFile();
    model::ClosePlaceFile();
    SetChartRecords({});
    // The engine closes every other file still open, then frees its buffers.
    engine::DbExit();
    dbStarted_ = false;
  }
  TOOLBOXFREEALLDLLS();
  ApplicationBase::Done();
}

int RunVeroz(int argc, char** argv) {
  // The data folder is absolute from the first use on, whatever folder the
  // program later makes current.
  SetProgramDirectory(ProgramDirectory());
  QApplication qt(argc, argv);
  InitKitControls();
  model::InitDateTimeFormats();

  // Held until the program ends: no other start on this machine runs on the
  // same data folder meanwhile.
  SingleInstance instance(InstanceSocketPath(ProgramDirectory()));
  switch (instance.Start(WM_SHOWWINDOW, 1, 0)) {
    case SingleInstance::Role::First:
      break;
    case SingleInstance::Role::HandedOver:
      return 0;
    case SingleInstance::Role::Unreachable:
      MessageBox(nullptr,
                 std::string(ProgramTitle) + " is already running on the data folder " +
                     ProgramDirectory() + " but does not answer.",
                 ProgramTitle, MB_ICONSTOP | MB_OK);
      return ExitOtherInstance;
    case SingleInstance::Role::NoLock:
      MessageBox(nullptr,
                 "Cannot make the lock file " + instance.LockPath() + " that keeps a second " +
                     ProgramTitle + " off the data folder " + ProgramDirectory() + ".",
                 ProgramTitle, MB_ICONSTOP | MB_OK);
      return ExitOtherInstance;
  }

  std::unique_ptr<Splash> splash = ShowSplash(SplashMs);
  int code = 0;
  {
    MainApplication application;
    application.SplashPicture = std::move(splash);
    code = application.Run();
  }
  return code == QuitNoMainWindow || code == QuitNoDatabase ? code : 0;
}

}  // namespace app
