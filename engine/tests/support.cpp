/*
 * Gives tests a scratch folder, a page pool of chosen size, keys, opened fileblocks, and file
 * services that fail on request. Engine binds the hooks and builds the pool, so a test creates it
 * first. Faults work by swapping the function pointers in Hooks(): one set of replacements
 * consults gFaults, the other gWriteFault, and both hand what they let through to PosixServices().
 * That state is global, so a fault stays in force until the settings change or BindDosHooks runs.
 */
#include "engine/tests/support.h"

#include <unistd.h>

#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/error_state.h"
#include "engine/heap.h"
#include "engine/journal.h"
#include "engine/le.h"
#include "engine/pagepool.h"

namespace enginetest {

using namespace engine;

// A length byte, the characters, then zeros: "abc" gives 3, 'a', 'b', 'c' and 27 zero bytes. Text
// beyond 30 characters is cut to fit the 31-byte key.
Key MakeKey(const std::string& s) {
  Key k{};
  k[0] = static_cast<uint8_t>(std::min<size_t>(s.size(), 30));
  std::memcpy(k.data() + 1, s.data(), k[0]);
  return k;
}

// NumberedKey('K', 4, 37) gives K0037. A number with too many digits is not cut: 12345 gives
// K12345, which sorts before K9999.
std::string NumberedKey(char prefix, int digits, int i) {
  std::string n = std::to_string(i);
  return prefix +
         std::string(static_cast<size_t>(std::max<int>(digits - static_cast<int>(n.size()), 0)),
                     '0') +
         n;
}

TempDir::TempDir() {
  std::string templ = (std::filesystem::temp_directory_path() / "vzengine-XXXXXX").string();
  // mkdtemp replaces the X's in place, so it needs a writable, zero-terminated copy.
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  if (!::mkdtemp(buf.data())) std::abort();
  path_ = buf.data();
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

Engine::Engine(int buffers) {
  BindDosHooks();
  ResetDbError();
  NetMode = 0;
  SetEngineMemory(kDefaultEngineMemory);
  InitPagePool(0x40000000LL);  // make sure nothing is left of an earlier pool
  FreePagePool();
  // The budget is the cost of the wanted buffers plus the same 64 KiB that InitPagePool is given
  // next.
  SetEngineMemory(PageBufferCost() * buffers + 64 * 1024);
  InitPagePool(64 * 1024);
  ResetDbError();
}

Engine::~Engine() {
  FreePagePool();
  BindDosHooks();
  SetEngineMemory(kDefaultEngineMemory);
}

// The memory budget set by Engine's constructor still stands and InitPagePool gets the same
// argument, hence the same number of buffers.
void ResetPagePool() {
  FreePagePool();
  InitPagePool(64 * 1024);
  ResetDbError();
}

// Each pair is a key length and its duplicates flag; entries after the given ones stay zero.
KeyDescription Keys(std::initializer_list<std::pair<int, bool>> keys) {
  KeyDescription d{};
  size_t i = 0;
  for (auto [len, dup] : keys) d[i++] = {static_cast<uint8_t>(len), static_cast<uint8_t>(dup)};
  return d;
}

FileBlock* OpenForTest(const std::string& name, bool saveMode, bool readOnly) {
  RecordFileNames names;
  if (!RecordFileNamesOf(name, &names)) return nullptr;
  FileBlock* fb = OpenFileBlockFiles(names.data, names.index, false, readOnly);
  if (!fb) return nullptr;
  if (!saveMode) return fb;
  fb->SaveMode = 1;
  InitFileRec(fb->DiaFile, names.dia);
  DosOpen(fb->DiaFile, readOnly, false);
  // Only error 9903 on a writable open leads to a new DIA file; a read-only open keeps it as a
  // failure.
  if (!DbOk && DbError == 9903 && !readOnly) {
    ResetDbError();
    CreateDiaFile(fb->DiaFile);
  }
  if (!DbOk) {
    // The close could replace the error state, so the error to report is saved around it.
    ErrorState e = SaveErrorState();
    CloseFileBlockFiles(fb);
    RestoreErrorState(e);
    return nullptr;
  }
  int64_t size = DosFileSize(fb->DiaFile);
  // Stays zero for a file shorter than three bytes; ClassifyDia gets the size as well.
  uint8_t head[3] = {};
  if (size >= 3) ReadAt(fb->DiaFile, 0, 3, head);
  if (DbOk && ClassifyDia(size, head, -1) == DiaState::Journal) ReplayJournalFile(*fb);
  if (DbOk) DosFileSize(fb->DiaFile);  // appends go to the end
  if (!DbOk) {
    ErrorState e = SaveErrorState();
    CloseFileBlockFiles(fb);
    RestoreErrorState(e);
    return nullptr;
  }
  return fb;
}

void CloseForTest(FileBlock*& fb) {
  ResetDbError();
  if (!fb->SaveMode && !fb->ReadOnly) {
    // The header is written after the index, and not at all when the index flush failed.
    if (fb->NumKeys > 0) FlushIndex(*fb, true);
    if (DbOk) WriteHeader(*fb, 0, 0);
  }
  ErrorState e = SaveErrorState();
  CloseFileBlockFiles(fb);
  // A write-back error wins over what the close left; after a good write-back the close's own
  // error stands.
  if (!e.ok) RestoreErrorState(e);
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  // A file that cannot be opened yields an empty vector, just like an empty file.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

std::string Hex(const uint8_t* p, size_t n) {
  std::string s;
  char buf[4];
  for (size_t i = 0; i < n; ++i) {
    // A space, two digits and the terminator fill the four bytes of buf; 0x0a, 0xff becomes "0a
    // ff".
    std::snprintf(buf, sizeof buf, i ? " %02x" : "%02x", p[i]);
    s += buf;
  }
  return s;
}

}  // namespace enginetest

namespace enginetest {

namespace {

Faults gFaults;

// Every file service counts as one operation for killAtOp.
void CountOp() {
  // Tested before counting, so killAtOp 0 stops at the first operation. _exit runs no destructors
  // and flushes no stdio buffers, much like a crash.
  if (gFaults.killAtOp >= 0 && gFaults.ops >= gFaults.killAtOp) ::_exit(kKilledExit);
  ++gFaults.ops;
}

// The fault does not wear off: with skip 2 two calls of op pass, and the third and later ones hit
// until gFaults is changed.
bool Hit(Op op) {
  CountOp();
  if (gFaults.op != op) return false;
  if (gFaults.skip > 0) {
    --gFaults.skip;
    return false;
  }
  return true;
}

int FOpen(const char* p, int m) {
  if (Hit(Op::Open)) return -gFaults.error;
  return PosixServices().open(p, m);
}
int FClose(int fd) {
  if (Hit(Op::Close)) {
    // The descriptor is really closed although a failure is reported, so the test leaks none.
    PosixServices().close(fd);
    return -gFaults.error;
  }
  return PosixServices().close(fd);
}
int64_t FRead(int fd, void* b, size_t n) {
  gFaults.readSizes.push_back(n);
  // After the short read a caller that loops for the rest gets end of file, and this is not
  // counted as an operation.
  if (gFaults.readEnded) return 0;
  if (Hit(Op::Read)) {
    if (!gFaults.shortTransfer) return -gFaults.error;
    gFaults.readEnded = true;  // one short read, then the end of the file
    return PosixServices().read(fd, b, n / 2);
  }
  return PosixServices().read(fd, b, n);
}
int64_t FWrite(int fd, const void* b, size_t n) {
  // With killAfterWrites 2, two writes pass and the third ends the process. FPwrite shares the
  // counter.
  if (gFaults.killAfterWrites >= 0 && gFaults.writes >= gFaults.killAfterWrites) {
    // Cut off in the middle of this write, or before it.
    if (gFaults.halfWriteAtKill && n > 1) PosixServices().write(fd, b, n / 2);
    ::_exit(kKilledExit);
  }
  ++gFaults.writes;
  if (Hit(Op::Write)) {
    if (!gFaults.shortTransfer) return -gFaults.error;
    int64_t r = PosixServices().write(fd, b, n / 2);
    // The first hit stores half, say 64 of 128 bytes; from then on hits report ENOSPC, as on a
    // disk that has filled up.
    gFaults.error = ENOSPC;
    gFaults.shortTransfer = false;
    return r;
  }
  return PosixServices().write(fd, b, n);
}
int64_t FPread(int fd, void* b, size_t n, int64_t pos) {
  gFaults.readSizes.push_back(n);
  if (gFaults.readEnded) return 0;
  if (Hit(Op::Read)) {
    if (!gFaults.shortTransfer) return -gFaults.error;
    gFaults.readEnded = true;
    return PosixServices().pread(fd, b, n / 2, pos);
  }
  return PosixServices().pread(fd, b, n, pos);
}
int64_t FPwrite(int fd, const void* b, size_t n, int64_t pos) {
  if (gFaults.killAfterWrites >= 0 && gFaults.writes >= gFaults.killAfterWrites) {
    if (gFaults.halfWriteAtKill && n > 1) PosixServices().pwrite(fd, b, n / 2, pos);
    ::_exit(kKilledExit);
  }
  ++gFaults.writes;
  if (Hit(Op::Write)) {
    if (!gFaults.shortTransfer) return -gFaults.error;
    int64_t r = PosixServices().pwrite(fd, b, n / 2, pos);
    gFaults.error = ENOSPC;
    gFaults.shortTransfer = false;
    return r;
  }
  return PosixServices().pwrite(fd, b, n, pos);
}
int64_t FSeek(int fd, int64_t pos, int whence) {
  if (Hit(Op::Seek)) return -gFaults.error;
  return PosixServices().seek(fd, pos, whence);
}
int FTruncate(int fd, int64_t len) {
  if (Hit(Op::Truncate)) return -gFaults.error;
  return PosixServices().truncate(fd, len);
}
int FSync(int fd) {
  if (Hit(Op::Sync)) return -gFaults.error;
  return PosixServices().sync(fd);
}
int FDup(int fd) {
  if (Hit(Op::Dup)) return -gFaults.error;
  return PosixServices().dup(fd);
}
int FUnlink(const char* p) {
  if (Hit(Op::Unlink)) return -gFaults.error;
  return PosixServices().unlink(p);
}
int FRename(const char* a, const char* b) {
  if (Hit(Op::Rename)) return -gFaults.error;
  return PosixServices().rename(a, b);
}
int FExists(const char* p) {
  if (Hit(Op::Exists)) return -gFaults.error;
  return PosixServices().exists(p);
}

}  // namespace

Faults& InstallFaults() {
  // Settings of an earlier call are wiped, so a test fills in the returned reference after
  // installing.
  gFaults = Faults{};
  FileServices& h = Hooks();
  h.open = FOpen;
  h.close = FClose;
  h.read = FRead;
  h.write = FWrite;
  h.pread = FPread;
  h.pwrite = FPwrite;
  h.seek = FSeek;
  h.truncate = FTruncate;
  h.sync = FSync;
  h.dup = FDup;
  h.unlink = FUnlink;
  h.rename = FRename;
  h.exists = FExists;
  return gFaults;
}

namespace {

// Holds a pointer to the FileRec, whose handle is read at each write; the FileRec must outlive the
// fault.
struct WriteFault {
  const FileRec* file = nullptr;
  int tag = -1;
  int from = -1;
  int seen = 0;
};
WriteFault gWriteFault;

bool WriteFails(int fd, const void* buf, size_t n) {
  WriteFault& f = gWriteFault;
  if (!f.file || fd != f.file->handle) return false;
  if (f.tag >= 0) {
    if (n < 2 || GetU16(static_cast<const uint8_t*>(buf)) != f.tag) return false;
    // A tag fault fires once; after it, from decides about further writes.
    f.tag = -1;
    return true;
  }
  // With from 2 the file's next two writes pass and the third and later ones fail.
  return f.from >= 0 && f.seen++ >= f.from;
}
int64_t FaultyWrite(int fd, const void* buf, size_t n) {
  if (WriteFails(fd, buf, n)) return -EIO;
  return PosixServices().write(fd, buf, n);
}
int64_t FaultyPwrite(int fd, const void* buf, size_t n, int64_t pos) {
  if (WriteFails(fd, buf, n)) return -EIO;
  return PosixServices().pwrite(fd, buf, n, pos);
}

}  // namespace

// These services go straight to PosixServices, so gFaults no longer affects writes once they are
// installed.
void FailWritesTo(const FileRec& file, int tag, int from) {
  gWriteFault = {&file, tag, from, 0};
  FileServices& h = Hooks();
  h.write = FaultyWrite;
  h.pwrite = FaultyPwrite;
}

}  // namespace enginetest
