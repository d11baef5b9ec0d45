// The engine's file layer: the DOS file services it was written against, met by
// POSIX calls that it reaches through one hook table (so that a test can put a
// failing service in place), with DOS's error numbers and short-transfer rules.
// Every operation reports failure through DbOk/DbError (error_state.h) and leaves
// them alone on success; a failed system call also records FirstDosError.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// The system services. Each returns a result >= 0 or -errno.
struct FileServices {
  int (*open)(const char* path, int mode);  // a kMode* value; returns a handle
  int (*close)(int fd);
  int64_t (*read)(int fd, void* buf, size_t count);
  int64_t (*write)(int fd, const void* buf, size_t count);
  // Positioned transfers; they leave the handle's position alone.
  int64_t (*pread)(int fd, void* buf, size_t count, int64_t pos);
  int64_t (*pwrite)(int fd, const void* buf, size_t count, int64_t pos);
  int64_t (*seek)(int fd, int64_t pos, int whence);  // returns the new position
  int (*truncate)(int fd, int64_t length);
  int (*sync)(int fd);
  int (*dup)(int fd);
  int (*unlink)(const char* path);
  int (*rename)(const char* from, const char* to);  // never replaces `to`
  int (*exists)(const char* path);
  int64_t (*clockMs)();  // a monotonic millisecond clock
};

inline constexpr int kModeRead = 0;
inline constexpr int kModeReadWrite = 1;
inline constexpr int kModeCreate = 2;  // read-write, created or emptied

// The table every file call of the engine goes through.
FileServices& Hooks();
// Binds the table to POSIX. The POSIX services find a name without regard to
// letter case when the exact name does not exist (files written under DOS have
// upper-case names).
void BindDosHooks();
const FileServices& PosixServices();

// Longest file name the engine takes; longer names are refused, never cut.
inline constexpr size_t kMaxPathLength = 255;
// Longest record file name (data;index) the engine takes.
inline constexpr size_t kMaxFileBlockName = 192;

struct FileRec {
  int handle = -1;
  std::string path;
  bool nameTooLong = false;  // every call on the file fails with 9900
  bool readOnly = false;     // opened for reading: a write is denied, as under DOS
  // The file position as DOS would have it, and where the handle itself stands
  // (-1: not known). Positioned transfers move only the first; a call that works
  // at the position first brings the handle there.
  mutable int64_t position = -1;
  mutable int64_t osPosition = -1;
};

void InitFileRec(FileRec& f, std::string_view name);

bool DosFileExists(std::string_view name);
void DosCreate(FileRec& f);
void DosOpen(FileRec& f, bool readOnly, bool shared);
void DosClose(FileRec& f);
void DosDelete(const FileRec& f);
void DosRename(const FileRec& f, std::string_view newName);
void DosSeek(const FileRec& f, int64_t pos);
int64_t DosFileSize(const FileRec& f);
uint16_t DosRead(const FileRec& f, void* buf, uint16_t count);
void DosReadExact(const FileRec& f, void* buf, uint16_t count);
// A count of 0 cuts (or extends) the file at the current position.
void DosWrite(const FileRec& f, const void* buf, uint16_t count);
int64_t DosTimeMs();

// Positioned transfers of any length, in pieces of at most 65520 bytes.
void ReadAt(const FileRec& f, int64_t pos, int64_t len, void* buf);
// Len 0 cuts the file at pos.
void WriteAt(const FileRec& f, int64_t pos, int64_t len, const void* buf);
void WriteZeros(const FileRec& f, int64_t pos, int64_t len);

// Forces the file's data to the disk (fsync; its failure is an error). Committed
// tells whether the handle stayed open; when the commit had to close and reopen
// the file (no handle free for the fallback), its position is 0 afterwards.
// NoReopen (a shared file) makes that case fail with 10150 instead.
inline bool CommitAllowed = true;
void CommitFile(FileRec& f, bool* committed, bool noReopen);

// Copies Source to Dest; Source is deleted only after the copy and both closes
// succeeded.
void CopyFile(std::string_view source, std::string_view dest, bool deleteSource);

inline int32_t Calibration = -1;
// Waits Ms milliseconds on the monotonic clock; BusyDelay(0) calibrates.
void BusyDelay(int32_t ms);

// Name rules. Both "\" and "/" separate directories.
void RemoveBlanks(std::string& s);
// Splits data;index (blanks removed). False with 9900 when the name is longer than
// kMaxFileBlockName.
bool SplitFileNames(std::string_view name, std::string* dataName, std::string* indexName);
bool HasExtension(std::string_view name, size_t* dotPos);
std::string SetExtension(std::string_view name, std::string_view ext);

}  // namespace engine
