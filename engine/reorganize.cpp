#include "engine/reorganize.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <ctime>
#include <vector>

#include "engine/dbcodes.h"
#include "engine/dbinterface.h"
#include "engine/dosfile.h"
#include "engine/error_state.h"
#include "engine/errors.h"
#include "engine/fileblock.h"
#include "engine/format.h"
#include "engine/heap.h"
#include "engine/le.h"
#include "engine/netlock.h"
#include "engine/varrecords.h"

namespace engine {

namespace {

constexpr int32_t kMaxFixedRecLen = 65535;
constexpr int32_t kMaxChainSlotLen = 65520;
constexpr uint16_t kMaxSections = 2048;
// Room of the chains' record buffer beyond the read buffer.
constexpr size_t kExtraRecordRoom = 0;
// The OpenForWrite byte of the data header (format.h).
constexpr int64_t kOpenForWriteOffset = 20;

// Run-time I/O results by which the report's failures are numbered: the DOS
// code, a critical error (DOS codes 19..31) as 150..162, a full disk or a short
// write as 101.
constexpr int kIoDiskWrite = 101;
constexpr uint16_t kDosFirstCritical = 19;
constexpr uint16_t kDosLastCritical = 31;
constexpr int kIoCriticalOffset = 131;
constexpr uint16_t kDosDiskFull = 39;

constexpr char kCrLf[] = "\r\n";

enum class Variant { Fixed, Chains };

bool Exists(const std::string& path) {
  bool exists = false;
  Quietly([&] { exists = DosFileExists(path); });
  return exists;
}

void DeleteQuietly(const std::string& path) {
  Quietly([&] {
    FileRec f;
    InitFileRec(f, path);
    DosDelete(f);
  });
}

// True when an open elsewhere holds the file: DOS refuses to move an open file.
bool HeldOpen(const std::string& path) {
  bool held = false;
  Quietly([&] {
    FileRec probe;
    InitFileRec(probe, path);
    DosOpen(probe, true, false);
    if (!DbOk) return;
    held = !TakeShareLock(probe.handle, false);
    DosClose(probe);
  });
  return held;
}

// Forces a closed file's data to the disk.
void CommitNamed(const std::string& path) {
  FileRec f;
  InitFileRec(f, path);
  DosOpen(f, false, false);
  if (!DbOk) return;
  bool committed = false;
  CommitFile(f, &committed, false);
  const ErrorState commit = SaveErrorState();
  ResetDbError();
  if (f.handle >= 0) DosClose(f);
  if (!commit.ok) RestoreErrorState(commit);
}

// Sets the OpenForWrite mark of a closed data file: it refuses to open (10010)
// until a reorganisation succeeds, also when it has no index to lose.
void MarkNeedsReorganise(const std::string& path) {
  Quietly([&] {
    FileRec f;
    InitFileRec(f, path);
    DosOpen(f, false, false);
    if (!DbOk) return;
    if (DosFileSize(f) >= static_cast<int64_t>(kDataHeaderSize)) {
      const uint8_t one = 1;
      WriteAt(f, kOpenForWriteOffset, 1, &one);
      bool committed = false;
      if (DbOk) CommitFile(f, &committed, false);
    }
    if (f.handle >= 0) DosClose(f);
  });
}

std::string CutKey(const std::string& key) { return key.substr(0, kMaxKeyLen); }

// The record filter of both variants: a slot whose first LongInt is not 0 is
// free or, in a chain, a continuation slot; a live record or a chain's head is
// copied to dest.
bool CopyLiveRecord(const uint8_t* slot, uint8_t* dest, size_t len) {
  if (!IsLiveRecord(slot)) return false;
  std::memmove(dest, slot, len);
  return true;
}

// A work buffer charged to the engine's memory.
class WorkBuffer {
 public:
  WorkBuffer() = default;
  WorkBuffer(const WorkBuffer&) = delete;
  WorkBuffer& operator=(const WorkBuffer&) = delete;
  ~WorkBuffer() { Free(); }

