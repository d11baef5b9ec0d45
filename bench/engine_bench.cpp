// Inserts 100,000 random 30-byte keys with their records into a new record file,
// looks each one up, walks the index in order and deletes half of them; then the
// same work on SQLite (a table with the key as primary key, one transaction per
// phase, synchronous off). Prints each phase's time, the peak memory of each run
// and the ratios. Each run is a child process of its own, so that its peak
// memory is its own.
//
//   engine_bench [count] [folder] [engine memory in KiB]
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/btree.h"
#include "engine/error_state.h"
#include "engine/heap.h"
#include "engine/pagepool.h"
#include "engine/recordfiles.h"

namespace {

constexpr int kPhases = 4;
const char* const kPhaseNames[kPhases] = {"insert", "lookup", "walk", "delete half"};
constexpr int32_t kRecLen = 64;
constexpr int kKeyLen = 30;
int64_t gEngineMemory = engine::kDefaultEngineMemory;

using Key = std::array<uint8_t, kKeyLen + 1>;  // a CountedString

struct Work {
  std::vector<Key> keys;
  std::vector<std::array<uint8_t, kRecLen>> records;
};

Work MakeWork(int count) {
  std::mt19937_64 rng(42);
  Work w;
  w.keys.resize(static_cast<size_t>(count));
  w.records.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    Key& k = w.keys[static_cast<size_t>(i)];
    k[0] = kKeyLen;
    for (int b = 1; b <= kKeyLen; ++b) k[b] = static_cast<uint8_t>('!' + rng() % 94);
    auto& r = w.records[static_cast<size_t>(i)];
    for (auto& b : r) b = static_cast<uint8_t>(rng());
    std::memset(r.data(), 0, 4);  // a live record starts with a zero link
  }
  return w;
}

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

[[noreturn]] void Die(const char* what) {
  std::fprintf(stderr, "engine_bench: %s (error %d)\n", what, engine::DbError);
  std::exit(1);
}

// --- The engine --------------------------------------------------------------

int64_t WalkInOrder(engine::FileBlock& fb, int32_t page, int depth) {
  if (page == 0) return 0;
  engine::PageDescriptor* d = engine::FetchPage(fb, page, 1);
  if (!d) Die("walk");
  engine::IndexPage copy = d->Page;  // deeper fetches may reuse the buffer
  int64_t n = WalkInOrder(fb, copy.leftmostChild, depth + 1);
  for (int i = 1; i <= copy.count; ++i) n += 1 + WalkInOrder(fb, copy.entry[i].child, depth + 1);
  return n;
}

void RunEngine(const Work& w, const std::string& dir, double* t) {
  using namespace engine;
  BindDosHooks();
  SetEngineMemory(gEngineMemory);
  if (InitPagePool(50000) == 0) Die("pool");
  std::string name = dir + "/BENCH";
  KeyDescription keys{};
  keys[0] = {kKeyLen, 0};
  CreateFileBlockCore(name, kRecLen, 1, keys);
  RecordFileNames names;
  RecordFileNamesOf(name, &names);
  FileBlock* fb = OpenFileBlockFiles(names.data, names.index, false, false);
  if (!fb) Die("open");
  const size_t count = w.keys.size();
  std::vector<int32_t> refs(count);

  auto start = Clock::now();
  for (size_t i = 0; i < count; ++i) {
    ResetDbError();
    MarkModified(*fb);
    int32_t ref = 0;
    AllocSlot(*fb, &ref, 0);
    WriteAt(fb->DataFile, static_cast<int64_t>(ref) * kRecLen, kRecLen, w.records[i].data());
    if (!DbOk || !InsertKey(*fb, 1, ref, w.keys[i].data())) Die("insert");
    refs[i] = ref;
  }
  t[0] = Seconds(start);

  start = Clock::now();
  std::array<uint8_t, kRecLen> rec{};
  for (size_t i = 0; i < count; ++i) {
    ResetDbError();
    int32_t ref = 0;
    if (!FindPath(*fb, 1, &ref, w.keys[i].data()) || ref != refs[i]) Die("lookup");
    ReadAt(fb->DataFile, static_cast<int64_t>(ref) * kRecLen, kRecLen, rec.data());
    if (!DbOk || rec != w.records[i]) Die("record");
  }
  t[1] = Seconds(start);

  start = Clock::now();
  if (WalkInOrder(*fb, fb->Keys[1].RootPage, 1) != static_cast<int64_t>(count)) Die("walk");
  t[2] = Seconds(start);

  start = Clock::now();
  for (size_t i = 0; i < count; i += 2) {
    ResetDbError();
    if (!RemoveKey(*fb, 1, refs[i], w.keys[i].data())) Die("delete");
    FreeSlot(*fb, refs[i], 0);
  }
  ResetDbError();
  FlushIndex(*fb, true);
  WriteHeader(*fb, 0, 0);
  CloseFileBlockFiles(fb);
  if (!DbOk) Die("close");
  t[3] = Seconds(start);
  FreePagePool();
}

// --- SQLite ------------------------------------------------------------------

void Exec(sqlite3* db, const char* sql) {
  char* msg = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s\n", msg ? msg : "?");
    std::exit(1);
  }
}

sqlite3_stmt* Prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) Die(sqlite3_errmsg(db));
  return s;
}

