// Making the record files of a fileblock and opening them with the checks every
// open makes; the DIA file, save mode and network use are the caller's.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/fileblock.h"

namespace engine {

struct KeyDescr {
  uint8_t KeyLength = 0;  // 1..30
  uint8_t AllowDuplicates = 0;
};
// Entry k - 1 describes key k.
using KeyDescription = std::array<KeyDescr, kMaxKeys>;

// The three file names of a record file name "data" or "data;index".
struct RecordFileNames {
  std::string data;   // data part + ".DAT"
  std::string index;  // index part + ".IX"
  std::string dia;    // data part + ".DIA"
};
// False with 9900 when the name is too long.
bool RecordFileNamesOf(std::string_view name, RecordFileNames* names);

// Deletes the index, DIA and data files of the name, ignoring every error.
void DeleteFileBlockFiles(std::string_view name);

// Makes the data file and, with keys, the index file; the fileblock is not left
// open. 10020 RecLen below 21, 10050 NumKeys outside 0..20, 10055 a key length
// outside 1..30, 10090/10030 no memory; a failure leaves no file behind.
void CreateFileBlockCore(std::string_view name, int32_t recLen, int numKeys,
                         const KeyDescription& keys);

// Opens and checks the data and index files (file names with extensions) and
// builds the fileblock; it joins the open list. nullptr on failure, with nothing
// left open. 10060 NumKeys above 20 or an unusable data header, 10120/10121 a
// stored page size, 10010 a missing index file, a header that does not hold
// together or does not fit its file (a data file shorter than its slots, say),
// or a data file left open for writing.
FileBlock* OpenFileBlockFiles(std::string_view dataPath, std::string_view indexPath, bool shared,
                              bool readOnly);

// Undoes OpenFileBlockFiles: forgets the fileblock's pages without writing them,
// closes its files (the DIA file too when open), leaves the open list and frees
// it. Reports the first failing close.
void CloseFileBlockFiles(FileBlock*& fb);

}  // namespace engine
