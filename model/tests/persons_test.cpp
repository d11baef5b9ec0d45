#include "model/persons.h"

#include "engine/dbinterface.h"
#include "engine/network.h"
#include "engine/reorganize.h"
#include "model/recordfiles.h"
#include "model/tests/recordfiles_fixture.h"

#include <cstring>
#include <fstream>

namespace {

using namespace model;
using recordtest::RecordFiles;

PersonRecord Person(std::string_view name, std::string_view place = "Wien") {
  PersonRecord p;
  ClearPersonRecord(p);
  p.Name = name;
  p.BirthPlace = place;
  p.BirthDate = MakePackedDate(1950, 6, 1);
  p.BirthTime = MakePackedTime(7, 30);
  p.Sex = 1;
  p.Residence = "Graz";
  return p;
}

TEST(PersonRecordLayout, ClearedRecordBytes) {
  PersonRecord p;
  p.Name = "junk";
  p.FreeChainLink = 77;
  ClearPersonRecord(p);
  PersonBytes expected{};
  expected[76] = 1;  // TimeKind: normal time
  EXPECT_EQ(EncodePersonRecord(p), expected);
}

TEST(PersonRecordLayout, FieldsAtTheirOffsets) {
  PersonRecord p = Person("Muster, Max", "Linz");
  p.FreeChainLink = 0x01020304;
  p.TimeKind = 2;
  p.Reserved[18] = 0xAB;
  const PersonBytes b = EncodePersonRecord(p);
  EXPECT_EQ(b[0], 0x04);
  EXPECT_EQ(b[3], 0x01);
  EXPECT_EQ(b[4], 11);
  EXPECT_EQ(std::memcmp(&b[5], "Muster, Max", 11), 0);
  EXPECT_EQ(b[35], 4);
  EXPECT_EQ(std::memcmp(&b[36], "Linz", 4), 0);
  const std::uint8_t date[] = {4, 19, 50, 6, 1, 4, 0, 7, 3, 0, 2, 1};
  EXPECT_EQ(std::memcmp(&b[66], date, sizeof date), 0);
  EXPECT_EQ(b[78], 4);
  EXPECT_EQ(std::memcmp(&b[79], "Graz", 4), 0);
  EXPECT_EQ(b[127], 0xAB);
  const PersonBytes again = EncodePersonRecord(DecodePersonRecord(b.data()));
  EXPECT_EQ(again, b);
}

TEST(PersonKey, CaseAccentsAndLength) {
  struct Case {
    std::string a, b;
    bool same;
  } cases[] = {
      {"M\xFCller, Hans", "MULLER, HANS", true},
      {"m\xFCller, hans", "M\xDCller, Hans", true},
      {"\xC5ngstr\xF6m", "ANGSTROM", false},  // the ring stays
      {std::string(30, 'a') + "b", std::string(30, 'A') + "c", true},
      {"Meier", "Meyer", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MakePersonKey(c.a) == MakePersonKey(c.b), c.same) << c.a << " / " << c.b;
  EXPECT_EQ(MakePersonKey(std::string(40, 'x')), std::string(30, 'X'));
  PersonRecord p = Person("M\xFCller, Hans");
  const PersonBytes b = EncodePersonRecord(p);
  EXPECT_EQ(PersonRecordKey(b.data(), 1), "MULLER, HANS");
  EXPECT_EQ(PersonRecordKey(b.data(), 2), "");
}

class PersonsFile : public RecordFiles {
 protected:
  void SetUp() override {
    RecordFiles::SetUp();
    OpenPersonFile();
    ASSERT_TRUE(PersonFileOpen) << engine::DbError;
  }
  void Consistent(const std::string& context) {
    ExpectConsistent(PersonFile, PersonRecordLength, PersonRecordKey, context);
  }
};

TEST_F(PersonsFile, OpenCreatesTheMissingFile) {
  EXPECT_TRUE(std::filesystem::exists("Ks_Name.DAT"));
  EXPECT_TRUE(std::filesystem::exists("Ks_Name.IX"));
  EXPECT_EQ(std::filesystem::file_size("Ks_Name.DAT") % 128, 0u);
  EXPECT_EQ(KeyDescrBuffer[0].KeyLength, 30);
  EXPECT_TRUE(boxes_.empty());
  ClosePersonFile();
  EXPECT_FALSE(PersonFileOpen);
  ClosePersonFile();  // closing twice is harmless
  OpenPersonFile();
  EXPECT_TRUE(PersonFileOpen);
}

TEST_F(PersonsFile, StoreFindAndDeleteRoundTrip) {
  const PersonRecord p = Person("M\xFCller, Hans");
  StorePerson(p);
  ASSERT_TRUE(engine::DbOk) << engine::DbError;
  PersonRecord back;
  FindPerson("mueller", back);
  EXPECT_FALSE(engine::DbOk);
  EXPECT_EQ(engine::DbError, 10200);
  FindPerson("MULLER, hans", back);
  ASSERT_TRUE(engine::DbOk) << engine::DbError;
  EXPECT_EQ(EncodePersonRecord(back), EncodePersonRecord(p));

  DeletePerson("Nobody");
  EXPECT_FALSE(engine::DbOk);
  EXPECT_EQ(engine::UsedRecords(PersonFile.Block), 1);

  DeletePerson("m\xFCller, HANS");
  ASSERT_TRUE(engine::DbOk) << engine::DbError;
  FindPerson("M\xFCller, Hans", back);
  EXPECT_EQ(engine::DbError, 10200);
  Consistent("after delete");
}

TEST_F(PersonsFile, SameKeyReplacesTheRecordInPlace) {
  StorePerson(Person("M\xFCller, Hans", "Wien"));
  std::int32_t first = 0;
  engine::FindKey(PersonFile.Block, 1, first, MakePersonKey("Muller, Hans"));
  ASSERT_TRUE(engine::DbOk);
  PersonRecord changed = Person("MULLER, HANS", "Salzburg");
  changed.FreeChainLink = 12345;  // whatever the caller's buffer held
  StorePerson(changed);
  ASSERT_TRUE(engine::DbOk) << engine::DbError;
  std::int32_t second = 0;
  engine::FindKey(PersonFile.Block, 1, second, MakePersonKey("Muller, Hans"));
  EXPECT_EQ(second, first);
  EXPECT_EQ(engine::UsedRecords(PersonFile.Block), 1);
  PersonRecord back;
  FindPerson("Muller, Hans", back);
  EXPECT_EQ(back.BirthPlace.Str(), "Salzburg");
  EXPECT_EQ(back.Name.Str(), "MULLER, HANS");
  EXPECT_EQ(back.FreeChainLink, 0) << "an update stays a live record";
  Consistent("after update");
}

TEST_F(PersonsFile, OperationsOnAClosedFileEndTheProgram) {
  ClosePersonFile();
  StorePerson(Person("A"));
  EXPECT_EQ(engine::DbError, 10080);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "Ks_Name.DAT");
  EXPECT_EQ(boxes_[0].caption, "File-Error");
  EXPECT_TRUE(platform::QuitPosted());
}

TEST_F(PersonsFile, AKeyThatCannotBeAddedTakesItsRecordBack) {
  // A file whose key is shorter than the names refuses the key of a long one.
  ClosePersonFile();
  engine::DeleteFileBlockFiles("Ks_Name");
  engine::KeyDescription shortKey{};
  shortKey[0] = {10, 0};
  engine::CreateFileBlock("Ks_Name", PersonRecordLength, 1, shortKey);
  OpenPersonFile();
  ASSERT_TRUE(PersonFileOpen);
  StorePerson(Person("Langername, Vorname"));
  EXPECT_FALSE(engine::DbOk);
  EXPECT_EQ(engine::DbError, 10125);
  EXPECT_EQ(engine::UsedRecords(PersonFile.Block), 0);
}

// Writes bytes into a file in place.
void Patch(const char* path, std::streamoff at, const std::vector<std::uint8_t>& bytes) {
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(at);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The data file's header gives another record length than the persons file's
// 128 bytes: the open refuses it as damaged, asks for the reorganisation, and
// the reorganised file holds every person again. Nothing is read into or
// written from the 128-byte records with the length of the damaged header.
TEST_F(PersonsFile, AHeaderOfAnotherRecordLengthIsRefusedUntilReorganised) {
  const struct {
    const char* what;
    std::vector<std::uint8_t> length;  // bytes 12..13 of the header
  } cases[] = {
      {"bit 1 of byte 13 flipped: 640", {0x80, 0x02}},
      {"a shorter record: 64", {0x40, 0x00}},
  };
  const char* names[] = {"Erster, Hans", "Zweite, Eva", "Dritter, Max"};
  for (const auto& c : cases) {
    ClosePersonFile();
    engine::DeleteFileBlockFiles("Ks_Name");
    OpenPersonFile();
    ASSERT_TRUE(PersonFileOpen);
    for (const char* n : names) StorePerson(Person(n));
    ClosePersonFile();
    Patch("Ks_Name.DAT", 12, c.length);
    boxes_.clear();
    OpenPersonFile();
    EXPECT_FALSE(PersonFileOpen) << c.what;
    EXPECT_EQ(engine::DbError, 10010) << c.what;
    ASSERT_EQ(boxes_.size(), 1u) << c.what;
    EXPECT_NE(boxes_[0].text.find("Please reorganise"), std::string::npos) << boxes_[0].text;

    engine::ReorganizeFileBlock("Ks_Name", PersonRecordLength, 1, KeyDescrBuffer, PersonRecordKey);
    ASSERT_TRUE(engine::DbOk) << c.what << ": " << engine::DbError;
    OpenPersonFile();
    ASSERT_TRUE(PersonFileOpen) << c.what;
    for (const char* n : names) {
      PersonRecord back;
      FindPerson(n, back);
      EXPECT_TRUE(engine::DbOk) << c.what << ": " << n;
      EXPECT_EQ(back.Name.Str(), n);
    }
  }
}

// A file whose index root is full, in a pool of eight page buffers: each store
// below splits a leaf and the root, each deletion merges them again, and both
// write pages out as they go, so that the failing write falls into a split and
// into a merge too (the names sort before those the run stores).
TEST_F(PersonsFile, AFailedWriteAtAnyStepLeavesTheFileConsistent) {
  ClosePersonFile();
  engine::DbExit();
  ASSERT_EQ(engine::DbInit(0, 0x40000000LL + (1 << 20)), 8);
  OpenPersonFile();
  ASSERT_TRUE(PersonFileOpen) << engine::DbError;
  for (int i = 0; i < 3967; ++i) {
    StorePerson(Person("Angehoeriger " + std::to_string(10000 + i)));
    ASSERT_TRUE(engine::DbOk) << engine::DbError;
  }
  FailEachWrite(PersonFile, PersonRecordLength, PersonRecordKey,
                {[](const std::string& n) { StorePerson(Person(n)); },
                 [](const std::string& n) { DeletePerson(n); },
                 [](const std::string& n) {
                   PersonRecord back;
                   FindPerson(n, back);
                   return engine::DbOk;
                 }});
}

// Another station holds the persons file locked.
class PersonsFileShared : public RecordFiles {
 protected:
  void SetUp() override {
    netMode_ = 1;
    RecordFiles::SetUp();
    savedWait_ = engine::LockWaitMs;
    engine::LockWaitMs = 0;
    NetwareMode = true;
    OpenPersonFile();
    ASSERT_TRUE(PersonFileOpen) << engine::DbError;
    StorePerson(Person("Da, Schon"));
    ASSERT_TRUE(engine::DbOk) << engine::DbError;
    engine::OpenFileBlock(other_, PersonFileName, false, false, false, true);
    ASSERT_TRUE(engine::DbOk) << engine::DbError;
    engine::LockFileBlock(other_);
    ASSERT_TRUE(engine::DbOk) << engine::DbError;
  }
  void TearDown() override {
    engine::LockWaitMs = savedWait_;
    NetwareMode = false;
    RecordFiles::TearDown();
  }
  std::int32_t savedWait_ = 0;
  engine::FileBlock* other_ = nullptr;
};

TEST_F(PersonsFileShared, AStoreKeptOutByALockIsReportedAndWritesNothing) {
  const std::uint32_t start = now_;
  StorePerson(Person("Neu, Person"));  // the question is answered No
  EXPECT_FALSE(engine::DbOk);
  EXPECT_EQ(engine::DbErrorClass(), 2);
  EXPECT_EQ(now_ - start, 50u * 500u);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].caption, "File-Lock");
  DeletePerson("Da, Schon");
  EXPECT_FALSE(engine::DbOk);