  // A buffer of size bytes in place of the old one; false when the engine's
  // memory cannot hold it.
  bool Allocate(size_t size) {
    Free();
    if (!HeapTake(static_cast<int64_t>(size))) return false;
    bytes_.assign(size, 0);
    return true;
  }
  void Free() {
    if (bytes_.empty()) return;
    HeapGive(static_cast<int64_t>(bytes_.size()));
    bytes_.clear();
    bytes_.shrink_to_fit();
  }
  uint8_t* data() { return bytes_.data(); }
  size_t size() const { return bytes_.size(); }

 private:
  std::vector<uint8_t> bytes_;
};

// The problem report: opened at the first entry of a run, appended to, every
// entry forced to the disk before the caller leaves its record out.
class ProblemReport {
 public:
  ProblemReport(std::string path, std::string runLine)
      : path_(std::move(path)), runLine_(std::move(runLine)) {}
  ProblemReport(const ProblemReport&) = delete;
  ProblemReport& operator=(const ProblemReport&) = delete;
  ~ProblemReport() { CloseQuietly(); }

  // Each false with 9500 + the I/O result.
  bool Duplicate(const std::string& key, int keyNr, const uint8_t* rec, size_t len) {
    std::string text = "Key " + key + kCrLf + "with Number " + std::to_string(keyNr) +
                       " duplicate!" + kCrLf + "Dump follows" + kCrLf;
    return Append(text, rec, len);
  }
  bool Unreadable(const uint8_t* slot, size_t len) {
    return Append(std::string("Data not readable") + kCrLf + "Dump follows" + kCrLf, slot, len);
  }
  bool Close() {
    if (file_.handle < 0) return true;
    ResetDbError();
    DosClose(file_);
    return DbOk || Fail();
  }
  void CloseQuietly() {
    if (file_.handle >= 0) Quietly([&] { DosClose(file_); });
  }
  bool Written() const { return written_; }

 private:
  bool Fail() {
    int io = kIoDiskWrite;
    if (FirstDosError >= kDosFirstCritical && FirstDosError <= kDosLastCritical) {
      io = FirstDosError + kIoCriticalOffset;
    } else if (FirstDosError != 0 && FirstDosError != kDosDiskFull) {
      io = FirstDosError;
    }
    ResetDbError();
    SetDbError(static_cast<int16_t>(err::ReorgReportBase + io));
    return false;
  }

  bool Open() {
    InitFileRec(file_, path_);
    DosOpen(file_, false, false);
    if (!DbOk && DbError == err::FileNotFound) {
      ResetDbError();
      DosCreate(file_);
    }
    if (DbOk) DosFileSize(file_);  // an older report is added to
    return DbOk;
  }

  bool Write(const void* bytes, size_t len) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    while (DbOk && len > 0) {
      const auto n = static_cast<uint16_t>(std::min<size_t>(len, UINT16_MAX));
      DosWrite(file_, p, n);
      p += n;
      len -= n;
    }
    return DbOk;
  }

  bool Append(const std::string& text, const uint8_t* dump, size_t len) {
    ResetDbError();
    if (file_.handle < 0) {
      if (!Open()) return Fail();
      if (!Write(runLine_.data(), runLine_.size()) || !Write(kCrLf, 2)) return Fail();
    }
    if (!Write(text.data(), text.size()) || !Write(dump, len) || !Write(kCrLf, 2)) return Fail();
    bool committed = false;
    CommitFile(file_, &committed, false);
    if (DbOk && !committed) DosFileSize(file_);  // reopened: back to the end
    if (!DbOk) return Fail();
    written_ = true;
    return true;
  }

  std::string path_;
  std::string runLine_;
  FileRec file_;
  bool written_ = false;
};

std::string RunLine(const std::string& dataPath) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  char stamp[32] = "";
  if (localtime_r(&now, &local)) std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  return "Reorganization of " + dataPath + ", " + stamp;
}

