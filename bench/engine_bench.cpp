// The record file engine against SQLite on the same work: inserts random 30-byte
// keys with their 64-byte records into a new file, looks each one up, walks the
// index in key order and deletes every second record by its key. Both sides get
// the same cache and do the work through their public calls as a program makes
// them:
//
//   insert       engine AddRecord + AddKey        SQLite INSERT
//   lookup       FindKey + GetRecord              SELECT rec WHERE key = ?
//   walk         SearchKey, then NextKey to the   SELECT key, id ORDER BY key,
//                end, each key and Ref handed out each key and rowid handed out
//   delete half  FindKey + DeleteKey +            DELETE WHERE key = ?
//                DeleteRecord
//
// SQLite keeps the records in a rowid table (the rowid is the record number) with
// a unique index on the key: the same two structures as the engine's data file
// and key index.
//
// Three pairings:
// - fast: the engine without save mode, a FlushFileBlock at the end of each
//   changing phase and its commits skipped at the file layer's sync hook; SQLite without a journal,
//   synchronous off, one transaction per phase.
// - program: as the program runs the engine, without save mode and a
//   FlushFileBlock at the end of each changing phase that syncs its files;
//   SQLite with its rollback journal, synchronous FULL, one transaction per phase.
// - durable: the engine in save mode, every call committed by the engine itself;
//   SQLite with its rollback journal, synchronous FULL, one transaction per
//   statement.
//
// The fsyncs (per record, or per phase where a phase is one transaction) are counted for the engine
// through its file layer's sync hook, for SQLite by standing in for fsync and fdatasync in this
// program, so that every sync the library makes (the directory syncs of its journal among them)
// passes through the count; no other code of the run syncs.
//
// Each run is a child process of its own, so that its peak memory is its own, and
// all run on one processor. The sides take turns for a number of rounds; each phase's figure is its
// median over the rounds, which keeps the noise of a shared machine out of the ratios.
//
//   engine_bench [count] [durable count] [rounds] [folder] [cache KiB]
// (defaults 100000, 2000, 5 rounds, the temporary folder, 8192 KiB)
#include <sched.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/syscall.h>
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
#include <string_view>
#include <vector>

#include "engine/dbcodes.h"
#include "engine/dbinterface.h"
#include "engine/dosfile.h"
#include "engine/error_state.h"
#include "engine/heap.h"
#include "engine/pagepool.h"

namespace {

// Every sync system call of the process, whoever makes it.
long gOsSyncs = 0;

}  // namespace

extern "C" int fsync(int fd) {
  ++gOsSyncs;
  return static_cast<int>(::syscall(SYS_fsync, fd));
}

extern "C" int fdatasync(int fd) {
  ++gOsSyncs;
  return static_cast<int>(::syscall(SYS_fdatasync, fd));
}

namespace {

constexpr int kPhases = 4;
const char* const kPhaseNames[kPhases] = {"insert", "lookup", "walk", "delete half"};
constexpr int32_t kRecLen = 64;
constexpr int kKeyLen = 30;
// Engine memory beyond the cache, for the fileblock and its key records.
constexpr int64_t kEngineReserve = 64 * 1024;

struct Work {
  std::vector<std::string> keys;
  std::vector<std::array<uint8_t, kRecLen>> records;
};

Work MakeWork(int count) {
  std::mt19937_64 rng(42);
  Work w;
  w.keys.resize(static_cast<size_t>(count));
  w.records.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    std::string& k = w.keys[static_cast<size_t>(i)];
    k.resize(kKeyLen);
    for (char& c : k) c = static_cast<char>('!' + rng() % 94);
    auto& r = w.records[static_cast<size_t>(i)];
    for (auto& b : r) b = static_cast<uint8_t>(rng());
    std::memset(r.data(), 0, 4);  // a live record starts with a zero link
  }
  return w;
}

enum class Pairing { Fast, Program, Durable };

struct Setup {
  Pairing pairing = Pairing::Fast;
  bool durable = false;  // save mode, a transaction per statement
  int64_t cacheBytes = 8 * 1024 * 1024;
  std::string dir;
};

struct Result {
  double seconds[kPhases] = {};
  long syncs[kPhases] = {};
  long peakKb = 0;
};

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// --- The engine --------------------------------------------------------------

[[noreturn]] void Die(const char* what) {
  std::fprintf(stderr, "engine_bench: %s (error %d)\n", what, engine::DbError);
  std::exit(1);
}

