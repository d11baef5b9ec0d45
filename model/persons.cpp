/*
 * Moves person records between the struct and their fixed-length disk image, and runs the persons
 * file through shared helpers that take the file, its open flag and a key. Storing derives the key
 * from the record's own name, while finding and deleting derive it from the name passed in. A
 * lookup reports its outcome through the global engine::DbOk.
 */
#include "model/persons.h"

#include "engine/error_state.h"
#include "model/recordfiles.h"

namespace model {

// The order of these calls is the disk layout: 4 + 31 + 31 + 5 + 5 + 1 + 1 + 31 + 19 = 128 bytes.
// DecodePersonRecord has to read in the same order.
PersonBytes EncodePersonRecord(const PersonRecord& rec) {
  PersonBytes bytes{};
  RecordWriter out(bytes.data());
  out.Int32(rec.FreeChainLink);
  out.Counted(rec.Name);
  out.Counted(rec.BirthPlace);
  out.Date(rec.BirthDate);
  out.Time(rec.BirthTime);
  out.Byte(rec.TimeKind);
  out.Byte(rec.Sex);
  out.Counted(rec.Residence);
  out.Bytes(rec.Reserved.data(), rec.Reserved.size());
  return bytes;
}

PersonRecord DecodePersonRecord(const std::uint8_t* bytes) {
  PersonRecord rec;
  RecordReader in(bytes);
  rec.FreeChainLink = in.Int32();
  rec.Name = in.Counted<30>();
  rec.BirthPlace = in.Counted<30>();
  rec.BirthDate = in.Date();
  rec.BirthTime = in.Time();
  rec.TimeKind = in.Byte();
  rec.Sex = in.Byte();
  rec.Residence = in.Counted<30>();
  in.Bytes(rec.Reserved.data(), rec.Reserved.size());
  return rec;
}

std::string MakePersonKey(std::string_view name) { return MakeNameKey(name); }

void SetPersonKeyDescription() { SetSingleKeyDescription(NameKeyLength); }

void ClearPersonRecord(PersonRecord& rec) {
  rec = PersonRecord{};
  rec.TimeKind = 1;
}

void OpenPersonFile() { OpenNamedFile(PersonFile, PersonFileOpen, PersonRecordLength); }

void ClosePersonFile() { CloseNamedFile(PersonFile, PersonFileOpen); }

void FindPerson(std::string_view name, PersonRecord& rec) {
  PersonBytes bytes{};
  FindByKey(PersonFile, MakePersonKey(name), bytes.data());
  // When the lookup fails, rec keeps the caller's values, so DbOk must be tested before rec is
  // used.
  if (engine::DbOk) rec = DecodePersonRecord(bytes.data());
}

void StorePerson(const PersonRecord& rec) {
  PersonBytes bytes = EncodePersonRecord(rec);
  StoreByKey(PersonFile, MakePersonKey(rec.Name.View()), bytes.data());
}

void DeletePerson(std::string_view name) {
  DeleteByKey(PersonFile, MakePersonKey(name), PersonRecordLength, false);
}

std::string PersonRecordKey(const void* record, int keyNr) {
  if (keyNr != NameKeyNumber) return {};
  return MakePersonKey(StoredName(static_cast<const std::uint8_t*>(record)));
}

}  // namespace model
