#include "engine/reorganize.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <ctime>
#include <vector>

#include "engine/dbinterface.h"
#include "engine/dosfile.h"
#include "engine/error_state.h"
#include "engine/errors.h"
#include "engine/format.h"
#include "engine/heap.h"
#include "engine/indexbuild.h"
#include "engine/le.h"
#include "engine/netlock.h"
#include "engine/recordfiles.h"
#include "engine/varrecords.h"

namespace engine {

namespace {

constexpr int32_t kMaxFixedRecLen = 65535;
constexpr int32_t kMaxChainSlotLen = 65520;
constexpr uint16_t kMaxSections = 2048;
constexpr int32_t kContinuationMark = 1;  // the first byte of a chain's continuation slot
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

// Sets the OpenForWrite mark of a closed data file to value, on the disk;
// returns what it was. A file shorter than its header is left alone.
uint8_t SetMark(const std::string& path, uint8_t value) {
  FileRec f;
  InitFileRec(f, path);
  DosOpen(f, false, false);
  if (!DbOk) return 0;
  uint8_t was = 0;
  if (DosFileSize(f) >= static_cast<int64_t>(kDataHeaderSize)) {
    ReadAt(f, kOpenForWriteOffset, 1, &was);
    if (DbOk) WriteAt(f, kOpenForWriteOffset, 1, &value);
    bool committed = false;
    if (DbOk) CommitFile(f, &committed, false);
  }
  const ErrorState state = SaveErrorState();
  ResetDbError();
  if (f.handle >= 0) DosClose(f);
  if (!state.ok) RestoreErrorState(state);
  return was;
}

// Marks a closed data file: it refuses to open (10010) until a reorganisation
// succeeds, also when it has no index to lose.
void MarkNeedsReorganise(const std::string& path) {
  Quietly([&] { SetMark(path, 1); });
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

// The work of the run beyond its two record buffers: blocks of slots read from
// the saved copy and written to the new data file, and the keys' sort room.
constexpr int64_t kBlockBytes = 256 * 1024;
constexpr int64_t kSortBytes = 4 * 1024 * 1024;
constexpr int64_t kMinSortBytes = 16 * 1024;

// A data file beside a saved copy is the half-built file of the run that made
// the copy when it is marked, or too short for its header, or holds no record.
// The program never opens a data file with a saved copy beside it, so nothing
// else can have been stored in it.
bool HalfBuilt(const ReorgFiles& files) {
  bool half = false;
  Quietly([&] {
    FileRec f;
    InitFileRec(f, files.data);
    DosOpen(f, true, false);
    if (!DbOk) return;
    uint8_t bytes[kDataHeaderSize] = {};
    const uint16_t n = DosRead(f, bytes, kDataHeaderSize);
    const DataHeader h = ReadDataHeader(bytes);
    half = !DbOk || n < kDataHeaderSize || h.openForWrite == 1 || h.allocated <= h.freeCount;
    DosClose(f);
  });
  return half;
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
    Quietly([&] {
      for (FileRec* f : {&save_, &dat_, &ix_})
        if (f->handle >= 0) DosClose(*f);
    });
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
    if (!AllocateWork()) return;
    if (!MoveAside()) return;
    if (!MakeNewFile()) return PutBack();
    if (!CopyPass() || !ReportDamaged() || !KeyPass() || !Complete()) return Abort();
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
    groupSize_ = 0;
    for (int k = 0; k < numKeys_; ++k) {
      const uint8_t len = keys_[static_cast<size_t>(k)].KeyLength;
      if (len < 1 || len > kMaxKeyLen) {
        SetDbError(err::KeyLengthCreate);
        return false;
      }
      pageOffset_[k + 1] = groupSize_;
      groupSize_ += PageSizeFor(len);
    }
    return true;
  }

  // The work file of key k's sort: data.R01 for key 1.
  std::string WorkPath(int k) const {
    const std::string ext = {'R', static_cast<char>('0' + k / 10), static_cast<char>('0' + k % 10)};
    return SetExtension(files_.data, ext);
  }

  bool AllocateWork() {
    const int64_t block = std::min(kBlockBytes, LargestFreeBlock() / 8);
    const int64_t slots = std::max<int64_t>(block / recLen_, 1);
    blockSlots_ = static_cast<int32_t>(slots);
    if (!read_.Allocate(static_cast<size_t>(recLen_)) ||
        !record_.Allocate(static_cast<size_t>(recLen_) + (chains_ ? kExtraRecordRoom : 0)) ||
        !in_.Allocate(static_cast<size_t>(slots * recLen_)) ||
        !out_.Allocate(static_cast<size_t>(slots * recLen_))) {
      SetDbError(err::ReorgNoBuffer);
      return false;
    }
    if (numKeys_ == 0) return true;
    const int64_t room = std::min(kSortBytes, LargestFreeBlock() / 2);
    const int64_t perKey = room / numKeys_;
    if (perKey < kMinSortBytes) {
      SetDbError(err::ReorgNoBuffer);
      return false;
    }
    for (int k = 1; k <= numKeys_; ++k) {
      if (!sorters_[k].Init(WorkPath(k), static_cast<size_t>(perKey) / sizeof(SortEntry)))
        return false;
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
    if (Exists(files_.saved)) {
      // The saved copy of a run cut off: the run starts again from it, unless
      // the data file beside it may hold records of its own.
      if (Exists(files_.data) && !HalfBuilt(files_)) {
        SetDbError(err::ReorgInUse);
        return false;
      }
      return true;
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
    if (!files_.ownSaveName) {
      SetDbError(err::ReorgNoDataFile);
      return false;
    }
    return CopyAside();
  }

  // The copy is made under a name of its own and renamed into place only when
  // whole and on the disk: a copy cut short never passes for a saved copy. The
  // data file is marked before, so that beside the saved copy it passes for
  // half-built.
  bool CopyAside() {
    const std::string temp = SetExtension(files_.saved, "SA$");
    CopyFile(files_.data, temp, false);
    if (DbOk) CommitNamed(temp);
    uint8_t mark = 0;
    if (DbOk) mark = SetMark(files_.data, 1);
    if (DbOk) {
      FileRec t;
      InitFileRec(t, temp);
      DosRename(t, files_.saved);
      if (!DbOk) {
        Quietly([&] { SetMark(files_.data, mark); });
        if (DbError == err::AccessDenied) SetDbError(err::ReorgInUse);
      }
    }
    if (!DbOk) {
      DeleteQuietly(temp);
      return false;
    }
    moved_ = copied_ = true;
    return true;
  }

  // The new data file is made with its OpenForWrite mark set and its index
  // with empty headers: neither opens until the run has completed them.
  bool MakeNewFile() {
    DeleteFileBlockFiles(files_.base);
    for (int k = 1; k <= numKeys_; ++k) DeleteQuietly(WorkPath(k));  // left by a run cut off
    created_ = true;
    InitFileRec(dat_, files_.data);
    DosCreate(dat_);
    if (!DbOk) return false;
    std::fill(read_.data(), read_.data() + recLen_, 0);
    header_.recLen = recLen_;
    header_.numKeys = numKeys_;
    header_.openForWrite = 1;
    WriteDataHeader(header_, read_.data());
    WriteAt(dat_, 0, recLen_, read_.data());
    if (!DbOk || numKeys_ == 0) return DbOk;
    InitFileRec(ix_, files_.index);
    DosCreate(ix_);
    if (DbOk) WriteZeros(ix_, 0, groupSize_);
    return DbOk;
  }

  // A failure before the copy pass: the data file is put back as it was (its
  // index is gone); a saved copy found at the start stays where it was.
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
    Quietly([&] {
      for (FileRec* f : {&dat_, &ix_})
        if (f->handle >= 0) DosClose(*f);
    });
  }

  bool Progress(int phase, int32_t done, int32_t total, const void* rec, int32_t len) {
    if (!ReorgProgressProc) return true;
    ReorgProgressProc(phase, done, total, rec, len);
    if (DbOk) return true;
    SetDbError(err::ReorgStopped);
    return false;
  }

  // Copy pass: every live record of the saved copy into the new data file, its
  // keys into the sort.
  bool CopyPass() {
    InitFileRec(save_, files_.saved);
    DosOpen(save_, true, false);
    if (!DbOk) return false;
    const int64_t size = DosFileSize(save_);
    if (DbOk) DosSeek(save_, 0);
    if (!DbOk) return false;
    total_ = static_cast<int32_t>(std::min<int64_t>(chains_ ? size : size / recLen_, INT32_MAX));
    ReorgProgressTotal = total_;
    const bool copied =
        chains_ ? CopyChains() && ScanChainSlots(size / recLen_) : CopySlots(size / recLen_);
    if (!copied || !FlushOut()) return false;
    return Progress(0, total_, total_, record_.data(), RecordLength());
  }

  int32_t RecordLength() const { return static_cast<int32_t>(record_.size()); }

  // The next slot of the new data file, zero-filled, in the block that goes out.
  uint8_t* OutSlot(int32_t* number) {
    if (outSlots_ == blockSlots_ && !FlushOut()) return nullptr;
    uint8_t* slot = out_.data() + static_cast<size_t>(outSlots_) * static_cast<size_t>(recLen_);
    ++outSlots_;
    *number = ++header_.allocated;
    std::fill(slot, slot + recLen_, 0);
    return slot;
  }

  bool FlushOut() {
    if (outSlots_ == 0) return true;
    const int64_t first = header_.allocated - outSlots_ + 1;
    WriteAt(dat_, first * recLen_, static_cast<int64_t>(outSlots_) * recLen_, out_.data());
    outSlots_ = 0;
    return DbOk;
  }

  // The keys of record ref into the sort.
  bool SortKeys(const uint8_t* record, int32_t ref) {
    for (int k = 1; k <= numKeys_; ++k) {
      const std::string key = CutKey(keyFunc_(record, k));
      if (!Indexed(key)) continue;
      SortEntry e;
      e.ref = ref;
      e.key[0] = static_cast<uint8_t>(key.size());
      std::memcpy(e.key + 1, key.data(), key.size());
      if (!sorters_[k].Add(e)) return false;
    }
    return true;
  }

  // Reads the saved copy's header (its free-chain head), then hands each slot
  // to each(number, bytes) in blocks; a slot cut off at the end is no slot.
  // Stops at a read that fails or when each gives false.
  template <typename Each>
  bool ForEachSavedSlot(int64_t slots, Each each) {
    if (slots < 1) return true;
    ReadAt(save_, 0, recLen_, read_.data());  // the header
    if (!DbOk) return false;
    firstFree_ = GetI32(read_.data());
    for (int64_t s = 1; s < slots;) {
      const int64_t n = std::min<int64_t>(blockSlots_, slots - s);
      ReadAt(save_, s * recLen_, n * recLen_, in_.data());
      if (!DbOk) return false;
      for (int64_t i = 0; i < n; ++i) {
        if (!each(s + i, in_.data() + i * recLen_)) return false;
      }
      s += n;
    }
    return true;
  }

  // A slot that does not begin with a LongInt 0 is free, or a record whose
  // first bytes are damaged: which, the free chain tells afterwards.
  bool CopySlots(int64_t slots) {
    return ForEachSavedSlot(slots, [&](int64_t number, const uint8_t* slot) {
      const auto done = static_cast<int32_t>(std::min<int64_t>(number, INT32_MAX));
      if (GetI32(slot) == 0) {
        int32_t ref = 0;
        uint8_t* to = OutSlot(&ref);
        if (!to) return false;
        std::memcpy(to, slot, static_cast<size_t>(recLen_));
        if (!SortKeys(to, ref)) return false;
      } else {
        notLive_.push_back({done, GetI32(slot)});
      }
      return Progress(0, done, total_, slot, RecordLength());
    });
  }

  // Stores a record as a chain: its tail in continuation slots from the last
  // chunk to the first, then its head (as AddVarRecord lays it out).
  bool StoreChain(const uint8_t* bytes, int32_t len) {
    const int32_t s = recLen_, headRoom = s - 6, tailRoom = s - 7;
    int32_t next = 0;
    int32_t headLen = len;
    if (len > headRoom) {
      const int32_t chunks = (len - headRoom + tailRoom - 1) / tailRoom;
      for (int32_t i = chunks - 1; i >= 0; --i) {
        const int32_t from = headRoom + i * tailRoom;
        const int32_t n = std::min(tailRoom, len - from);
        int32_t nr = 0;
        uint8_t* slot = OutSlot(&nr);
        if (!slot) return false;
        slot[0] = 1;
        std::memcpy(slot + 1, bytes + from, static_cast<size_t>(n));
        PutU16(slot + s - 6, static_cast<uint16_t>(n));
        PutI32(slot + s - 4, next);
        next = nr;
      }
      headLen = headRoom;
    }
    int32_t head = 0;
    uint8_t* slot = OutSlot(&head);
    if (!slot) return false;
    std::memcpy(slot, bytes, static_cast<size_t>(headLen));
    PutU16(slot + s - 6, static_cast<uint16_t>(headLen));
    PutI32(slot + s - 4, next);
    return SortKeys(bytes, head);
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
      if (CopyLiveRecord(read_.data(), record_.data(), len) && !StoreChain(record_.data(), len))
        return false;
      copied += len;
      if (!Progress(0, static_cast<int32_t>(std::min<int64_t>(copied, INT32_MAX)), total_,
                    record_.data(), len))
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

  // Chains: the slots of the saved copy that begin with no LongInt 0, for
  // ReportDamaged.
  bool ScanChainSlots(int64_t slots) {
    return ForEachSavedSlot(slots, [&](int64_t number, const uint8_t* slot) {
      const int32_t first = GetI32(slot);
      if (first != 0) notLive_.push_back({static_cast<int32_t>(number), first});
      return true;
    });
  }

  // A slot that does not begin with a LongInt 0 and lies on no free chain from
  // the saved copy's header is a record whose first bytes are damaged (of
  // chains: a head, unless it carries the continuation mark). It is left out,
  // so it goes into the report.
  bool ReportDamaged() {
    if (notLive_.empty()) return true;
    std::vector<bool> free(notLive_.size(), false);
    auto find = [&](int32_t slot) -> int64_t {
      auto at = std::lower_bound(notLive_.begin(), notLive_.end(),
                                 std::pair<int32_t, int32_t>{slot, INT32_MIN});
      return at != notLive_.end() && at->first == slot ? at - notLive_.begin() : -1;
    };
    for (int64_t i = find(firstFree_); i >= 0 && !free[static_cast<size_t>(i)];
         i = find(notLive_[static_cast<size_t>(i)].second))
      free[static_cast<size_t>(i)] = true;
    for (size_t i = 0; i < notLive_.size(); ++i) {
      if (free[i] || (chains_ && (notLive_[i].second & 0xFF) == kContinuationMark)) continue;
      ReadAt(save_, static_cast<int64_t>(notLive_[i].first) * recLen_, recLen_, read_.data());
      if (!DbOk || !report_.Unreadable(read_.data(), static_cast<size_t>(recLen_))) return false;
      ++dropped_;
    }
    notLive_.clear();
    notLive_.shrink_to_fit();
    return true;
  }

  std::string KeyText(const SortEntry& e) const {
    return std::string(reinterpret_cast<const char*>(e.key + 1), e.key[0]);
  }

  bool Indexed(const std::string& key) const { return !key.empty() || IndexEmptyKeys; }

  // The record at ref in the new data file, whole.
  bool ReadRecord(int32_t ref, std::vector<uint8_t>* bytes, std::vector<int32_t>* slots) {
    bytes->clear();
    slots->assign(1, ref);
    ReadAt(dat_, static_cast<int64_t>(ref) * recLen_, recLen_, read_.data());
    if (!DbOk) return false;
    if (!chains_) {
      bytes->assign(read_.data(), read_.data() + recLen_);
      return true;
    }
    const int32_t s = recLen_;
    bytes->assign(read_.data(), read_.data() + GetU16(read_.data() + s - 6));
    for (int32_t next = GetI32(read_.data() + s - 4); next != 0;
         next = GetI32(read_.data() + s - 4)) {
      slots->push_back(next);
      ReadAt(dat_, static_cast<int64_t>(next) * s, s, read_.data());
      if (!DbOk) return false;
      bytes->insert(bytes->end(), read_.data() + 1,
                    read_.data() + 1 + GetU16(read_.data() + s - 6));
    }
    return true;
  }

  // A duplicate of key k: dumped, then its slots go on the free chain, the
  // chain's first slot first, as DeleteRecord and DeleteVarRecord leave them.
  bool Drop(int k, const SortEntry& e) {
    std::vector<uint8_t> bytes;
    std::vector<int32_t> slots;
    if (!ReadRecord(e.ref, &bytes, &slots)) return false;
    if (!report_.Duplicate(KeyText(e), k, bytes.data(), bytes.size())) return false;
    for (int32_t slot : slots) {
      uint8_t link[4];
      PutI32(link, header_.firstFree);
      WriteAt(dat_, static_cast<int64_t>(slot) * recLen_, 4, link);
      if (!DbOk) return false;
      header_.firstFree = slot;
      ++header_.freeCount;
    }
    dropped_set_[static_cast<size_t>(e.ref)] = true;
    ++dropped_;
    return true;
  }

  // Builds the tree of key k from its sorted keys, leaving out what was dropped
  // and, with drop, dropping the duplicates of a key without duplicates.
  bool BuildKey(int k, bool drop, int32_t* visited, int32_t total, int32_t* done = nullptr) {
    KeySorter& sorter = sorters_[k];
    if (!sorter.Rewind()) return false;
    const bool unique = keys_[static_cast<size_t>(k - 1)].AllowDuplicates == 0;
    TreeWriter tree(ix_, groupSize_, pageOffset_[k], keys_[static_cast<size_t>(k - 1)].KeyLength);
    SortEntry e, last;
    bool any = false;
    int32_t entered = 0;
    while (sorter.Next(&e)) {
      if (dropped_set_[static_cast<size_t>(e.ref)]) continue;
      if (unique && any && SameKey(last, e)) {
        // Dropped in the first pass over this key; a later pass only leaves out.
        if (drop && !Drop(k, e)) return false;
        if (drop) lastDropKey_ = k;
        continue;
      }
      if (!tree.Add(e)) return false;
      last = e;
      any = true;
      if (!drop) continue;
      ++entered;
      if (chains_) ++*visited;
      if (!Progress(k, chains_ ? *visited : entered, total, record_.data(), RecordLength()))
        return false;
    }
    if (done) *done = entered;
    if (!DbOk || !tree.Finish()) return false;
    IndexHeader h;
    h.allocatedPages = tree.Pages();
    h.pageSize = PageSizeFor(keys_[static_cast<size_t>(k - 1)].KeyLength);
    h.rootPage = tree.Root();
    h.allowDuplicates = unique ? 0 : 1;
    h.keysStored = tree.Entries();
    uint8_t bytes[kIndexHeaderSize];
    WriteIndexHeader(h, bytes);
    WriteAt(ix_, pageOffset_[k], kIndexHeaderSize, bytes);
    highestPage_ = std::max(highestPage_, h.allocatedPages);
    return DbOk;
  }

  // Key pass: every index from its sorted keys, one key number at a time.
  bool KeyPass() {
    const int32_t used = header_.allocated;
    const int32_t total = chains_ ? static_cast<int32_t>(std::min<int64_t>(
                                        static_cast<int64_t>(numKeys_) * used, INT32_MAX))
                                  : used;
    ReorgProgressTotal = total;
    dropped_set_.assign(static_cast<size_t>(used) + 1, false);
    int32_t visited = 0;
    for (int k = 1; k <= numKeys_; ++k) {
      int32_t entered = 0;
      if (!BuildKey(k, true, &visited, total, &entered)) return false;
      // Done reaches the total at the end of every key.
      if (!chains_ && entered < used && !Progress(k, used, total, record_.data(), RecordLength()))
        return false;
    }
    // A record dropped for a later key leaves the trees of the keys before it.
    for (int k = 1; k < lastDropKey_; ++k)
      if (!BuildKey(k, false, &visited, total)) return false;
    return Progress(1, total, total, record_.data(), RecordLength());
  }

  // The new file complete and on the disk, still marked; then the saved copy
  // goes; then the mark. A cut anywhere leaves a saved copy beside a marked
  // file, or a marked whole file, or the finished one.
  bool Complete() {
    for (int k = 1; k <= numKeys_; ++k) sorters_[k].Release();
    if (numKeys_ > 0) {
      WriteAt(ix_, static_cast<int64_t>(highestPage_ + 1) * groupSize_, 0, nullptr);
      Commit(ix_);
      if (DbOk) DosClose(ix_);
      if (!DbOk) return false;
    }
    WriteDataHeader(header_, read_.data());
    WriteAt(dat_, 0, kDataHeaderSize, read_.data());
    Commit(dat_);
    if (!DbOk) return false;
    DosClose(save_);
    if (!DbOk) return false;
    FileRec saved;
    InitFileRec(saved, files_.saved);
    DosDelete(saved);
    if (!DbOk) return false;
    const uint8_t zero = 0;
    WriteAt(dat_, kOpenForWriteOffset, 1, &zero);
    Commit(dat_);
    if (DbOk) DosClose(dat_);
    return DbOk;
  }

  void Commit(FileRec& f) {
    if (!DbOk) return;
    bool committed = false;
    CommitFile(f, &committed, false);
  }

  // The rebuilt file stands; a report that fails to close is still said.
  void Finish() {
    read_.Free();
    record_.Free();
    report_.Close();
  }

  // Ends a run that failed after the new file was made, with the error in
  // DbError: the saved copy stays, the new file loses its index and keeps its
  // mark, so that it cannot be opened until a later reorganisation succeeds.
  void Abort() {
    Quietly([&] {
      if (save_.handle >= 0) DosClose(save_);
      for (int k = 1; k <= numKeys_; ++k) sorters_[k].Release();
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
  WorkBuffer in_;
  WorkBuffer out_;
  KeySorter sorters_[kMaxKeys + 1];
  int64_t pageOffset_[kMaxKeys + 1] = {};
  int64_t groupSize_ = 0;
  ProblemReport report_;
  FileRec save_, dat_, ix_;
  DataHeader header_;
  int32_t blockSlots_ = 1;
  int32_t outSlots_ = 0;
  int32_t firstFree_ = kEndOfChain;                   // of the saved copy
  std::vector<std::pair<int32_t, int32_t>> notLive_;  // slot, its first LongInt
  std::vector<bool> dropped_set_;
  int lastDropKey_ = 0;
  int32_t highestPage_ = 0;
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
