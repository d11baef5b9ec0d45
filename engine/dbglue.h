// The program's layer over the engine's public calls: engine errors in message
// boxes, open-or-create, the lock-conflict retries, the writes under a file lock,
// and the message pump and wait of long operations.
//
// Retry policy: a lock or network conflict (DbErrorClass 2) is retried every
// 500 ms, silently until LockRetryCount, counted over the whole run, reaches 50;
// from then on the user is asked at every further conflict, and a Yes starts a
// new series of 50. No other failure is retried.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/fileblock.h"
#include "engine/recordfiles.h"

namespace engine {

// A file variable: the fileblock (null while closed) and the base name of its
// data file beside it, which the "File-Error" box names.
struct DbFile {
  FileBlock* Block = nullptr;
  std::string Name;
};

inline int32_t LockRetryCount = 0;
inline constexpr int32_t kLockRetryWaitMs = 500;
inline constexpr int32_t kLockRetriesBeforeAsking = 50;
inline constexpr size_t kMaxKeyLength = 30;

// Texts of the glue's string-table entries 9101..9106; empty for other ids.
std::string GlueString(int id);

// Styles of the boxes the glue shows.
inline constexpr unsigned kStyleDbMessage = 0x3000;  // system- and task-modal, OK
inline constexpr unsigned kStyleFatal = 0x10;        // stop icon, OK
inline constexpr unsigned kStyleRetryCancel = 0x25;
inline constexpr unsigned kStyleYesNo = 0x24;

// Text in a box captioned "Database-Error".
void ShowDbMessage(std::string_view text);
// "<DbError>: <its text>" through ShowDbMessage; nothing when DbError is 0.
void ShowDbError();
// The file is not open: names its data file under "File-Error", sets 10080 and
// posts the quit message.
void FileNotOpenError(const DbFile& file);
// "File is locked. Shall I keep on trying?"; true for Yes.
bool AskKeepTrying();

// Opens the file, creating it when it does not exist. DbOk tells whether it is
// open; created is true when this call made it. Fatal errors (9901, 10010 left
// open for writing, 10030) end the program; others offer Retry and Cancel, and so
// does a creation that leaves the file still missing, so the attempts never go
// round without the user.
void OpenOrCreateDatabase(FileBlock*& fb, std::string_view name, bool readOnly, bool noLockNet,
                          bool saveMode, bool net, int32_t recLen, int16_t numKeys,
                          const KeyDescription& keys, bool& created);

// Opens a file that is never created here, with the same check as
// OpenOrCreateDatabase: a saved copy of a cut-off reorganisation beside it
// refuses the open with 10010, since the data file may not hold every record.
// Shows nothing; DbOk tells whether the file is open.
void OpenDatabase(FileBlock*& fb, std::string_view name, bool readOnly, bool noLockNet,
                  bool saveMode, bool net);

// The retry decision after an engine call: true when the caller repeats it.
bool RetryOnLock(bool askAllowed);
void LockWithRetry(FileBlock* fb);
void UnlockWithRetry(FileBlock* fb);

// The file lock around a unit of writes, taken with retries (after the open test,
// which ends in FileNotOpenError). The release keeps a failed operation's error
// and otherwise reports its own result.
class FileLockScope {
 public:
  explicit FileLockScope(DbFile& file, bool retryUnlock = true);
  ~FileLockScope();
  FileLockScope(const FileLockScope&) = delete;
  FileLockScope& operator=(const FileLockScope&) = delete;
  // The file was open and the lock is held.
  bool Held() const { return held_; }

 private:
  DbFile& file_;
  bool held_ = false;
  bool retryUnlock_;
};

// Writes, each under the file lock; keys are cut to 30 characters.
void AddKeyLocked(DbFile& file, int keyNr, int32_t ref, std::string_view key);
void DeleteKeyLocked(DbFile& file, int keyNr, int32_t ref, std::string_view key);
void AddRecordLocked(DbFile& file, int32_t& ref, const void* rec);
void DeleteRecordLocked(DbFile& file, int32_t ref);
void PutRecordLocked(DbFile& file, int32_t ref, const void* rec);
// Reads with retries; a bad key number (10164) is shown.
void FindKeyRetry(DbFile& file, int keyNr, int32_t& ref, std::string_view key);
void GetRecordRetry(DbFile& file, int32_t ref, void* rec);

// Dispatches at most one pending message.
void PumpMessages();
// Pumps messages until ms milliseconds have passed on the tick count; sleeps
// while the queue is empty.
void WaitMs(int32_t ms);

}  // namespace engine
