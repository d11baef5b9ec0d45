/*
 * Converts fixed-layout records to and from bytes and keeps each stored record in step with its
 * one name key. RecordWriter and RecordReader walk a caller's buffer with a moving pointer, so
 * fields must be read in the order they were written. OpenNamedFile fills the shared key
 * description before it opens a file. The engine reports through DbOk and DbError, which the store
 * and delete functions test after each step and preserve while they undo a half-done change.
 */
#include "model/recordfiles.h"

#include "engine/dbcodes.h"
#include "engine/dbinterface.h"
#include "engine/error_state.h"
#include "model/utilities.h"

#include <cstring>
#include <vector>

namespace model {

void SetSingleKeyDescription(std::uint8_t keyLength) {
  KeyDescrBuffer[0].KeyLength = keyLength;
  KeyDescrBuffer[0].AllowDuplicates = 0;
}

std::string MakeNameKey(std::string_view name) {
  // The first cut bounds the text before folding; the second matters only if folding made the key
  // longer than 30.
  std::string key = FoldKey(name.substr(0, NameKeyLength));
  key.resize(std::min(key.size(), NameKeyLength));
  return key;
}

void RecordWriter::Int32(std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  // Lowest byte first, whatever the machine's own order: 0x01020304 is written as 04 03 02 01. The
  // shift works on the unsigned copy, so negative values keep their bit pattern.
  for (int i = 0; i < 4; ++i) Byte(static_cast<std::uint8_t>(u >> (8 * i)));
}

void RecordWriter::Byte(std::uint8_t v) { *p_++ = v; }

void RecordWriter::Bytes(const std::uint8_t* src, std::size_t n) {
  std::memcpy(p_, src, n);
  p_ += n;
}

void RecordWriter::Date(const PackedDate& d) {
  Byte(d.Length);
  Byte(d.Century);
  Byte(d.YearOfCentury);
  Byte(d.Month);
  Byte(d.Day);
}

void RecordWriter::Time(const PackedTime& t) {
  Byte(t.Length);
  Byte(t.HourTens);
  Byte(t.HourUnits);
  Byte(t.MinuteTens);
  Byte(t.MinuteUnits);
}

std::int32_t RecordReader::Int32() {
  std::uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(Byte()) << (8 * i);
  return static_cast<std::int32_t>(u);
}

void RecordReader::Bytes(std::uint8_t* dest, std::size_t n) {
  std::memcpy(dest, p_, n);
  p_ += n;
}

PackedDate RecordReader::Date() {
  PackedDate d;
  d.Length = Byte();
  d.Century = Byte();
  d.YearOfCentury = Byte();
  d.Month = Byte();
  d.Day = Byte();
  return d;
}

PackedTime RecordReader::Time() {
  PackedTime t;
  t.Length = Byte();
  t.HourTens = Byte();
  t.HourUnits = Byte();
  t.MinuteTens = Byte();
  t.MinuteUnits = Byte();
  return t;
}

Real6 RecordReader::Real() {
  Real6 r;
  Bytes(r.Bytes.data(), r.Bytes.size());
  return r;
}

std::string StoredName(const std::uint8_t* record) {
  // Skips the four leading bytes that StoreByKey sets to zero.
  RecordReader in(record + 4);
  return in.Counted<30>().Str();
}

void OpenNamedFile(engine::DbFile& file, bool& open, std::int32_t recLen) {
  if (open) return;
  SetSingleKeyDescription(NameKeyLength);
  bool created = false;
  engine::OpenOrCreateDatabase(file.Block, file.Name, false, false, false, NetwareMode, recLen, 1,
                               KeyDescrBuffer, created);
  // A failed open leaves the flag false, so the next call tries again.
  open = engine::DbOk;
}

void CloseNamedFile(engine::DbFile& file, bool& open) {
  if (open) engine::CloseFileBlock(file.Block);
  open = false;
}

void FindByKey(engine::DbFile& file, std::string_view key, std::uint8_t* record) {
  std::int32_t ref = 0;
  engine::FindKeyRetry(file, NameKeyNumber, ref, key);
  if (engine::DbOk) engine::GetRecordRetry(file, ref, record);
}

bool StoreByKey(engine::DbFile& file, std::string_view key, std::uint8_t* record) {
  // A record whose first four bytes are not zero would count as a freed slot
  // to the reorganisation.
  std::memset(record, 0, 4);
  // Held over both search and write, so that no other station can add the same key in between.
  engine::FileLockScope lock(file);
  if (!lock.Held()) return false;
  std::int32_t ref = 0;
  engine::FindKey(file.Block, NameKeyNumber, ref, key);
  if (engine::DbOk) {
    engine::PutRecord(file.Block, ref, record);
    return true;
  }
  // Only a plain miss leads to an add; after another search error the key might exist already.
  if (engine::DbError != engine::code::KeyNotFound) return false;
  engine::AddRecord(file.Block, ref, record);
  if (!engine::DbOk) return false;
  engine::AddKey(file.Block, NameKeyNumber, ref, key);
  if (!engine::DbOk) {
    // The undo makes an engine call of its own, so the error of AddKey is put back for the caller
    // to see.
    const engine::ErrorState failed = engine::SaveErrorState();
    engine::DeleteRecord(file.Block, ref);
    engine::RestoreErrorState(failed);
  }
  return false;
}

void DeleteByKey(engine::DbFile& file, std::string_view key, std::int32_t recLen,
                 bool rekeyFromStored) {
  engine::FileLockScope lock(file);
  if (!lock.Held()) return;
  std::int32_t ref = 0;
  engine::FindKey(file.Block, NameKeyNumber, ref, key);
  if (!engine::DbOk) return;
  std::string storedKey(key);
  // The key to delete then comes from the name on file, not from the caller's argument. recLen
  // must cover the whole record, as it sizes the buffer GetRecord fills.
  if (rekeyFromStored) {
    std::vector<std::uint8_t> stored(static_cast<std::size_t>(recLen));
    engine::GetRecord(file.Block, ref, stored.data(), true);
    if (!engine::DbOk) return;
    storedKey = MakeNameKey(StoredName(stored.data()));
  }
  engine::DeleteKey(file.Block, NameKeyNumber, ref, storedKey);
  if (!engine::DbOk) return;
  engine::DeleteRecord(file.Block, ref);
  if (!engine::DbOk) {
    const engine::ErrorState failed = engine::SaveErrorState();
    engine::AddKey(file.Block, NameKeyNumber, ref, storedKey);
    engine::RestoreErrorState(failed);
  }
}

}  // namespace model
