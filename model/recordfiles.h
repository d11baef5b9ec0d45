// What the persons, places and texts files share: the key description buffer
// filled before each create, open or reorganisation, the network switch their
// opens pass on, the byte layout helpers of their records, and the store, find
// and delete of a record under its one name key.
#pragma once

#include "engine/dbglue.h"
#include "engine/recordfiles.h"
#include "model/countedstring.h"
#include "model/packeddate.h"
#include "model/real6.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace model {

// Filled by the Set*KeyDescription functions; entry 0 describes key 1.
inline engine::KeyDescription KeyDescrBuffer{};
// Record files are opened shared between network stations; the application sets
// it from the profile file at start.
inline bool NetwareMode = false;

inline constexpr int NameKeyNumber = 1;
inline constexpr std::size_t NameKeyLength = 30;

// A record's key function for the reorganisation: the key of number keyNr of the
// stored record.
using RecordKeyFunc = std::string (*)(const void* record, int keyNr);

// Fills entry 1 of KeyDescrBuffer: keyLength, no duplicates.
void SetSingleKeyDescription(std::uint8_t keyLength);

// The name key of persons and places: the name cut to 30, folded, cut to 30.
std::string MakeNameKey(std::string_view name);

// Reading and writing record fields at byte offsets, little-endian.
class RecordWriter {
 public:
  explicit RecordWriter(std::uint8_t* bytes) : p_(bytes) {}
  void Int32(std::int32_t v);
  void Byte(std::uint8_t v);
  void Bytes(const std::uint8_t* src, std::size_t n);
  template <std::size_t N>
  void Counted(const CountedString<N>& s) {
    Byte(s.Length);
    Bytes(reinterpret_cast<const std::uint8_t*>(s.Chars.data()), N);
  }
  void Date(const PackedDate& d);
  void Time(const PackedTime& t);
  void Real(const Real6& r) { Bytes(r.Bytes.data(), r.Bytes.size()); }

 private:
  std::uint8_t* p_;
};

class RecordReader {
 public:
  explicit RecordReader(const std::uint8_t* bytes) : p_(bytes) {}
  std::int32_t Int32();
  std::uint8_t Byte() { return *p_++; }
  void Bytes(std::uint8_t* dest, std::size_t n);
  // The length byte is kept as stored; the text reads no further than N.
  template <std::size_t N>
  CountedString<N> Counted() {
    CountedString<N> s;
    s.Length = Byte();
    Bytes(reinterpret_cast<std::uint8_t*>(s.Chars.data()), N);
    return s;
  }
  PackedDate Date();
  PackedTime Time();
  Real6 Real();

 private:
  const std::uint8_t* p_;
};

// The name of a stored record whose CountedString[30] name lies at byte 4.
std::string StoredName(const std::uint8_t* record);

// Opens the file variable unless it is open: the key description (one name key
// of keyLength), then open-or-create with the record length; open := DbOk.
void OpenNamedFile(engine::DbFile& file, bool& open, std::int32_t recLen);
void CloseNamedFile(engine::DbFile& file, bool& open);

// Finds the record of key (number 1) and reads it into record; 10200 when no
// record has that key.
void FindByKey(engine::DbFile& file, std::string_view key, std::uint8_t* record);

// Store and delete are one unit under one file lock. Store writes the record
// (its first four bytes zero) over the one with the same key, or adds it and its
// key; a key that cannot be added takes its record back out. Delete removes the
// key first, then the record, and puts the key back when the record stays; with
// rekeyFromStored the key deleted is made again from the stored record's name.
// Store tells whether it wrote over a stored record (DbOk says whether it
// succeeded).
bool StoreByKey(engine::DbFile& file, std::string_view key, std::uint8_t* record);
void DeleteByKey(engine::DbFile& file, std::string_view key, std::int32_t recLen,
                 bool rekeyFromStored);

}  // namespace model