long gEngineSyncs = 0;

int CountedSync(int fd) {
  ++gEngineSyncs;
  return engine::PosixServices().sync(fd);
}

int SkippedSync(int) { return 0; }

void RunEngine(const Work& w, const Setup& s, Result* r) {
  using namespace engine;
  BindDosHooks();
  // Fast: nothing is forced to the disk, as with SQLite's synchronous off; the
  // commits of FlushFileBlock are skipped.
  Hooks().sync = s.pairing == Pairing::Fast ? SkippedSync : CountedSync;
  SetEngineMemory(s.cacheBytes + kEngineReserve);
  if (DbInit(0, kEngineReserve) == 0) Die("DbInit");
  const std::string name = s.dir + "/BENCH";
  KeyDescription keys{};
  keys[0] = {kKeyLen, 0};
  CreateFileBlock(name, kRecLen, 1, keys);
  FileBlock* fb = nullptr;
  OpenFileBlock(fb, name, false, false, s.durable, false);
  if (!DbOk) Die("open");
  const size_t count = w.keys.size();
  std::vector<int32_t> refs(count);
  auto phase = [&](int p, auto&& body) {
    const long syncs = gEngineSyncs;
    const auto start = Clock::now();
    body();
    const bool changes = p == 0 || p == 3;
    if (changes && !s.durable) FlushFileBlock(fb);  // as SQLite's COMMIT of the phase
    if (!DbOk) Die("flush");
    r->seconds[p] = Seconds(start);
    r->syncs[p] = gEngineSyncs - syncs;
  };

  phase(0, [&] {
    for (size_t i = 0; i < count; ++i) {
      int32_t ref = 0;
      AddRecord(fb, ref, w.records[i].data());
      if (!DbOk) Die("AddRecord");
      AddKey(fb, 1, ref, w.keys[i]);
      if (!DbOk) Die("AddKey");
      refs[i] = ref;
    }
  });

  phase(1, [&] {
    std::array<uint8_t, kRecLen> rec{};
    for (size_t i = 0; i < count; ++i) {
      int32_t ref = 0;
      FindKey(fb, 1, ref, w.keys[i]);
      if (!DbOk || ref != refs[i]) Die("FindKey");
      GetRecord(fb, ref, rec.data());
      if (!DbOk || rec != w.records[i]) Die("GetRecord");
    }
  });

  phase(2, [&] {
    int32_t ref = 0;
    std::string key, last;
    size_t n = 0;
    SearchKey(fb, 1, ref, key, 1);
    while (DbOk) {
      if (n > 0 && key <= last) Die("walk order");
      last = key;
      ++n;
      NextKey(fb, 1, ref, key);
    }
    if (DbError != code::NoNextKey || n != count) Die("walk");
    engine::ResetDbError();
  });

  phase(3, [&] {
    for (size_t i = 0; i < count; i += 2) {
      int32_t ref = 0;
      FindKey(fb, 1, ref, w.keys[i]);
      if (!DbOk) Die("FindKey");
      DeleteKey(fb, 1, ref, w.keys[i]);
      if (!DbOk) Die("DeleteKey");
      DeleteRecord(fb, ref);
      if (!DbOk) Die("DeleteRecord");
    }
  });

  CloseFileBlock(fb);
  if (!DbOk) Die("close");
  DbExit();
}

// --- SQLite ------------------------------------------------------------------

[[noreturn]] void DieSql(sqlite3* db, const char* what) {
  std::fprintf(stderr, "engine_bench: sqlite %s: %s\n", what, db ? sqlite3_errmsg(db) : "?");
  std::exit(1);
}

void Exec(sqlite3* db, const std::string& sql) {
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
    DieSql(db, sql.c_str());
}

sqlite3_stmt* Prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) DieSql(db, sql);
  return st;
}

