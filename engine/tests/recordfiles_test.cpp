/*
 * Builds record files in a temporary folder, compares their bytes with the expected header and
 * page layout, then damages chosen bytes and checks which error the open reports. The usual path
 * is create, open through a FileBlock, change, close, and only then read or patch the bytes on
 * disk, because an open file block may still hold changes in memory. DbOk and DbError are shared
 * by the engine calls and outlive them, so they are reset where an earlier result could be
 * mistaken for the one under test. Expected sizes follow from the page size, 6 + 62 * (key length
 * + 9) bytes.
 */
#include "engine/recordfiles.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/btree.h"
#include "engine/error_state.h"
#include "engine/le.h"
#include "engine/fileblocklife.h"
#include "engine/pagepool.h"
#include "engine/records.h"
#include "engine/tests/support.h"

namespace {

using namespace engine;
using namespace enginetest;
namespace fs = std::filesystem;

class RecordFiles : public ::testing::Test {
 protected:
  Engine engine_;
  TempDir dir_;
  // Must stay declared after dir_, since members are initialised in declaration order and this
  // initialiser calls dir_.
  std::string name_ = dir_.file("Ks_Name");

  // Takes the keys before their number, while CreateFileBlockCore takes the number first. The
  // error is reset beforehand, so DbError afterwards belongs to this create alone.
  void Create(int32_t recLen, KeyDescription keys, int numKeys) {
    ResetDbError();
    CreateFileBlockCore(name_, recLen, numKeys, keys);
  }
};

TEST_F(RecordFiles, CreatesTheDataFileAsOneHeaderSlot) {
  Create(32, Keys({{30, false}}), 1);
  ASSERT_TRUE(DbOk) << DbError;
  std::vector<uint8_t> dat = ReadFile(name_ + ".DAT");
  ASSERT_EQ(dat.size(), 32u);
  // Little-endian fields: first free slot -1, free count 0, slots allocated 0, record length 0x20
  // = 32, then the key count 1 and, at byte 20, the open-for-writing mark 0. The 11 bytes up to
  // the record length are zero padding.
  EXPECT_EQ(Hex(dat.data(), 21), "ff ff ff ff 00 00 00 00 00 00 00 00 20 00 00 00 01 00 00 00 00");
  EXPECT_EQ(std::count(dat.begin() + 21, dat.end(), 0), 11);
  std::vector<uint8_t> ix = ReadFile(name_ + ".IX");
  // A key of length 30 has pages of 6 + 62 * 39 = 2424 bytes, and the index header fills one whole
  // page. The same number stands in the header at byte 12 as 78 09.
  ASSERT_EQ(ix.size(), 2424u);
  EXPECT_EQ(Hex(ix.data(), 26),
            "ff ff ff ff 00 00 00 00 00 00 00 00 78 09 00 00 00 00 00 00 00 00 00 00 00 00");
  EXPECT_FALSE(fs::exists(name_ + ".DIA"));
}

TEST_F(RecordFiles, LaysPageGroupsOutKeyAfterKey) {
  Create(40, Keys({{30, false}, {6, true}}), 2);
  ASSERT_TRUE(DbOk);
  std::vector<uint8_t> ix = ReadFile(name_ + ".IX");
  // Each key's header takes one page of that key's own size: 2424 for length 30 and 6 + 62 * 15 =
  // 936 for length 6, together 3360.
  ASSERT_EQ(ix.size(), 3360u);
  EXPECT_EQ(GetI32(ix.data() + 2424 + 12), 936);  // the second key's PageSize
  EXPECT_EQ(ix[2424 + 20], 1);                    // AllowDuplicates

  FileBlock* fb = OpenForTest(name_, false);
  ASSERT_NE(fb, nullptr) << DbError;
  EXPECT_EQ(fb->GroupSize, 3360);
  // Page n of a key lies at n * GroupSize plus the page sizes of the keys before it: 1 * 3360 +
  // 2424 = 5784.
  EXPECT_EQ(PagePosition(*fb, 1, 2), 5784);
  ASSERT_TRUE(InsertKey(*fb, 2, 77, MakeKey("ABC").data()));
  CloseForTest(fb);
  ASSERT_TRUE(DbOk);
  ix = ReadFile(name_ + ".IX");
  // One key in key 2 extends the file by a full group, so page 1 of key 1 has its room as well: 2
  // * 3360 = 6720.
  ASSERT_EQ(ix.size(), 6720u);
  // Page 1 of key 2: one entry (Ref 77, leaf) at 5784.
  EXPECT_EQ(Hex(ix.data() + 5784, 6 + 15),
            "01 00 00 00 00 00 4d 00 00 00 00 00 00 00 03 41 42 43 00 00 00");
  EXPECT_EQ(GetI32(ix.data() + 2424 + 16), 1);  // RootPage
  EXPECT_EQ(GetI32(ix.data() + 2424 + 22), 1);  // KeysStored
}

TEST_F(RecordFiles, WithoutKeysMakesTheDataFileAlone) {
  // 21 bytes is the shortest record accepted, just enough for the header that shares slot 0.
  Create(21, KeyDescription{}, 0);
  ASSERT_TRUE(DbOk);
  EXPECT_TRUE(fs::exists(name_ + ".DAT"));
  EXPECT_FALSE(fs::exists(name_ + ".IX"));
  FileBlock* fb = OpenForTest(name_, false);
  ASSERT_NE(fb, nullptr) << DbError;
  EXPECT_EQ(fb->NumKeys, 0);
  CloseForTest(fb);
}

TEST_F(RecordFiles, CreateChecksReportTheLastFailure) {
  // The second row breaks two rules at once, record length 20 and 25 keys, and expects 10050, the
  // later check's error. The last row sits on the permitted limits: record length 21 and key
  // length 30.
  const struct {
    int32_t recLen;
    int numKeys;
    int keyLen;
    int16_t error;
  } cases[] = {{20, 1, 10, 10020}, {20, 25, 10, 10050}, {21, -1, 10, 10050},
               {30, 1, 31, 10055}, {30, 1, 0, 10055},   {21, 1, 30, 0}};
  for (auto c : cases) {
    DeleteFileBlockFiles(name_);
    Create(c.recLen, Keys({{c.keyLen, false}}), c.numKeys);
    EXPECT_EQ(DbError, c.error) << c.recLen << " " << c.numKeys << " " << c.keyLen;
    // A failed create leaves no file behind.
    if (c.error) {
      EXPECT_FALSE(fs::exists(name_ + ".DAT"));
    }
  }
}

// Each row damages one field of fresh files and expects the open's error.
TEST_F(RecordFiles, OpenChecksWhatTheFilesSay) {
  // Offsets from 2424 on lie in the second key's header. A page size of 6 + 62 * 9 = 564 has the
  // right form but leaves 9 - 9 = 0 bytes for the key, hence a different error from 937, which is
  // not 6 + 62n at all.
  const struct {
    const char* what;
    const char* file;
    size_t offset;
    int32_t value;
    int width;
    int16_t error;
  } cases[] = {
      {"NumKeys above 20", ".DAT", 16, 21, 1, 10060},
      {"RecLen below 21", ".DAT", 12, 20, 4, 10060},
      {"page size not 6 + 62n", ".IX", 2424 + 12, 937, 4, 10120},
      {"key length 0", ".IX", 2424 + 12, 6 + 62 * 9, 4, 10121},
      {"left open for writing", ".DAT", 20, 1, 1, 10010},
      {"pages beyond the file", ".IX", 8, 1, 4, 10010},
      {"root beyond the pages", ".IX", 16, 1, 4, 10010},
  };
  for (auto c : cases) {
    // Creating the pair again for each row replaces the files damaged by the row before.
    Create(30, Keys({{30, false}, {6, false}}), 2);
    std::string path = name_ + c.file;
    std::vector<uint8_t> bytes = ReadFile(path);
    if (c.width == 1)
      bytes[c.offset] = static_cast<uint8_t>(c.value);
    else
      PutI32(bytes.data() + c.offset, c.value);
    WriteFile(path, bytes);
    ResetDbError();
    FileBlock* fb = OpenForTest(name_, false);
    EXPECT_EQ(fb, nullptr) << c.what;
    EXPECT_EQ(DbError, c.error) << c.what;
    EXPECT_TRUE(OpenList().empty()) << c.what;
  }
}

// Files of 120 records (ten of them deleted) and their keys, each row with one
// header damaged so that it no longer fits the other headers or its file: the
// open refuses it as damaged before any count or length of it is used.
TEST_F(RecordFiles, OpenRefusesHeadersThatDoNotFitTheirFiles) {
  // In the data header the offsets 0, 4 and 8 are the first free slot, the free count and the
  // allocated slots. With 120 slots, a chain starting at 200 or 1000 allocated slots cannot fit
  // the file.
  const struct {
    const char* what;
    const char* file;
    size_t offset;
    int32_t value;
  } cases[] = {
      {"data file cut short", ".DAT", 0, 0},
      {"record length 640 (bit 1 of byte 13)", ".DAT", 12, 640},
      {"free count below zero", ".DAT", 4, INT32_MIN},
      {"free chain beyond the slots", ".DAT", 0, 200},
      {"empty free chain that counts slots", ".DAT", 0, -1},
      {"slots beyond the data file", ".DAT", 8, 1000},
      {"keys that no page can hold", ".IX", 22, INT32_MAX},
      {"keys stored in no tree", ".IX", 16, 0},
      {"free pages but no chain", ".IX", 4, 1},
  };
  for (auto c : cases) {
    Create(40, Keys({{10, false}}), 1);
    FileBlock* fb = OpenForTest(name_, false);
    ASSERT_NE(fb, nullptr);
    // Zero in the first four bytes marks a slot in use; a free slot keeps its chain link there.
    std::vector<uint8_t> record(40, 0);
    for (int i = 1; i <= 120; ++i) {
      int32_t ref = 0;
      AddRecordCore(*fb, &ref, record.data());
      ASSERT_TRUE(InsertKey(*fb, 1, ref, MakeKey(NumberedKey('K', 4, i)).data()));
    }
    // Frees slots 5, 10 and so on up to 50 but leaves their keys in the index. The open of the
    // undamaged files below shows that this alone is no reason to refuse them.
    for (int32_t ref = 5; ref <= 50; ref += 5) DeleteRecordCore(*fb, ref);
    CloseForTest(fb);
    ASSERT_TRUE(DbOk) << DbError;
    // Shows that the files open before the damage, so the refusal further down can come only from
    // the changed bytes.
    FileBlock* sound = OpenForTest(name_, false);
    ASSERT_NE(sound, nullptr) << "sound files open";
    CloseFileBlockFiles(sound);

    const std::string path = name_ + c.file;
    std::vector<uint8_t> bytes = ReadFile(path);
    // The offset and value of this row are not used; the file loses its last 40-byte slot instead,
    // while the header still counts 120.
    if (std::string(c.what) == "data file cut short")
      bytes.resize(bytes.size() - 40);
    else
      PutI32(bytes.data() + c.offset, c.value);
    WriteFile(path, bytes);
    ResetDbError();
    EXPECT_EQ(OpenForTest(name_, false), nullptr) << c.what;
    EXPECT_EQ(DbError, 10010) << c.what;
    EXPECT_TRUE(OpenList().empty()) << c.what;
  }
}

// An index garbled behind its headers: the open reads each root and refuses a
// root that does not hold together, instead of answering from it later.
TEST_F(RecordFiles, OpenRefusesAGarbledRoot) {
  Create(40, Keys({{10, false}}), 1);
  FileBlock* fb = OpenForTest(name_, false);
  ASSERT_NE(fb, nullptr);
  // 100 keys are more than the 62 entries a page holds, so the tree has split and its root refers
  // to further pages.
  for (int i = 1; i <= 100; ++i)
    ASSERT_TRUE(InsertKey(*fb, 1, i, MakeKey(NumberedKey('K', 4, i)).data()));
  // The root's number and position are taken while the file block is open; after the close fb may
  // no longer be used.
  const int32_t root = fb->Keys[1].RootPage;
  const int64_t at = PagePosition(*fb, root, 1);
  CloseForTest(fb);
  ASSERT_TRUE(DbOk);
  std::vector<uint8_t> ix = ReadFile(name_ + ".IX");
  // Leaves the page's 6-byte head intact, so the entry count still looks right, and overwrites the
  // room of two entries of 10 + 9 = 19 bytes. A length byte of 0xA5 = 165 cannot belong to a key
  // of length 10.
  for (size_t i = 6; i < 6 + 2 * 19; ++i) ix[static_cast<size_t>(at) + i] = 0xA5;
  WriteFile(name_ + ".IX", ix);
  // The file was rewritten behind the engine, so the page buffers are reset too; a page kept from
  // before would hide the damage.
  ResetPagePool();
  ResetDbError();
  FileBlock* opened = nullptr;
  OpenFileBlockCore(opened, name_, false, false, false, false);
  EXPECT_EQ(opened, nullptr);
  EXPECT_EQ(DbError, 10010);
  EXPECT_TRUE(OpenList().empty());
}

// A data file without its index counts as damaged, 10010; with the data file gone as well the
// error is 9903.
TEST_F(RecordFiles, MissingFilesAreReportedByKind) {
  Create(30, Keys({{10, false}}), 1);
  fs::remove(name_ + ".IX");
  EXPECT_EQ(OpenForTest(name_, false), nullptr);
  EXPECT_EQ(DbError, 10010);
  fs::remove(name_ + ".DAT");
  ResetDbError();
  EXPECT_EQ(OpenForTest(name_, false), nullptr);
  EXPECT_EQ(DbError, 9903);
}

TEST_F(RecordFiles, FindsUpperCaseNamesWrittenUnderDos) {
  std::string upper = dir_.file("KS_NAME");
  CreateFileBlockCore(upper, 30, 1, Keys({{10, false}}));
  ASSERT_TRUE(DbOk);
  fs::rename(upper + ".DAT", upper + ".DAT");
  FileBlock* fb = OpenForTest(dir_.file("Ks_Name"), false);
  ASSERT_NE(fb, nullptr) << DbError;
  CloseForTest(fb);
  EXPECT_TRUE(DbOk);
  // On a file system that distinguishes case, this holds only if the open used the upper-case file
  // in place and created nothing under the mixed-case name.
  EXPECT_FALSE(fs::exists(dir_.file("Ks_Name.DAT")));
}

TEST_F(RecordFiles, SplitsDataAndIndexNames) {
  RecordFileNames n;
  ASSERT_TRUE(RecordFileNamesOf("PERSONS;PERSIX", &n));
  EXPECT_EQ(n.data, "PERSONS.DAT");
  EXPECT_EQ(n.dia, "PERSONS.DIA");
  EXPECT_EQ(n.index, "PERSIX.IX");
  // Only a dot behind the last separator starts an extension, with either kind of slash, so the
  // dot in the folder name stays.
  ASSERT_TRUE(RecordFileNamesOf("C:\\DATA.V2\\PERS", &n));
  EXPECT_EQ(n.data, "C:\\DATA.V2\\PERS.DAT");
  ASSERT_TRUE(RecordFileNamesOf("/tmp/data.v2/PERS", &n));
  EXPECT_EQ(n.data, "/tmp/data.v2/PERS.DAT");
  ASSERT_TRUE(RecordFileNamesOf("PERS.OLD", &n));
  EXPECT_EQ(n.data, "PERS.DAT");
  // Blanks are dropped inside the name as well as around it.
  ASSERT_TRUE(RecordFileNamesOf(" PE RS ", &n));
  EXPECT_EQ(n.data, "PERS.DAT");
  ResetDbError();
  EXPECT_FALSE(RecordFileNamesOf(std::string(193, 'a'), &n));
  EXPECT_EQ(DbError, 9900);
}

}  // namespace
