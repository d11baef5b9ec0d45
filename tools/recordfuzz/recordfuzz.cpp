// vzrecordfuzz: damages a small persons file at random (bit flips, bytes set,
// files cut short or grown, 32-bit fields set to extremes) over its data, index
// and journal files, and runs the program's uses of it on every damaged copy in
// a child process of its own: the open through the glue, a walk over the index
// with every record read into the 128-byte record of the persons file, finds,
// stores and deletes; then the engine's calls directly, in save mode, with
// positions, flushes and the close.
//
// A child that crashes (a signal, or a report of the address or undefined
// behaviour sanitizer) is counted as a crash; one that meets an error number no
// damaged file should give as unexpected; one whose walk ends cleanly but out of
// order, or after another number of keys than the index counts, as a silent
// wrong answer. The run prints the counts and fails when any crash or unexpected
// error was seen.
//
//   vzrecordfuzz [--count N] [--seed S] [--dir PATH] [--show N] [--only ROUND]
//
// --show lists that many failing rounds with their damage; --only runs one round
// alone, with the child's own report (a sanitizer's, say) shown.
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/btree.h"
#include "engine/dbglue.h"
#include "engine/dbinterface.h"
#include "engine/error_state.h"
#include "engine/heap.h"
#include "engine/recordfiles.h"
#include "model/persons.h"
#include "platform/base/messagebox.h"
#include "platform/base/messageloop.h"

// Under the undefined behaviour sanitizer every report ends the child, so that
// the parent counts it.
extern "C" const char* __ubsan_default_options() { return "halt_on_error=1:print_stacktrace=1"; }
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

namespace fs = std::filesystem;

constexpr int kExitClean = 0;
constexpr int kExitUnexpected = 3;
constexpr int kExitWrongAnswer = 4;
constexpr int kPersons = 300;
constexpr int kWalkLimit = 2000;

const std::array<const char*, 3> kFiles = {"Ks_Name.DAT", "Ks_Name.IX", "Ks_Name.DIA"};

std::string PersonName(int i) { return "Person " + std::to_string(100000 + i * 7919 % 99991); }

model::PersonRecord Person(const std::string& name) {
  model::PersonRecord p;
  model::ClearPersonRecord(p);
  p.Name.Assign(name);
  p.BirthPlace = "Wien";
  p.Residence = "Graz";
  return p;
}

std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// Boxes are answered with their safe choice and waits pass at once.
void QuietPlatform() {
  platform::SetMessageBoxHandler([](platform::WindowHandle, std::string_view, std::string_view,
                                    unsigned style) { return platform::SafeAnswer(style); });
  static uint32_t now = 0;
  platform::MessageLoopHooks hooks;
  hooks.tickCount = [] { return now; };
  hooks.waitMessage = [](uint32_t ms) { now += ms; };
  platform::SetMessageLoopHooks(hooks);
}

bool StartEngine() {
  engine::BindDosHooks();
  // Durability is not under test: commits return at once.
  engine::Hooks().sync = [](int) { return 0; };
  engine::SetEngineMemory(engine::kDefaultEngineMemory);
  return engine::DbInit(0, 1 << 20) > 0;
}

// The persons file of the run: kPersons persons, some deleted (the data file has
// a free chain), and a journal of a key added in save mode and never ended, so
// that every open replays it.
bool BuildFiles() {
  if (!StartEngine()) return false;
  model::OpenPersonFile();
  if (!model::PersonFileOpen) return false;
  for (int i = 0; i < kPersons; ++i) {
    model::StorePerson(Person(PersonName(i)));
    if (!engine::DbOk) return false;
  }
  for (int i = 0; i < kPersons; i += 7) model::DeletePerson(PersonName(i));
  model::ClosePersonFile();
  engine::FileBlock* fb = nullptr;
  engine::OpenFileBlock(fb, "Ks_Name", false, false, true, false);
  if (!engine::DbOk) return false;
  const std::string key = model::MakePersonKey("Zuletzt, Eingetragen");
  std::array<uint8_t, 31> counted{};
  counted[0] = static_cast<uint8_t>(key.size());
  std::memcpy(counted.data() + 1, key.data(), key.size());
  engine::InsertKey(*fb, 1, 1, counted.data());
  if (!engine::DbOk) return false;
  engine::CloseFileBlockFiles(fb);
  engine::DbExit();
  return fs::exists(kFiles[2]);
}

// The error numbers a damaged persons file may give, besides the answers of a
// sound one.
bool Expected(int16_t error) {
  static const std::set<int16_t> expected = {
      0,     10001, 10002, 10003, 10004, 10010, 10060, 10070, 10080, 10120, 10121, 10125, 10130,
      10135, 10164, 10170, 10180, 10200, 10220, 10230, 10250, 10260, 10270, 10280, 10285, 10415};
  return expected.count(error) != 0;
}

struct Outcome {
  bool unexpected = false;
  bool wrong = false;
  int16_t firstUnexpected = 0;

  void Note() {
    if (Expected(engine::DbError)) return;
    if (!unexpected) firstUnexpected = engine::DbError;
    unexpected = true;
  }
};