void BindKey(sqlite3_stmt* st, const std::string& key) {
  sqlite3_bind_blob(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
}

void RunSqlite(const Work& w, const Setup& s, Result* r) {
  sqlite3* db = nullptr;
  const std::string path = s.dir + "/bench.sqlite";
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) DieSql(db, "open");
  Exec(db, "PRAGMA cache_size=-" + std::to_string(s.cacheBytes / 1024));
  const bool fast = s.pairing == Pairing::Fast;
  Exec(db, fast ? "PRAGMA journal_mode=OFF" : "PRAGMA journal_mode=DELETE");
  Exec(db, fast ? "PRAGMA synchronous=OFF" : "PRAGMA synchronous=FULL");
  Exec(db, "CREATE TABLE records(id INTEGER PRIMARY KEY, key BLOB NOT NULL, rec BLOB)");
  Exec(db, "CREATE UNIQUE INDEX records_key ON records(key)");
  const size_t count = w.keys.size();
  auto phase = [&](int p, auto&& body) {
    const long syncs = gOsSyncs;
    const auto start = Clock::now();
    if (!s.durable) Exec(db, "BEGIN");
    body();
    if (!s.durable) Exec(db, "COMMIT");
    r->seconds[p] = Seconds(start);
    r->syncs[p] = gOsSyncs - syncs;
  };

  phase(0, [&] {
    sqlite3_stmt* ins = Prepare(db, "INSERT INTO records(key, rec) VALUES(?, ?)");
    for (size_t i = 0; i < count; ++i) {
      BindKey(ins, w.keys[i]);
      sqlite3_bind_blob(ins, 2, w.records[i].data(), kRecLen, SQLITE_STATIC);
      if (sqlite3_step(ins) != SQLITE_DONE) DieSql(db, "insert");
      sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
  });

  phase(1, [&] {
    sqlite3_stmt* sel = Prepare(db, "SELECT rec FROM records WHERE key = ?");
    std::array<uint8_t, kRecLen> rec{};
    for (size_t i = 0; i < count; ++i) {
      BindKey(sel, w.keys[i]);
      if (sqlite3_step(sel) != SQLITE_ROW || sqlite3_column_bytes(sel, 0) != kRecLen)
        DieSql(db, "lookup");
      std::memcpy(rec.data(), sqlite3_column_blob(sel, 0), kRecLen);
      if (rec != w.records[i]) DieSql(db, "lookup record");
      sqlite3_reset(sel);
    }
    sqlite3_finalize(sel);
  });

  phase(2, [&] {
    sqlite3_stmt* walk = Prepare(db, "SELECT key, id FROM records ORDER BY key");
    std::string key, last;
    size_t n = 0;
    while (sqlite3_step(walk) == SQLITE_ROW) {
      key.assign(static_cast<const char*>(sqlite3_column_blob(walk, 0)),
                 static_cast<size_t>(sqlite3_column_bytes(walk, 0)));
      if (sqlite3_column_int64(walk, 1) < 1 || (n > 0 && key <= last)) DieSql(db, "walk order");
      last = key;
      ++n;
    }
    sqlite3_finalize(walk);
    if (n != count) DieSql(db, "walk");
  });

  phase(3, [&] {
    sqlite3_stmt* del = Prepare(db, "DELETE FROM records WHERE key = ?");
    for (size_t i = 0; i < count; i += 2) {
      BindKey(del, w.keys[i]);
      if (sqlite3_step(del) != SQLITE_DONE || sqlite3_changes(db) != 1) DieSql(db, "delete");
      sqlite3_reset(del);
    }
    sqlite3_finalize(del);
  });

  sqlite3_close(db);
}

// --- Running and reporting ---------------------------------------------------

using Runner = void (*)(const Work&, const Setup&, Result*);

// Runs one side in a child in a folder of its own.
bool RunChild(Runner run, const Work& w, const Setup& s, Result* r) {
  std::filesystem::remove_all(s.dir);
  std::filesystem::create_directories(s.dir);
  int fds[2];
  if (::pipe(fds) != 0) return false;
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    Result mine;
    run(w, s, &mine);
    if (::write(fds[1], &mine, sizeof mine) != static_cast<ssize_t>(sizeof mine)) ::_exit(1);
    ::_exit(0);
  }
  ::close(fds[1]);
  bool ok = ::read(fds[0], r, sizeof *r) == static_cast<ssize_t>(sizeof *r);
  ::close(fds[0]);
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  r->peakKb = usage.ru_maxrss;
  std::filesystem::remove_all(s.dir);
  return ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double Ratio(double a, double b) { return b > 0 ? a / b : 0.0; }

// Runs both sides `rounds` times in turn; the medians per phase.
bool RunRounds(const Work& w, const Setup& s, int rounds, Result* e, Result* q) {
  std::vector<Result> es(static_cast<size_t>(rounds)), qs(static_cast<size_t>(rounds));
  for (int i = 0; i < rounds; ++i) {
    if (!RunChild(RunEngine, w, s, &es[static_cast<size_t>(i)]) ||
        !RunChild(RunSqlite, w, s, &qs[static_cast<size_t>(i)]))
      return false;
  }
  auto median = [](std::vector<Result>& all, Result* out) {
    *out = all[0];
    for (int p = 0; p < kPhases; ++p) {
      std::vector<double> t;
      for (const Result& r : all) t.push_back(r.seconds[p]);
      std::nth_element(t.begin(), t.begin() + static_cast<long>(t.size() / 2), t.end());
      out->seconds[p] = t[t.size() / 2];
    }
    for (const Result& r : all) out->peakKb = std::max(out->peakKb, r.peakKb);
  };
  median(es, e);
  median(qs, q);
  return true;
}

// Fsyncs per record, or with a transaction per phase, per phase.
void Print(const char* title, int count, int rounds, const Result& e, const Result& q,
           bool perRecord) {
  const double all = perRecord ? static_cast<double>(count) : 1.0;
  const double half = perRecord ? static_cast<double>((count + 1) / 2) : 1.0;
  const double records[kPhases] = {all, all, all, half};
  std::printf("\n%s, %d records, median of %d rounds\n", title, count, rounds);
  std::printf("%-12s %10s %10s %7s %14s %14s\n", "phase", "engine s", "sqlite s", "ratio",
              "engine fsyncs", "sqlite fsyncs");
  for (int p = 0; p < kPhases; ++p)
    std::printf("%-12s %10.4f %10.4f %7.2f %14.2f %14.2f\n", kPhaseNames[p], e.seconds[p],
                q.seconds[p], Ratio(e.seconds[p], q.seconds[p]),
                static_cast<double>(e.syncs[p]) / records[p],
                static_cast<double>(q.syncs[p]) / records[p]);
  std::printf("%-12s %6ld KiB %6ld KiB %7.2f   (fsyncs per %s)\n", "peak memory", e.peakKb,
              q.peakKb, Ratio(static_cast<double>(e.peakKb), static_cast<double>(q.peakKb)),
              perRecord ? "record" : "phase");
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int durableCount = argc > 2 ? std::atoi(argv[2]) : 2000;
  const int rounds = argc > 3 ? std::atoi(argv[3]) : 5;
  std::string dir = argc > 4 ? argv[4] : std::filesystem::temp_directory_path().string();
  dir += "/engine_bench." + std::to_string(::getpid());
  Setup setup;
  setup.dir = dir;
  if (argc > 5) setup.cacheBytes = static_cast<int64_t>(std::atoll(argv[5])) * 1024;
  const bool usable = count >= 1 && durableCount >= 1 && rounds >= 1 &&
                      setup.cacheBytes >= 8 * engine::PageBufferCost();
  if (!usable) {
    std::fprintf(stderr,
                 "usage: engine_bench [count] [durable count] [rounds] [folder] [cache KiB]\n");
    return 2;
  }

  // Every run on the processor the bench started on: no side gets another core,
  // and with it other caches, by chance.
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(static_cast<unsigned>(std::max(::sched_getcpu(), 0)), &one);
  ::sched_setaffinity(0, sizeof one, &one);

  const int64_t buffers = setup.cacheBytes / engine::PageBufferCost();
  std::printf(
      "keys of %d bytes, records of %d bytes; cache %lld KiB each (engine %lld page "
      "buffers)\n",
      kKeyLen, kRecLen, static_cast<long long>(setup.cacheBytes / 1024),
      static_cast<long long>(buffers));
  bool ok = true;
  const struct {
    Pairing pairing;
    const char* title;
  } pairings[] = {
      {Pairing::Fast,
       "fast: no save mode, no sync, against SQLite without journal and sync, a transaction "
       "per phase"},
      {Pairing::Program,
       "program: no save mode, synced at each flush, against SQLite with its journal and FULL "
       "sync, a transaction per phase"},
      {Pairing::Durable,
       "durable: save mode against SQLite with its journal and FULL sync, a transaction per "
       "statement"},
  };
  for (const auto& p : pairings) {
    setup.pairing = p.pairing;
    setup.durable = p.pairing == Pairing::Durable;
    const int n = setup.durable ? durableCount : count;
    Work w = MakeWork(n);
    Result e, q;
    ok = RunRounds(w, setup, rounds, &e, &q);
    if (!ok) break;
    Print(p.title, n, rounds, e, q, setup.durable);
  }
  std::filesystem::remove_all(dir);
  if (!ok) {
    std::fprintf(stderr, "engine_bench: a run failed\n");
    return 1;
  }
  return 0;
}