void RunSqlite(const Work& w, const std::string& dir, double* t) {
  sqlite3* db = nullptr;
  std::string path = dir + "/bench.sqlite";
  std::filesystem::remove(path);
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) Die("sqlite open");
  Exec(db, "PRAGMA synchronous=OFF");
  Exec(db, "CREATE TABLE records(key BLOB PRIMARY KEY, rec BLOB)");
  const int count = static_cast<int>(w.keys.size());

  auto start = Clock::now();
  Exec(db, "BEGIN");
  sqlite3_stmt* ins = Prepare(db, "INSERT INTO records VALUES(?, ?)");
  for (int i = 0; i < count; ++i) {
    sqlite3_bind_blob(ins, 1, w.keys[static_cast<size_t>(i)].data() + 1, kKeyLen, SQLITE_STATIC);
    sqlite3_bind_blob(ins, 2, w.records[static_cast<size_t>(i)].data(), kRecLen, SQLITE_STATIC);
    if (sqlite3_step(ins) != SQLITE_DONE) Die("sqlite insert");
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  Exec(db, "COMMIT");
  t[0] = Seconds(start);

  start = Clock::now();
  Exec(db, "BEGIN");
  sqlite3_stmt* sel = Prepare(db, "SELECT rec FROM records WHERE key = ?");
  for (int i = 0; i < count; ++i) {
    sqlite3_bind_blob(sel, 1, w.keys[static_cast<size_t>(i)].data() + 1, kKeyLen, SQLITE_STATIC);
    if (sqlite3_step(sel) != SQLITE_ROW ||
        std::memcmp(sqlite3_column_blob(sel, 0), w.records[static_cast<size_t>(i)].data(), kRecLen))
      Die("sqlite lookup");
    sqlite3_reset(sel);
  }
  sqlite3_finalize(sel);
  Exec(db, "COMMIT");
  t[1] = Seconds(start);

  start = Clock::now();
  Exec(db, "BEGIN");
  sqlite3_stmt* walk = Prepare(db, "SELECT key FROM records ORDER BY key");
  int n = 0;
  while (sqlite3_step(walk) == SQLITE_ROW) ++n;
  sqlite3_finalize(walk);
  Exec(db, "COMMIT");
  if (n != count) Die("sqlite walk");
  t[2] = Seconds(start);

  start = Clock::now();
  Exec(db, "BEGIN");
  sqlite3_stmt* del = Prepare(db, "DELETE FROM records WHERE key = ?");
  for (int i = 0; i < count; i += 2) {
    sqlite3_bind_blob(del, 1, w.keys[static_cast<size_t>(i)].data() + 1, kKeyLen, SQLITE_STATIC);
    if (sqlite3_step(del) != SQLITE_DONE) Die("sqlite delete");
    sqlite3_reset(del);
  }
  sqlite3_finalize(del);
  Exec(db, "COMMIT");
  sqlite3_close(db);
  t[3] = Seconds(start);
}

// Runs one side in a child; returns its phase times and peak memory (KiB).
bool RunChild(void (*run)(const Work&, const std::string&, double*), const Work& w,
              const std::string& dir, double* t, long* peakKb) {
  int fds[2];
  if (::pipe(fds) != 0) return false;
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    double times[kPhases] = {};
    run(w, dir, times);
    if (::write(fds[1], times, sizeof times) != static_cast<ssize_t>(sizeof times)) ::_exit(1);
    ::_exit(0);
  }
  ::close(fds[1]);
  bool ok = ::read(fds[0], t, sizeof(double) * kPhases) ==
            static_cast<ssize_t>(sizeof(double) * kPhases);
  ::close(fds[0]);
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  *peakKb = usage.ru_maxrss;
  return ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  int count = argc > 1 ? std::atoi(argv[1]) : 100000;
  std::string dir = argc > 2 ? argv[2] : std::filesystem::temp_directory_path().string();
  dir += "/engine_bench." + std::to_string(::getpid());
  std::filesystem::create_directories(dir);
  if (argc > 3) gEngineMemory = static_cast<int64_t>(std::atoll(argv[3])) * 1024;
  Work w = MakeWork(count);

  double te[kPhases] = {}, ts[kPhases] = {};
  long peakEngine = 0, peakSqlite = 0;
  bool ok = RunChild(RunEngine, w, dir, te, &peakEngine) &&
            RunChild(RunSqlite, w, dir, ts, &peakSqlite);
  std::filesystem::remove_all(dir);
  if (!ok) {
    std::fprintf(stderr, "engine_bench: a run failed\n");
    return 1;
  }
  std::printf("%d keys of %d bytes, records of %d bytes; engine memory %lld KiB\n", count,
              kKeyLen, kRecLen, static_cast<long long>(gEngineMemory / 1024));
  std::printf("%-12s %12s %12s %10s\n", "phase", "engine s", "sqlite s", "ratio");
  for (int p = 0; p < kPhases; ++p)
    std::printf("%-12s %12.4f %12.4f %10.2f\n", kPhaseNames[p], te[p], ts[p],
                ts[p] > 0 ? te[p] / ts[p] : 0.0);
  std::printf("%-12s %9ld KiB %9ld KiB %10.2f\n", "peak memory", peakEngine, peakSqlite,
              peakSqlite > 0 ? static_cast<double>(peakEngine) / static_cast<double>(peakSqlite)
                             : 0.0);
  return 0;
}