class Rebuild {
 public:
  Rebuild(const ReorgFiles& files, Variant variant, int32_t recLen, int numKeys,
          const KeyDescription& keys, KeyFunc keyFunc)
      : files_(files),
        chains_(variant == Variant::Chains),
        recLen_(recLen),
        numKeys_(numKeys),
        keys_(keys),
        keyFunc_(keyFunc),
        report_(files.report, RunLine(files.data)) {}
  Rebuild(const Rebuild&) = delete;
  Rebuild& operator=(const Rebuild&) = delete;
  ~Rebuild() {
    if (save_.handle >= 0) Quietly([&] { DosClose(save_); });
  }

  void Run() {
    Steps();
    LastReorg.savedCopyLeft = Exists(files_.saved);
    LastReorg.reportWritten = report_.Written();
    LastReorg.dropped = dropped_;
  }

 private:
  void Steps() {
    if (!CheckArguments()) return;
    // Everything the run needs is had before the data file is touched.
    if (!read_.Allocate(static_cast<size_t>(recLen_)) ||
        !record_.Allocate(static_cast<size_t>(recLen_) + (chains_ ? kExtraRecordRoom : 0))) {
      return SetDbError(err::ReorgNoBuffer);
    }
    if (!MoveAside()) return;
    if (!MakeNewFile()) return PutBack();
    if (!CopyPass() || !DropSavedCopy() || !KeyPass()) return Abort();
    Finish();
  }

  bool CheckArguments() {
    if (recLen_ > (chains_ ? kMaxChainSlotLen : kMaxFixedRecLen)) {
      SetDbError(err::ReorgRecordTooLong);
      return false;
    }
    // What the creation would refuse is refused before the data file is moved.
    if (recLen_ < kMinRecLen) SetDbError(err::RecordTooSmall);
    if (numKeys_ < 0 || numKeys_ > kMaxKeys) SetDbError(err::BadKeyCount);
    if (!DbOk) return false;
    for (int k = 0; k < numKeys_; ++k) {
      const uint8_t len = keys_[static_cast<size_t>(k)].KeyLength;
      if (len < 1 || len > kMaxKeyLen) {
        SetDbError(err::KeyLengthCreate);
        return false;
      }
    }
    return true;
  }

  // Renames the data file to the saved copy, or finds the saved copy of an
  // interrupted run, or copies the data file when it cannot be renamed there.
  bool MoveAside() {
    if (HeldOpen(files_.data)) {
      SetDbError(err::ReorgInUse);
      return false;
    }
    FileRec data;
    InitFileRec(data, files_.data);
    DosRename(data, files_.saved);  // never replaces a saved copy
    if (DbOk) {
      moved_ = true;
      return true;
    }
    if (DbError == err::AccessDenied) {
      SetDbError(err::ReorgInUse);
      return false;
    }
    ResetDbError();
    if (Exists(files_.saved)) {
      // Beside a data file that stays it is not known which of the two holds
      // the records: neither is touched.
      if (Exists(files_.data)) {
        SetDbError(err::ReorgInUse);
        return false;
      }
      return true;
    }
    if (!files_.ownSaveName) {
      SetDbError(err::ReorgNoDataFile);
      return false;
    }
    return CopyAside();
  }

  // The copy is made under a name of its own and renamed into place only when
  // whole and on the disk: a copy cut short never passes for a saved copy.
  bool CopyAside() {
    const std::string temp = SetExtension(files_.saved, "SA$");
    CopyFile(files_.data, temp, false);
    if (DbOk) CommitNamed(temp);
    if (DbOk) {
      FileRec t;
      InitFileRec(t, temp);
      DosRename(t, files_.saved);
      if (!DbOk && DbError == err::AccessDenied) SetDbError(err::ReorgInUse);
    }
    if (!DbOk) {
      DeleteQuietly(temp);
      return false;
    }
    // Only now: a failed copy leaves the file as it was.
    DeleteQuietly(files_.index);
    moved_ = copied_ = true;
    return true;
  }

