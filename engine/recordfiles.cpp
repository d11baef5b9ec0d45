/*
 * Creates, opens and closes the files behind a FileBlock, with entry 0 of Keys standing for the
 * data file and entries 1 and up for the index keys. Creating builds a temporary FileBlock, writes
 * the headers through it and frees it again; opening builds one from the stored headers and keeps
 * it. Errors travel in the global DbOk and DbError state, so each step is tested before the next,
 * and cleanup runs through Quietly while an error is pending. A FileBlock is charged to the
 * engine's heap budget when made and credited when freed.
 */
#include "engine/recordfiles.h"

#include "engine/error_state.h"
#include "engine/errors.h"
#include "engine/heap.h"
#include "engine/navigation.h"
#include "engine/pagepool.h"

namespace engine {

namespace {

constexpr int64_t kFileBlockCost = static_cast<int64_t>(sizeof(FileBlock));

// Null means the budget is exhausted; the two callers report that with different error codes.
FileBlock* NewFileBlock() {
  if (!HeapTake(kFileBlockCost)) return nullptr;
  return new FileBlock();
}

// The files must be closed before this, since their FileRecs live inside the FileBlock.
void DeleteFileBlock(FileBlock* fb) {
  FreeKeyInfos(*fb);
  fb->Signature = 0;
  delete fb;
  HeapGive(kFileBlockCost);
}

void CloseQuietly(FileRec& f) {
  if (f.handle >= 0) Quietly([&] { DosClose(f); });
}

void CloseAndDelete(FileRec& f) {
  Quietly([&] {
    // A file already closed has a negative handle and is only deleted. The error of a failed close
    // is cleared so that the delete starts without it.
    if (f.handle >= 0) DosClose(f);
    ResetDbError();
    DosDelete(f);
  });
}

}  // namespace

bool RecordFileNamesOf(std::string_view name, RecordFileNames* names) {
  std::string dataName, indexName;
  if (!SplitFileNames(name, &dataName, &indexName)) return false;
  names->data = SetExtension(dataName, "DAT");
  names->index = SetExtension(indexName, "IX");
  names->dia = SetExtension(dataName, "DIA");
  return true;
}

void DeleteFileBlockFiles(std::string_view name) {
  Quietly([&] {
    RecordFileNames names;
    if (!RecordFileNamesOf(name, &names)) return;
    for (const std::string* path : {&names.index, &names.dia, &names.data}) {
      FileRec f;
      InitFileRec(f, *path);
      DosDelete(f);
      ResetDbError();
    }
  });
}

void CreateFileBlockCore(std::string_view name, int32_t recLen, int numKeys,
                         const KeyDescription& keys) {
  // Every check runs; the last one that fails is reported.
  bool failed = false;
  if (recLen < kMinRecLen) {
    SetDbError(err::RecordTooSmall);
    failed = true;
  }
  if (numKeys < 0 || numKeys > kMaxKeys) {
    SetDbError(err::BadKeyCount);
    failed = true;
  }
  if (!HeapAvailable(kFileBlockCost)) {
    SetDbError(err::NoMemoryFileBlock);
    failed = true;
  }
  if (failed) return;
  RecordFileNames names;
  if (!RecordFileNamesOf(name, &names)) return;
  // Reached only once the arguments above have passed, so a refused record length or key count
  // leaves existing files of this name alone.
  DeleteFileBlockFiles(name);
  ResetDbError();

  FileBlock* fb = NewFileBlock();
  if (!fb) return SetDbError(err::NoMemoryKeyInfo);
  AllocKeyInfos(*fb, numKeys);
  if (!DbOk) return DeleteFileBlock(fb);
  fb->NumKeys = static_cast<uint8_t>(numKeys);

  InitFileRec(fb->DataFile, names.data);
  DosCreate(fb->DataFile);
  if (!DbOk) return DeleteFileBlock(fb);
  // Until the index file has been created, undo must leave IndexFile alone and remove just the
  // data file.
  bool indexMade = false;
  auto undo = [&] {
    if (indexMade) CloseAndDelete(fb->IndexFile);
    CloseAndDelete(fb->DataFile);
    DeleteFileBlock(fb);
  };

  KeyInfo& data = fb->Keys[0];
  data.FirstFree = kEndOfChain;
  data.FreeCount = 0;
  data.Allocated = 0;
  data.UnitSize = recLen;
  // Slot 0 is filled to a whole record before the header is written over its start. With recLen
  // 100 the file begins at 100 bytes, and record 1 will start at offset 100.
  WriteZeros(fb->DataFile, 0, recLen);
  if (DbOk) WriteHeader(*fb, 0, 0);
  if (!DbOk) return undo();
  DosClose(fb->DataFile);
  if (!DbOk) return undo();
  if (numKeys == 0) return DeleteFileBlock(fb);

  InitFileRec(fb->IndexFile, names.index);
  DosCreate(fb->IndexFile);
  if (!DbOk) return undo();
  indexMade = true;
  fb->GroupSize = 0;
  fb->HighestGroup = 0;
  for (int k = 1; k <= numKeys; ++k) {
    const KeyDescr& d = keys[static_cast<size_t>(k - 1)];
    if (d.KeyLength < 1 || d.KeyLength > kMaxKeyLen) {
      SetDbError(err::KeyLengthCreate);
      return undo();
    }
    KeyInfo& ki = fb->Keys[k];
    ki.KeyLen = d.KeyLength;
    ki.UnitSize = PageSizeFor(d.KeyLength);
    // A page group holds one page of each key, side by side. With page sizes 500 and 700, the
    // offsets are 0 and 500 and GroupSize ends at 1200.
    ki.PageOffset = fb->GroupSize;
    fb->GroupSize += ki.UnitSize;
    ki.KeysStored = 0;
    ki.FirstFree = kEndOfChain;
    ki.FreeCount = 0;
    ki.Allocated = 0;
    ki.RootPage = 0;
    ki.AllowDuplicates = d.AllowDuplicates ? 1 : 0;
    // FlushIndex writes only dirty headers, so a new key must be marked for its header to reach
    // the file.
    ki.HeaderDirty = 1;
  }
  WriteZeros(fb->IndexFile, 0, fb->GroupSize);
  if (DbOk) FlushIndex(*fb, false);
  if (!DbOk) return undo();
  DosClose(fb->IndexFile);
  if (!DbOk) return undo();
  DeleteFileBlock(fb);
}

FileBlock* OpenFileBlockFiles(std::string_view dataPath, std::string_view indexPath, bool shared,
                              bool readOnly) {
  FileBlock* fb = NewFileBlock();
  if (!fb) {
    SetDbError(err::NoMemoryOpenList);
    return nullptr;
  }
  // Handles both files at any stage, because a file that was never opened has a negative handle
  // and is skipped.
  auto fail = [&]() -> FileBlock* {
    CloseQuietly(fb->IndexFile);
    CloseQuietly(fb->DataFile);
    DeleteFileBlock(fb);
    return nullptr;
  };
  InitFileRec(fb->DataFile, dataPath);
  DosOpen(fb->DataFile, readOnly, shared);
  if (!DbOk) return fail();

  // The data header, read into a fileblock of no keys first.
  fb->Keys.assign(1, KeyInfo{});
  uint8_t openForWrite = 0;
  ReadHeader(*fb, 0, &openForWrite);
  // Kept aside because the key table is rebuilt once the number of keys is known; it returns to
  // entry 0 below.
  KeyInfo data = fb->Keys[0];
  fb->Keys.clear();
  if (!DbOk || fb->NumKeys > kMaxKeys || data.UnitSize < kMinRecLen) {
    // A failed read, too many keys and too short a record all end in the same error code,
    // replacing whatever the read reported.
    ResetDbError();
    SetDbError(err::TooManyKeys);
    return fail();
  }
  int numKeys = fb->NumKeys;
  AllocKeyInfos(*fb, numKeys);
  if (!DbOk) return fail();

  if (numKeys > 0) {
    InitFileRec(fb->IndexFile, indexPath);
    DosOpen(fb->IndexFile, readOnly, shared);
    if (!DbOk) {
      // A missing or unusable index is rebuilt by reorganising.
      if (DbError != err::TooManyOpenFiles && DbError != err::DriveNotReady)
        SetDbError(err::NeedsReorganise);
      return fail();
    }
  }
  fb->HighestGroup = 0;
  fb->GroupSize = 0;
  fb->Keys[0] = data;
  for (int k = 1; k <= numKeys; ++k) {
    KeyInfo& ki = fb->Keys[k];
    // Must precede ReadHeader, which finds the key's header by this offset. The offset is the sum
    // of the page sizes read so far, so the keys have to be read in ascending order.
    ki.PageOffset = fb->GroupSize;
    ReadHeader(*fb, k, nullptr);
    if (!DbOk) return fail();
    int16_t error = 0;
    // The key length is derived from the stored page size; 0 means that no length fits, and error
    // then holds the code to report.
    int keyLen = KeyLenFromPageSize(ki.UnitSize, &error);
    if (keyLen == 0) {
      SetDbError(error);
      return fail();
    }
    ki.KeyLen = static_cast<uint8_t>(keyLen);
    fb->GroupSize += ki.UnitSize;
    // Keys share the page groups, so the key with the most pages decides: with 4 and 9 pages
    // allocated, HighestGroup is 9.
    fb->HighestGroup = std::max(fb->HighestGroup, ki.Allocated);
    ki.Depth = 0;
    ki.HeaderDirty = 0;
    ki.FromChain = 0;
    ki.SequentialAllowed = SequentialDefault ? 1 : 0;
    ki.PositionValid = 0;
  }
  // Every slot and page a header counts must lie in its file (page groups are
  // appended whole, slots are written before the header counts them), so that
  // no length, count or number of a damaged header is ever used.
  for (int k = 0; k <= numKeys; ++k) {
    // Needs the complete GroupSize, hence a second loop after all headers are read.
    const int64_t units = UnitsInFile(*fb, k);
    if (!DbOk) return fail();
    if (!HeaderSound(fb->Keys[k], k, units)) {
      SetDbError(err::NeedsReorganise);
      return fail();
    }
  }
  if (openForWrite == 1) {
    SetDbError(err::NeedsReorganise);
    return fail();
  }
  fb->Modified = 0;
  fb->ReadOnly = readOnly ? 1 : 0;
  // Joining the list is the last step that can fail, so fail never has to take the FileBlock off
  // it.
  AddToOpenList(fb);
  if (!DbOk) return fail();
  fb->Signature = kFileBlockSignature;
  return fb;
}

void CloseFileBlockFiles(FileBlock*& fb) {
  // Starts as success and takes the first failing close; later closes still run. Restoring it at
  // the end also replaces any error left from before the call.
  ErrorState first{true, 0, 0, 0};
  auto closeOne = [&](FileRec& f) {
    if (f.handle < 0) return;
    ResetDbError();
    DosClose(f);
    if (!DbOk && first.ok) first = SaveErrorState();
  };
  // Buffers in the shared pool point to their owner, so they must let go of this FileBlock before
  // it is freed.
  DropFileBlockPages(*fb);
  closeOne(fb->DiaFile);
  closeOne(fb->IndexFile);
  closeOne(fb->DataFile);
  RemoveFromOpenList(fb);
  DeleteFileBlock(fb);
  fb = nullptr;
  RestoreErrorState(first);
}

}  // namespace engine
