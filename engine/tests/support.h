// Shared helpers of the engine tests: a temporary folder per test, a pool, keys,
// and opening a fileblock the way the engine's upper layer does.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/fileblock.h"
#include "engine/recordfiles.h"

namespace enginetest {

using Key = std::array<uint8_t, 31>;
Key MakeKey(const std::string& s);
// prefix and i in `digits` digits: keys that sort as their numbers.
std::string NumberedKey(char prefix, int digits, int i);

// A fresh folder under the system's temporary folder, removed at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Binds the POSIX hooks, resets the error state and builds a pool of `buffers`
// page buffers; frees it at the end.
class Engine {
 public:
  explicit Engine(int buffers = 64);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
};

// A pool of as many buffers as before, all empty and in their first order, so
// that a run can be repeated write for write.
void ResetPagePool();

engine::KeyDescription Keys(std::initializer_list<std::pair<int, bool>> keys);

// Opens name's files; with saveMode the DIA file too (made when missing) and a
// journal found in it is replayed. nullptr with the engine's error on failure.
engine::FileBlock* OpenForTest(const std::string& name, bool saveMode, bool readOnly = false);
// Writes back what is cached (unless in save mode) and closes.
void CloseForTest(engine::FileBlock*& fb);

std::vector<uint8_t> ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
std::string Hex(const uint8_t* p, size_t n);

}  // namespace enginetest

namespace enginetest {

inline constexpr int kKilledExit = 3;

// File services that fail on request, in place of the POSIX ones.
enum class Op { None, Open, Close, Read, Write, Seek, Truncate, Sync, Dup, Unlink, Rename, Exists };

struct Faults {
  Op op = Op::None;
  int error = 0;               // errno to report; 0 with shortTransfer
  bool shortTransfer = false;  // a read or write that moves fewer bytes
  int skip = 0;                // calls of op that pass before the fault
  int killAfterWrites = -1;    // _exit(kKilledExit) when this many writes have been made
  bool halfWriteAtKill = false;
  int writes = 0;
  int killAtOp = -1;  // _exit(kKilledExit) instead of this file operation (0 the first)
  int ops = 0;
  bool readEnded = false;
  std::vector<size_t> readSizes;  // what each read asked for
};

// Installs the failing services; Engine's destructor puts POSIX back.
Faults& InstallFaults();

// Write services that fail the writes of one file: with tag >= 0 the next one
// whose data starts with that 16-bit tag, else every one from the from-th (0 the
// next) on. BindDosHooks puts POSIX back.
void FailWritesTo(const engine::FileRec& file, int tag, int from);

}  // namespace enginetest