  bool MakeNewFile() {
    CreateFileBlock(files_.base, recLen_, static_cast<int16_t>(numKeys_), keys_);
    if (!DbOk) return false;
    created_ = true;
    OpenFileBlock(fb_, files_.base, false, false, false, false);
    if (!DbOk) return false;
    // Marked until the last close, so that a run cut off leaves a file that
    // refuses to open.
    MarkModified(*fb_);
    return DbOk;
  }

  // A failure before the copy pass: the data file is put back as it was (its
  // index may be gone); a saved copy found at the start stays where it was.
  void PutBack() {
    Quietly([&] {
      CloseNewFile();
      if (created_) DeleteFileBlockFiles(files_.base);
      if (!moved_) return;
      if (!Exists(files_.data)) {
        FileRec saved;
        InitFileRec(saved, files_.saved);
        DosRename(saved, files_.data);
      } else if (copied_) {
        DeleteQuietly(files_.saved);
      }
    });
  }

  void CloseNewFile() {
    if (!fb_) return;
    CloseFileBlock(fb_);
    if (fb_) CloseFileBlockFiles(fb_);  // a close that failed leaves nothing open all the same
    fb_ = nullptr;
  }

  bool Progress(int phase, int32_t done, int32_t total, int32_t len) {
    if (!ReorgProgressProc) return true;
    ReorgProgressProc(phase, done, total, record_.data(), len);
    if (DbOk) return true;
    SetDbError(err::ReorgStopped);
    return false;
  }

  // Copy pass: every live record of the saved copy into the new data file.
  bool CopyPass() {
    InitFileRec(save_, files_.saved);
    DosOpen(save_, true, false);
    if (!DbOk) return false;
    const int64_t size = DosFileSize(save_);
    if (DbOk) DosSeek(save_, 0);
    if (!DbOk) return false;
    total_ = static_cast<int32_t>(std::min<int64_t>(chains_ ? size : size / recLen_, INT32_MAX));
    ReorgProgressTotal = total_;
    if (!(chains_ ? CopyChains() : CopySlots())) return false;
    return Progress(0, total_, total_, RecordLength());
  }

  int32_t RecordLength() const { return static_cast<int32_t>(record_.size()); }

  // A short read is the end of the slots; any other failure ends the run.
  static bool EndOfSlots() {
    if (DbError != err::ReadError) return false;
    ResetDbError();
    return true;
  }

  bool CopySlots() {
    const auto len = static_cast<uint16_t>(recLen_);
    DosReadExact(save_, read_.data(), len);  // slot 0, the header
    if (!DbOk) return EndOfSlots();
    for (int32_t done = 1;; ++done) {
      DosReadExact(save_, read_.data(), len);
      if (!DbOk) return EndOfSlots();
      if (CopyLiveRecord(read_.data(), record_.data(), len)) {
        int32_t ref = 0;
        AddRecord(fb_, ref, record_.data());
        if (!DbOk) return false;
      }
      if (!Progress(0, done, total_, RecordLength())) return false;
    }
  }

  bool CopyChains() {
    const auto s = static_cast<uint16_t>(recLen_);
    int32_t ref = 0;
    int64_t copied = 0;
    for (;;) {
      uint16_t len = 0;
      ReadNextVarRecord(save_, s, ref, true, read_.data(), len, kMaxSections);
      if (DbOk && len == 0) return true;
      if (DbOk && len > read_.size()) {
        if (!read_.Allocate(len) || !record_.Allocate(len + kExtraRecordRoom)) {
          SetDbError(err::ReorgNoBuffer);
          return false;
        }
      }
      if (DbOk) ReadNextVarRecord(save_, s, ref, false, read_.data(), len, kMaxSections);
      if (!DbOk) {
        if (DbError != kBadVarRecord && DbError != err::ReadError) return false;
        if (!DumpUnreadable(ref)) return false;
        continue;  // after that head
      }
      if (CopyLiveRecord(read_.data(), record_.data(), len)) {
        int32_t added = 0;
        AddVarRecord(fb_, added, record_.data(), len);
        if (!DbOk) return false;
      }
      copied += len;
      if (!Progress(0, static_cast<int32_t>(std::min<int64_t>(copied, INT32_MAX)), total_, len))
        return false;
    }
  }

