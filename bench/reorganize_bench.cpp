// Builds a record file like the persons file (records of 128 bytes, a name key
// of 30 characters and a date key of 4 that allows duplicates), then
// reorganises it with its index lost and prints the time and the peak memory of
// the run. The build and the run are child processes of their own, so that the
// peak memory is the run's alone.
//
//   reorganize_bench [count] [folder]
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
#include "engine/heap.h"
#include "engine/reorganize.h"

namespace {

constexpr int32_t kRecLen = 128;
constexpr size_t kNameAt = 4;
constexpr size_t kDateAt = 66;
// The application gives the engine all memory but this.
constexpr int64_t kHeapReserve = 50000;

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

void Init() {
  engine::SetEngineMemory(engine::kDefaultEngineMemory);
  if (engine::DbInit(0, kHeapReserve) == 0) Die("init");
}

// A file of count records in random name order, its index then deleted.
void Build(const std::string& name, int count) {
  Init();
  engine::CreateFileBlock(name, kRecLen, 2, kKeys);
  engine::FileBlock* fb = nullptr;
  engine::OpenFileBlock(fb, name, false, false, false, false);
  if (!engine::DbOk) Die("open");
  std::mt19937 rng(7);
  std::vector<int> order(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) order[static_cast<size_t>(i)] = i;
  std::shuffle(order.begin(), order.end(), rng);
  for (int i : order) {
    uint8_t rec[kRecLen] = {};
    char name30[31];
    std::snprintf(name30, sizeof name30, "Name%07d, Firstname", i);
    rec[kNameAt] = static_cast<uint8_t>(std::strlen(name30));
    std::memcpy(rec + kNameAt + 1, name30, rec[kNameAt]);
    rec[kDateAt] = 4;
    rec[kDateAt + 1] = static_cast<uint8_t>(18 + rng() % 3);
    rec[kDateAt + 2] = static_cast<uint8_t>(rng() % 100);
    rec[kDateAt + 3] = static_cast<uint8_t>(1 + rng() % 12);
    rec[kDateAt + 4] = static_cast<uint8_t>(1 + rng() % 28);
    for (size_t b = 109; b < kRecLen; ++b) rec[b] = static_cast<uint8_t>(rng());
    int32_t ref = 0;
    engine::AddRecord(fb, ref, rec);
    for (int k = 1; k <= 2 && engine::DbOk; ++k) engine::AddKey(fb, k, ref, PersonKey(rec, k));
    if (!engine::DbOk) Die("add");
  }
  engine::CloseFileBlock(fb);
  if (!engine::DbOk) Die("close");
  std::filesystem::remove(name + ".IX");
}

void Reorganize(const std::string& name, int count, int pipeFd) {
  Init();
  const auto start = std::chrono::steady_clock::now();
  engine::ReorganizeFileBlock(name, kRecLen, 2, kKeys, PersonKey);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!engine::DbOk) Die("reorganize");
  engine::FileBlock* fb = nullptr;
  engine::OpenFileBlock(fb, name, true, false, false, false);
  if (!engine::DbOk || engine::UsedKeys(fb, 1) != count || engine::UsedKeys(fb, 2) != count)
    Die("the rebuilt file");
  engine::CloseFileBlock(fb);
  if (::write(pipeFd, &seconds, sizeof seconds) != static_cast<ssize_t>(sizeof seconds))
    std::_Exit(1);
}

// Runs f in a child; its peak memory in KiB, -1 when it failed.
template <typename F>
long InChild(F f) {
  pid_t pid = ::fork();
  if (pid == 0) {
    f();
    std::_Exit(0);
  }
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? usage.ru_maxrss : -1;
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
  std::string dir = argc > 2 ? argv[2] : std::filesystem::temp_directory_path().string();
  dir += "/reorganize_bench." + std::to_string(::getpid());
  std::filesystem::create_directories(dir);
  const std::string name = dir + "/PERS";

  int fds[2];
  if (::pipe(fds) != 0) return 1;
  double seconds = 0;
  const bool built = InChild([&] { Build(name, count); }) >= 0;
  const long peak = built ? InChild([&] { Reorganize(name, count, fds[1]); }) : -1;
  const bool ok =
      peak >= 0 && ::read(fds[0], &seconds, sizeof seconds) == static_cast<ssize_t>(sizeof seconds);
  const auto size = ok ? std::filesystem::file_size(name + ".DAT") : 0;
  std::filesystem::remove_all(dir);
  if (!ok) {
    std::fprintf(stderr, "reorganize_bench: a run failed\n");
    return 1;
  }
  std::printf("reorganize %d records of %d bytes, 2 keys (30 and 4 bytes), index lost\n", count,
              kRecLen);
  std::printf("data file %llu bytes; engine memory %lld KiB\n",
              static_cast<unsigned long long>(size),
              static_cast<long long>(engine::kDefaultEngineMemory / 1024));
  std::printf("time %.3f s (%.1f us per record), peak memory %ld KiB\n", seconds,
              seconds * 1e6 / count, peak);
  return 0;
}
