#include "model/persons.h"

#include "engine/dbinterface.h"
#include "model/recordfiles.h"
#include "model/tests/recordfiles_fixture.h"

#include <cstring>

namespace {

using namespace model;
using recordtest::RecordFiles;

PersonRecord Person(std::string_view name, std::string_view place = "Wien")
{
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

TEST(PersonRecordLayout, ClearedRecordBytes)
{
    PersonRecord p;
    p.Name = "junk";
    p.FreeChainLink = 77;
    ClearPersonRecord(p);
    PersonBytes expected{};
    expected[76] = 1;  // TimeKind: normal time
    EXPECT_EQ(EncodePersonRecord(p), expected);
}

TEST(PersonRecordLayout, FieldsAtTheirOffsets)
{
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

TEST(PersonKey, CaseAccentsAndLength)
{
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
    void SetUp() override
    {
        RecordFiles::SetUp();
        OpenPersonFile();
        ASSERT_TRUE(PersonFileOpen) << engine::DbError;
    }
    void Consistent(const std::string& context)
    {
        ExpectConsistent(PersonFile, PersonRecordLength, PersonRecordKey, context);
    }
};

TEST_F(PersonsFile, OpenCreatesTheMissingFile)
{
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

TEST_F(PersonsFile, StoreFindAndDeleteRoundTrip)
{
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

TEST_F(PersonsFile, SameKeyReplacesTheRecordInPlace)
{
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

TEST_F(PersonsFile, OperationsOnAClosedFileEndTheProgram)
{
    ClosePersonFile();
    StorePerson(Person("A"));
    EXPECT_EQ(engine::DbError, 10080);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, "Ks_Name.DAT");
    EXPECT_EQ(boxes_[0].caption, "File-Error");
    EXPECT_TRUE(platform::QuitPosted());
}

TEST_F(PersonsFile, AKeyThatCannotBeAddedTakesItsRecordBack)
{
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

TEST_F(PersonsFile, AFailedWriteAtAnyStepLeavesTheFileConsistent)
{
    // How many writes a store and a delete make.
    StorePerson(Person("Erster"));
    FailWrite(-1);
    StorePerson(Person("Zweiter"));
    const int storeWrites = recordtest::gWrites;
    FailWrite(-1);
    DeletePerson("Zweiter");
    const int deleteWrites = recordtest::gWrites;
    StopFailing();
    ASSERT_GT(storeWrites, 0);
    ASSERT_GT(deleteWrites, 0);

    for (int n = 0; n < storeWrites; ++n) {
        FailWrite(n);
        StorePerson(Person("Neu"));
        const bool ok = engine::DbOk;
        StopFailing();
        Consistent("store failing write " + std::to_string(n));
        PersonRecord back;
        FindPerson("Neu", back);
        EXPECT_TRUE(!ok || engine::DbOk) << "a store reported done is stored " << n;
        DeletePerson("Neu");
        engine::ResetDbError();
    }
    StorePerson(Person("Neu"));
    for (int n = 0; n < deleteWrites; ++n) {
        FailWrite(n);
        DeletePerson("Neu");
        const bool ok = engine::DbOk;
        StopFailing();
        Consistent("delete failing write " + std::to_string(n));
        PersonRecord back;
        FindPerson("Neu", back);
        EXPECT_EQ(engine::DbOk, !ok) << "a delete that failed keeps the person " << n;
        if (ok)
            StorePerson(Person("Neu"));
    }
    PersonRecord first;
    FindPerson("Erster", first);
    EXPECT_TRUE(engine::DbOk) << "the other record is untouched";
}

}  // namespace
