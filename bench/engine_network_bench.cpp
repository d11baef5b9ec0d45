// The same work through the engine's public calls, first in single-user mode,
// then in network mode with the locks the database glue takes: every write in a
// write lock of its own (a record and its key are two writes), every read under
// the call's own temporary read lock. Inserts random 30-byte keys with their
// records, looks each one up, walks the index with NextKey and deletes half.
// Prints each phase's time in both modes and the ratio network / single-user.
//
//   engine_network_bench [count] [folder]
#include <unistd.h>

#include <array>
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
#include "engine/heap.h"

namespace {

constexpr int kPhases = 4;
const char* const kPhaseNames[kPhases] = {"insert", "lookup", "walk", "delete half"};
constexpr int32_t kRecLen = 64;
constexpr int kKeyLen = 30;

struct Work {
  std::vector<std::string> keys;
  std::vector<std::array<uint8_t, kRecLen>> records;
};

Work MakeWork(int count) {
  std::mt19937_64 rng(42);
  Work w;
  for (int i = 0; i < count; ++i) {
    std::string k(kKeyLen, ' ');
    for (char& c : k) c = static_cast<char>('!' + rng() % 94);
    w.keys.push_back(k);
    std::array<uint8_t, kRecLen> r{};
    for (auto& b : r) b = static_cast<uint8_t>(rng());
    std::memset(r.data(), 0, 4);
    w.records.push_back(r);
  }
  return w;
}

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

[[noreturn]] void Die(const char* what) {
  std::fprintf(stderr, "engine_network_bench: %s (error %d)\n", what, engine::DbError);
  std::exit(1);
}

void Check(const char* what) {
  if (!engine::DbOk) Die(what);
}

// A write as the glue makes it: in a write lock of its own when shared.
template <typename F>
void Locked(engine::FileBlock* fb, bool net, F write) {
  if (net) {
    engine::LockFileBlock(fb);
    Check("lock");
  }
  write();
  Check("write");
  if (net) {
    engine::UnlockFileBlock(fb);
    Check("unlock");
  }
}

void Run(const Work& w, const std::string& dir, bool net, double* t) {
  using namespace engine;
  SetEngineMemory(kDefaultEngineMemory);
  if (DbInit(net ? 1 : 0, 50000) == 0) Die("init");
  const std::string name = dir + (net ? "/NETBENCH" : "/LOCALBENCH");
  KeyDescription keys{};
  keys[0] = {kKeyLen, 0};
  CreateFileBlock(name, kRecLen, 1, keys);
  Check("create");
  FileBlock* fb = nullptr;
  OpenFileBlock(fb, name, false, false, false, net);
  Check("open");
  const size_t count = w.keys.size();
  std::vector<int32_t> refs(count);

  auto start = Clock::now();
  for (size_t i = 0; i < count; ++i) {
    int32_t ref = 0;
    Locked(fb, net, [&] { AddRecord(fb, ref, w.records[i].data()); });
    Locked(fb, net, [&] { AddKey(fb, 1, ref, w.keys[i]); });
    refs[i] = ref;
  }
  t[0] = Seconds(start);

  start = Clock::now();
  std::array<uint8_t, kRecLen> rec{};
  for (size_t i = 0; i < count; ++i) {
    int32_t ref = 0;
    FindKey(fb, 1, ref, w.keys[i]);
    Check("lookup");
    GetRecord(fb, ref, rec.data());
    if (!DbOk || ref != refs[i] || rec != w.records[i]) Die("record");
  }
  t[1] = Seconds(start);

  start = Clock::now();
  std::string key;
  int32_t ref = 0;
  SearchKey(fb, 1, ref, key, 1);  // from the start of the index
  Check("walk");
  size_t walked = 1;
  for (;;) {
    NextKey(fb, 1, ref, key);
    if (!DbOk) break;
    ++walked;
  }
  if (DbError != 10250 || walked != count) Die("walk");
  t[2] = Seconds(start);

  start = Clock::now();
  for (size_t i = 0; i < count; i += 2) {
    Locked(fb, net, [&] { DeleteRecord(fb, refs[i]); });
    Locked(fb, net, [&] { DeleteKey(fb, 1, refs[i], w.keys[i]); });
  }
  CloseFileBlock(fb);
  Check("close");
  t[3] = Seconds(start);
  DbExit();
  Check("exit");
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 20000;
  std::string dir = argc > 2 ? argv[2] : std::string();
  bool own = dir.empty();
  if (own) {
    char tmpl[] = "/tmp/vz_netbench_XXXXXX";
    if (!::mkdtemp(tmpl)) Die("folder");
    dir = tmpl;
  }
  const Work w = MakeWork(count);
  double local[kPhases] = {}, net[kPhases] = {};
  Run(w, dir, false, local);
  Run(w, dir, true, net);
  std::printf("%d records, 30-byte keys, %d-byte records\n", count, kRecLen);
  std::printf("%-12s %12s %12s %8s\n", "phase", "single [s]", "network [s]", "ratio");
  double sumLocal = 0, sumNet = 0;
  for (int p = 0; p < kPhases; ++p) {
    std::printf("%-12s %12.3f %12.3f %8.2f\n", kPhaseNames[p], local[p], net[p],
                local[p] > 0 ? net[p] / local[p] : 0.0);
    sumLocal += local[p];
    sumNet += net[p];
  }
  std::printf("%-12s %12.3f %12.3f %8.2f\n", "total", sumLocal, sumNet,
              sumLocal > 0 ? sumNet / sumLocal : 0.0);
  if (own) std::filesystem::remove_all(dir);
  return 0;
}
