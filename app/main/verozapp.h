// The program's start-up and shutdown: the data folder made ready (datafolder.h),
// the single instance, the splash picture, the application object that builds the main window
// and starts the record engine, and the orderly end.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/application.h"
#include "platform/ui/splash.h"

namespace app {

class MainWindow;

inline constexpr const char* ProgramTitle = "Vaduzadi 2.0";
inline constexpr int SplashBitmapId = 1000;
inline constexpr int SplashMs = 2000;
inline constexpr int QuitNoMainWindow = 18;
inline constexpr int QuitNoDatabase = 1;
// The start could neither become the single instance nor reach the one there is.
inline constexpr int ExitOtherInstance = 3;

// Set at start for every window and report (the network mode is model::NetwareMode).
extern std::int32_t ScreenWidth;
extern std::int32_t ScreenHeight;
extern std::string HelpFileName;

// True for the network driver "netware.drv" in any letter case.
bool IsNetwareDriver(std::string_view driver);

// The single instance's socket: one per user and program directory.
std::string InstanceSocketPath(const std::string& programDir);

// Shows the splash picture (bitmap 1000) centred on the screen and waits ms
// milliseconds, dispatching messages meanwhile; the picture stays until the
// object goes. Null without the picture.
std::unique_ptr<platform::Splash> ShowSplash(int ms);

class MainApplication : public platform::ApplicationBase {
 public:
  MainApplication();
  ~MainApplication() override;

  void InitApplication() override;
  void InitInstance() override;
  void InitMainWindow() override;
  bool ProcessAppMsg(platform::QueuedMessage& m) override;
  void Done() override;

  app::MainWindow* Main() const;
  // The splash picture, taken down once the main window shows or a box comes up.
  std::unique_ptr<platform::Splash> SplashPicture;
  // False when the record engine could not start.
  bool DatabaseStarted() const { return dbStarted_; }

 private:
  bool dbStarted_ = false;
  bool done_ = false;
};

// The program entry: returns the exit code.
int RunVeroz(int argc, char** argv);

}  // namespace app
