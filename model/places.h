// The places file: its 73-byte record, its one name key, and open, close, find,
// store and delete on the program's one places file variable.
//
// PlaceRecord on disk (offsets in bytes):
//     0  4  FreeChainLink    int32 LE, 0 in a live record
//     4 31  Name             CountedString[30]; source of the key
//    35  6  Latitude         Real6, degrees, north positive
//    41  6  Longitude        Real6, degrees, east positive
//    47  5  GregorianSince   PackedDate: births from this date on are Gregorian
//    52  5  NormalTimeSince  PackedDate: from this date NormMeridian applies
//    57  4  Country          CountedString[3]
//    61  6  NormMeridian     Real6, zone meridian in degrees, east positive
//    67  6  PrevMeridian     Real6, the meridian before NormalTimeSince
#pragma once

#include "engine/dbglue.h"
#include "model/countedstring.h"
#include "model/packeddate.h"
#include "model/real6.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace model {

inline constexpr std::int32_t PlaceRecordLength = 73;

struct PlaceRecord {
  std::int32_t FreeChainLink = 0;
  CountedString<30> Name;
  Real6 Latitude;
  Real6 Longitude;
  PackedDate GregorianSince;
  PackedDate NormalTimeSince;
  CountedString<3> Country;
  Real6 NormMeridian;
  Real6 PrevMeridian;
};

using PlaceBytes = std::array<std::uint8_t, PlaceRecordLength>;
PlaceBytes EncodePlaceRecord(const PlaceRecord& rec);
PlaceRecord DecodePlaceRecord(const std::uint8_t* bytes);

inline engine::DbFile PlaceFile{nullptr, "Ks_Orte"};
inline std::string& PlaceFileName = PlaceFile.Name;
inline bool PlaceFileOpen = false;
inline PlaceRecord PlaceBuffer;

std::string MakePlaceKey(std::string_view name);
void SetPlaceKeyDescription();
// All zero, then Gregorian since 15.10.1582, normal time since 01.01.1880 and
// both meridians 15 degrees east.
void ClearPlaceRecord(PlaceRecord& rec);

void OpenPlaceFile();
void ClosePlaceFile();
// DbOk false with 10200 when no place has the name's key.
void FindPlace(std::string_view name, PlaceRecord& rec);
// True when it replaced a stored place of the same key.
bool StorePlace(const PlaceRecord& rec);
// The key deleted is made from the stored record's name.
void DeletePlace(std::string_view name);
// The reorganisation's key function; empty for key numbers other than 1.
std::string PlaceRecordKey(const void* record, int keyNr);

}  // namespace model
