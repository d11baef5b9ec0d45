/*
 * Provides DOS-style file calls on top of POSIX. The services sit in a replaceable table and
 * return a result or a negative errno; a failure becomes a DOS code first and then, through a map
 * chosen by the kind of call, an engine error in DbError. A FileRec carries two positions, the one
 * its user expects and the one the descriptor really has, and a seek is made only where they
 * differ. ReadAt, WriteAt and WriteZeros split long transfers into pieces at explicit positions
 * and leave the descriptor where it was. Their loops run only while DbOk is true, so an error that
 * still stands from before keeps them from moving any data.
 */
#include "engine/dosfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <thread>
#include <vector>

#include "engine/error_state.h"
#include "engine/errors.h"
#include "engine/heap.h"

namespace engine {

namespace {

// DOS error codes the layer records and maps.
constexpr uint16_t kDosFileNotFound = 2;
constexpr uint16_t kDosPathNotFound = 3;
constexpr uint16_t kDosTooManyOpen = 4;
constexpr uint16_t kDosAccessDenied = 5;
constexpr uint16_t kDosBadHandle = 6;
constexpr uint16_t kDosNoMemory = 8;
constexpr uint16_t kDosBadAccessCode = 12;
constexpr uint16_t kDosNotSameDevice = 17;
constexpr uint16_t kDosNotReady = 21;
constexpr uint16_t kDosGeneralFailure = 31;
constexpr uint16_t kDosDiskFull = 39;

// DOS function words (function in the high byte).
constexpr uint16_t kFnAttributes = 0x4300;
constexpr uint16_t kFnCreate = 0x3C00;
constexpr uint16_t kFnOpen = 0x3D00;
constexpr uint16_t kFnClose = 0x3E00;
constexpr uint16_t kFnRead = 0x3F00;
constexpr uint16_t kFnWrite = 0x4000;
constexpr uint16_t kFnDelete = 0x4100;
constexpr uint16_t kFnSeek = 0x4200;
constexpr uint16_t kFnSeekEnd = 0x4202;
constexpr uint16_t kFnDup = 0x4500;
constexpr uint16_t kFnRename = 0x5600;
constexpr uint16_t kFnCommit = 0x6800;

// The largest piece must fit the uint16_t counts of ReadPiece and WritePiece. A transfer of 150000
// bytes goes as 65520, 65520 and 18960.
constexpr int64_t kPiece = 65520;
constexpr int64_t kZeroBlock = 1536;

// Takes the negative errno of the services. Many causes share one code, so the distinction is lost
// from here on: an existing target of a rename and a read-only file system both count as access
// denied. Unlisted causes become the general failure, which the maps below turn into AccessDenied.
uint16_t DosCodeOf(int negErrno) {
  switch (-negErrno) {
    case ENOENT:
      return kDosFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kDosPathNotFound;
    case EMFILE:
    case ENFILE:
      return kDosTooManyOpen;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
    case EEXIST:
    case EISDIR:
    case EBUSY:
      return kDosAccessDenied;
    case EBADF:
      return kDosBadHandle;
    case ENOMEM:
      return kDosNoMemory;
    case EINVAL:
      return kDosBadAccessCode;
    case EXDEV:
      return kDosNotSameDevice;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDosDiskFull;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
      return kDosNotReady;
    default:
      return kDosGeneralFailure;
  }
}

void BeginCall(uint16_t function) {
  // The word follows each call until an error is recorded and then stands still, so it names the
  // call that failed first.
  if (FirstDosError == 0) FirstDosFunction = function;
}

void RecordDosError(uint16_t code) {
  if (FirstDosError == 0) FirstDosError = code;
  // A drive that is not ready is what DOS reported as a critical error.
  if (code != kDosNotReady) return;
  // The same event is reported in two ways: as AccessDenied when CritDriverHandler is set,
  // otherwise as DriveNotReady.
  if (CritDriverHandler)
    CritAccessFailed = 1;
  else
    CritDriveNotReady = 1;
}

// The critical-error check that follows every call: true when it reported.
bool CritCheck() {
  int16_t error = 0;
  if (CritDriveNotReady) {
    CritDriveNotReady = 0;
    error = err::DriveNotReady;
  } else if (CritAccessFailed) {
    error = err::AccessDenied;
  }
  if (error == 0) return false;
  // Both flags are down by now, so the next call does not report the same event again.
  CritAccessFailed = 0;
  SetDbError(error);
  return true;
}

using ErrorMap = int16_t (*)(uint16_t dosCode);

int16_t MapCreate(uint16_t c) {
  if (c == kDosPathNotFound) return err::BadPathName;
  if (c == kDosTooManyOpen) return err::TooManyOpenFiles;
  return err::AccessDenied;
}
int16_t MapOpen(uint16_t c) {
  if (c == kDosFileNotFound || c == kDosPathNotFound) return err::FileNotFound;
  if (c == kDosTooManyOpen) return err::TooManyOpenFiles;
  if (c == kDosBadAccessCode) return err::BadAccessCode;
  return err::AccessDenied;
}
// Serves the calls on an open file, where a bad handle is the only cause told apart.
int16_t MapHandle(uint16_t c) { return c == kDosBadHandle ? err::BadHandle : err::AccessDenied; }
int16_t MapDelete(uint16_t c) {
  if (c == kDosFileNotFound || c == kDosPathNotFound) return err::FileNotFound;
  return err::AccessDenied;
}
int16_t MapRename(uint16_t c) {
  if (c == kDosFileNotFound || c == kDosPathNotFound) return err::FileNotFound;
  // A target on another file system is reported as a bad name; no copy is attempted instead.
  if (c == kDosNotSameDevice) return err::BadPathName;
  return err::AccessDenied;
}

// Records a failed system call; the critical-error check decides first.
void Fail(int64_t negErrno, ErrorMap map) {
  uint16_t code = DosCodeOf(static_cast<int>(negErrno));
  RecordDosError(code);
  // A drive error has already been set by the check, and the map must not replace it with a
  // general one.
  if (CritCheck()) return;
  SetDbError(map(code));
}

// InitFileRec leaves the path empty for a name that is too long, so this has to come before the
// path reaches a service.
bool RefuseName(const FileRec& f) {
  if (!f.nameTooLong) return false;
  SetDbError(err::BadPathName);
  return true;
}

// --- POSIX services ------------------------------------------------------

// The name to use for path: path itself when it exists, else the one entry of its
// directory whose name equals it but for ASCII letter case.
std::string ResolveCase(const char* path) {
  // The exact name goes first, so it wins when the directory also holds a name that differs only
  // in case.
  if (::access(path, F_OK) == 0) return path;
  std::string p = path;
  size_t slash = p.rfind('/');
  // A file directly under the root keeps "/" as its directory, and a name without a slash is
  // looked up in ".". Only the last part of the path is compared without case; the directories
  // must match as written.
  std::string dir = slash == std::string::npos ? "." : p.substr(0, slash == 0 ? 1 : slash);
  std::string base = slash == std::string::npos ? p : p.substr(slash + 1);
  if (base.empty()) return p;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return p;
  std::string found;
  while (dirent* e = ::readdir(d)) {
    if (::strcasecmp(e->d_name, base.c_str()) == 0) {
      found = e->d_name;
      break;
    }
  }
  ::closedir(d);
  // Without a match the name goes back unchanged, so a create makes the file under exactly that
  // name and an open fails with ENOENT.
  if (found.empty()) return p;
  return slash == std::string::npos ? found : p.substr(0, slash + 1) + found;
}

int PosixOpen(const char* path, int mode) {
  int flags = O_CLOEXEC;
  if (mode == kModeRead)
    flags |= O_RDONLY;
  else if (mode == kModeReadWrite)
    flags |= O_RDWR;
  else
    flags |= O_RDWR | O_CREAT | O_TRUNC;
  // This applies to creation too: creating DATA.DAT beside an existing data.dat empties that file
  // instead of adding a second one.
  std::string name = ResolveCase(path);
  int fd = ::open(name.c_str(), flags, 0666);
  return fd < 0 ? -errno : fd;
}
// Not repeated on EINTR, since Linux has released the descriptor by then and its number may
// already belong to another file.
int PosixClose(int fd) { return ::close(fd) < 0 ? -errno : 0; }
// Repeats only a call that a signal interrupted before it moved anything. A short count is
// returned as it is, and Transfer asks for the rest.
int64_t PosixRead(int fd, void* buf, size_t n) {
  for (;;) {
    ssize_t r = ::read(fd, buf, n);
    if (r >= 0) return r;
    if (errno != EINTR) return -errno;
  }
}
int64_t PosixWrite(int fd, const void* buf, size_t n) {
  for (;;) {
    ssize_t r = ::write(fd, buf, n);
    if (r >= 0) return r;
    if (errno != EINTR) return -errno;
  }
}
int64_t PosixPread(int fd, void* buf, size_t n, int64_t pos) {
  for (;;) {
    ssize_t r = ::pread(fd, buf, n, static_cast<off_t>(pos));
    if (r >= 0) return r;
    if (errno != EINTR) return -errno;
  }
}
int64_t PosixPwrite(int fd, const void* buf, size_t n, int64_t pos) {
  for (;;) {
    ssize_t r = ::pwrite(fd, buf, n, static_cast<off_t>(pos));
    if (r >= 0) return r;
    if (errno != EINTR) return -errno;
  }
}
int64_t PosixSeek(int fd, int64_t pos, int whence) {
  off_t r = ::lseek(fd, static_cast<off_t>(pos), whence);
  return r < 0 ? -errno : r;
}
int PosixTruncate(int fd, int64_t len) {
  return ::ftruncate(fd, static_cast<off_t>(len)) < 0 ? -errno : 0;
}
int PosixSync(int fd) { return ::fsync(fd) < 0 ? -errno : 0; }
int PosixDup(int fd) {
  // A plain dup would drop the close-on-exec flag that PosixOpen sets.
  int r = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  return r < 0 ? -errno : r;
}
int PosixUnlink(const char* path) { return ::unlink(ResolveCase(path).c_str()) < 0 ? -errno : 0; }
int PosixRename(const char* from, const char* to) {
  std::string source = ResolveCase(from);
  // With this flag an existing target fails with EEXIST and is not overwritten. The target name is
  // used as given, without the search for another letter case.
  if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
  // These two mean that the kernel or the file system does not know the call or its flag; any
  // other error is a real one and ends the rename.
  if (errno != EINVAL && errno != ENOSYS) return -errno;
  // A file system without the no-replace rename: a link fails when `to` exists.
  if (::link(source.c_str(), to) < 0) return -errno;
  ::unlink(source.c_str());
  return 0;
}
int PosixExists(const char* path) {
  return ::access(ResolveCase(path).c_str(), F_OK) < 0 ? -errno : 0;
}
// Only differences between two values mean anything; the monotonic clock is not moved when the
// system time is set.
int64_t PosixClockMs() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// The table is filled by position, so this order has to follow the members of FileServices.
const FileServices kPosix = {PosixOpen,   PosixClose,  PosixRead,     PosixWrite,  PosixPread,
                             PosixPwrite, PosixSeek,   PosixTruncate, PosixSync,   PosixDup,
                             PosixUnlink, PosixRename, PosixExists,   PosixClockMs};

// A copy that can be changed through Hooks(), while kPosix stays intact for BindDosHooks to
// restore.
FileServices gHooks = kPosix;

}  // namespace

FileServices& Hooks() { return gHooks; }
void BindDosHooks() { gHooks = kPosix; }
const FileServices& PosixServices() { return kPosix; }

// A handle of -1 means not open. A name that is too long is only marked here; the error comes with
// the first call that uses the name.
void InitFileRec(FileRec& f, std::string_view name) {
  f.handle = -1;
  f.nameTooLong = name.size() > kMaxPathLength;
  f.path = f.nameTooLong ? std::string() : std::string(name);
}

bool DosFileExists(std::string_view name) {
  if (name.size() > kMaxPathLength) return false;
  BeginCall(kFnAttributes);
  std::string path(name);
  int r = gHooks.exists(path.c_str());
  // A missing file is noted as a DOS error but leaves DbOk alone; only a drive that is not ready
  // makes the question itself fail.
  if (r < 0) RecordDosError(DosCodeOf(r));
  if (CritCheck()) return false;
  return r == 0;
}

void DosCreate(FileRec& f) {
  if (RefuseName(f)) return;
  BeginCall(kFnCreate);
  int r = gHooks.open(f.path.c_str(), kModeCreate);
  if (r < 0) return Fail(r, MapCreate);
  f.handle = r;
  f.readOnly = false;
  f.position = f.osPosition = 0;
  // A drive flag that is still pending is reported even though this call succeeded. The file is
  // then open while DbOk is false, and the caller still has to close it.
  CritCheck();
}

// The shared flag only shapes the recorded function word: a shared read-write open is noted as
// 0x3D00 | 2 | 0x40 = 0x3D42.
void DosOpen(FileRec& f, bool readOnly, bool shared) {
  if (RefuseName(f)) return;
  // POSIX has no sharing modes; shared use is coordinated by byte-range locks.
  BeginCall(static_cast<uint16_t>(kFnOpen | (readOnly ? 0 : 2) | (shared ? 0x40 : 0)));
  int r = gHooks.open(f.path.c_str(), readOnly ? kModeRead : kModeReadWrite);
  if (r < 0) return Fail(r, MapOpen);
  f.handle = r;
  f.readOnly = readOnly;
  f.position = f.osPosition = 0;
  CritCheck();
}

void DosClose(FileRec& f) {
  BeginCall(kFnClose);
  // Closing a file that is not open reports BadHandle without calling the service.
  int r = f.handle < 0 ? -EBADF : gHooks.close(f.handle);
  // The descriptor is gone even when close reports an error: never close it again.
  f.handle = -1;
  f.position = f.osPosition = -1;
  if (r < 0) return Fail(r, MapHandle);
  CritCheck();
}

void DosDelete(const FileRec& f) {
  if (RefuseName(f)) return;
  BeginCall(kFnDelete);
  int r = gHooks.unlink(f.path.c_str());
  if (r < 0) return Fail(r, MapDelete);
  CritCheck();
}

void DosRename(const FileRec& f, std::string_view newName) {
  if (RefuseName(f)) return;
  if (newName.size() > kMaxPathLength) return SetDbError(err::BadPathName);
  BeginCall(kFnRename);
  std::string to(newName);
  int r = gHooks.rename(f.path.c_str(), to.c_str());
  if (r < 0) return Fail(r, MapRename);
  CritCheck();
}

void DosSeek(const FileRec& f, int64_t pos) {
  // No system call is needed when the descriptor already stands there. A negative position does
  // not take this way, so that the seek below refuses it: EINVAL becomes code 12 and then
  // AccessDenied.
  if (f.handle >= 0 && f.osPosition == pos && pos >= 0) {
    f.position = pos;
    return;
  }
  BeginCall(kFnSeek);
  int64_t r = f.handle < 0 ? -EBADF : gHooks.seek(f.handle, pos, SEEK_SET);
  f.position = f.osPosition = r < 0 ? -1 : r;
  if (r < 0) return Fail(r, MapHandle);
  CritCheck();
}

// Measures by seeking to the end and leaves the file position there, so a caller that goes on
// reading must seek first. A result of 0 may be an empty file or a failure; DbOk tells which.
int64_t DosFileSize(const FileRec& f) {
  BeginCall(kFnSeekEnd);
  int64_t r = f.handle < 0 ? -EBADF : gHooks.seek(f.handle, 0, SEEK_END);
  f.position = f.osPosition = r < 0 ? -1 : r;
  if (r < 0) {
    Fail(r, MapHandle);
    return 0;
  }
  if (CritCheck()) return 0;
  return r;
}

namespace {

// Brings the handle to the file position before a call that works there.
bool SyncPosition(const FileRec& f) {
  // A negative position means unknown, and the descriptor is then used where it stands. Otherwise
  // the two can differ after a positioned call: reading 512 bytes at 1024 sets the position to
  // 1536 without moving the descriptor, and the seek is made up for here.
  if (f.position < 0 || f.osPosition == f.position) return true;
  int64_t r = gHooks.seek(f.handle, f.position, SEEK_SET);
  f.osPosition = r < 0 ? -1 : r;
  if (r < 0) {
    f.position = -1;
    Fail(r, MapHandle);
    return false;
  }
  return true;
}

// Moves count bytes at `at` (at the handle's position when at < 0) until all are
// moved, the file ends or a call fails (*failure: -errno, else 0).
// Reads into `in`, or writes from `out` when `in` is null.
size_t Transfer(const FileRec& f, uint8_t* in, const uint8_t* out, size_t count, int64_t at,
                int64_t* failure) {
  *failure = 0;
  size_t done = 0;
  while (done < count) {
    int64_t r;
    size_t n = count - done;
    if (at < 0) {
      r = in ? gHooks.read(f.handle, in + done, n) : gHooks.write(f.handle, out + done, n);
    } else {
      int64_t pos = at + static_cast<int64_t>(done);
      r = in ? gHooks.pread(f.handle, in + done, n, pos)
             : gHooks.pwrite(f.handle, out + done, n, pos);
    }
    if (r < 0) {
      *failure = r;
      break;
    }
    // Nothing moved and no error: the file has ended, or a write took no bytes. The failure stays
    // 0, so callers have to compare the count.
    if (r == 0) break;
    done += static_cast<size_t>(r);
  }
  return done;
}

// The file position after a transfer of done bytes (moved: the handle's too).
void Advance(const FileRec& f, int64_t from, size_t done, bool failed, bool moved) {
  // How far a failed call got is not certain, so the position becomes unknown until the next seek.
  if (failed) {
    f.position = -1;
    if (moved) f.osPosition = -1;
    return;
  }
  f.position = from < 0 ? -1 : from + static_cast<int64_t>(done);
  if (moved) f.osPosition = f.position;
}

// With a negative `at` it works at the file position, otherwise at `at`. Fewer bytes than asked
// for are no error at this level; DosReadExact and ReadAt turn them into ReadError.
uint16_t ReadPiece(const FileRec& f, void* buf, uint16_t count, int64_t at) {
  BeginCall(kFnRead);
  if (f.handle < 0) {
    Fail(-EBADF, MapHandle);
    return 0;
  }
  if (at < 0 && !SyncPosition(f)) return 0;
  int64_t failure = 0;
  int64_t from = at < 0 ? f.position : at;
  size_t done = Transfer(f, static_cast<uint8_t*>(buf), nullptr, count, at, &failure);
  Advance(f, from, done, failure != 0, at < 0);
  if (failure) {
    Fail(failure, MapHandle);
    return static_cast<uint16_t>(done);
  }
  CritCheck();
  return static_cast<uint16_t>(done);
}

void WritePiece(const FileRec& f, const void* buf, uint16_t count, int64_t at) {
  BeginCall(kFnWrite);
  if (f.handle < 0) return Fail(-EBADF, MapHandle);
  // Refused before the system is asked, with the same AccessDenied that a protected file would
  // give.
  if (f.readOnly) return Fail(-EACCES, MapHandle);
  if (at < 0 && !SyncPosition(f)) return;
  int64_t failure = 0;
  int64_t from = at < 0 ? f.position : at;
  size_t done = Transfer(f, nullptr, static_cast<const uint8_t*>(buf), count, at, &failure);
  // A full disk is a short write, as DOS reported it.
  bool full = failure != 0 && DosCodeOf(static_cast<int>(failure)) == kDosDiskFull;
  // A full disk is not treated as a failure here, because the bytes that fitted are in the file.
  // If 1000 of 4096 bytes went in, the position moves on by 1000 and the short count ends in
  // WriteError below.
  Advance(f, from, done, failure != 0 && !full, at < 0);
  if (failure != 0 && !full) return Fail(failure, MapHandle);
  if (full) RecordDosError(kDosDiskFull);
  if (CritCheck()) return;
  if (done < count) SetDbError(err::WriteError);
}

// Cuts (or extends) the file at the file position.
void CutAtPosition(const FileRec& f) {
  // Noted as a write because DOS cuts a file by writing zero bytes to it.
  BeginCall(kFnWrite);
  if (f.handle < 0) return Fail(-EBADF, MapHandle);
  if (f.readOnly) return Fail(-EACCES, MapHandle);
  // An unknown position is taken from the descriptor itself.
  int64_t pos = f.position >= 0 ? f.position : gHooks.seek(f.handle, 0, SEEK_CUR);
  int64_t r = pos < 0 ? pos : gHooks.truncate(f.handle, pos);
  if (r < 0) {
    f.position = f.osPosition = -1;
    uint16_t code = DosCodeOf(static_cast<int>(r));
    // Extending a file can fill the disk, which has to show as WriteError, just as in WritePiece.
    if (code != kDosDiskFull) return Fail(r, MapHandle);
    RecordDosError(code);
    if (!CritCheck()) SetDbError(err::WriteError);
    return;
  }
  f.position = pos;
  CritCheck();
}

}  // namespace

uint16_t DosRead(const FileRec& f, void* buf, uint16_t count) {
  return ReadPiece(f, buf, count, -1);
}

void DosReadExact(const FileRec& f, void* buf, uint16_t count) {
  uint16_t done = DosRead(f, buf, count);
  // DbOk is tested first so that a read that failed keeps its own error.
  if (DbOk && done < count) SetDbError(err::ReadError);
}

void DosWrite(const FileRec& f, const void* buf, uint16_t count) {
  // A count of 0 does not mean "nothing to do": it sets the end of the file at the current
  // position, so callers must not pass an empty buffer carelessly.
  if (count == 0) return CutAtPosition(f);
  WritePiece(f, buf, count, -1);
}

int64_t DosTimeMs() { return gHooks.clockMs(); }

void ReadAt(const FileRec& f, int64_t pos, int64_t len, void* buf) {
  // The seek serves as the error path: it reports BadHandle for a closed file and lets the system
  // refuse a negative position.
  if (pos < 0 || f.handle < 0) return DosSeek(f, pos);
  auto* p = static_cast<uint8_t*>(buf);
  while (DbOk && len > 0) {
    uint16_t n = static_cast<uint16_t>(std::min(len, kPiece));
    uint16_t done = ReadPiece(f, p, n, pos);
    // Also ends the loop, so advancing by the full n after a short piece does no harm.
    if (DbOk && done < n) SetDbError(err::ReadError);
    p += n;
    pos += n;
    len -= n;
  }
}

void WriteAt(const FileRec& f, int64_t pos, int64_t len, const void* buf) {
  // An empty write sets the file's length: with pos 8192 and len 0 the file ends at exactly 8192
  // bytes, whether it was longer or shorter.
  if (len == 0 || pos < 0 || f.handle < 0) {
    DosSeek(f, pos);
    if (DbOk) DosWrite(f, buf, 0);
    return;
  }
  auto* p = static_cast<const uint8_t*>(buf);
  while (DbOk && len > 0) {
    uint16_t n = static_cast<uint16_t>(std::min(len, kPiece));
    WritePiece(f, p, n, pos);
    p += n;
    pos += n;
    len -= n;
  }
}

void WriteZeros(const FileRec& f, int64_t pos, int64_t len) {
  static const uint8_t zeros[kZeroBlock] = {};
  // Zero length has the same meaning as in WriteAt. Other lengths go out in blocks of 1536, so
  // 4000 bytes take 1536, 1536 and 928.
  if (len == 0 || pos < 0 || f.handle < 0) return WriteAt(f, pos, 0, zeros);
  while (DbOk && len > 0) {
    uint16_t n = static_cast<uint16_t>(std::min(len, kZeroBlock));
    WritePiece(f, zeros, n, pos);
    pos += n;
    len -= n;
  }
}

void CommitFile(FileRec& f, bool* committed, bool noReopen) {
  *committed = false;
  if (CommitAllowed) {
    BeginCall(kFnCommit);
    int r = f.handle < 0 ? -EBADF : gHooks.sync(f.handle);
    if (r < 0) {
      uint16_t code = DosCodeOf(r);
      RecordDosError(code);
      if (CritCheck()) return;
      // Data that did not reach the disk is a failed write.
      return SetDbError(code == kDosBadHandle ? err::BadHandle : err::WriteError);
    }
    *committed = true;
    return;
  }
  // Without a commit service: flush through a duplicate handle.
  BeginCall(kFnDup);
  int dup = f.handle < 0 ? -EBADF : gHooks.dup(f.handle);
  if (dup >= 0) {
    *committed = true;
    int s = gHooks.sync(dup);
    int c = gHooks.close(dup);
    if (s < 0) return Fail(s, MapHandle);
    if (c < 0) return Fail(c, MapHandle);
    return;
  }
  // The last resort closes and reopens the file. A caller that cannot allow this gets an error
  // instead.
  if (noReopen) return SetDbError(err::TooFewHandles);
  int s = f.handle < 0 ? -EBADF : gHooks.sync(f.handle);
  if (s < 0) return Fail(s, MapHandle);
  DosClose(f);
  // The file comes back read-write and at position 0. If the open fails, the handle stays at -1
  // and the file is closed.
  if (DbOk) DosOpen(f, false, false);
}

void CopyFile(std::string_view source, std::string_view dest, bool deleteSource) {
  FileRec src, dst;
  InitFileRec(src, source);
  InitFileRec(dst, dest);
  DosOpen(src, true, false);
  if (!DbOk) return;
  DosCreate(dst);
  if (!DbOk) return Quietly([&] { DosClose(src); });
  // Rounds down to whole 2048-byte units with a ceiling of 31 units, which still fits a uint16_t
  // count. A largest free block of 10000 bytes gives a buffer of 8192.
  int64_t size = std::min<int64_t>(LargestFreeBlock(), 63488) / 2048 * 2048;
  if (size < 2048) {
    DosClose(src);
    DosClose(dst);
    return SetDbError(err::CopyNoBuffer);
  }
  std::vector<uint8_t> buffer(static_cast<size_t>(size));
  for (;;) {
    uint16_t n = DosRead(src, buffer.data(), static_cast<uint16_t>(size));
    // The end of the source must leave the loop before the write, since DosWrite with a count of 0
    // would cut the destination.
    if (!DbOk || n == 0) break;
    DosWrite(dst, buffer.data(), n);
    if (!DbOk) break;
  }
  // Both files are closed whatever happened to the copy. The three results are kept apart so that
  // the earliest error is the one reported: the copy's, then the source's, then the destination's.
  ErrorState first = SaveErrorState();
  ResetDbError();
  DosClose(src);
  ErrorState afterSrc = SaveErrorState();
  ResetDbError();
  DosClose(dst);
  if (!first.ok) return RestoreErrorState(first);
  if (!afterSrc.ok) return RestoreErrorState(afterSrc);
  if (!DbOk) return;
  // Reached only when the copy and both closes went well, so the source is not given up for an
  // incomplete copy.
  if (deleteSource) DosDelete(src);
}

void BusyDelay(int32_t ms) {
  bool calibrating = Calibration == -1;
  if (ms <= 0 && !calibrating) return;
  if (calibrating) {
    // The monotonic clock needs no calibration; mark it done.
    Calibration = 1;
    if (ms <= 0) return;
  }
  // The time comes from the service table, so a replaced clock also governs this wait.
  int64_t target = DosTimeMs() + ms;
  while (DosTimeMs() < target) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void RemoveBlanks(std::string& s) { std::erase(s, ' '); }

bool SplitFileNames(std::string_view name, std::string* dataName, std::string* indexName) {
  std::string s(name);
  RemoveBlanks(s);
  // The length is measured after the blanks are gone, so they do not count towards the limit.
  if (s.size() > kMaxFileBlockName) {
    SetDbError(err::BadPathName);
    return false;
  }
  // Only the first semicolon divides: "a;b;c" gives "a" and "b;c". Without one, both files share
  // the same base name.
  size_t semi = s.find(';');
  if (semi == std::string::npos) {
    *dataName = s;
    *indexName = s;
  } else {
    *dataName = s.substr(0, semi);
    *indexName = s.substr(semi + 1);
  }
  return true;
}

bool HasExtension(std::string_view name, size_t* dotPos) {
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  // A dot in front of a path separator belongs to a directory, so "dir.x/file" has no extension.
  // In that case dotPos is left untouched.
  if (name.find_first_of("\\/", dot) != std::string_view::npos) return false;
  *dotPos = dot;
  return true;
}

// The extension is passed without its dot: with "idx", "a/b.dat" becomes "a/b.idx" and
// "dir.x/file" becomes "dir.x/file.idx".
std::string SetExtension(std::string_view name, std::string_view ext) {
  size_t dot = 0;
  std::string out(HasExtension(name, &dot) ? name.substr(0, dot + 1) : name);
  if (!HasExtension(name, &dot)) out += '.';
  out += ext;
  return out;
}

}  // namespace engine
