/*
 * Opens, flushes and closes fileblocks, reporting results through the engine's global error state
 * (DbOk, DbError). An open works in stages: DIA file, open gate, data and index files, station
 * slot, journal replay, root check. Each stage relies on the ones before it, and one cleanup path
 * undoes whatever has been acquired so far. A close does everything that may still be refused
 * first, and only then gives up the station slot and the files.
 */
#include "engine/fileblocklife.h"

#include "engine/dbcodes.h"
#include "engine/error_state.h"
#include "engine/errors.h"
#include "engine/heap.h"
#include "engine/journal.h"
#include "engine/netlock.h"
#include "engine/network.h"
#include "engine/pagepool.h"
#include "engine/recordfiles.h"

namespace engine {

namespace {

// The sharing mode of an open; a conflict is DOS's sharing violation.
bool ShareOpen(const FileRec& f, bool shared) {
  // A negative handle means there is no such file, as with a DIA file that is neither found nor
  // needed, so it counts as success.
  if (f.handle < 0 || TakeShareLock(f.handle, shared)) return true;
  SetDbError(err::AccessDenied);
  return false;
}

// True when another open holds the data file in a mode that keeps this one out.
bool DataFileShutOut(const std::string& path, bool readOnly, bool shared) {
  // Stays false when the probe cannot even be opened: only a refused share lock on an opened file
  // counts as shut out.
  bool shutOut = false;
  Quietly([&] {
    FileRec probe;
    InitFileRec(probe, path);
    DosOpen(probe, readOnly, shared);
    if (!DbOk) return;
    shutOut = !TakeShareLock(probe.handle, shared);
    DosClose(probe);
  });
  return shutOut;
}

// Gives back exactly the charge the open took with HeapTake. A null Net returns at once, so
// cleanup may call this whether or not the charge was ever made.
void FreeNetInfo(FileBlock& fb) {
  if (!fb.Net) return;
  delete fb.Net;
  fb.Net = nullptr;
  HeapGive(NetInfoCost());
}

}  // namespace

void OpenFileBlockCore(FileBlock*& result, std::string_view name, bool readOnly, bool noLockNet,
                       bool saveMode, bool net) {
  // The order of these two lines matters: noLockNet sets readOnly, which in turn clears saveMode.
  // With net, noLockNet and saveMode all true, the open ends up read-only, without save mode,
  // without locking and without needing a DIA file.
  if (noLockNet) readOnly = true;
  if (readOnly) saveMode = false;
  const bool shared = net && NetMode != 0;
  const bool locking = shared && !noLockNet;
  const bool diaNeeded = net ? !noLockNet : saveMode;

  RecordFileNames names;
  if (!RecordFileNamesOf(name, &names)) return;

  FileRec dia;
  InitFileRec(dia, names.dia);
  bool diaCreated = false;
  bool gateHeld = false;
  FileBlock* fb = nullptr;

  // Undoes a partial open in reverse: the fileblock's files, then the gate, then the DIA file. The
  // gate must be unlocked before the DIA file closes because the lock is taken through that
  // handle, and the delete follows the close. Only a DIA file created by this open is deleted; one
  // that was already there may hold a journal.
  auto fail = [&] {
    Quietly([&] {
      if (fb) {
        FreeNetInfo(*fb);
        fb->DiaFile = FileRec{};  // closed below, by its own record
        CloseFileBlockFiles(fb);
      }
      if (gateHeld) UnlockOpenGate(dia);
      if (dia.handle >= 0) DosClose(dia);
      if (diaCreated) DosDelete(dia);
    });
    // In a shared open, a sharing conflict on whichever file is reported as OpenLocked; a
    // non-shared open keeps AccessDenied.
    if (shared && DbError == err::AccessDenied) SetDbError(code::OpenLocked);
  };

  DosOpen(dia, readOnly, shared);
  if (!DbOk) {
    if (DbError != err::FileNotFound) return fail();
    // A missing DIA file is an error only if this open needs one. Otherwise the open goes on with
    // no DIA handle, and the later steps test for that.
    ResetDbError();
    if (diaNeeded) {
      if (readOnly) {
        SetDbError(err::DiaReadOnly);
        return fail();
      }
      CreateDiaFile(dia);
      // Noted before the handle is closed, so that a file whose creation failed halfway is still
      // deleted by fail. The close and second open then give the new file the access and sharing
      // mode asked for.
      diaCreated = dia.handle >= 0;
      if (DbOk) DosClose(dia);
      if (DbOk) DosOpen(dia, readOnly, shared);
      if (!DbOk) return fail();
    }
  }
  if (!ShareOpen(dia, shared)) return fail();

  // The gate is held from before the data and index files are opened until replay and the station
  // table are finished, so that locking opens go through these steps one at a time.
  if (locking) {
    if (!LockOpenGate(dia)) {
      SetDbError(code::OpenLocked);
      return fail();
    }
    gateHeld = true;
  }

  fb = OpenFileBlockFiles(names.data, names.index, shared, readOnly);
  if (!fb) {
    // Headers that look damaged may only belong to a file another open is holding. If the probe is
    // shut out, the error becomes a sharing conflict instead of a demand to reorganise.
    if (DbError == err::NeedsReorganise && DataFileShutOut(names.data, readOnly, shared)) {
      ResetDbError();
      SetDbError(err::AccessDenied);
    }
    return fail();
  }
  if (!ShareOpen(fb->DataFile, shared) || !ShareOpen(fb->IndexFile, shared)) return fail();

  // One bit per header plus one for "anything changed" must fit: 6 keys need 1 byte per entry, 7
  // keys need 2. With 7 keys and 3 stations, RegionLength below is 2 * 4 = 8.
  const int32_t d = StationEntrySize(fb->NumKeys);
  const int32_t stations = Driver().stations;
  DiaState state = DiaState::StationTable;
  if (dia.handle >= 0) {
    if (diaCreated) {
      state = diaNeeded ? DiaState::Clean : DiaState::StationTable;
    } else {
      // Stays zero for a file shorter than 3 bytes; ClassifyDia does not look at it then.
      uint8_t head[3] = {};
      int64_t size = DosFileSize(dia);
      if (DbOk && size >= 3) ReadAt(dia, 0, 3, head);
      if (!DbOk) return fail();
      state = ClassifyDia(size, head, StationTableSize(fb->NumKeys, stations));
    }
    // Journal records go to the end of the file.
    DosFileSize(dia);
    if (!DbOk) return fail();
    // A read-only open can neither replay a journal nor turn an empty one into the station table
    // it needs, so it is refused here, before anything is written.
    if (readOnly && ((state == DiaState::Clean && diaNeeded) || state == DiaState::Journal)) {
      SetDbError(err::DiaReadOnly);
      return fail();
    }
  }

  fb->DiaFile = dia;
  dia.handle = -1;  // the fileblock owns it now
  fb->ReadOnly = readOnly ? 1 : 0;
  fb->SaveMode = saveMode ? 1 : 0;
  fb->Net = nullptr;
  // Once the fileblock owns the DIA record, fail would find handle -1 in dia and leave the file
  // open. Copying the record back lets the same cleanup close it and, if newly created, delete it.
  // Every failure from here on must use failOwned.
  auto failOwned = [&] {
    dia = fb->DiaFile;
    fail();
  };

  if (net) {
    // The charge comes before the allocation. If it is refused, Net is still null, so the cleanup
    // gives nothing back.
    if (!HeapTake(NetInfoCost())) {
      SetDbError(code::NoMemoryNetInfo);
      return failOwned();
    }
    fb->Net = new NetInfo();
    fb->Net->NoLock = noLockNet ? 1 : 0;
    fb->Net->RegionLength = d * (stations + 1);
    fb->Net->EntrySize = static_cast<uint16_t>(d);
    if (shared && !noLockNet) {
      AllocStationSlot(*fb);
      if (!DbOk) return failOwned();
    }
  }

  // A station table already in place is kept, since other stations may have marks in it. Only an
  // empty journal or one with records is handled here, with the entries locked when this open
  // locks.
  if (fb->DiaFile.handle >= 0 && state != DiaState::StationTable) {
    if (locking && !LockStationEntries(*fb)) {
      SetDbError(code::OpenLocked);
      return failOwned();
    }
    auto unlockEntries = [&] {
      if (locking) Quietly([&] { UnlockStationEntries(*fb); });
    };
    if (state == DiaState::Journal) {
      ReplayJournalFile(*fb);
      if (!DbOk) {
        unlockEntries();
        return failOwned();
      }
    }
    if (net) {
      // Setting every bit marks all headers as changed, so no station goes on relying on headers
      // it read before the replay.
      WriteStationTable(*fb, AllBits());
      if (DbOk && saveMode && !NetShared(*fb)) CommitJournal(*fb, true);
      if (!DbOk) {
        unlockEntries();
        return failOwned();
      }
    }
    unlockEntries();
  }

  if (gateHeld) {
    // Cleared before the attempt, so that a failed unlock is not tried again by fail.
    gateHeld = false;
    if (!UnlockOpenGate(fb->DiaFile)) {
      SetDbError(code::GateUnlockFailed);
      return failOwned();
    }
  }

  // Each root is read now, so that an index garbled behind its headers does not
  // open. A shared open leaves it to the first lock: another station may be
  // writing pages meanwhile.
  if (!shared) {
    for (int k = 1; k <= fb->NumKeys; ++k) {
      // Root 0 is an empty index with nothing to read. Only an inconsistent page is turned into
      // NeedsReorganise; other read errors are passed on as they are.
      if (fb->Keys[k].RootPage == 0 || FetchPage(*fb, fb->Keys[k].RootPage, k)) continue;
      if (DbError == err::Inconsistent) SetDbError(err::NeedsReorganise);
      return failOwned();
    }
  }

  // A leftover DIA file goes only now, after replay and the root check, so an open that failed
  // earlier leaves it on disk. It is deleted only by a writable open without net and save mode.
  if (!diaNeeded && fb->DiaFile.handle >= 0) {
    DosClose(fb->DiaFile);
    if (DbOk && !readOnly && !diaCreated) DosDelete(fb->DiaFile);
    if (!DbOk) return failOwned();
  }
  fb->Signature = kFileBlockSignature;
  result = fb;
}

// Modified is cleared only when every step succeeded, so a failed flush is done again by the next
// call. With Net but no lock held it returns early and Modified stays set.
void FlushFileBlockCore(FileBlock& fb) {
  if (!fb.Modified || fb.SaveMode) return;
  bool committed = false;
  if (fb.Net) {
    if (!fb.Net->Locked) return;
    WriteBackShared(fb);
    if (DbOk) CommitData(fb);
    if (DbOk && fb.DiaFile.handle >= 0) CommitFile(fb.DiaFile, &committed, NetShared(fb));
  } else {
    // The index goes first, and the data header is written only if that succeeded, so the header
    // never reports a state the index pages have not reached.
    FlushIndex(fb, false);
    if (DbOk) {
      KeyInfo& data = fb.Keys[0];
      data.HeaderDirty = 0;
      data.NetChanged = 1;
      WriteHeader(fb, 0, 0);
    }
    if (DbOk) CommitData(fb);
  }
  if (DbOk) CommitIndex(fb);
  if (DbOk) fb.Modified = 0;
}

void CloseFileBlockCore(FileBlock*& fb) {
  if (!InOpenList(fb)) return SetDbError(code::FileBlockNotOpen);
  // Until the files are closed below, each failure returns with the fileblock still in place.
  // Record locks are released before the fileblock's own lock.
  if (fb->Net) {
    UnlockAllRecords(*fb);
    if (!DbOk) return SetDbError(code::CloseRecordUnlockFailed);
    if (fb->Net->Locked || fb->Net->ReadLocked) {
      UnlockFileBlockBody(*fb);
      if (!DbOk) return SetDbError(code::CloseUnlockFailed);
    }
  }
  if (!NetShared(*fb) && !fb->SaveMode && !fb->ReadOnly) {
    if (fb->NumKeys > 0) FlushIndex(*fb, true);
    if (DbOk) WriteHeader(*fb, 0, 0);
    if (!DbOk) return;
  }
  // From here on a failure no longer stops the close: a failed slot release is remembered, the
  // error is reset so that closing the files starts clean, and either failure ends as
  // NotClosedCorrectly.
  bool failed = false;
  if (fb->Net) {
    ReleaseStationSlot(*fb);
    failed = !DbOk;
    FreeNetInfo(*fb);
  }
  ResetDbError();
  CloseFileBlockFiles(fb);
  failed = failed || !DbOk;
  if (failed) {
    ResetDbError();
    SetDbError(code::NotClosedCorrectly);
  }
}

void CloseAllFileBlocks() {
  // A copy, because closing changes the open list. Each block is looked up again before its turn,
  // since it may have left the list meanwhile.
  const std::vector<FileBlock*> snapshot = OpenList();
  ErrorState first{true, 0, 0, 0};
  for (FileBlock* fb : snapshot) {
    if (!InOpenList(fb)) continue;
    // Without this reset, an error from one block would look like a failure of the next.
    ResetDbError();
    CloseFileBlockCore(fb);
    if (!DbOk && first.ok) first = SaveErrorState();
  }
  ResetDbError();
  if (!first.ok) SetDbError(first.error);
}

}  // namespace engine