  // The head slot of a chain that cannot be read, as stored (as far as the
  // file holds it), into the report.
  bool DumpUnreadable(int32_t head) {
    ResetDbError();
    DosSeek(save_, static_cast<int64_t>(head) * recLen_);
    if (!DbOk) return false;
    const uint16_t n = DosRead(save_, read_.data(), static_cast<uint16_t>(recLen_));
    if (!DbOk || !report_.Unreadable(read_.data(), n)) return false;
    ++dropped_;
    return true;
  }

  // The records are on the disk in the new file: the saved copy goes.
  bool DropSavedCopy() {
    DosClose(save_);
    if (DbOk) FlushFileBlock(fb_);
    if (DbOk) MarkModified(*fb_);
    if (!DbOk) return false;
    FileRec saved;
    InitFileRec(saved, files_.saved);
    DosDelete(saved);
    return DbOk;
  }

  // Reads slot r; true when it holds a record (a chain's head), len := its
  // length. False with DbOk for a free or continuation slot.
  bool ReadLive(int32_t r, int32_t* len) {
    uint8_t* slot = chains_ ? read_.data() : record_.data();
    GetRecord(fb_, r, slot);
    if (!DbOk) {
      // A record deleted earlier in this pass.
      if (DbError == code::KeyNotFound && GetI32(slot) != 0) ResetDbError();
      return false;
    }
    if (GetI32(slot) != 0) return false;
    if (!chains_) {
      *len = recLen_;
      return true;
    }
    uint16_t got = static_cast<uint16_t>(std::min<size_t>(record_.size(), kMaxVarRecordLength));
    GetVarRecord(fb_, r, record_.data(), got);
    *len = got;
    return DbOk;
  }

  std::string KeyOf(int k) { return CutKey(keyFunc_(record_.data(), k)); }

  bool Indexed(const std::string& key) const { return !key.empty() || IndexEmptyKeys; }

  // Enters record r under key k; a duplicate is dumped and left out.
  bool IndexRecord(int k, int32_t r, int32_t len) {
    const std::string key = KeyOf(k);
    if (!Indexed(key)) return true;
    AddKey(fb_, k, r, key);
    if (DbOk) return true;
    if (DbError != code::DuplicateKey) return false;
    if (!report_.Duplicate(key, k, record_.data(), static_cast<size_t>(len))) return false;
    for (int j = 1; j < k; ++j) {
      const std::string entered = KeyOf(j);
      if (!Indexed(entered)) continue;
      DeleteKey(fb_, j, r, entered);
      if (!DbOk) return false;
    }
    if (chains_)
      DeleteVarRecord(fb_, r);
    else
      DeleteRecord(fb_, r);
    if (!DbOk) return false;
    ++dropped_;
    return true;
  }

  // Key pass: every index anew, one key number at a time.
  bool KeyPass() {
    const int32_t used = UsedRecords(fb_);
    if (!DbOk) return false;
    const int32_t total = chains_ ? static_cast<int32_t>(std::min<int64_t>(
                                        static_cast<int64_t>(numKeys_) * used, INT32_MAX))
                                  : used;
    ReorgProgressTotal = total;
    int32_t visited = 0;
    for (int k = 1; k <= numKeys_; ++k) {
      for (int32_t r = 1; r <= used; ++r) {
        int32_t len = 0;
        const bool live = ReadLive(r, &len);
        if (!DbOk) return false;
        if (live && !IndexRecord(k, r, len)) return false;
        ++visited;
        if (!Progress(k, chains_ ? visited : r, total, chains_ ? len : RecordLength()))
          return false;
      }
    }
    return Progress(1, total, total, RecordLength());
  }

