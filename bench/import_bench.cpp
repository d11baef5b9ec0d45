// Imports the additional-places file delivered with the program into a new places
// file in a temporary data folder, then once more over the stored places (every
// record replacing one), through the import command with its progress window
// (Qt offscreen unless a platform is set). Prints each run's time, its rate and
// the peak memory of the process.
//
//   import_bench [places file]
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/dialogs/kitcontrols.h"
#include "app/dialogs/placeimport.h"
#include "engine/dbinterface.h"
#include "engine/error_state.h"
#include "model/places.h"
#include "platform/base/datadir.h"
#include "platform/ui/application.h"
#include "platform/ui/commondialogs.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/window.h"

namespace {

long PeakKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string file = argc > 1 ? argv[1] : VEROZ_PLACES_FILE;
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  platform::ApplicationBase application("import_bench");
  app::InitKitControls();
  QTemporaryDir home;
  if (!home.isValid() || chdir(home.path().toLocal8Bit().constData()) != 0) return 1;
  platform::SetProgramDirectory(home.path().toStdString());
  engine::DbInit(0, 1 << 22, 0);
  if (!engine::DbOk) return 1;
  std::string summary;
  platform::SetMessageBoxAnswer([&summary](const platform::MessageBoxRequest& r) {
    summary = r.text;
    return platform::IDOK;
  });
  platform::SetFileDialogAnswer([&file](platform::OPENFILENAME& ofn) {
    ofn.file = file;
    return true;
  });
  auto* owner = new platform::Window(nullptr, "import_bench");
  if (!owner->Create()) return 1;
  owner->ShowWindow(platform::SW_SHOWNORMAL);

  std::printf("places file: %s\n", file.c_str());
  std::printf("peak memory before: %ld KiB\n", PeakKb());
  const char* runs[] = {"into a new places file", "over the stored places"};
  for (const char* run : runs) {
    const auto start = std::chrono::steady_clock::now();
    const app::ImportCounts counts = app::ImportAdditionalPlaces(owner);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "%-24s %6d imported, %6d replaced, %3d rejected: %7.3f s, %8.0f places/s, peak %ld KiB\n",
        run, counts.Imported, counts.Replaced, counts.Rejected, seconds,
        seconds > 0 ? counts.Imported / seconds : 0.0, PeakKb());
    if (counts.Imported == 0) {
      std::printf("%s\n", summary.c_str());
      return 1;
    }
  }
  platform::DestroyWindow(owner);
  engine::DbExit();
  return 0;
}
