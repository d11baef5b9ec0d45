/*
 * Pins the engine's file formats byte by byte, so that a changed layout shows up as a changed hex
 * string. The header, page and journal tests fill a struct or image, write it into a raw buffer,
 * compare the bytes and usually read them back. The other tests check sizes derived from key
 * length or station count, how a DIA file is classified by its length and first bytes, and the
 * order of keys. No engine is started and no file is opened here.
 */
#include "engine/format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "engine/error_state.h"
#include "engine/le.h"
#include "engine/tests/support.h"

namespace {

using namespace engine;
using enginetest::Hex;

TEST(DataHeader, WritesEachFieldLittleEndian) {
  DataHeader h{-1, 2, 0x01020304, 128, 0x0305, 1};
  uint8_t raw[kDataHeaderSize];
  WriteDataHeader(h, raw);
  // 0x0305 is stored whole as 05 03 in bytes 16 and 17, bytes 18 and 19 are zero, and openForWrite
  // is byte 20, the last one.
  EXPECT_EQ(Hex(raw, sizeof raw), "ff ff ff ff 02 00 00 00 04 03 02 01 80 00 00 00 05 03 00 00 01");
  DataHeader back = ReadDataHeader(raw);
  EXPECT_EQ(back.firstFree, -1);
  EXPECT_EQ(back.allocated, 0x01020304);
  EXPECT_EQ(back.numKeys, 5);  // the low byte only
  EXPECT_EQ(back.openForWrite, 1);
}

TEST(Slot, IsLiveOnlyWhenItsLittleEndianLinkIsZero) {
  struct Case {
    uint8_t first[4];
    bool live;
  } cases[] = {
      {{0, 0, 0, 0}, true},
      {{1, 0, 0, 0}, false},              // link 1
      {{0, 0, 0, 1}, false},              // link 0x01000000
      {{0xFF, 0xFF, 0xFF, 0xFF}, false},  // the end of the free chain
  };
  for (const Case& c : cases) {
    uint8_t slot[kMinRecLen] = {};
    std::copy(std::begin(c.first), std::end(c.first), slot);
    EXPECT_EQ(IsLiveRecord(slot), c.live) << Hex(slot, 4);
  }
}

TEST(IndexHeader, WritesEachFieldAndZeroesTheReservedByte) {
  IndexHeader h{7, 1, 9, 2424, 3, 1, 1000};
  uint8_t raw[kIndexHeaderSize];
  WriteIndexHeader(h, raw);
  // The one-byte flag is byte 20 and the reserved zero byte 21, so 1000 (0x3E8) starts at byte 22,
  // which is not a multiple of four. A plain copy of an aligned struct would not give this layout.
  EXPECT_EQ(Hex(raw, sizeof raw),
            "07 00 00 00 01 00 00 00 09 00 00 00 78 09 00 00 03 00 00 00 01 00 e8 03 00 00");
  IndexHeader back = ReadIndexHeader(raw);
  EXPECT_EQ(back.pageSize, 2424);
  EXPECT_EQ(back.keysStored, 1000);
}

TEST(PageSize, FollowsTheKeyLength) {
  // A page is 6 bytes plus 62 entries of key length + 9. For length 30 that is 6 + 62 * 39 = 2424,
  // and the way back is (2424 - 6) / 62 - 9 = 30.
  const std::pair<int, int32_t> cases[] = {{30, 2424}, {1, 626}, {6, 936}};
  for (auto [len, size] : cases) {
    EXPECT_EQ(PageSizeFor(len), size);
    int16_t error = 0;
    EXPECT_EQ(KeyLenFromPageSize(size, &error), len);
  }
  EXPECT_EQ(EntrySize(30), 39u);
  EXPECT_EQ(EntrySize(6), 15u);
  // 6 - 62 has the form 6 + 62 * n, but n gives no key length.
  const std::pair<int32_t, int16_t> bad[] = {
      {2425, 10120},        {5, 10120},      {6, 10121},        {6 + 62 * 9, 10121},
      {6 + 62 * 40, 10121}, {6 - 62, 10121}, {INT32_MIN, 10120}};
  // A size that is not of the form 6 + 62 * n gives 10120. One that is, but whose n - 9 lies
  // outside 1 to 30, gives 10121: n = 9 means length 0 and n = 40 means length 31.
  for (auto [size, error] : bad) {
    int16_t e = 0;
    EXPECT_EQ(KeyLenFromPageSize(size, &e), 0) << size;
    EXPECT_EQ(e, error) << size;
  }
}

TEST(IndexPage, PacksEntriesToTheirKeyLength) {
  IndexPage p;
  p.count = 2;
  p.leftmostChild = 5;
  p.entry[1] = {1, 6, {2, 'A', 'B'}};
  p.entry[2] = {0x0102, 7, {1, 'C'}};
  uint8_t raw[kMaxPageSize];
  // With key length 3 an entry takes 4 + 4 + 1 + 3 = 12 bytes, so two entries after the 6-byte
  // head make 30. Entries count from 1, and shorter keys are filled up with zeros.
  size_t n = PackPage(p, 3, raw);
  ASSERT_EQ(n, 6u + 2 * 12);
  EXPECT_EQ(Hex(raw, n),
            "02 00 05 00 00 00 "
            "01 00 00 00 06 00 00 00 02 41 42 00 "
            "02 01 00 00 07 00 00 00 01 43 00 00");
  IndexPage back;
  ASSERT_TRUE(UnpackPage(raw, n, 3, back));
  EXPECT_EQ(back.count, 2);
  EXPECT_EQ(back.leftmostChild, 5);
  EXPECT_EQ(back.entry[2].ref, 0x0102);
  EXPECT_EQ(back.entry[2].key[1], 'C');
}

TEST(IndexPage, RefusesBytesThatCannotBeAPage) {
  uint8_t raw[kMaxPageSize] = {};
  IndexPage p;
  PutU16(raw, 63);
  EXPECT_FALSE(UnpackPage(raw, sizeof raw, 30, p)) << "count above 62";
  PutU16(raw, 2);
  // 18 bytes hold the head and one entry, while the count promises two.
  EXPECT_FALSE(UnpackPage(raw, 6 + 12, 3, p)) << "fewer bytes than the count needs";
  // Offset 14 is the length byte of the first key, behind the 6-byte head and two 4-byte numbers.
  // A length equal to the maximum is still accepted below.
  raw[6 + 8] = 4;  // key length 4 in a key of length 3
  EXPECT_FALSE(UnpackPage(raw, sizeof raw, 3, p));
  raw[6 + 8] = 3;
  EXPECT_TRUE(UnpackPage(raw, sizeof raw, 3, p));
}

TEST(Journal, PageImageKeepsCountAsTagAndLeftmostChildBehind) {
  IndexPage p;
  p.count = 1;
  p.leftmostChild = 0x0A0B0C0D;
  p.entry[1] = {3, 4, {1, 'Z'}};
  uint8_t raw[kMaxPageSize + 8];
  size_t n = BuildPageImage(p, 2, 1, 9, raw);
  ASSERT_EQ(n, PageImageSize(1, 1));
  // The page number 9 and the leftmost child follow the entries, which makes 24 bytes against 16
  // for the packed page. That is why the buffer has 8 bytes more than kMaxPageSize. The body
  // handed to the parser starts after the first 4 bytes.
  EXPECT_EQ(Hex(raw, n), "01 00 02 00 00 00 03 00 00 00 04 00 00 00 01 5a 09 00 00 00 0d 0c 0b 0a");
  IndexPage back;
  int32_t pageNr = 0;
  ASSERT_TRUE(ParsePageImageBody(1, 1, raw + 4, back, &pageNr));
  EXPECT_EQ(pageNr, 9);
  EXPECT_EQ(back.leftmostChild, 0x0A0B0C0D);
}

TEST(Journal, HeaderRecordIs34Bytes) {
  uint8_t image[kHeaderImageSize];
  for (size_t i = 0; i < sizeof image; ++i) image[i] = static_cast<uint8_t>(i + 1);
  uint8_t rec[kHeaderRecordSize];
  BuildHeaderRecord(3, image, -2, rec);
  // The tag is 1000, which no page image can carry because a page count ends at 62. The 26 image
  // bytes fill offsets 4 to 29 and the last number starts at 30.
  EXPECT_EQ(Hex(rec, 4), "e8 03 03 00");
  EXPECT_EQ(rec[4], 1);
  EXPECT_EQ(rec[29], 26);
  EXPECT_EQ(GetI32(rec + 30), -2);
}

TEST(StationTable, SizesFollowKeysAndStations) {
  const struct {
    int keys, stations;
    int32_t entry;
    int64_t table;
  } cases[] = {{0, 0, 1, 4}, {6, 50, 1, 54}, {7, 50, 2, 105}, {20, 50, 3, 156}};
  // The table takes 3 bytes plus one entry more than there are stations: 7 keys and 50 stations
  // give 3 + 51 * 2 = 105.
  for (auto c : cases) {
    EXPECT_EQ(StationEntrySize(c.keys), c.entry);
    EXPECT_EQ(StationTableSize(c.keys, c.stations), c.table);
  }
  EXPECT_EQ(StationSlotLockOffset(1), 2147483646);
}

TEST(DiaFile, TellsCleanTableAndJournalApart) {
  const uint8_t table[3] = {0, 0xD0, 0x07};
  const uint8_t other[3] = {0, 0x01, 0x00};
  // A length of 1 is clean whatever the bytes say. A station table needs both the exact length and
  // the bytes D0 07 after the first one.
  EXPECT_EQ(ClassifyDia(1, table, 54), DiaState::Clean);
  EXPECT_EQ(ClassifyDia(54, table, 54), DiaState::StationTable);
  EXPECT_EQ(ClassifyDia(54, other, 54), DiaState::Journal);
  EXPECT_EQ(ClassifyDia(55, table, 54), DiaState::Journal);
  EXPECT_EQ(ClassifyDia(0, table, 54), DiaState::Journal);
}

TEST(KeyOrder, ComparesUnsignedBytesThenLengthThenRef) {
  auto k = [](const char* s) { return enginetest::MakeKey(s); };
  EXPECT_EQ(CompareKeys(k("AB").data(), k("AC").data(), 0, 0, false), -1);
  EXPECT_EQ(CompareKeys(k("AB").data(), k("A").data(), 0, 0, false), 1);
  EXPECT_EQ(CompareKeys(k("").data(), k("A").data(), 0, 0, false), -1);
  // As signed chars 0x81 would be negative and sort before z.
  EXPECT_EQ(CompareKeys(k("\x81").data(), k("z").data(), 0, 0, false), 1);
  EXPECT_EQ(CompareKeys(k("AB").data(), k("AB").data(), 5, 7, false), 0);
  EXPECT_EQ(CompareKeys(k("AB").data(), k("AB").data(), 5, 7, true), -1);
  // References are compared as signed numbers, and only when the last argument asks for it.
  EXPECT_EQ(CompareKeys(k("AB").data(), k("AB").data(), -5, 7, true), -1);
  EXPECT_EQ(CompareKeys(k("AB").data(), k("AB").data(), 7, 7, true), 0);
}

}  // namespace
