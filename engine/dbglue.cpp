#include "engine/dbglue.h"

#include <charconv>

#include "engine/dbcodes.h"
#include "engine/dbinterface.h"
#include "engine/error_state.h"
#include "engine/dosfile.h"
#include "engine/errors.h"
#include "engine/reorganize.h"
#include "platform/base/messagebox.h"
#include "platform/base/messageloop.h"

namespace engine {

namespace {

constexpr std::string_view kFileErrorCaption = "File-Error";
constexpr std::string_view kDataExtension = "DAT";
// Shown below the open error of a file that was left open for writing: the
// reorganisation repairs it, so the program goes on to let the user run it.
constexpr std::string_view kReorganiseAdvice = "Please reorganise the database files.";

std::string Decimal(int32_t n) {
  char buf[16];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, n);
  (void)ec;
  return std::string(buf, end);
}

int Box(std::string_view text, std::string_view caption, unsigned style) {
  return platform::ShowMessageBox(platform::MessageBoxOwner(), text, caption, style);
}

std::string OpenErrorText(int16_t error) {
  std::string text = GlueString(9102);
  size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, Decimal(error));
  return text;
}

bool FatalOpenError(int16_t error) {
  return error == err::TooManyOpenFiles || error == err::NoMemoryKeyInfo;
}

std::string_view CutKey(std::string_view key) { return key.substr(0, kMaxKeyLength); }

// The open test of every wrapper.
bool CheckOpen(DbFile& file) {
  if (FileBlockIsOpen(file.Block)) return true;
  FileNotOpenError(file);
  return false;
}

}  // namespace

std::string GlueString(int id) {
  switch (id) {
    case 9101:
      return "Database-Error";
    case 9102:
      return "Error %s opening Database";
    case 9103:
      return "Fatal Error";
    case 9104:
      return "Error";
    case 9105:
      return "File-Lock";
    case 9106:
      return "File is locked. Shall I keep on trying?";
    default:
      return {};
  }
}

// --- Messages ----------------------------------------------------------------

void ShowDbMessage(std::string_view text) { Box(text, GlueString(9101), kStyleDbMessage); }

void ShowDbError() {
  if (DbError == 0) return;
  ShowDbMessage(Decimal(DbError) + ": " + DbErrorText(DbError));
}

void FileNotOpenError(const DbFile& file) {
  Box(file.Name + "." + std::string(kDataExtension), kFileErrorCaption, kStyleFatal);
  SetDbError(code::FileBlockNotOpen);
  platform::PostQuit(0);
}

bool AskKeepTrying() {
  return Box(GlueString(9106), GlueString(9105), kStyleYesNo) == platform::IDYES;
}

// --- Opening -----------------------------------------------------------------

namespace {

// A saved copy of a reorganisation stands where the data file is missing.
bool SavedCopyLeft(std::string_view name) {
  ReorgFiles files;
  return ReorgFilesOf(name, &files) && DosFileExists(files.saved);
}

}  // namespace

void OpenOrCreateDatabase(FileBlock*& fb, std::string_view name, bool readOnly, bool noLockNet,
                          bool saveMode, bool net, int32_t recLen, int16_t numKeys,
                          const KeyDescription& keys, bool& created) {
  created = false;
  for (;;) {
    OpenFileBlock(fb, name, readOnly, noLockNet, saveMode, net);
    if (DbOk && !SavedCopyLeft(name)) return;
    if (DbOk || (DbError == err::FileNotFound && SavedCopyLeft(name))) {
      // A reorganisation was cut off after it moved the data aside: the data file
      // is missing or not yet filled, and a file made or opened now would hide the
      // records of the saved copy, so the run must be resumed first.
      if (DbOk) CloseFileBlock(fb);
      ResetDbError();
      SetDbError(err::NeedsReorganise);
    } else if (DbError == err::FileNotFound) {
      CreateFileBlock(name, recLen, numKeys, keys);
      if (DbOk) {
        created = true;
        OpenFileBlock(fb, name, readOnly, noLockNet, saveMode, net);
        if (DbOk) return;
      }
      // A creation or an open after it that failed goes to the user below, so
      // that a file that cannot be made is never tried again without end.
    }
    const ErrorState failed = SaveErrorState();
    const std::string text = OpenErrorText(failed.error);
    if (failed.error == err::NeedsReorganise) {
      Box(text + "\n" + std::string(kReorganiseAdvice), GlueString(9104), kStyleFatal);
      RestoreErrorState(failed);
      return;
    }
    if (FatalOpenError(failed.error)) {
      Box(text, GlueString(9103), kStyleFatal);
      DbExit();
      platform::PostQuit(0);
      RestoreErrorState(failed);
      return;
    }
    const bool retry = Box(text, GlueString(9104), kStyleRetryCancel) == platform::IDRETRY;
    RestoreErrorState(failed);
    if (!retry) return;
  }
}

