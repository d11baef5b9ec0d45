// The place import of the additional-places file delivered with the program
// against SQLite doing the same work, in one run:
//
//   import   the "additional places" command, with its progress window (Qt
//            offscreen unless a platform is set), into a new places file: the
//            file read, each line read into a places record, stored under its
//            name key, the file closed (flushed and synced)
//   SQLite   the same lines read the same way (blocks of 1024 records,
//            model::ReadPlaceLine, the name key), each record INSERT OR REPLACE
//            into a rowid table with a unique index on the key, one
//            transaction, rollback journal, synchronous FULL
//
// Both start from an empty data folder each round; the sides take turns and
// each figure is the median of the rounds. Prints the times, their ratio and the
// peak memory of the process.
//
//   import_bench [places file] [rounds]
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/dialogs/kitcontrols.h"
#include "app/dialogs/placeimport.h"
#include "engine/dbinterface.h"
#include "engine/error_state.h"
#include "model/placeline.h"
#include "model/places.h"
#include "platform/base/datadir.h"
#include "platform/ui/application.h"
#include "platform/ui/commondialogs.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/window.h"

namespace {

using Clock = std::chrono::steady_clock;

long PeakKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

double Seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

[[noreturn]] void DieSql(sqlite3* db, const char* what) {
  std::fprintf(stderr, "import_bench: sqlite %s: %s\n", what, db ? sqlite3_errmsg(db) : "?");
  std::exit(1);
}

void Exec(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) DieSql(db, sql);
}

// The SQLite side in a folder of its own; the places stored.
long SqliteImport(const std::string& file, const std::string& dir) {
  sqlite3* db = nullptr;
  const std::string path = dir + "/places.sqlite";
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) DieSql(db, "open");
  Exec(db, "PRAGMA journal_mode=DELETE");
  Exec(db, "PRAGMA synchronous=FULL");
  Exec(db, "CREATE TABLE places(id INTEGER PRIMARY KEY, key BLOB NOT NULL, rec BLOB)");
  Exec(db, "CREATE UNIQUE INDEX places_key ON places(key)");
  sqlite3_stmt* ins = nullptr;
  if (sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO places(key, rec) VALUES(?, ?)", -1, &ins,
                         nullptr) != SQLITE_OK)
    DieSql(db, "prepare");
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) DieSql(nullptr, "open the places file");
  Exec(db, "BEGIN");
  std::vector<char> block(static_cast<std::size_t>(model::PlaceLineLength) * 1024);
  long stored = 0;
  ssize_t got = 0;
  while ((got = ::read(fd, block.data(), block.size())) >= model::PlaceLineLength) {
    for (ssize_t at = 0; at + model::PlaceLineLength <= got; at += model::PlaceLineLength) {
      model::PlaceRecord rec;
      if (!model::ReadPlaceLine(block.data() + at, rec)) continue;
      const std::string key = model::MakePlaceKey(rec.Name.View());
      const model::PlaceBytes bytes = model::EncodePlaceRecord(rec);
      sqlite3_bind_blob(ins, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      sqlite3_bind_blob(ins, 2, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
      if (sqlite3_step(ins) != SQLITE_DONE) DieSql(db, "insert");
      sqlite3_reset(ins);
      ++stored;
    }
  }
  ::close(fd);
  Exec(db, "COMMIT");
  sqlite3_finalize(ins);
  sqlite3_close(db);
  return stored;
}

}  // namespace

int main(int argc, char** argv) {
  // The file dialog answers with a full path: a relative one names a file of the
  // folder it shows.
  const std::string file = std::filesystem::absolute(argc > 1 ? argv[1] : VEROZ_PLACES_FILE);
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  platform::ApplicationBase application("import_bench");
  app::InitKitControls();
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

  std::printf("places file: %s, %d rounds\n", file.c_str(), rounds);
  std::vector<double> ours, theirs;
  std::int32_t imported = 0;
  long stored = 0;
  for (int round = 0; round < rounds; ++round) {
    {
      QTemporaryDir home;
      if (!home.isValid() || chdir(home.path().toLocal8Bit().constData()) != 0) return 1;
      platform::SetProgramDirectory(home.path().toStdString());
      engine::DbInit(0, 1 << 22, 0);
      if (!engine::DbOk) return 1;
      const auto start = Clock::now();
      const app::ImportCounts counts = app::ImportAdditionalPlaces(owner);
      ours.push_back(Seconds(start));
      engine::DbExit();
      imported = counts.Imported;
      if (counts.Imported == 0) {
        std::printf("%s\n", summary.c_str());
        return 1;
      }
      if (chdir("/") != 0) return 1;
    }
    {
      QTemporaryDir dir;
      if (!dir.isValid()) return 1;
      const auto start = Clock::now();
      stored = SqliteImport(file, dir.path().toStdString());
      theirs.push_back(Seconds(start));
    }
  }
  const double a = Median(ours), b = Median(theirs);
  std::printf("import  %6d places: %7.3f s, %8.0f places/s\n", imported, a,
              a > 0 ? imported / a : 0);
  std::printf("SQLite  %6ld places: %7.3f s, %8.0f places/s\n", stored, b,
              b > 0 ? static_cast<double>(stored) / b : 0);
  std::printf("ratio import / SQLite: %.2fx\n", b > 0 ? a / b : 0.0);
  std::printf("peak memory: %ld KiB\n", PeakKb());
  platform::DestroyWindow(owner);
  return 0;
}