// The program's way: the glue's open, the walk, finds and changes.
void ThroughTheProgram(Outcome& out) {
  model::OpenPersonFile();
  out.Note();
  if (!model::PersonFileOpen) return;
  engine::FileBlock* fb = model::PersonFile.Block;
  const int32_t keys = engine::UsedKeys(fb, 1);
  out.Note();
  std::string key, previous;
  int32_t ref = 0;
  int walked = 0;
  engine::SearchKey(fb, 1, ref, key, 1);
  while (engine::DbOk && walked < kWalkLimit) {
    if (walked > 0 && key <= previous) out.wrong = true;
    previous = key;
    ++walked;
    model::PersonBytes record{};
    engine::GetRecordRetry(model::PersonFile, ref, record.data());
    out.Note();
    engine::NextKey(fb, 1, ref, key);
  }
  out.Note();
  if (engine::DbError == 10250 && walked != keys) out.wrong = true;
  for (int i = 0; i < 12; ++i) {
    model::PersonRecord found;
    model::FindPerson(PersonName(i * 11), found);
    out.Note();
  }
  model::StorePerson(Person("Neu, Erste"));
  out.Note();
  model::StorePerson(Person(PersonName(3)));
  out.Note();
  model::DeletePerson(PersonName(5));
  out.Note();
  model::StorePerson(Person("Neu, Zweite"));
  out.Note();
  model::ClosePersonFile();
  out.Note();
}

// The engine's calls on their own, in save mode, with records of the file's own
// length.
void ThroughTheEngine(Outcome& out) {
  engine::FileBlock* fb = nullptr;
  engine::OpenFileBlock(fb, "Ks_Name", false, false, true, false);
  out.Note();
  if (!engine::DbOk) return;
  const int32_t recLen = fb->Keys[0].UnitSize;
  std::vector<uint8_t> record(static_cast<size_t>(recLen));
  const int32_t used = engine::UsedRecords(fb);
  out.Note();
  for (int32_t r = 1; r <= std::min(used, 400); ++r) {
    engine::GetRecord(fb, r, record.data());
    out.Note();
  }
  std::string key;
  int32_t ref = 0;
  for (int step = 0; step < 40; ++step) {
    engine::PrevKey(fb, 1, ref, key);
    out.Note();
  }
  for (uint16_t pos = 0; pos <= 1000; pos += 125) {
    std::string near;
    int32_t nearRef = 0;
    engine::ApproxKey(fb, 1, pos, 1000, near, nearRef);
    out.Note();
    uint16_t back = 0;
    engine::KeyPosition(fb, 1, back, 1000, near, nearRef);
    out.Note();
  }
  std::fill(record.begin(), record.end(), uint8_t{0});
  for (int i = 0; i < 4; ++i) {
    int32_t added = 0;
    engine::AddRecord(fb, added, record.data());
    out.Note();
    if (!engine::DbOk) continue;
    engine::AddKey(fb, 1, added, "ENGINE " + std::to_string(i));
    out.Note();
  }
  engine::FindKey(fb, 1, ref, model::MakePersonKey(PersonName(8)));
  out.Note();
  if (engine::DbOk) {
    engine::DeleteKey(fb, 1, ref, model::MakePersonKey(PersonName(8)));
    out.Note();
    engine::DeleteRecord(fb, ref);
    out.Note();
  }
  engine::FlushFileBlock(fb);
  out.Note();
  engine::CloseFileBlock(fb);
  out.Note();
}

int RunChild() {
  QuietPlatform();
  if (!StartEngine()) return kExitUnexpected;
  Outcome out;
  ThroughTheProgram(out);
  ThroughTheEngine(out);
  if (out.unexpected) std::fprintf(stderr, "unexpected error %d\n", out.firstUnexpected);
  if (out.unexpected) return kExitUnexpected;
  return out.wrong ? kExitWrongAnswer : kExitClean;
}

