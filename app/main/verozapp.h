// The program's start-up and shutdown: the data folder made ready, the single
// instance, the splash picture, the application object that builds the main window
// and starts the record engine, and the orderly end.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

// The folders the ephemeris files may come from, for the program file given: the
// install's folder beside the program (ephe/ of platform::InstallDataDirectory),
// and, when the
// program runs from a build tree, that build's VEROZ_EPHE_DIR and the source
// tree's zerovez/ephe/. Each ends with '/'.
std::vector<std::string> EphemerisSources(const std::string& programFile);

// Copies the ephemeris files (LRZ5_*, CHI_*) of the first source folder that has
// any into dir; files already in dir are kept. Returns the number of files copied,
// or -1 with a message when a copy failed.
int CopyEphemerisFiles(const std::vector<std::string>& sources, const std::string& dir,
                       std::string* error);

// The folder the delivered texts file comes from: texts/ of the install's shared
// data (platform::InstallDataDirectory), which a build tree has too. Ends with '/'.
std::string TextsSource();

// Copies the texts file (the data and index files of model::TextFileName) from
// source into dir when dir has no data file of it, so that a folder's own texts
// are never replaced. Returns the number of files copied (0 when dir has its
// texts or source has none), or -1 with a message when a copy failed.
int CopyTextsFile(const std::string& source, const std::string& dir, std::string* error);

// Creates the program directory and its parents; false with a message when the
// folder cannot be made or written.
bool MakeProgramDirectory(const std::string& dir, std::string* error);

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
