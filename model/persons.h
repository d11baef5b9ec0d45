// The persons file: its 128-byte record, its one name key, and open, close, find,
// store and delete on the program's one persons file variable.
//
// PersonRecord on disk (offsets in bytes):
//     0  4  FreeChainLink  int32 LE, 0 in a live record
//     4 31  Name           CountedString[30], "Name, First-name"; source of the key
//    35 31  BirthPlace     CountedString[30], a places record name
//    66  5  BirthDate      PackedDate
//    71  5  BirthTime      PackedTime, local clock time
//    76  1  TimeKind       1 normal, 2 summer, 3 war time, 4 GMT
//    77  1  Sex            0 male, 1 female
//    78 31  Residence      CountedString[30], a places record name
//   109 19  reserved       zero
#pragma once

#include "engine/dbglue.h"
#include "model/countedstring.h"
#include "model/packeddate.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace model {

inline constexpr std::int32_t PersonRecordLength = 128;

struct PersonRecord {
  std::int32_t FreeChainLink = 0;
  CountedString<30> Name;
  CountedString<30> BirthPlace;
  PackedDate BirthDate;
  PackedTime BirthTime;
  std::uint8_t TimeKind = 0;
  std::uint8_t Sex = 0;
  CountedString<30> Residence;
  std::array<std::uint8_t, 19> Reserved{};
};

using PersonBytes = std::array<std::uint8_t, PersonRecordLength>;
PersonBytes EncodePersonRecord(const PersonRecord& rec);
PersonRecord DecodePersonRecord(const std::uint8_t* bytes);

inline engine::DbFile PersonFile{nullptr, "Ks_Name"};
inline std::string& PersonFileName = PersonFile.Name;
inline bool PersonFileOpen = false;
inline PersonRecord PersonBuffer;

std::string MakePersonKey(std::string_view name);
void SetPersonKeyDescription();
// All zero, TimeKind normal time.
void ClearPersonRecord(PersonRecord& rec);

void OpenPersonFile();
void ClosePersonFile();
// DbOk false with 10200 when no person has the name's key.
void FindPerson(std::string_view name, PersonRecord& rec);
void StorePerson(const PersonRecord& rec);
void DeletePerson(std::string_view name);
// The reorganisation's key function; empty for key numbers other than 1.
std::string PersonRecordKey(const void* record, int keyNr);

}  // namespace model