// One damage to one file; a description of it for the report.
std::string Mutate(std::vector<uint8_t>& bytes, std::mt19937& rng) {
  auto pick = [&](size_t n) { return n == 0 ? 0 : static_cast<size_t>(rng() % n); };
  if (bytes.empty()) {
    bytes.resize(1 + pick(64));
    return "grown from nothing";
  }
  switch (rng() % 6) {
    case 0: {  // bit flips
      const int flips = 1 + static_cast<int>(rng() % 4);
      std::string what = "bits";
      for (int i = 0; i < flips; ++i) {
        const size_t at = pick(bytes.size());
        const int bit = static_cast<int>(rng() % 8);
        bytes[at] = static_cast<uint8_t>(bytes[at] ^ (1u << bit));
        what += " " + std::to_string(at) + "." + std::to_string(bit);
      }
      return what;
    }
    case 1: {  // a bit flip in the first 64 bytes: the headers
      const size_t at = pick(std::min<size_t>(bytes.size(), 64));
      const int bit = static_cast<int>(rng() % 8);
      bytes[at] = static_cast<uint8_t>(bytes[at] ^ (1u << bit));
      return "header bit " + std::to_string(at) + "." + std::to_string(bit);
    }
    case 2: {  // bytes set at random
      std::string what = "bytes";
      for (int i = 1 + static_cast<int>(rng() % 6); i > 0; --i) {
        const size_t at = pick(bytes.size());
        bytes[at] = static_cast<uint8_t>(rng());
        what += " " + std::to_string(at);
      }
      return what;
    }
    case 3: {  // cut short
      const size_t to = pick(bytes.size());
      bytes.resize(to);
      return "cut to " + std::to_string(to);
    }
    case 4: {  // grown by bytes of any value
      const size_t by = 1 + pick(3000);
      for (size_t i = 0; i < by; ++i) bytes.push_back(static_cast<uint8_t>(rng()));
      return "grown by " + std::to_string(by);
    }
    default: {  // a huge or extreme 32-bit value, often at a header field
      if (bytes.size() < 4) return "none";
      const size_t at =
          rng() % 2 ? 4 * pick(std::min<size_t>(bytes.size(), 28) / 4) : pick(bytes.size() - 3);
      const int32_t extremes[] = {-1,  0,      1,       62, 63,         2147483647, INT32_MIN,
                                  640, 100000, 0x10000, -2, 2147483646, 128,        65535};
      const int32_t v = extremes[rng() % std::size(extremes)];
      for (int b = 0; b < 4 && at + static_cast<size_t>(b) < bytes.size(); ++b)
        bytes[at + static_cast<size_t>(b)] =
            static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * b));
      return "value " + std::to_string(v) + " at " + std::to_string(at);
    }
  }
}

struct Counts {
  long tried = 0, clean = 0, crashes = 0, unexpected = 0, wrong = 0;
};

}  // namespace

int main(int argc, char** argv) {
  long count = 200;
  unsigned seed = 1;
  long show = 5;
  long only = -1;
  fs::path dir;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string arg = argv[i];
    if (arg == "--count")
      count = std::atol(argv[i + 1]);
    else if (arg == "--seed")
      seed = static_cast<unsigned>(std::strtoul(argv[i + 1], nullptr, 10));
    else if (arg == "--dir")
      dir = argv[i + 1];
    else if (arg == "--show")
      show = std::atol(argv[i + 1]);
    else if (arg == "--only")
      only = std::atol(argv[i + 1]);
  }
  if (dir.empty()) {
    std::string pattern = (fs::temp_directory_path() / "vzrecordfuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return 2;
    dir = pattern;
  }
  fs::create_directories(dir);
  fs::current_path(dir);
  QuietPlatform();
  if (!BuildFiles()) {
    std::fprintf(stderr, "vzrecordfuzz: the persons file could not be built (%d)\n",
                 engine::DbError);
    return 2;
  }
  std::array<std::vector<uint8_t>, 3> originals;
  for (size_t i = 0; i < kFiles.size(); ++i) originals[i] = ReadBytes(kFiles[i]);

  std::mt19937 rng(seed);
  Counts counts;
  for (long iter = 0; iter <= count; ++iter) {
    // Round 0 is the sound file: it must pass.
    std::string what = "sound";
    std::array<std::vector<uint8_t>, 3> files = originals;
    if (iter > 0) {
      const size_t target = rng() % 10 < 4 ? 1 : rng() % 3;
      what = std::string(kFiles[target]) + ": " + Mutate(files[target], rng);
      if (rng() % 8 == 0) {
        const size_t other = rng() % 3;
        what += "; " + std::string(kFiles[other]) + ": " + Mutate(files[other], rng);
      }
    }
    if (only >= 0 && iter != only && iter != 0) continue;
    for (size_t i = 0; i < kFiles.size(); ++i) WriteBytes(kFiles[i], files[i]);
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) return 2;
    if (child == 0) {
      // The children's own reports are counted, not shown, unless one round runs.
      if (iter != only && !std::freopen("/dev/null", "w", stderr)) _exit(2);
      _exit(RunChild());
    }
    int status = 0;
    waitpid(child, &status, 0);
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (iter == 0) {
      if (code != kExitClean) {
        std::fprintf(stderr, "vzrecordfuzz: the sound file failed (%d)\n", code);
        return 1;
      }
      continue;
    }
    ++counts.tried;
    bool shown = false;
    if (code == kExitClean) {
      ++counts.clean;
    } else if (code == kExitWrongAnswer) {
      ++counts.wrong;
      shown = true;
    } else if (code == kExitUnexpected) {
      ++counts.unexpected;
      shown = true;
    } else {
      ++counts.crashes;
      shown = true;
    }
    if (shown && show > 0) {
      --show;
      std::fprintf(stderr, "round %ld (%s): %s\n", iter,
                   code == kExitUnexpected    ? "unexpected"
                   : code == kExitWrongAnswer ? "wrong answer"
                                              : "crash",
                   what.c_str());
    }
  }
  std::printf(
      "mutations %ld: clean %ld, crashes %ld, unexpected errors %ld, silent wrong answers %ld\n",
      counts.tried, counts.clean, counts.crashes, counts.unexpected, counts.wrong);
  std::error_code ec;
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(dir, ec);
  return counts.crashes == 0 && counts.unexpected == 0 ? 0 : 1;
}
