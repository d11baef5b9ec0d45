/*
 * Pins the bytes of a place record, then stores, finds and deletes places in a real file, and at
 * last repeats store and delete with one write failing each time. The record tests need no engine;
 * the others run on the fixture, which starts the engine in a fresh folder before the place file
 * is opened and closes both afterwards. Calls report success through engine::DbOk, so it is read
 * right after a call, before the next one changes it.
 */
#include "model/places.h"

#include "engine/dbinterface.h"
#include "model/recordfiles.h"
#include "model/tests/recordfiles_fixture.h"

#include <cstring>

namespace {

using namespace model;
using recordtest::RecordFiles;

// Clearing comes first, since it gives the dates and meridians defined values and would wipe the
// ones set here. Latitude precedes longitude in the arguments.
PlaceRecord Place(std::string_view name, double lat = 48.2, double lon = 16.37) {
  PlaceRecord p;
  ClearPlaceRecord(p);
  p.Name = name;
  p.Latitude = lat;
  p.Longitude = lon;
  p.Country = "A";
  return p;
}

TEST(PlaceRecordLayout, ClearedRecordBytes) {
  PlaceRecord p;
  p.Name = "junk";
  ClearPlaceRecord(p);
  // All other bytes are expected to be zero, so the letters of "junk" must not show up behind the
  // name's zero length.
  PlaceBytes expected{};
  const std::uint8_t gregorian[] = {4, 15, 82, 10, 15};
  const std::uint8_t normal[] = {4, 18, 80, 1, 1};
  // 15 is 1.875 * 2^3: the exponent byte is 0x81 + 3 = 0x84, and the fraction .875 fills the top
  // bits below the sign, 0x70.
  const std::uint8_t fifteen[] = {0x84, 0, 0, 0, 0, 0x70};
  std::memcpy(&expected[47], gregorian, 5);
  std::memcpy(&expected[52], normal, 5);
  std::memcpy(&expected[61], fifteen, 6);
  std::memcpy(&expected[67], fifteen, 6);
  EXPECT_EQ(EncodePlaceRecord(p), expected);
  EXPECT_EQ(double(p.NormMeridian), 15.0);
}

TEST(PlaceRecordLayout, FieldsAtTheirOffsetsAndBack) {
  PlaceRecord p = Place("Z\xFCrich", 47.5, 8.5);
  p.Country = "CHE";
  p.NormMeridian = 15.0;
  p.PrevMeridian = 7.5;
  // The numbers used are exact in binary, so they can be compared with ==. Bytes 0 to 3 are the
  // link, and the name's length at 4 is followed by 30 bytes of text, which puts the latitude at
  // 35.
  const PlaceBytes b = EncodePlaceRecord(p);
  EXPECT_EQ(b[4], 6);
  EXPECT_EQ(std::memcmp(&b[5], "Z\xFCrich", 6), 0);
  EXPECT_EQ(double(Real6::FromBytes({b[35], b[36], b[37], b[38], b[39], b[40]})), 47.5);
  EXPECT_EQ(double(Real6::FromBytes({b[41], b[42], b[43], b[44], b[45], b[46]})), 8.5);
  EXPECT_EQ(b[57], 3);
  EXPECT_EQ(std::memcmp(&b[58], "CHE", 3), 0);
  EXPECT_EQ(double(Real6::FromBytes({b[67], b[68], b[69], b[70], b[71], b[72]})), 7.5);
  EXPECT_EQ(EncodePlaceRecord(DecodePlaceRecord(b.data())), b);
  EXPECT_EQ(PlaceRecordKey(b.data(), 1), "ZURICH");
}

class PlacesFile : public RecordFiles {
 protected:
  void SetUp() override {
    RecordFiles::SetUp();
    OpenPlaceFile();
    ASSERT_TRUE(PlaceFileOpen) << engine::DbError;
  }
};

TEST_F(PlacesFile, StoreFindAndDeleteRoundTrip) {
  EXPECT_TRUE(std::filesystem::exists("Ks_Orte.DAT"));
  PlaceRecord p = Place("M\xFCnchen", 48.14, 11.58);
  p.FreeChainLink = -1;         // a new record is live whatever the buffer held
  EXPECT_FALSE(StorePlace(p));  // added, nothing replaced
  ASSERT_TRUE(engine::DbOk) << engine::DbError;
  std::int32_t ref = 0;
  engine::FindKey(PlaceFile.Block, 1, ref, "MUNCHEN");
  ASSERT_TRUE(engine::DbOk);
  std::vector<std::uint8_t> raw(PlaceRecordLength);
  engine::GetRecord(PlaceFile.Block, ref, raw.data());
  EXPECT_EQ(raw[0] | raw[1] | raw[2] | raw[3], 0);

  PlaceRecord back;
  // The case differs from the stored name in both m and Ü; the lookup succeeds because both
  // spellings fold to the key MUNCHEN.
  FindPlace("m\xDCnchen", back);
  ASSERT_TRUE(engine::DbOk) << engine::DbError;
  // 48.14 has no exact six-byte form, so the expected value takes the same rounding.
  EXPECT_EQ(double(back.Latitude), double(Real6(48.14)));
  EXPECT_EQ(back.Name.Str(), "M\xFCnchen");

  EXPECT_TRUE(StorePlace(Place("MUNCHEN", 1.0, 2.0)));  // the same key
  EXPECT_EQ(engine::UsedRecords(PlaceFile.Block), 1);

  DeletePlace("Nirgendwo");
  EXPECT_FALSE(engine::DbOk);
  EXPECT_EQ(engine::UsedRecords(PlaceFile.Block), 1);
  DeletePlace("munchen");
  ASSERT_TRUE(engine::DbOk) << engine::DbError;
  EXPECT_EQ(engine::UsedRecords(PlaceFile.Block), 0);
  EXPECT_EQ(engine::UsedKeys(PlaceFile.Block, 1), 0);
}

// A file whose index root is full, in a pool of eight page buffers: each store
// below splits a leaf and the root, each deletion merges them again, and both
// write pages out as they go, so that the failing write falls into a split and
// into a merge too (the names sort before those the run stores).
TEST_F(PlacesFile, AFailedWriteAtAnyStepLeavesTheFileConsistent) {
  // The fixture has already started the engine, so the file is closed and the engine ended before
  // it starts again with the small pool.
  ClosePlaceFile();
  engine::DbExit();
  ASSERT_EQ(engine::DbInit(0, 0x40000000LL + (1 << 20)), 8);
  OpenPlaceFile();
  ASSERT_TRUE(PlaceFileOpen) << engine::DbError;
  // Counting from 10000 keeps the numbers at five digits, so the names sort in the order they are
  // stored.
  for (int i = 0; i < 3967; ++i) {
    StorePlace(Place("ANGER " + std::to_string(10000 + i)));
    ASSERT_TRUE(engine::DbOk) << engine::DbError;
  }
  // FailEachWrite counts the writes of one good store and delete, then fails them one by one. It
  // judges the outcome by DbOk, so what StorePlace returns is dropped.
  FailEachWrite(PlaceFile, PlaceRecordLength, PlaceRecordKey,
                {[](const std::string& n) { StorePlace(Place(n)); },
                 [](const std::string& n) { DeletePlace(n); },
                 [](const std::string& n) {
                   PlaceRecord back;
                   FindPlace(n, back);
                   return engine::DbOk;
                 }});
}

}  // namespace
