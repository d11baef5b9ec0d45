// Reorganising a record file like the persons file (records of 128 bytes, a name
// key of 30 characters and a date key of 4 that allows duplicates) with its
// index lost, side by side with SQLite rebuilding the same rows and indexes
// (VACUUM, then REINDEX; its rollback journal and FULL sync, as it comes). Both
// sides run in child processes of their own, in turns, so that each peak memory
// is the run's alone; the figures are medians over the rounds. The engine runs
// with the memory the application gives it.
//
//   reorganize_bench [count] [rounds] [folder]
// (defaults: 100000 and 10 times as many, 5 rounds, the temporary folder; with a
// count, that count and 10 times it)
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/dbinterface.h"
#include "engine/error_state.h"
#include "engine/format.h"
#include "engine/heap.h"
#include "engine/reorganize.h"

namespace {

constexpr int32_t kRecLen = 128;
constexpr size_t kNameAt = 4;
constexpr size_t kDateAt = 66;
// As the application starts the engine: every byte of its memory but these
// stays free for the run.
constexpr int64_t kKeptFree = 50000;

const engine::KeyDescription kKeys = [] {
  engine::KeyDescription d{};
  d[0] = {30, 0};
  d[1] = {4, 1};
  return d;
}();

std::string Counted(const uint8_t* p) {
  return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

std::string PersonKey(const void* rec, int keyNr) {
  const auto* r = static_cast<const uint8_t*>(rec);
  if (keyNr == 2) return Counted(r + kDateAt);
  std::string key = Counted(r + kNameAt);
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return key;
}

[[noreturn]] void Die(const char* what) {
  std::fprintf(stderr, "reorganize_bench: %s (error %d)\n", what, engine::DbError);
  std::_Exit(1);
}

[[noreturn]] void DieSql(sqlite3* db, const char* what) {
  std::fprintf(stderr, "reorganize_bench: sqlite %s: %s\n", what, db ? sqlite3_errmsg(db) : "?");
  std::_Exit(1);
}

void Exec(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) DieSql(db, sql);
}

std::vector<uint8_t> Person(int i, std::mt19937& rng) {
  std::vector<uint8_t> rec(kRecLen, 0);
  char name[31];
  std::snprintf(name, sizeof name, "Name%07d, Firstname", i);
  rec[kNameAt] = static_cast<uint8_t>(std::strlen(name));
  std::memcpy(&rec[kNameAt + 1], name, rec[kNameAt]);
  rec[kDateAt] = 4;
  rec[kDateAt + 1] = static_cast<uint8_t>(18 + rng() % 3);
  rec[kDateAt + 2] = static_cast<uint8_t>(rng() % 100);
  rec[kDateAt + 3] = static_cast<uint8_t>(1 + rng() % 12);
  rec[kDateAt + 4] = static_cast<uint8_t>(1 + rng() % 28);
  for (size_t b = 109; b < kRecLen; ++b) rec[b] = static_cast<uint8_t>(rng());
  return rec;
}

// The data file of count persons in random name order, with no index (as the
// engine writes it), and an SQLite database of the same rows and indexes.
void Build(const std::string& dir, int count) {
  std::mt19937 rng(7);
  std::vector<int> order(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) order[static_cast<size_t>(i)] = i;
  std::shuffle(order.begin(), order.end(), rng);

  std::FILE* dat = std::fopen((dir + "/PERS.DAT").c_str(), "wb");
  if (!dat) Die("data file");
  std::vector<uint8_t> slot0(kRecLen, 0);
  engine::DataHeader h;
  h.allocated = count;
  h.recLen = kRecLen;
  h.numKeys = 2;
  engine::WriteDataHeader(h, slot0.data());
  std::fwrite(slot0.data(), 1, slot0.size(), dat);

  sqlite3* db = nullptr;
  if (sqlite3_open((dir + "/pers.sqlite").c_str(), &db) != SQLITE_OK) DieSql(db, "open");
  Exec(db, "CREATE TABLE persons(id INTEGER PRIMARY KEY, name BLOB, date BLOB, rec BLOB)");
  Exec(db, "BEGIN");
  sqlite3_stmt* ins = nullptr;
  if (sqlite3_prepare_v2(db, "INSERT INTO persons(name, date, rec) VALUES(?, ?, ?)", -1, &ins,
                         nullptr) != SQLITE_OK)
    DieSql(db, "prepare");
  for (int i : order) {
    const std::vector<uint8_t> rec = Person(i, rng);
    std::fwrite(rec.data(), 1, rec.size(), dat);
    const std::string name = PersonKey(rec.data(), 1), date = PersonKey(rec.data(), 2);
    sqlite3_bind_blob(ins, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_blob(ins, 2, date.data(), static_cast<int>(date.size()), SQLITE_TRANSIENT);
    sqlite3_bind_blob(ins, 3, rec.data(), kRecLen, SQLITE_TRANSIENT);
    if (sqlite3_step(ins) != SQLITE_DONE) DieSql(db, "insert");
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  Exec(db, "CREATE UNIQUE INDEX persons_name ON persons(name)");
  Exec(db, "CREATE INDEX persons_date ON persons(date)");
  Exec(db, "COMMIT");
  sqlite3_close(db);
  if (std::fclose(dat) != 0) Die("data file");
}

using Clock = std::chrono::steady_clock;

double ReorganizeEngine(const std::string& dir, int count) {
  engine::SetEngineMemory(engine::kDefaultEngineMemory);
  if (engine::DbInit(0, engine::TotalFreeHeap() - kKeptFree) == 0) Die("init");
  const std::string name = dir + "/PERS";
  const auto start = Clock::now();
  engine::ReorganizeFileBlock(name, kRecLen, 2, kKeys, PersonKey);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (!engine::DbOk) Die("reorganize");
  engine::FileBlock* fb = nullptr;
  engine::OpenFileBlock(fb, name, true, false, false, false);
  if (!engine::DbOk || engine::UsedKeys(fb, 1) != count || engine::UsedKeys(fb, 2) != count)
    Die("the rebuilt file");
  engine::CloseFileBlock(fb);
  return seconds;
}

double ReorganizeSqlite(const std::string& dir, int) {
  sqlite3* db = nullptr;
  if (sqlite3_open((dir + "/pers.sqlite").c_str(), &db) != SQLITE_OK) DieSql(db, "open");
  const auto start = Clock::now();
  Exec(db, "VACUUM");
  Exec(db, "REINDEX");
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  sqlite3_close(db);
  return seconds;
}

struct Run {
  double seconds = 0;
  long peakKb = 0;
};

// Runs f in a child: its time and peak memory; false when it failed.
bool InChild(double (*f)(const std::string&, int), const std::string& dir, int count, Run* run) {
  int fds[2];
  if (::pipe(fds) != 0) return false;
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    const double s = f(dir, count);
    if (::write(fds[1], &s, sizeof s) != static_cast<ssize_t>(sizeof s)) std::_Exit(1);
    std::_Exit(0);
  }
  ::close(fds[1]);
  const bool got = ::read(fds[0], &run->seconds, sizeof run->seconds) ==
                   static_cast<ssize_t>(sizeof run->seconds);
  ::close(fds[0]);
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  run->peakKb = usage.ru_maxrss;
  return got && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

Run Median(std::vector<Run> runs) {
  std::vector<double> t;
  Run out;
  for (const Run& r : runs) {
    t.push_back(r.seconds);
    out.peakKb = std::max(out.peakKb, r.peakKb);
  }
  std::nth_element(t.begin(), t.begin() + static_cast<long>(t.size() / 2), t.end());
  out.seconds = t[t.size() / 2];
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const int first = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
  std::string dir = argc > 3 ? argv[3] : std::filesystem::temp_directory_path().string();
  if (first < 1 || rounds < 1) {
    std::fprintf(stderr, "usage: reorganize_bench [count] [rounds] [folder]\n");
    return 2;
  }
  dir += "/reorganize_bench." + std::to_string(::getpid());
  std::printf("records of %d bytes, 2 keys (30 and 4 bytes), index lost; median of %d rounds\n",
              kRecLen, rounds);
  std::printf("engine memory %lld KiB; SQLite VACUUM + REINDEX, rollback journal, FULL sync\n",
              static_cast<long long>(engine::kDefaultEngineMemory / 1024));
  std::printf("%10s %10s %10s %7s %14s %14s\n", "records", "engine s", "sqlite s", "ratio",
              "engine peak", "sqlite peak");
  Run last[2];
  bool ok = true;
  for (const int count : {first, first * 10}) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Build(dir, count);
    std::vector<Run> engineRuns(static_cast<size_t>(rounds)), sqliteRuns(engineRuns);
    for (int i = 0; i < rounds && ok; ++i)
      ok = InChild(ReorganizeEngine, dir, count, &engineRuns[static_cast<size_t>(i)]) &&
           InChild(ReorganizeSqlite, dir, count, &sqliteRuns[static_cast<size_t>(i)]);
    if (!ok) break;
    const Run e = Median(engineRuns), q = Median(sqliteRuns);
    std::printf("%10d %10.3f %10.3f %7.2f %10ld KiB %10ld KiB\n", count, e.seconds, q.seconds,
                e.seconds / q.seconds, e.peakKb, q.peakKb);
    if (count == first) {
      last[0] = e;
      last[1] = q;
    } else {
      std::printf("growth for 10x records: engine %.2fx, sqlite %.2fx\n",
                  e.seconds / last[0].seconds, q.seconds / last[1].seconds);
    }
  }
  std::filesystem::remove_all(dir);
  if (!ok) {
    std::fprintf(stderr, "reorganize_bench: a run failed\n");
    return 1;
  }
  return 0;
}