  void Finish() {
    read_.Free();
    record_.Free();
    const bool reportClosed = report_.Close();
    const ErrorState reportState = SaveErrorState();
    ResetDbError();
    CloseFileBlock(fb_);
    if (!DbOk) return Abort();  // the index may not be whole
    if (!reportClosed) RestoreErrorState(reportState);
  }

  // Ends a run that failed after the new file was made, with the error in
  // DbError: the new file is closed without its index and marked, so that it
  // cannot be opened until a later reorganisation succeeds.
  void Abort() {
    Quietly([&] {
      if (save_.handle >= 0) DosClose(save_);
      read_.Free();
      record_.Free();
      CloseNewFile();
      report_.CloseQuietly();
      DeleteQuietly(files_.index);
      MarkNeedsReorganise(files_.data);
    });
  }

  const ReorgFiles& files_;
  const bool chains_;
  const int32_t recLen_;
  const int numKeys_;
  const KeyDescription& keys_;
  const KeyFunc keyFunc_;
  WorkBuffer read_;
  WorkBuffer record_;
  ProblemReport report_;
  FileRec save_;
  FileBlock* fb_ = nullptr;
  int32_t total_ = 0;
  int32_t dropped_ = 0;
  bool moved_ = false;    // this run made the saved copy
  bool copied_ = false;   // by a copy: the data file stayed in place
  bool created_ = false;  // this run made the new files
};

void Reorganize(std::string_view name, int32_t recLen, int16_t numKeys, const KeyDescription& keys,
                KeyFunc keyFunc, Variant variant) {
  LastReorg = {};
  if (!CallGuard(0, kNoFileBlock)) return;
  ReorgFiles files;
  if (!ReorgFilesOf(name, &files)) return;
  LastReorg.saved = files.saved;
  LastReorg.report = files.report;
  Rebuild(files, variant, recLen, numKeys, keys, keyFunc).Run();
}

}  // namespace

bool ReorgFilesOf(std::string_view name, ReorgFiles* files) {
  std::string s(name);
  RemoveBlanks(s);
  if (s.size() > kMaxFileBlockName) {
    SetDbError(err::BadPathName);
    return false;
  }
  std::string parts[3];
  size_t from = 0;
  for (int i = 0; i < 3; ++i) {
    const size_t semi = i < 2 ? s.find(';', from) : std::string::npos;
    parts[i] = s.substr(from, semi == std::string::npos ? std::string::npos : semi - from);
    if (semi == std::string::npos) break;
    from = semi + 1;
  }
  const std::string& data = parts[0];
  const std::string& index = parts[1].empty() ? data : parts[1];
  const std::string& save = parts[2].empty() ? data : parts[2];
  files->base = data + ";" + index;
  files->data = SetExtension(data, "DAT");
  files->index = SetExtension(index, "IX");
  files->saved = SetExtension(save, "SAV");
  files->report = SetExtension(data, "MSG");
  files->ownSaveName = !parts[2].empty();
  return true;
}

void ReorganizeFileBlock(std::string_view name, int32_t recLen, int16_t numKeys,
                         const KeyDescription& keys, KeyFunc keyFunc) {
  Reorganize(name, recLen, numKeys, keys, keyFunc, Variant::Fixed);
}

void ReorganizeVarFileBlock(std::string_view name, int32_t recLen, int16_t numKeys,
                            const KeyDescription& keys, KeyFunc keyFunc) {
  Reorganize(name, recLen, numKeys, keys, keyFunc, Variant::Chains);
}

}  // namespace engine