void OpenDatabase(FileBlock*& fb, std::string_view name, bool readOnly, bool noLockNet,
                  bool saveMode, bool net) {
  OpenFileBlock(fb, name, readOnly, noLockNet, saveMode, net);
  const ErrorState opened = SaveErrorState();
  const bool saved = SavedCopyLeft(name);
  RestoreErrorState(opened);
  if (!saved) return;
  if (opened.ok)
    CloseFileBlock(fb);
  else if (opened.error != err::FileNotFound && opened.error != err::NeedsReorganise)
    return;
  ResetDbError();
  SetDbError(err::NeedsReorganise);
}

// --- Lock conflicts ----------------------------------------------------------

bool RetryOnLock(bool askAllowed) {
  if (DbOk || DbErrorClass() != 2) return false;
  // The wait and the question dispatch messages, whose handlers may call the
  // engine: the conflict stays reported to the caller.
  const ErrorState conflict = SaveErrorState();
  LockRetryCount += 1;
  WaitMs(kLockRetryWaitMs);
  bool again = true;
  if (LockRetryCount >= kLockRetriesBeforeAsking && askAllowed) {
    again = AskKeepTrying();
    if (again) LockRetryCount = 0;
  }
  RestoreErrorState(conflict);
  return again;
}

void LockWithRetry(FileBlock* fb) {
  do LockFileBlock(fb);
  while (RetryOnLock(true));
}

void UnlockWithRetry(FileBlock* fb) {
  do UnlockFileBlock(fb);
  while (RetryOnLock(true));
}

FileLockScope::FileLockScope(DbFile& file, bool retryUnlock)
    : file_(file), retryUnlock_(retryUnlock) {
  if (!CheckOpen(file_)) return;
  LockWithRetry(file_.Block);
  held_ = DbOk;
}

FileLockScope::~FileLockScope() {
  if (!held_) return;
  if (!DbOk) {
    const ErrorState failed = SaveErrorState();
    if (retryUnlock_)
      UnlockWithRetry(file_.Block);
    else
      UnlockFileBlock(file_.Block);
    RestoreErrorState(failed);
    return;
  }
  if (retryUnlock_)
    UnlockWithRetry(file_.Block);
  else
    UnlockFileBlock(file_.Block);
}

// --- Wrappers ----------------------------------------------------------------

void AddKeyLocked(DbFile& file, int keyNr, int32_t ref, std::string_view key) {
  FileLockScope lock(file);
  if (lock.Held()) AddKey(file.Block, keyNr, ref, CutKey(key));
}

void DeleteKeyLocked(DbFile& file, int keyNr, int32_t ref, std::string_view key) {
  FileLockScope lock(file, false);
  if (lock.Held()) DeleteKey(file.Block, keyNr, ref, CutKey(key));
}

void AddRecordLocked(DbFile& file, int32_t& ref, const void* rec) {
  FileLockScope lock(file);
  if (lock.Held()) AddRecord(file.Block, ref, rec);
}

void DeleteRecordLocked(DbFile& file, int32_t ref) {
  FileLockScope lock(file);
  if (lock.Held()) DeleteRecord(file.Block, ref);
}

void PutRecordLocked(DbFile& file, int32_t ref, const void* rec) {
  FileLockScope lock(file);
  if (lock.Held()) PutRecord(file.Block, ref, rec);
}

void FindKeyRetry(DbFile& file, int keyNr, int32_t& ref, std::string_view key) {
  if (!CheckOpen(file)) return;
  do FindKey(file.Block, keyNr, ref, CutKey(key));
  while (RetryOnLock(true));
  if (!DbOk && DbError == code::BadKeyNumber) ShowDbError();
}

void GetRecordRetry(DbFile& file, int32_t ref, void* rec) {
  if (!CheckOpen(file)) return;
  do GetRecord(file.Block, ref, rec, false);
  while (RetryOnLock(true));
}

// --- Message pump and wait ---------------------------------------------------

void PumpMessages() { platform::PeekAndDispatchMessage(); }

void WaitMs(int32_t ms) {
  const uint32_t start = platform::MessageLoopTicks();
  for (;;) {
    const int32_t elapsed = static_cast<int32_t>(platform::MessageLoopTicks() - start);
    if (elapsed >= ms) return;
    if (!platform::PeekAndDispatchMessage())
      platform::WaitMessage(static_cast<uint32_t>(ms - elapsed));
  }
}

}  // namespace engine
