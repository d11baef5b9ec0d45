// Reorganising a record file: rebuilding it from its data alone.
//
// The data file is moved aside as the saved copy (SAV), a fresh data and index
// file are made with the caller's record length and keys, every live record of
// the saved copy is copied into the new data file in blocks of slots (free
// slots are dropped), and every index is built anew through the caller's key
// function: its keys sorted (in the run's bounded memory, through work files
// data.R01.. when they do not fit) and its B-tree written bottom-up
// (indexbuild.h). A record that cannot be read, whose first bytes are damaged,
// or whose key collides with one entered before, is dumped into the problem
// report (MSG, beside the data file) and left out.
//
// Files and their states:
//   data.DAT (old) -> save.SAV + new data.DAT (marked) and index.IX being filled
//   -> new files complete and on the disk, still marked -> save.SAV deleted
//   -> mark cleared.
// The new data file carries the OpenForWrite mark from its first write until
// the saved copy is gone, so that a run cut off anywhere leaves a file that
// refuses to open (10010) instead of one that opens empty or without its keys.
// A saved copy is never replaced. A run that finds one starts from it when the
// data file beside it is missing or half-built (marked, shorter than its
// header, or holding no record): the program never opens a
// data file beside a saved copy. Beside any other data file it ends with 10399
// and changes nothing.
//
// Problem report: text lines ending in CR LF, appended to an older report under
// a line naming the run. Each entry reaches the disk before its record is left
// out; a report that cannot be written ends the run with 9500 + the I/O result.
//   duplicate key:   "Key " key / "with Number " k " duplicate!" / "Dump follows" /
//                    the record's bytes as stored, then CR LF
//   unreadable chain, or a slot of fixed records that begins with no LongInt 0
//   and lies on no free chain from the header:
//                    "Data not readable" / "Dump follows" / the slot's bytes,
//                    then CR LF
//
// The rebuild is no guarded call of its own: it calls the public operations one
// after another, and the progress procedure (dbinterface.h) runs between two of
// them. A progress procedure that leaves DbOk false stops the run with 10460.
// Nobody else may use the file meanwhile; the new file is opened without sharing.
//
// Memory: the two blocks of slots (256 KiB each at most) and the sort room (4
// MiB at most, shared by the keys) are taken from the engine's memory; beyond
// it, the upper level of each tree takes about 40 bytes per 62 keys, and the
// run one bit per record and 8 bytes per slot of the saved copy that is not live.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/dbcodes.h"
#include "engine/recordfiles.h"

namespace engine {

// The key of number keyNr of a stored record; the first 30 characters are used.
using KeyFunc = std::string (*)(const void* record, int keyNr);

namespace err {
// The data file in use, or a saved copy beside it: the number of a lock conflict.
inline constexpr int16_t ReorgInUse = code::TempReadLocked;
inline constexpr int16_t ReorgNoDataFile = 10410;
inline constexpr int16_t ReorgNoBuffer = 10411;
inline constexpr int16_t ReorgRecordTooLong = 10412;
inline constexpr int16_t ReorgStopped = 10460;
inline constexpr int16_t ReorgReportBase = 9500;  // + the report's I/O result
}  // namespace err

// The files of a reorganisation of data[;index[;save]] (blanks removed; a
// missing or empty index or save part means the data part), with extensions.
struct ReorgFiles {
  std::string base;          // data;index, as CreateFileBlock and OpenFileBlock take it
  std::string data;          // data.DAT
  std::string index;         // index.IX
  std::string saved;         // save.SAV
  std::string report;        // data.MSG
  bool ownSaveName = false;  // a save part was given
};
// False with 9900 when the name is longer than 192 characters.
bool ReorgFilesOf(std::string_view name, ReorgFiles* files);

// What the last run left behind, for the caller to tell the user.
struct ReorgOutcome {
  std::string saved;   // the saved copy's name
  std::string report;  // the problem report's name
  // The saved copy exists after the run: it holds records that are not yet safe
  // in the data file, and the next run starts from it.
  bool savedCopyLeft = false;
  bool reportWritten = false;  // this run added entries to the report
  int32_t dropped = 0;         // records left out, each dumped in the report
};
inline ReorgOutcome LastReorg;

// Rebuilds a file of fixed-length records of recLen bytes (at most 65535).
void ReorganizeFileBlock(std::string_view name, int32_t recLen, int16_t numKeys,
                         const KeyDescription& keys, KeyFunc keyFunc);
// Rebuilds a file of variable-length records (varrecords.h) in slots of recLen
// bytes (at most 65520).
void ReorganizeVarFileBlock(std::string_view name, int32_t recLen, int16_t numKeys,
                            const KeyDescription& keys, KeyFunc keyFunc);

}  // namespace engine