  engine::UnlockFileBlock(other_);
  PersonRecord back;
  FindPerson("Neu, Person", back);
  EXPECT_EQ(engine::DbError, 10200);
  FindPerson("Da, Schon", back);
  EXPECT_TRUE(engine::DbOk) << engine::DbError;
  EXPECT_FALSE(engine::FileBlockLocked(PersonFile.Block));
}

// Another station died in the middle of a change and left its mark in the data
// file: every later store is refused, and the user is told once that the file
// needs reorganising, not at every store.
class PersonsFileNet : public RecordFiles {
 protected:
  void SetUp() override {
    netMode_ = 1;
    RecordFiles::SetUp();
    NetwareMode = true;
    OpenPersonFile();
    ASSERT_TRUE(PersonFileOpen) << engine::DbError;
    StorePerson(Person("Da, Schon"));
    ASSERT_TRUE(engine::DbOk) << engine::DbError;
  }
  void TearDown() override {
    NetwareMode = false;
    RecordFiles::TearDown();
  }
};

TEST_F(PersonsFileNet, AFileLeftOpenByAKilledStationIsRefusedAndReportedOnce) {
  Patch("Ks_Name.DAT", 20, {1});
  for (int i = 0; i < 3; ++i) {
    StorePerson(Person("Neu, Nummer " + std::to_string(i)));
    EXPECT_FALSE(engine::DbOk);
    EXPECT_EQ(engine::DbError, 10010);
    engine::ShowDbError();  // as the person dialog does after a failed store
  }
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].caption, "Database-Error");
  EXPECT_EQ(boxes_[0].text.substr(0, 7), "10010: ");
  EXPECT_NE(boxes_[0].text.find("Please reorganise"), std::string::npos) << boxes_[0].text;
  PersonRecord back;
  FindPerson("Neu, Nummer 0", back);
  EXPECT_EQ(engine::DbError, 10200) << "nothing was stored";
  FindPerson("Da, Schon", back);
  EXPECT_TRUE(engine::DbOk) << engine::DbError;
}

}  // namespace
