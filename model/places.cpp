/*
 * Moves place records between the struct and their disk image, and keeps the places file under a
 * single key made from the place name. Coordinates and meridians pass through as Real6, so they
 * hold less precision than a double. Finding decodes a record only after engine::DbOk confirms the
 * lookup.
 */
#include "model/places.h"

#include "engine/error_state.h"
#include "model/recordfiles.h"

namespace model {

// Field order fixes the layout, with latitude ahead of longitude: 4 + 31 + 6 + 6 + 5 + 5 + 4 + 6 +
// 6 = 73 bytes. A change here needs the same change in DecodePlaceRecord.
PlaceBytes EncodePlaceRecord(const PlaceRecord& rec) {
  PlaceBytes bytes{};
  RecordWriter out(bytes.data());
  out.Int32(rec.FreeChainLink);
  out.Counted(rec.Name);
  out.Real(rec.Latitude);
  out.Real(rec.Longitude);
  out.Date(rec.GregorianSince);
  out.Date(rec.NormalTimeSince);
  out.Counted(rec.Country);
  out.Real(rec.NormMeridian);
  out.Real(rec.PrevMeridian);
  return bytes;
}

PlaceRecord DecodePlaceRecord(const std::uint8_t* bytes) {
  PlaceRecord rec;
  RecordReader in(bytes);
  rec.FreeChainLink = in.Int32();
  rec.Name = in.Counted<30>();
  rec.Latitude = in.Real();
  rec.Longitude = in.Real();
  rec.GregorianSince = in.Date();
  rec.NormalTimeSince = in.Date();
  rec.Country = in.Counted<3>();
  rec.NormMeridian = in.Real();
  rec.PrevMeridian = in.Real();
  return rec;
}

std::string MakePlaceKey(std::string_view name) { return MakeNameKey(name); }

void SetPlaceKeyDescription() { SetSingleKeyDescription(NameKeyLength); }

void ClearPlaceRecord(PlaceRecord& rec) {
  rec = PlaceRecord{};
  rec.GregorianSince = MakePackedDate(1582, 10, 15);
  rec.NormalTimeSince = MakePackedDate(1880, 1, 1);
  // 15 degrees of longitude is one hour of time (360 / 24), so a cleared place runs one hour ahead
  // of Greenwich.
  rec.NormMeridian = Real6(15.0);
  rec.PrevMeridian = Real6(15.0);
}

void OpenPlaceFile() { OpenNamedFile(PlaceFile, PlaceFileOpen, PlaceRecordLength); }

void ClosePlaceFile() { CloseNamedFile(PlaceFile, PlaceFileOpen); }

void FindPlace(std::string_view name, PlaceRecord& rec) {
  PlaceBytes bytes{};
  FindByKey(PlaceFile, MakePlaceKey(name), bytes.data());
  // A failed lookup leaves rec untouched.
  if (engine::DbOk) rec = DecodePlaceRecord(bytes.data());
}

bool StorePlace(const PlaceRecord& rec) {
  PlaceBytes bytes = EncodePlaceRecord(rec);
  return StoreByKey(PlaceFile, MakePlaceKey(rec.Name.View()), bytes.data());
}

void DeletePlace(std::string_view name) {
  DeleteByKey(PlaceFile, MakePlaceKey(name), PlaceRecordLength, true);
}

std::string PlaceRecordKey(const void* record, int keyNr) {
  if (keyNr != NameKeyNumber) return {};
  return MakePlaceKey(StoredName(static_cast<const std::uint8_t*>(record)));
}

}  // namespace model
