// Reorganising damaged record files. The rebuilt files are checked by reading
// their bytes here, by the documented layout, not through the engine's reader.
#include "engine/reorganize.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <random>

#include "engine/btree.h"
#include "engine/errors.h"
#include "engine/heap.h"
#include "engine/varrecords.h"
#include "engine/tests/interface_fixture.h"

namespace enginetest {
namespace {

using namespace engine;
namespace fs = std::filesystem;

// --- The documented layout, read independently --------------------------------

int32_t Le32(const uint8_t* p) {
  // Each byte is widened to unsigned before the shift, because shifting a byte of 0x80 or more by
  // 24 would not fit a signed int. The cast at the end brings back negative values: ff ff ff ff
  // gives -1, the end of a free chain.
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 |
                              static_cast<uint32_t>(p[3]) << 24);
}
// The result lies between 0 and 65535 and is never negative, so lengths and counts read with it
// need only an upper check.
int Le16(const uint8_t* p) { return p[0] | p[1] << 8; }

// The mark starts as -1, a value no header byte can give, so a file too short to hold a header is
// not taken for one closed properly.
struct Dat {
  int32_t firstFree = 0, freeCount = 0, allocated = 0, recLen = 0, numKeys = 0;
  int openForWrite = -1;
  std::vector<std::vector<uint8_t>> slots;  // slots[n] is slot n; slots[0] the header slot
};

// Splits the file by the record length the test expects, not by the one in the header, so that a
// wrong header length shows up as a difference in recLen instead of shifting the slots.
Dat ParseDat(const std::vector<uint8_t>& b, int32_t recLen) {
  Dat d;
  if (b.size() < 21) return d;
  d.firstFree = Le32(&b[0]);
  d.freeCount = Le32(&b[4]);
  d.allocated = Le32(&b[8]);
  d.recLen = Le32(&b[12]);
  d.numKeys = b[16];
  d.openForWrite = b[20];
  // A partial slot at the end of the file is left out, so slots.size() counts whole slots, the
  // header slot included.
  for (size_t at = 0; at + static_cast<size_t>(recLen) <= b.size();
       at += static_cast<size_t>(recLen))
    d.slots.emplace_back(b.begin() + static_cast<long>(at),
                         b.begin() + static_cast<long>(at + recLen));
  return d;
}

// Compared as a whole, so a test that compares entry lists checks the keys, their record numbers
// and their order in one step.
struct Entry {
  std::string key;
  int32_t ref;
  bool operator==(const Entry&) const = default;
};

// An empty problem means that the walk met nothing wrong. keysStored is the header's own count and
// is kept apart from the entries found, so that a test can compare the two.
struct Index {
  int32_t keysStored = -1;
  std::vector<Entry> entries;  // in tree order
  std::string problem;
};

// Key k of an index file whose keys have the lengths keyLens (key 1 first).
Index ParseIndex(const std::vector<uint8_t>& b, const std::vector<int>& keyLens, int k) {
  Index ix;
  size_t group = 0, offset = 0;
  // Adds up the page sizes of all keys to get the length of a page group; 62 * length + 564 is 6 +
  // 62 * (length + 9). For lengths 30 and 4 the sizes are 2424 and 812, the group is 3236, and
  // page 1 of key 2 lies at 3236 + 2424 = 5660.
  for (size_t i = 0; i < keyLens.size(); ++i) {
    // Taken before this key's own size is added, so the offset is the sum of the pages of the keys
    // before it: 0 for key 1.
    if (static_cast<int>(i) + 1 == k) offset = group;
    group += static_cast<size_t>(62 * keyLens[i] + 564);
  }
  const int keyLen = keyLens[static_cast<size_t>(k - 1)];
  // The last header field read is the key count at bytes 22 to 25, so 26 bytes must be there.
  if (b.size() < offset + 26) {
    ix.problem = "no header";
    return ix;
  }
  const uint8_t* h = &b[offset];
  // A wrong page size also stops the walk before its first page, because walk returns at once when
  // a problem is set; entries then stays empty.
  if (Le32(h + 12) != 62 * keyLen + 564) ix.problem = "page size";
  ix.keysStored = Le32(h + 22);
  // A named std::function, because a lambda that calls itself needs a name it can capture. It
  // collects into ix and stops at the first problem found.
  std::function<void(int32_t, int)> walk = [&](int32_t page, int depth) {
    // Page 0 means no child, since page 0 of each key is its header.
    if (page == 0 || !ix.problem.empty()) return;
    const size_t at = static_cast<size_t>(page) * group + offset;
    // The depth limit ends a walk through pages that link back to one of their own parents. With
    // up to 62 entries a page, a sound tree of the sizes built here stays far below 8 levels.
    if (depth > 8 || at + 6 > b.size()) {
      ix.problem = "page " + std::to_string(page);
      return;
    }
    const int count = Le16(&b[at]);
    const size_t entry = static_cast<size_t>(keyLen) + 9;
    // Checks the count before any entry is read: it may not exceed a page's 62 entries, and the
    // entries must end within the file.
    if (count > 62 || at + 6 + count * entry > b.size()) {
      ix.problem = "count on page " + std::to_string(page);
      return;
    }
    // The child at byte 2 holds the keys before the first entry, and each entry's own child holds
    // the keys after it. Visiting them in this order yields the entries sorted, so a wrongly
    // ordered tree fails the comparison.
    walk(Le32(&b[at + 2]), depth + 1);
    for (int i = 0; i < count; ++i) {
      const uint8_t* e = &b[at + 6 + static_cast<size_t>(i) * entry];
      // An entry is the record number (4 bytes), the child page (4), the key's length (1) and its
      // characters; the characters behind the stored length are padding and are not compared.
      ix.entries.push_back({std::string(reinterpret_cast<const char*>(e + 9), e[8]), Le32(e)});
      walk(Le32(e + 4), depth + 1);
    }
  };
  walk(Le32(h + 16), 0);
  return ix;
}

// The records of a file of chains with slots of s bytes, by head slot.
std::map<int32_t, std::vector<uint8_t>> ParseChains(const std::vector<uint8_t>& b, size_t s) {
  // Builds each record by following its links from the head slot. As the map is sorted by slot
  // number, going through it gives the records in file order.
  std::map<int32_t, std::vector<uint8_t>> records;
  // Slot 0 is the file header, and a last slot that is not complete has no trailer to read, so
  // both are passed over.
  for (size_t n = 1; (n + 1) * s <= b.size(); ++n) {
    const uint8_t* slot = &b[n * s];
    // Only a head starts with four zero bytes. A continuation slot starts with the byte 1 and a
    // free slot with its chain link, so neither begins a record here.
    if (Le32(slot) != 0) continue;
    // A slot ends in a 6-byte trailer, the data length and the next slot. With 128-byte slots a
    // head carries up to 122 bytes and a continuation up to 121 behind its mark byte, so 300 bytes
    // take three slots: 122 + 121 + 57.
    std::vector<uint8_t> rec(slot, slot + Le16(slot + s - 6));
    // The hop limit ends a chain that links back to itself. It must stay above the longest chain
    // the tests store: 60000 bytes take 496 slots.
    for (int32_t next = Le32(slot + s - 4), hops = 0; next != 0 && hops < 600; ++hops) {
      const uint8_t* c = &b[static_cast<size_t>(next) * s];
      // A link to something other than a continuation cuts the record short here, and the shorter
      // record then fails the caller's comparison.
      if (c[0] != 1) break;
      rec.insert(rec.end(), c + 1, c + 1 + Le16(c + s - 6));
      next = Le32(c + s - 4);
    }
    records[static_cast<int32_t>(n)] = rec;
  }
  return records;
}

// --- Records like the persons file: a name key and a date key -----------------

constexpr int32_t kPersonLen = 128;
// Both fields are a length byte followed by characters, the name in bytes 4 to 34 and the date in
// bytes 66 to 70. Bytes 0 to 3 stay zero, which marks the slot as in use.
constexpr size_t kNameAt = 4, kDateAt = 66;
// Must match the key lengths the persons file is created with, because ParseIndex works out its
// page positions from them.
const std::vector<int> kPersonKeyLens = {30, 4};

// Does not shorten its arguments: a name longer than 30 or a date longer than 4 characters would
// be stored longer than its key field. Unused bytes are zero, so equal arguments give equal
// records.
std::vector<uint8_t> Person(const std::string& name, const std::string& date) {
  std::vector<uint8_t> r(kPersonLen, 0);
  r[kNameAt] = static_cast<uint8_t>(name.size());
  std::memcpy(&r[kNameAt + 1], name.data(), name.size());
  r[kDateAt] = static_cast<uint8_t>(date.size());
  std::memcpy(&r[kDateAt + 1], date.data(), date.size());
  // A rebuild that carried over just the key fields would lose this byte, and the comparison of
  // whole slots would show it.
  r[100] = static_cast<uint8_t>(name.size() * 3 + 1);  // something behind the fields
  return r;
}

// The length byte is capped at the field's size, because the engine also asks for the keys of
// damaged records: a length of 200 in a name field yields 30 characters instead of reading on into
// the next fields.
std::string Counted(const uint8_t* p, size_t max) {
  return std::string(reinterpret_cast<const char*>(p + 1), std::min<size_t>(p[0], max));
}

// Names fold to upper case, so "berg, hans" and "Berg, Hans" share a key.
std::string PersonKey(const void* rec, int keyNr) {
  // Serves both the tests, when they add keys, and the reorganisation, which calls it to build the
  // indexes; the two must agree. Keys are numbered from 1, and the date is returned as raw bytes
  // without folding.
  const auto* r = static_cast<const uint8_t*>(rec);
  if (keyNr == 2) return Counted(r + kDateAt, 4);
  std::string key = Counted(r + kNameAt, 30);
  // toupper is undefined for negative values, and a damaged name may hold bytes from 0x80 up,
  // hence the step through unsigned char.
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return key;
}

// --- Records like the texts file: chains of 128-byte slots, a 6-byte key --------

constexpr int32_t kSlot = 128;

// Needs a key of at least 6 characters and a length of at least 10. Bytes 0 to 3 stay zero as the
// mark of a head.
std::vector<uint8_t> Text(const std::string& key, size_t len) {
  std::vector<uint8_t> r(len, 0);
  std::memcpy(&r[4], key.data(), 6);
  // The pattern repeats only after 256 bytes, so a chain whose slots are left out, repeated or
  // joined in the wrong order does not compare equal by chance.
  for (size_t i = 10; i < len; ++i) r[i] = static_cast<uint8_t>(i * 13 + key[0]);
  return r;
}

// Ignores the key number, as the files of chains have a single key.
std::string TextKey(const void* rec, int) {
  return std::string(static_cast<const char*>(rec) + 4, 6);
}

// Report lines end in CR LF on every platform, so the expected text is built with both characters.
std::string Crlf(const std::string& line) { return line + "\r\n"; }
std::string Bytes(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

// The folder's files and their bytes.
std::map<std::string, std::vector<uint8_t>> Snapshot(const std::string& dir) {
  // A folder appears with empty bytes, so one that is created or removed shows in a comparison.
  // What lies inside it does not, and tests using a subfolder check that separately.
  std::map<std::string, std::vector<uint8_t>> files;
  for (const auto& e : fs::directory_iterator(dir))
    files[e.path().filename().string()] =
        e.is_regular_file() ? ReadFile(e.path().string()) : std::vector<uint8_t>{};
  return files;
}

// Runs the reorganisation on files named PERS and TEXT in the session's folder. The helpers close
// a file before its bytes are read or patched, and the create and reorganise calls for persons
// must name the same record length and keys.
class Reorganize : public EngineSession {
 protected:
  void SetUp() override {
    EngineSession::SetUp();
    // With this off, a record with an empty name is kept but gets no name key.
    IndexEmptyKeys = false;  // as the application runs it
    ReorgProgressProc = nullptr;
  }
  void TearDown() override {
    // The progress procedure and the empty-key switch are globals that outlive the test; left as
    // they are, they would change the tests that run afterwards.
    ReorgProgressProc = nullptr;
    IndexEmptyKeys = true;
    EngineSession::TearDown();
  }

  std::string File(const std::string& name) const { return Name(name); }
  bool Exists(const std::string& name) const { return fs::exists(Name(name)); }

  // A persons file with the records given, each indexed unless listed in
  // unindexed; closed.
  std::vector<int32_t> MakePersons(const std::vector<std::vector<uint8_t>>& records,
                                   const std::vector<size_t>& unindexed = {}) {
    // The name key is unique and the date key allows duplicates. A record whose name is already
    // taken must therefore be listed in unindexed, or adding its key would fail the expectation
    // below.
    CreateFileBlock(Name("PERS"), kPersonLen, 2, Keys({{30, false}, {4, true}}));
    FileBlock* fb = Open("PERS");
    std::vector<int32_t> refs;
    for (size_t i = 0; i < records.size(); ++i) {
      int32_t ref = 0;
      AddRecord(fb, ref, records[i].data());
      EXPECT_TRUE(DbOk) << DbError;
      refs.push_back(ref);
      // unindexed holds positions in records, counted from 0, while the record numbers in refs
      // start at 1.
      if (std::find(unindexed.begin(), unindexed.end(), i) != unindexed.end()) continue;
      for (int k = 1; k <= 2; ++k) {
        const std::string key = PersonKey(records[i].data(), k);
        if (!key.empty()) AddKey(fb, k, ref, key);
        EXPECT_TRUE(DbOk) << DbError;
      }
    }
    // The close writes out what the engine still holds, so that ReadFile and Patch work on the
    // finished files.
    CloseFileBlock(fb);
    return refs;
  }

  // Overwrites bytes of a closed file in place. The length check keeps a wrong position from
  // writing beyond the end, so a patch leaves the file's size as it was.
  void Patch(const std::string& file, size_t at, const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> all = ReadFile(Name(file));
    ASSERT_LE(at + bytes.size(), all.size());
    std::copy(bytes.begin(), bytes.end(), all.begin() + static_cast<long>(at));
    WriteFile(Name(file), all);
  }
  // Gives the file's byte order: 7 becomes 07 00 00 00 and -1 becomes four ff bytes.
  static std::vector<uint8_t> I32(int32_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
  }

  void ReorganizePersons() {
    ReorganizeFileBlock(Name("PERS"), kPersonLen, 2, Keys({{30, false}, {4, true}}), PersonKey);
  }
  void ReorganizeTexts() {
    ReorganizeVarFileBlock(Name("TEXT"), kSlot, 1, Keys({{6, false}}), TextKey);
  }

  // The report without its run lines, and the run lines' count.
  std::string ReportEntries(int* runs) {
    // Separates the entries from the line that opens each run, because that line goes on after the
    // comma with text the tests do not fix.
    const std::string report = Bytes(ReadFile(Name("PERS.MSG")));
    const std::string head = "Reorganization of " + Name("PERS.DAT") + ", ";
    std::string out;
    *runs = 0;
    // Looks for the known start of a run line instead of splitting at line ends, since a dumped
    // record is raw bytes and may itself contain CR LF.
    for (size_t at = 0; at < report.size();) {
      if (report.compare(at, head.size(), head) == 0) {
        ++*runs;
        at = report.find("\r\n", at) + 2;
        continue;
      }
      size_t next = report.find(head, at);
      if (next == std::string::npos) next = report.size();
      out += report.substr(at, next - at);
      at = next;
    }
    return out;
  }
};

// --- A fixed-length file damaged in known ways -------------------------------

TEST_F(Reorganize, RebuildsADamagedFileFromItsData) {
  // Stored in this order, the records get the slots 1 to 7, so Dorn is in slot 6 and Engel in slot
  // 7. Adam and Cohn share a date, which the date key permits.
  const std::vector<std::vector<uint8_t>> people = {
      Person("Adam, Eva", "\x13\x4e\x01\x02"),  Person("Berg, Hans", "\x13\x50\x03\x04"),
      Person("berg, hans", "\x13\x51\x05\x06"), Person("", "\x13\x52\x07\x08"),
      Person("Cohn, Lea", "\x13\x4e\x01\x02"),  Person("Dorn, Uli", "\x13\x53\x09\x0a"),
      Person("Engel, Max", "\x13\x54\x0b\x0c")};
  // "berg, hans" was stored without its keys (its name key is taken).
  MakePersons(people, {2});
  FileBlock* fb = Open("PERS");
  DeleteRecord(fb, 6);  // Dorn: a free slot to be dropped
  DeleteKey(fb, 1, 6, "DORN, ULI");
  CloseFileBlock(fb);
  // A live slot marked free: the chain runs from Engel's slot, whose link 0
  // leads nowhere; the file was left open for writing; its index is lost.
  Patch("PERS.DAT", 0, I32(7));
  // The header now claims two free slots starting at 7. Slot 7 holds Engel with 0 in its first
  // bytes, so the chain ends there and never reaches the slot that really is free, 6.
  Patch("PERS.DAT", 4, I32(2));
  Patch("PERS.DAT", 20, {1});
  fs::remove(Name("PERS.IX"));
  // Confirms that the damage is enough for the open to refuse the file, so that what follows
  // depends on the rebuild.
  OpenFileBlock(fb, Name("PERS"), false, false, false, false);
  ASSERT_EQ(DbError, 10010);

  ReorganizePersons();
  ASSERT_TRUE(DbOk) << DbError;
  EXPECT_EQ(LastReorg.dropped, 2);  // the duplicate, and Dorn's slot that no chain reaches
  EXPECT_TRUE(LastReorg.reportWritten);
  EXPECT_FALSE(LastReorg.savedCopyLeft);
  EXPECT_EQ(LastReorg.report, Name("PERS.MSG"));
  EXPECT_FALSE(Exists("PERS.SAV"));

  // The data file: the live records in their old order, the duplicate's slot
  // freed, nothing else.
  const Dat dat = ParseDat(ReadFile(Name("PERS.DAT")), kPersonLen);
  // Of the seven old slots Dorn's is not copied at all. The duplicate is noticed only when the
  // name index is built, after the copy, so its slot stays in the file and goes onto the free
  // chain.
  EXPECT_EQ(dat.allocated, 6);
  EXPECT_EQ(dat.freeCount, 1);
  EXPECT_EQ(dat.firstFree, 3);
  EXPECT_EQ(dat.recLen, kPersonLen);
  EXPECT_EQ(dat.numKeys, 2);
  EXPECT_EQ(dat.openForWrite, 0);
  ASSERT_EQ(dat.slots.size(), 7u);
  // Positions in people by new slot: Engel, people[6], moves up from slot 7 to slot 6.
  const std::vector<size_t> kept = {0, 1, 2, 3, 4, 6};  // Dorn's free slot is gone
  for (size_t n = 1; n <= 6; ++n) {
    std::vector<uint8_t> want = people[kept[n - 1]];
    // Freeing overwrites just the first four bytes with the chain link; the rest of the old record
    // is still there.
    if (n == 3) std::copy_n(I32(-1).begin(), 4, want.begin());  // freed: the chain's end
    EXPECT_EQ(dat.slots[n], want) << "slot " << n;
  }

  // The indexes: no empty name, the date key with its duplicates by record.
  const Index names = ParseIndex(ReadFile(Name("PERS.IX")), kPersonKeyLens, 1);
  EXPECT_EQ(names.problem, "");
  // The record numbers are the new slots, so Engel is 6. Slot 3 is free and slot 4 has no name,
  // which leaves four names from six slots.
  EXPECT_EQ(names.entries,
            (std::vector<Entry>{
                {"ADAM, EVA", 1}, {"BERG, HANS", 2}, {"COHN, LEA", 5}, {"ENGEL, MAX", 6}}));
  EXPECT_EQ(names.keysStored, 4);
  const Index dates = ParseIndex(ReadFile(Name("PERS.IX")), kPersonKeyLens, 2);
  EXPECT_EQ(dates.problem, "");
  // The two equal dates stand in order of their record numbers, 1 before 5. Slot 4 does have a
  // date, so this key has one entry more than the names.
  EXPECT_EQ(dates.entries, (std::vector<Entry>{{"\x13\x4e\x01\x02", 1},
                                               {"\x13\x4e\x01\x02", 5},
                                               {"\x13\x50\x03\x04", 2},
                                               {"\x13\x52\x07\x08", 4},
                                               {"\x13\x54\x0b\x0c", 6}}));
  EXPECT_EQ(dates.keysStored, 5);

  // The report holds a copy of each slot left out: Dorn's, which may be a
  // record (the damaged chain does not say it is free), and the duplicate.
  std::vector<uint8_t> dorn = people[5];
  // Deleting Dorn put the link -1 in its first bytes, and the dump shows the slot as it was found.
  std::copy_n(I32(-1).begin(), 4, dorn.begin());
  int runs = 0;
  // The unreadable slot comes first because the copy pass meets it; duplicates follow when the
  // indexes are built. The duplicate is dumped with its first bytes still intact, so before its
  // slot is freed.
  EXPECT_EQ(ReportEntries(&runs), Crlf("Data not readable") + Crlf("Dump follows") +
                                      Crlf(Bytes(dorn)) + Crlf("Key BERG, HANS") +
                                      Crlf("with Number 1 duplicate!") + Crlf("Dump follows") +
                                      Crlf(Bytes(people[2])));
  EXPECT_EQ(runs, 1);

  // Finally the engine itself must open the result and find a record under its new number.
  fb = Open("PERS");
  ASSERT_NE(fb, nullptr);
  int32_t ref = 0;
  FindKey(fb, 1, ref, "ENGEL, MAX");
  EXPECT_EQ(ref, 6);
  CloseFileBlock(fb);
}

// A record whose first four bytes are damaged looks like a free slot; the
// free chain tells it from the free slots, and it is named in the report.
TEST_F(Reorganize, ARecordWithDamagedFirstBytesIsNamedInTheReport) {
  std::vector<std::vector<uint8_t>> people;
  for (int i = 0; i < 6; ++i) people.push_back(Person("Name " + std::to_string(i), "d"));
  MakePersons(people);
  FileBlock* fb = Open("PERS");
  // Slot 5 now links to slot 2 and slot 2 ends the chain. Those are the very values, 2 and -1,
  // that two of the cases put into slot 4, so the slot's bytes alone cannot tell it from a free
  // one.
  DeleteRecord(fb, 2);  // the free chain: 5, then 2
  DeleteKey(fb, 1, 2, "NAME 1");
  DeleteKey(fb, 2, 2, "d");
  DeleteRecord(fb, 5);
  DeleteKey(fb, 1, 5, "NAME 4");
  DeleteKey(fb, 2, 5, "d");
  CloseFileBlock(fb);
  struct Case {
    const char* what;
    int32_t first;  // what slot 4's first LongInt becomes
  } cases[] = {{"out of range", 0x41424344}, {"a free slot's number", 2}, {"the chain's end", -1}};
  // The closed files are kept once and written back for each case, so every case starts from the
  // same sound pair.
  const auto dat = ReadFile(Name("PERS.DAT")), ix = ReadFile(Name("PERS.IX"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An existing report is added to, so the one from the case before has to go.
    fs::remove(Name("PERS.MSG"));
    WriteFile(Name("PERS.DAT"), dat);
    WriteFile(Name("PERS.IX"), ix);
    Patch("PERS.DAT", 4 * kPersonLen, I32(c.first));
    std::vector<uint8_t> damaged = people[3];
    std::copy_n(I32(c.first).begin(), 4, damaged.begin());
    ReorganizePersons();
    ASSERT_TRUE(DbOk) << DbError;
    // Counts the damaged record alone; the slots 2 and 5, which the chain does reach, are dropped
    // without being counted or dumped.
    EXPECT_EQ(LastReorg.dropped, 1);
    int runs = 0;
    EXPECT_EQ(ReportEntries(&runs),
              Crlf("Data not readable") + Crlf("Dump follows") + Crlf(Bytes(damaged)));
    const Dat rebuilt = ParseDat(ReadFile(Name("PERS.DAT")), kPersonLen);
    // The header and the three records left: the old slots 1, 3 and 6 close up to 1, 2 and 3.
    ASSERT_EQ(rebuilt.slots.size(), 4u);
    EXPECT_EQ(rebuilt.slots[1], people[0]);
    EXPECT_EQ(rebuilt.slots[2], people[2]);
    EXPECT_EQ(rebuilt.slots[3], people[5]);
  }
}

// A record dropped as a duplicate of a later key leaves the indexes of the keys
// before it too; and a run with little memory sorts through work files that
// it removes.
TEST_F(Reorganize, IndexesHoldExactlyTheRecordsKept) {
  struct Case {
    const char* what;
    int64_t memory;  // the engine's free memory for the run, 0 as it is
    int count;
  } cases[] = {{"in memory", 0, 300}, {"through work files", 160 * 1024, 3000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : fs::directory_iterator(dir_.path())) fs::remove(e.path());
    std::vector<std::vector<uint8_t>> people;
    for (int i = 0; i < c.count; ++i) {
      // Every tenth record repeats the date of the one before: a duplicate of key 2.
      const int date = i % 10 == 9 ? i - 1 : i;
      char d[5];
      std::snprintf(d, sizeof d, "%04d", date % 10000);
      // The numbers in the names run downwards, so the name index cannot come out right from the
      // file's order and has to be sorted.
      people.push_back(Person("Name " + std::to_string(c.count - i), d));
    }
    // Lists every position as unindexed, so no keys are stored beforehand and both indexes must
    // come from the data file.
    MakePersons(people, [&] {
      std::vector<size_t> all(people.size());
      for (size_t i = 0; i < all.size(); ++i) all[i] = i;
      return all;
    }());
    // Takes enough of the engine's heap to leave c.memory bytes in the largest block: 160 KB for
    // 3000 records. For the first case it takes 0 and leaves the heap alone.
    const int64_t eaten = c.memory ? LargestFreeBlock() - c.memory : 0;
    ASSERT_TRUE(HeapTake(eaten));
    // Names may repeat, dates may not.
    ReorganizeFileBlock(Name("PERS"), kPersonLen, 2, Keys({{30, true}, {4, false}}), PersonKey);
    HeapGive(eaten);
    ASSERT_TRUE(DbOk) << DbError;
    // One record in ten repeats a date, so 30 of 300 and 300 of 3000 are left out.
    EXPECT_EQ(LastReorg.dropped, c.count / 10);
    std::vector<Entry> names, dates;
    for (int i = 0; i < c.count; ++i) {
      // The slots left out are freed in place and the others do not move, so the record number
      // stays position + 1.
      if (i % 10 == 9) continue;
      const auto& p = people[static_cast<size_t>(i)];
      names.push_back({PersonKey(p.data(), 1), i + 1});
      dates.push_back({PersonKey(p.data(), 2), i + 1});
    }
    // Equal keys are ordered by record number, the order in which the index keeps duplicates.
    auto byKey = [](const Entry& a, const Entry& b) {
      return a.key != b.key ? a.key < b.key : a.ref < b.ref;
    };
    std::sort(names.begin(), names.end(), byKey);
    std::sort(dates.begin(), dates.end(), byKey);
    const auto ix = ReadFile(Name("PERS.IX"));
    EXPECT_EQ(ParseIndex(ix, kPersonKeyLens, 1).entries, names);
    EXPECT_EQ(ParseIndex(ix, kPersonKeyLens, 2).entries, dates);
    FileBlock* fb = Open("PERS");
    ASSERT_NE(fb, nullptr);
    // CheckTree gives an empty text for a sound tree; it is the engine's own check beside the
    // independent reading above.
    EXPECT_EQ(CheckTree(*fb, 1), "");
    EXPECT_EQ(CheckTree(*fb, 2), "");
    CloseFileBlock(fb);
    // Work files have extensions starting with .R; none may be left behind.
    for (const auto& e : fs::directory_iterator(dir_.path()))
      EXPECT_NE(e.path().extension().string().substr(0, 2), ".R") << e.path();
  }
}

TEST_F(Reorganize, AnOlderReportIsAddedToUnderALineNamingTheRun) {
  // Both rounds create the same damaged file anew while the report stays, so the second run has to
  // add to it.
  for (int run = 1; run <= 2; ++run) {
    MakePersons({Person("Abel, Kai", "d1"), Person("ABEL, KAI", "d2")}, {1});
    ReorganizePersons();
    ASSERT_TRUE(DbOk) << DbError;
  }
  int runs = 0;
  const std::string entry = Crlf("Key ABEL, KAI") + Crlf("with Number 1 duplicate!") +
                            Crlf("Dump follows") + Crlf(Bytes(Person("ABEL, KAI", "d2")));
  EXPECT_EQ(ReportEntries(&runs), entry + entry);
  EXPECT_EQ(runs, 2);
  // A run without problems leaves the report alone.
  const auto before = ReadFile(Name("PERS.MSG"));
  // The second run has already freed the duplicate's slot and put it on the chain, so this run
  // finds nothing to report and must not even add its opening line.
  ReorganizePersons();
  ASSERT_TRUE(DbOk) << DbError;
  EXPECT_FALSE(LastReorg.reportWritten);
  EXPECT_EQ(ReadFile(Name("PERS.MSG")), before);
}

// Three keys of three characters, none allowing duplicates.
std::string ThreeKeys(const void* rec, int keyNr) {
  // The keys lie next to each other at bytes 4, 7 and 10, so "A1 A2 A3 " gives "A1 ", "A2 " and
  // "A3 " with the blank as part of the key.
  return std::string(static_cast<const char*>(rec) + 4 + 3 * (keyNr - 1), 3);
}

// The record read second that repeats a key after the first gives up every key
// it already received; the first one read stays whole.
TEST_F(Reorganize, ARecordRepeatingALaterKeyIsLeftOutWithItsEarlierKeys) {
  const KeyDescription keys = Keys({{3, false}, {3, false}, {3, false}});
  for (const int k : {2, 3}) {
    SCOPED_TRACE(k);
    std::string repeats = "B1 B2 B3 ";
    // Makes the second record repeat key k of the first: "B1 A2 B3 " for k = 2 and "B1 B2 A3 " for
    // k = 3.
    repeats.replace(3 * static_cast<size_t>(k - 1), 3, "A" + std::to_string(k) + " ");
    const std::vector<std::vector<uint8_t>> records = {Record("A1 A2 A3 "), Record(repeats),
                                                       Record("C1 C2 C3 ")};
    const std::string file = "KEYS" + std::to_string(k);
    CreateFileBlock(Name(file), kRecLen, 3, keys);
    FileBlock* fb = Open(file);
    // Stores the records without keys; the key repeated would otherwise be refused here and not in
    // the reorganisation.
    for (const auto& r : records) {
      int32_t ref = 0;
      AddRecord(fb, ref, r.data());
      ASSERT_TRUE(DbOk) << DbError;
    }
    CloseFileBlock(fb);

    ReorganizeFileBlock(Name(file), kRecLen, 3, keys, ThreeKeys);
    ASSERT_TRUE(DbOk) << DbError;
    EXPECT_EQ(LastReorg.dropped, 1);
    const std::string report = Bytes(ReadFile(Name(file + ".MSG")));
    EXPECT_NE(report.find(Crlf("Key A" + std::to_string(k) + " ") +
                          Crlf("with Number " + std::to_string(k) + " duplicate!")),
              std::string::npos)
        << report;

    fb = Open(file);
    ASSERT_NE(fb, nullptr);
    EXPECT_EQ(UsedRecords(fb), 2);
    for (int j = 1; j <= 3; ++j) {
      EXPECT_EQ(UsedKeys(fb, j), 2) << "key " << j;
      // Pairs a position in records with its record number. The third record keeps number 3,
      // because slot 2 is freed and not closed up.
      for (const auto& [at, ref] : {std::pair{0, 1}, std::pair{2, 3}}) {
        int32_t found = 0;
        FindKey(fb, j, found, ThreeKeys(records[static_cast<size_t>(at)].data(), j));
        EXPECT_TRUE(DbOk) << "key " << j;
        EXPECT_EQ(found, ref) << "key " << j;
        std::vector<uint8_t> rec(kRecLen);
        GetRecord(fb, ref, rec.data());
        EXPECT_EQ(rec, records[static_cast<size_t>(at)]);
      }
      // Key k of the record left out still exists, as it belongs to the first record. Its other
      // keys must be gone: with k = 3 both B1 and B2 were unique and so had been accepted before
      // A3 turned out to be taken.
      if (j == k) continue;
      int32_t found = 0;
      FindKey(fb, j, found, ThreeKeys(records[1].data(), j));
      EXPECT_FALSE(DbOk) << "key " << j << " of the record left out";
    }
    CloseFileBlock(fb);
  }
}

// --- Chains ------------------------------------------------------------------

TEST_F(Reorganize, RebuildsAFileOfChainsLeavingOutWhatCannotBeRead) {
  CreateFileBlock(Name("TEXT"), kSlot, 1, Keys({{6, false}}));
  FileBlock* fb = Open("TEXT");
  const std::vector<std::vector<uint8_t>> texts = {Text("TXT001", 50), Text("TXT002", 300),
                                                   Text("TXT003", 300), Text("TXT001", 20),
                                                   Text("TXT005", 1000)};
  std::vector<int32_t> heads;
  // Stores the chains without keys, which lets TXT001 occur twice although its key allows no
  // duplicates.
  for (const auto& t : texts) {
    int32_t ref = 0;
    AddVarRecord(fb, ref, t.data(), static_cast<uint16_t>(t.size()));
    ASSERT_TRUE(DbOk) << DbError;
    heads.push_back(ref);
  }
  CloseFileBlock(fb);
  // The third chain's first continuation slot links to itself.
  const std::vector<uint8_t> old = ReadFile(Name("TEXT.DAT"));
  // The last four bytes of a slot name the next one, so the head's trailer gives the first
  // continuation slot. Writing that slot's own number into its trailer makes a chain without an
  // end.
  const int32_t first = Le32(&old[static_cast<size_t>(heads[2]) * kSlot + kSlot - 4]);
  Patch("TEXT.DAT", static_cast<size_t>(first) * kSlot + kSlot - 4, I32(first));
  // The bytes come from the state before the patch, but the patch touched only the continuation
  // slot, so this is still the head as the run finds it.
  const std::vector<uint8_t> brokenHead(old.begin() + heads[2] * kSlot,
                                        old.begin() + (heads[2] + 1) * kSlot);
  fs::remove(Name("TEXT.IX"));

  std::string report;
  ReorganizeTexts();
  ASSERT_TRUE(DbOk) << DbError;
  // One chain without an end and one repeated key.
  EXPECT_EQ(LastReorg.dropped, 2);
  const auto records = ParseChains(ReadFile(Name("TEXT.DAT")), kSlot);
  std::vector<std::vector<uint8_t>> found;
  for (const auto& [head, rec] : records) found.push_back(rec);
  EXPECT_EQ(found, (std::vector<std::vector<uint8_t>>{texts[0], texts[1], texts[4]}));
  const Index ix = ParseIndex(ReadFile(Name("TEXT.IX")), {6}, 1);
  EXPECT_EQ(ix.problem, "");
  ASSERT_EQ(ix.entries.size(), 3u);
  // An index entry must point to a head slot of the rebuilt file, and the record there must have
  // that key; chains may move, so the test fixes no slot numbers.
  for (const Entry& e : ix.entries) {
    ASSERT_TRUE(records.count(e.ref)) << e.ref;
    EXPECT_EQ(e.key, TextKey(records.at(e.ref).data(), 1));
  }
  const std::string all = Bytes(ReadFile(Name("TEXT.MSG")));
  const std::string head = "Reorganization of " + Name("TEXT.DAT") + ", ";
  ASSERT_EQ(all.compare(0, head.size(), head), 0);
  // Skips the run line. The unreadable chain is dumped as its 128-byte head slot, while the
  // duplicate, which can be read, is dumped as the 20 bytes of its record.
  EXPECT_EQ(all.substr(all.find("\r\n") + 2),
            Crlf("Data not readable") + Crlf("Dump follows") + Crlf(Bytes(brokenHead)) +
                Crlf("Key " + TextKey(texts[3].data(), 1)) + Crlf("with Number 1 duplicate!") +
                Crlf("Dump follows") + Crlf(Bytes(texts[3])));
}

// A head whose first bytes are damaged is no head to the sequential reader; it
// lies on no free chain either, so it is named in the report.
TEST_F(Reorganize, AChainWhoseHeadIsDamagedIsNamedInTheReport) {
  CreateFileBlock(Name("TEXT"), kSlot, 1, Keys({{6, false}}));
  FileBlock* fb = Open("TEXT");
  std::vector<int32_t> heads;
  const std::vector<std::vector<uint8_t>> texts = {Text("TXT001", 200), Text("TXT002", 300),
                                                   Text("TXT003", 40), Text("TXT004", 250)};
  for (const auto& t : texts) {
    int32_t ref = 0;
    AddVarRecord(fb, ref, t.data(), static_cast<uint16_t>(t.size()));
    heads.push_back(ref);
  }
  DeleteVarRecord(fb, heads[2]);  // free slots, whatever their links look like
  CloseFileBlock(fb);
  // The value is stored as 44 43 42 41: not zero, so no head, and its first byte is not 1, so no
  // continuation either.
  Patch("TEXT.DAT", static_cast<size_t>(heads[1]) * kSlot, I32(0x41424344));
  const std::vector<uint8_t> stored = ReadFile(Name("TEXT.DAT"));
  const std::vector<uint8_t> damaged(stored.begin() + heads[1] * kSlot,
                                     stored.begin() + (heads[1] + 1) * kSlot);
  ReorganizeTexts();
  ASSERT_TRUE(DbOk) << DbError;
  // Counts the chain once. The continuation slots of the 300-byte record are left without a head,
  // and they are neither counted nor dumped on their own.
  EXPECT_EQ(LastReorg.dropped, 1);
  std::vector<std::vector<uint8_t>> found;
  for (const auto& [head, rec] : ParseChains(ReadFile(Name("TEXT.DAT")), kSlot))
    found.push_back(rec);
  EXPECT_EQ(found, (std::vector<std::vector<uint8_t>>{texts[0], texts[3]}));
  const std::string all = Bytes(ReadFile(Name("TEXT.MSG")));
  EXPECT_EQ(all.substr(all.find("\r\n") + 2),
            Crlf("Data not readable") + Crlf("Dump follows") + Crlf(Bytes(damaged)));
}

TEST_F(Reorganize, AChainCutOffAtTheEndOfTheFileIsDumpedAsFarAsItIsStored) {
  CreateFileBlock(Name("TEXT"), kSlot, 1, Keys({{6, false}}));
  FileBlock* fb = Open("TEXT");
  int32_t ref = 0;
  const auto whole = Text("TXT001", 100);
  AddVarRecord(fb, ref, whole.data(), 100);
  const auto cut = Text("TXT002", 60);
  AddVarRecord(fb, ref, cut.data(), 60);
  CloseFileBlock(fb);
  std::vector<uint8_t> dat = ReadFile(Name("TEXT.DAT"));
  ASSERT_GT(dat.size(), 40u);
  // Leaves 128 - 40 = 88 bytes of the last slot. The trailer starts at byte 122 and is lost, but
  // the 60 bytes of text are still among those dumped.
  dat.erase(dat.end() - 40, dat.end());  // the last head loses its trailer
  WriteFile(Name("TEXT.DAT"), dat);
  ReorganizeTexts();
  ASSERT_TRUE(DbOk) << DbError;
  const auto records = ParseChains(ReadFile(Name("TEXT.DAT")), kSlot);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records.begin()->second, whole);
  const std::string all = Bytes(ReadFile(Name("TEXT.MSG")));
  EXPECT_EQ(all.substr(all.find("\r\n") + 2), Crlf("Data not readable") + Crlf("Dump follows") +
                                                  Crlf(std::string(dat.end() - 88, dat.end())));
}

// --- Progress, stops and resumption ------------------------------------------

struct Call {
  int phase;
  int32_t done, total;
};
std::vector<Call> gCalls;
// -1 matches no phase, so a run with this value is recorded without being stopped.
int gStopPhase = -1;
int gStopAt = 0;

// Installed as ReorgProgressProc. It records each call and can stop the run by setting an error,
// which the reorganisation turns into its own 10460.
void Note(int phase, int32_t done, int32_t total, const void*, int32_t) {
  gCalls.push_back({phase, done, total});
  // The countdown moves only on calls of the chosen phase, so gStopAt = 3 with phase 0 stops at
  // the third copy call. After reaching 0 it goes negative and does not stop a later run; a test
  // must set it anew.
  if (phase == gStopPhase && --gStopAt == 0) SetDbError(9999);
}

TEST_F(Reorganize, ProgressReportsEachPassAndItsTotal) {
  MakePersons({Person("A", "1"), Person("B", "2"), Person("C", "3")});
  gCalls.clear();
  gStopPhase = -1;
  ReorgProgressProc = Note;
  ReorganizePersons();
  ASSERT_TRUE(DbOk) << DbError;
  // Turned into tuples because Call has no comparison of its own.
  std::vector<std::tuple<int, int32_t, int32_t>> calls;
  for (const Call& c : gCalls) calls.emplace_back(c.phase, c.done, c.total);
  // Copy pass: the saved copy holds 4 slots, the header's among them.
  EXPECT_EQ(calls, (std::vector<std::tuple<int, int32_t, int32_t>>{{0, 1, 4},
                                                                   {0, 2, 4},
                                                                   {0, 3, 4},
                                                                   {0, 4, 4},
                                                                   {1, 1, 3},
                                                                   {1, 2, 3},
                                                                   {1, 3, 3},
                                                                   {2, 1, 3},
                                                                   {2, 2, 3},
                                                                   {2, 3, 3},
                                                                   {1, 3, 3}}));
}

// A run stopped anywhere keeps its saved copy and every record, leaves a file
// that refuses to open, and the next run starts again from the saved copy by
// itself.
TEST_F(Reorganize, ARunStoppedInEitherPassIsResumed) {
  struct Case {
    // Four records and the header make five copy calls, so {0, 5} stops when the last slot has
    // been copied, and {1, 4} on the fourth call of phase 1, with all the records already in the
    // new file.
    int phase, at;
  } cases[] = {{0, 1}, {0, 3}, {0, 5}, {1, 1}, {1, 4}, {2, 2}};
  std::vector<std::vector<uint8_t>> people;
  for (int i = 0; i < 4; ++i) people.push_back(Person("Name " + std::to_string(i), "d"));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "phase " << c.phase << " call " << c.at);
    // Files left by the case before would change this one: a saved copy would be taken up again
    // and a report added to.
    for (const char* f : {"PERS.DAT", "PERS.IX", "PERS.SAV", "PERS.MSG"}) fs::remove(Name(f));
    MakePersons(people);
    const auto original = ReadFile(Name("PERS.DAT"));
    gCalls.clear();
    gStopPhase = c.phase;
    gStopAt = c.at;
    ReorgProgressProc = Note;
    ReorganizePersons();
    ReorgProgressProc = nullptr;
    EXPECT_EQ(DbError, 10460);
    // The index must be missing at each of these stops, so that a data file already complete does
    // not open without its keys.
    EXPECT_FALSE(Exists("PERS.IX"));
    EXPECT_TRUE(LastReorg.savedCopyLeft);
    EXPECT_EQ(LastReorg.saved, Name("PERS.SAV"));
    // The saved copy is the old data file byte for byte, which is what allows the next run to
    // begin again from the start.
    EXPECT_EQ(ReadFile(Name("PERS.SAV")), original);
    FileBlock* fb = nullptr;
    OpenFileBlock(fb, Name("PERS"), false, false, false, false);
    EXPECT_EQ(DbError, 10010);
    ReorganizePersons();
    ASSERT_TRUE(DbOk) << DbError;
    const Dat dat = ParseDat(ReadFile(Name("PERS.DAT")), kPersonLen);
    ASSERT_EQ(dat.slots.size(), 5u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(dat.slots[i + 1], people[i]);
    EXPECT_EQ(ParseIndex(ReadFile(Name("PERS.IX")), kPersonKeyLens, 1).entries.size(), 4u);
    EXPECT_FALSE(Exists("PERS.SAV"));
  }
}

// The state an interrupted run of earlier versions left: the saved copy beside
// a data file that holds part of the records and carries the mark.
TEST_F(Reorganize, ASavedCopyBesideAHalfBuiltDataFileIsRebuiltFrom) {
  std::vector<std::vector<uint8_t>> people;
  for (int i = 0; i < 5; ++i) people.push_back(Person("Name " + std::to_string(i), "d"));
  struct Case {
    const char* what;
    // Runs after the original has been moved to the saved copy and puts the unfinished data file
    // in its old place.
    std::function<void()> halfBuild;
  };
  const Case cases[] = {
      {"marked, part of the records",
       [&] {
         MakePersons({people[0], people[1]});
         Patch("PERS.DAT", 20, {1});
       }},
      {"no record yet", [&] { MakePersons({}); }},
      {"cut off in its header",
       [&] {
         // Two bytes are too few to read a header from, so nothing in this data file can say
         // whether it is finished; the saved copy must be used all the same.
         WriteFile(Name("PERS.DAT"), {0xFF, 0xFF});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : fs::directory_iterator(dir_.path())) fs::remove(e.path());
    MakePersons(people);
    // The order matters: halfBuild creates a new PERS.DAT and would otherwise replace the original
    // before it was set aside.
    fs::rename(Name("PERS.DAT"), Name("PERS.SAV"));
    c.halfBuild();
    ReorganizePersons();
    ASSERT_TRUE(DbOk) << DbError;
    EXPECT_FALSE(Exists("PERS.SAV"));
    const Dat dat = ParseDat(ReadFile(Name("PERS.DAT")), kPersonLen);
    ASSERT_EQ(dat.slots.size(), 6u);
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(dat.slots[i + 1], people[i]);
  }
}

// Without keys there is no index whose absence could refuse the open, so the unfinished data file
// has to be recognised in another way.
TEST_F(Reorganize, AStoppedRunOfAFileWithoutKeysRefusesToOpen) {
  CreateFileBlock(Name("PLAIN"), 32, 0, Keys({}));
  FileBlock* fb = Open("PLAIN");
  int32_t ref = 0;
  for (int i = 0; i < 3; ++i) AddRecord(fb, ref, Record("r" + std::to_string(i)).data());
  CloseFileBlock(fb);
  gStopPhase = 0;
  gStopAt = 2;
  ReorgProgressProc = Note;
  ReorganizeFileBlock(Name("PLAIN"), 32, 0, Keys({}), PersonKey);
  EXPECT_EQ(DbError, 10460);
  OpenFileBlock(fb, Name("PLAIN"), false, false, false, false);
  EXPECT_EQ(DbError, 10010);
}

// Chains: a stop in the copy pass keeps the saved copy; so does a record that
// needs larger buffers than the engine's memory holds.
TEST_F(Reorganize, AFileOfChainsStoppedInTheCopyPassKeepsItsSavedCopy) {
  struct Case {
    const char* what;
    bool stop;
    int16_t error;
  } cases[] = {{"stopped", true, 10460}, {"no memory for a long record", false, 10411}};
  // The second text is 60000 bytes long, so its buffers outgrow the limited memory after the first
  // has already been copied.
  const std::vector<std::vector<uint8_t>> texts = {Text("TXT001", 300), Text("TXT002", 60000)};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : fs::directory_iterator(dir_.path())) fs::remove(e.path());
    CreateFileBlock(Name("TEXT"), kSlot, 1, Keys({{6, false}}));
    FileBlock* fb = Open("TEXT");
    for (const auto& t : texts) {
      int32_t ref = 0;
      AddVarRecord(fb, ref, t.data(), static_cast<uint16_t>(t.size()));
    }
    CloseFileBlock(fb);
    const auto original = ReadFile(Name("TEXT.DAT"));
    int64_t eaten = 0;
    if (c.stop) {
      gStopPhase = 0;
      gStopAt = 2;
      ReorgProgressProc = Note;
    } else {
      // 96 KB is 98304 bytes, less than the 120000 that two buffers for the long record would
      // need.
      eaten = LargestFreeBlock() - 96 * 1024;  // room for the run, not for 2 x 60000 bytes
      ASSERT_TRUE(HeapTake(eaten));
    }
    ReorganizeTexts();
    // Kept before the heap is given back, so that the value compared is the one the run ended
    // with.
    const int16_t error = DbError;
    ReorgProgressProc = nullptr;
    HeapGive(eaten);
    EXPECT_EQ(error, c.error);
    EXPECT_TRUE(LastReorg.savedCopyLeft);
    EXPECT_EQ(ReadFile(Name("TEXT.SAV")), original);
    EXPECT_FALSE(Exists("TEXT.IX"));
    // Runs without the stop and with its memory back, and must find the saved copy by itself.
    ReorganizeTexts();
    ASSERT_TRUE(DbOk) << DbError;
    std::vector<std::vector<uint8_t>> found;
    for (const auto& [head, rec] : ParseChains(ReadFile(Name("TEXT.DAT")), kSlot))
      found.push_back(rec);
    EXPECT_EQ(found, texts);
  }
}

// A run killed before any one of its file operations: the next run, with no
// help, brings back every record and every key; and at no moment does the file
// open (without the saved copy's check) as valid but incomplete.
TEST_F(Reorganize, ARunKilledAtAnyFileOperationIsFinishedByTheNextRun) {
  std::vector<std::vector<uint8_t>> people;
  // The names run downwards from 1000 to 851 and are unique, while the dates repeat every seven
  // records, so one index needs sorting and the other holds many duplicates.
  for (int i = 0; i < 150; ++i)
    people.push_back(Person("Person " + std::to_string(1000 - i), std::to_string(i % 7)));
  std::vector<std::vector<uint8_t>> texts;
  for (int i = 0; i < 40; ++i) texts.push_back(Text("TX" + std::to_string(1000 + i), 30 + i * 17));
  // Lets one loop serve both kinds of file; both use the name PERS, so that the loop can save,
  // restore and open them alike.
  struct Case {
    const char* what;
    std::function<void()> make, reorganize;
    std::function<std::vector<std::vector<uint8_t>>()> records;
    std::vector<int> keyLens;
    int32_t keys;  // entries of each index
  };
  const Case cases[] = {
      {"fixed records", [&] { MakePersons(people); }, [&] { ReorganizePersons(); },
       [&] {
         std::vector<std::vector<uint8_t>> found;
         const Dat dat = ParseDat(ReadFile(Name("PERS.DAT")), kPersonLen);
         for (size_t n = 1; n < dat.slots.size(); ++n) found.push_back(dat.slots[n]);
         return found;
       },
       kPersonKeyLens, 150},
      {"chains",
       [&] {
         CreateFileBlock(Name("PERS"), kSlot, 1, Keys({{6, false}}));
         FileBlock* fb = Open("PERS");
         for (const auto& t : texts) {
           int32_t ref = 0;
           AddVarRecord(fb, ref, t.data(), static_cast<uint16_t>(t.size()));
           AddKey(fb, 1, ref, TextKey(t.data(), 1));
         }
         CloseFileBlock(fb);
       },
       [&] {
         ReorganizeVarFileBlock(Name("PERS"), kSlot, 1, Keys({{6, false}}), TextKey);
       },
       [&] {
         std::vector<std::vector<uint8_t>> found;
         for (const auto& [head, rec] : ParseChains(ReadFile(Name("PERS.DAT")), kSlot))
           found.push_back(rec);
         return found;
       },
       {6},
       40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : fs::directory_iterator(dir_.path())) fs::remove(e.path());
    c.make();
    // The sound files are kept as bytes, so that each kill starts from the same state without
    // building the file again.
    const auto dat = ReadFile(Name("PERS.DAT")), ix = ReadFile(Name("PERS.IX"));
    const auto wanted = c.records();
    FileBlock* made = Open("PERS");
    ASSERT_NE(made, nullptr);
    const int32_t slots = UsedRecords(made);
    CloseFileBlock(made);
    int kills = 0;
    // Moves the kill one file operation further in each round, until a run finishes before
    // reaching it; by then each operation of the run has been a stopping point.
    for (int cut = 0;; ++cut) {
      SCOPED_TRACE(testing::Message() << "killed at file operation " << cut);
      for (const auto& e : fs::directory_iterator(dir_.path())) fs::remove(e.path());
      WriteFile(Name("PERS.DAT"), dat);
      WriteFile(Name("PERS.IX"), ix);
      // The run happens in a child process, which can end in the middle of the work and leave just
      // its files behind. The parent's engine state is not touched by it.
      pid_t pid = ::fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        // Set in the child alone, so the parent's next run works without faults. The child leaves
        // through _exit, which skips the cleanup of the test program it was forked from.
        InstallFaults().killAtOp = cut;
        c.reorganize();
        ::_exit(DbOk ? 1 : 2);
      }
      int status = 0;
      ::waitpid(pid, &status, 0);
      // The kill shows as an exit with a status of its own: 1 means the run finished, 2 that it
      // ended with an error. An error is not allowed here, since a kill must not appear to the run
      // as a failure.
      ASSERT_TRUE(WIFEXITED(status));
      ASSERT_NE(WEXITSTATUS(status), 2);
      if (WEXITSTATUS(status) == 1) break;
      ++kills;
      FileBlock* fb = nullptr;
      OpenFileBlock(fb, Name("PERS"), false, false, false, false);
      // The open may refuse the file, but if it accepts it, all records and all keys must be
      // there.
      if (DbOk) {
        EXPECT_EQ(UsedRecords(fb), slots);
        for (int k = 1; k <= static_cast<int>(c.keyLens.size()); ++k)
          EXPECT_EQ(UsedKeys(fb, k), c.keys) << "key " << k;
        CloseFileBlock(fb);
      }
      c.reorganize();
      ASSERT_TRUE(DbOk) << DbError;
      EXPECT_EQ(c.records(), wanted);
      for (int k = 1; k <= static_cast<int>(c.keyLens.size()); ++k)
        EXPECT_EQ(ParseIndex(ReadFile(Name("PERS.IX")), c.keyLens, k).entries.size(),
                  static_cast<size_t>(c.keys));
      fb = Open("PERS");
      ASSERT_NE(fb, nullptr);
      for (int k = 1; k <= static_cast<int>(c.keyLens.size()); ++k)
        EXPECT_EQ(CheckTree(*fb, k), "") << "key " << k;
      CloseFileBlock(fb);
      std::vector<std::string> left;
      for (const auto& e : fs::directory_iterator(dir_.path()))
        left.push_back(e.path().filename().string());
      std::sort(left.begin(), left.end());
      // No saved copy, no report and no work file may remain; a report here would mean that the
      // next run had found something unreadable.
      EXPECT_EQ(left, (std::vector<std::string>{"PERS.DAT", "PERS.IX"}));
    }
    // Makes sure that the loop did stop runs at many places and did not end early because the kill
    // had no effect.
    EXPECT_GT(kills, 30);
  }
}

// A full disk at any write of a run: the run fails, and the next one, with room
// again, brings back every record.
TEST_F(Reorganize, ADiskFullAtAnyWriteIsFinishedByTheNextRun) {
  std::vector<std::vector<uint8_t>> people;
  for (int i = 0; i < 100; ++i) people.push_back(Person("Name " + std::to_string(i), "d"));
  MakePersons(people);
  const auto dat = ReadFile(Name("PERS.DAT")), ix = ReadFile(Name("PERS.IX"));
  int failures = 0;
  for (int skip = 0;; ++skip) {
    SCOPED_TRACE(testing::Message() << "disk full after " << skip << " writes");
    for (const auto& e : fs::directory_iterator(dir_.path())) fs::remove(e.path());
    WriteFile(Name("PERS.DAT"), dat);
    WriteFile(Name("PERS.IX"), ix);
    Faults& f = InstallFaults();
    f.op = Op::Write;
    f.error = ENOSPC;
    // Lets that many writes through before they fail, so each round fails one write later than the
    // one before.
    f.skip = skip;
    ReorganizePersons();
    // Taken before the hooks are changed back, so that it is the result of the run itself.
    const bool ok = DbOk;
    BindDosHooks();
    // The run needed no more writes than were let through, so each of its writes has now been the
    // first to fail once.
    if (ok) break;
    ++failures;
    ReorganizePersons();
    ASSERT_TRUE(DbOk) << DbError;
    const Dat rebuilt = ParseDat(ReadFile(Name("PERS.DAT")), kPersonLen);
    ASSERT_EQ(rebuilt.slots.size(), 101u);
    for (size_t i = 0; i < 100; ++i) EXPECT_EQ(rebuilt.slots[i + 1], people[i]);
    EXPECT_EQ(ParseIndex(ReadFile(Name("PERS.IX")), kPersonKeyLens, 1).entries.size(), 100u);
  }
  EXPECT_GT(failures, 5);
}

// Random damage anywhere in the data file: every run ends, and a run that
// succeeds leaves sound trees over the records it kept.
TEST_F(Reorganize, RandomDamageLeavesSoundTrees) {
  std::vector<std::vector<uint8_t>> people;
  for (int i = 0; i < 70; ++i)
    people.push_back(Person("Person " + std::to_string(i), std::to_string(i % 9)));
  MakePersons(people);
  FileBlock* fb = Open("PERS");
  // Frees the slots 5, 16, 27, 38, 49 and 60, so that damage can hit the free chain as well as the
  // records.
  for (int32_t r = 5; r <= 70; r += 11) DeleteRecord(fb, r);
  CloseFileBlock(fb);
  const auto persons = ReadFile(Name("PERS.DAT"));
  CreateFileBlock(Name("TEXT"), kSlot, 1, Keys({{6, false}}));
  fb = Open("TEXT");
  for (int i = 0; i < 25; ++i) {
    // The keys start again after 20 records, so the last five repeat the first five and the runs
    // have duplicates to leave out even without damage. The lengths from 20 to 908 bytes give
    // chains of one slot and of several.
    const auto t = Text("TX" + std::to_string(1000 + i % 20), 20 + static_cast<size_t>(i) * 37);
    int32_t ref = 0;
    AddVarRecord(fb, ref, t.data(), static_cast<uint16_t>(t.size()));
    if (i == 7) DeleteVarRecord(fb, ref);
  }
  CloseFileBlock(fb);
  const auto texts = ReadFile(Name("TEXT.DAT"));
  // A fixed seed makes the damage the same each time, so a failure can be found again by the run
  // number in the trace.
  std::mt19937 rng(11);
  int rebuilt = 0;
  for (int run = 0; run < 300; ++run) {
    SCOPED_TRACE(run);
    const bool chains = run % 2 == 1;
    const std::string base = chains ? "TEXT" : "PERS";
    // Removes the index, the report and a saved copy left by an earlier run on this name; a saved
    // copy would be used in place of the damaged bytes written below.
    for (const auto& e : fs::directory_iterator(dir_.path()))
      if (e.path().stem() == base) fs::remove(e.path());
    std::vector<uint8_t> bytes = chains ? texts : persons;
    // Flips one to four single bits anywhere in the file, header included.
    for (int n = 1 + static_cast<int>(rng() % 4); n > 0; --n)
      bytes[rng() % bytes.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
    // About one run in eight is also cut to a random length, which may be 0.
    if (rng() % 8 == 0) bytes.resize(rng() % bytes.size());
    WriteFile(Name(base + ".DAT"), bytes);
    if (chains)
      ReorganizeTexts();
    else
      ReorganizePersons();
    // An error is an accepted end, for instance when the header is beyond use; such runs are
    // limited by the count after the loop.
    if (!DbOk) continue;
    ++rebuilt;
    fb = Open(base);
    ASSERT_NE(fb, nullptr);
    for (int k = 1; k <= (chains ? 1 : 2); ++k) EXPECT_EQ(CheckTree(*fb, k), "") << "key " << k;
    CloseFileBlock(fb);
  }
  // Allows fewer than 50 of the 300 runs to fail.
  EXPECT_GT(rebuilt, 250);  // damage to records is no reason to fail
}

// --- The report cannot be written ----------------------------------------------

// File services that fail for the file whose name ends in a suffix.
enum class FileFault { None, Create, Write, Sync, Close };
std::string gFaultSuffix;
FileFault gFileFault = FileFault::None;
// The descriptor last opened for the chosen file. Write, sync and close are given no path, so this
// is how they recognise it.
int gFaultFd = -1;

bool Matches(const char* path) {
  const size_t n = std::strlen(path);
  // The length is compared first, because for a path shorter than the suffix the pointer would lie
  // before its start.
  return n >= gFaultSuffix.size() && gFaultSuffix == path + n - gFaultSuffix.size();
}
int FaultOpen(const char* path, int mode) {
  // Refuses only creation; opening a file that exists still works, so the fault looks like a
  // folder that takes no new files.
  if (Matches(path) && mode == kModeCreate && gFileFault == FileFault::Create) return -EROFS;
  int fd = PosixServices().open(path, mode);
  if (Matches(path)) gFaultFd = fd;
  return fd;
}
int64_t FaultWrite(int fd, const void* b, size_t n) {
  if (fd == gFaultFd && gFileFault == FileFault::Write) return -ENOSPC;
  return PosixServices().write(fd, b, n);
}
int FaultSync(int fd) {
  if (fd == gFaultFd && gFileFault == FileFault::Sync) return -EIO;
  return PosixServices().sync(fd);
}
int FaultClose(int fd) {
  // The real close is done in either case and just its result replaced, so the simulated failure
  // does not leave a descriptor open.
  const int r = PosixServices().close(fd);
  return fd == gFaultFd && gFileFault == FileFault::Close ? -EIO : r;
}
// Stays in force until BindDosHooks. The descriptor is reset, because a number left by an earlier
// fault may now belong to another file. pwrite is not replaced, so writes at a position go
// through.
void InstallFileFault(const std::string& suffix, FileFault fault) {
  gFaultSuffix = suffix;
  gFileFault = fault;
  gFaultFd = -1;
  Hooks().open = FaultOpen;
  Hooks().write = FaultWrite;
  Hooks().sync = FaultSync;
  Hooks().close = FaultClose;
}

// A record is left out only after its dump is on the disk: a report that cannot
// be written ends the run with 9500 + the I/O result and keeps the record.
TEST_F(Reorganize, AReportThatCannotBeWrittenEndsTheRunAndKeepsTheRecord) {
  struct Case {
    const char* what;
    FileFault fault;
    bool folder;  // a folder stands where the report should be
    // Two of the errors show the sum: the full disk arrives as I/O result 101 and gives 9601, the
    // failed sync as 162 and gives 9662.
    int16_t error;
  } cases[] = {{"folder in the way", FileFault::None, true, 9505},
               {"create refused", FileFault::Create, false, 9505},
               {"disk full", FileFault::Write, false, 9601},
               {"sync fails", FileFault::Sync, false, 9662}};
  const auto dup = Person("OTT, IDA", "d2");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* f : {"PERS.DAT", "PERS.IX", "PERS.SAV"}) fs::remove(Name(f));
    // remove_all, since a folder may stand here from the first case.
    fs::remove_all(Name("PERS.MSG"));
    MakePersons({Person("Ott, Ida", "d1"), dup}, {1});
    if (c.folder) fs::create_directory(Name("PERS.MSG"));
    InstallFileFault(".MSG", c.fault);
    ReorganizePersons();
    BindDosHooks();
    EXPECT_EQ(DbError, c.error);
    EXPECT_EQ(LastReorg.report, Name("PERS.MSG"));
    // The duplicate had been found, but without its dump on disk it is neither counted nor freed:
    // both records are still in their slots and the free count is 0.
    EXPECT_EQ(LastReorg.dropped, 0);
    const Dat dat = ParseDat(ReadFile(Name("PERS.DAT")), kPersonLen);
    ASSERT_EQ(dat.slots.size(), 3u);
    EXPECT_EQ(dat.slots[2], dup);
    EXPECT_EQ(dat.freeCount, 0);
    FileBlock* fb = nullptr;
    OpenFileBlock(fb, Name("PERS"), false, false, false, false);
    // The rebuilt data file holds both records but is not finished, so it must not open until
    // another run completes it.
    EXPECT_EQ(DbError, 10010);
    fs::remove_all(Name("PERS.MSG"));
    // With the report writable again, the same run goes through and leaves the duplicate out.
    ReorganizePersons();
    ASSERT_TRUE(DbOk) << DbError;
    EXPECT_EQ(LastReorg.dropped, 1);
  }
}

// The entries are on the disk before the close: a close that fails is reported,
// the rebuilt file stands.
TEST_F(Reorganize, AReportThatFailsToCloseIsReported) {
  MakePersons({Person("Ott, Ida", "d1"), Person("OTT, IDA", "d2")}, {1});
  InstallFileFault(".MSG", FileFault::Close);
  ReorganizePersons();
  BindDosHooks();
  EXPECT_EQ(DbError, 9662);
  EXPECT_TRUE(LastReorg.reportWritten);
  EXPECT_EQ(LastReorg.dropped, 1);
  int runs = 0;
  EXPECT_NE(ReportEntries(&runs).find("Key OTT, IDA"), std::string::npos);
  FileBlock* fb = Open("PERS");
  EXPECT_NE(fb, nullptr);
  // Unlike a failed write, the failed close does not hold back the duplicate's removal, and the
  // file opens in spite of the error returned.
  EXPECT_EQ(UsedRecords(fb), 1);
  CloseFileBlock(fb);
}

// A chain that cannot be read is noticed while copying, when the new file is not complete. The
// saved copy is then the one whole version and has to stay.
TEST_F(Reorganize, AnUnwritableReportInTheCopyPassKeepsTheSavedCopy) {
  CreateFileBlock(Name("TEXT"), kSlot, 1, Keys({{6, false}}));
  FileBlock* fb = Open("TEXT");
  int32_t ref = 0;
  const auto t = Text("TXT001", 200);
  AddVarRecord(fb, ref, t.data(), 200);
  CloseFileBlock(fb);
  Patch("TEXT.DAT", static_cast<size_t>(ref) * kSlot + kSlot - 4, I32(ref));  // links to itself
  const auto original = ReadFile(Name("TEXT.DAT"));
  fs::create_directory(Name("TEXT.MSG"));
  ReorganizeTexts();
  EXPECT_EQ(DbError, 9505);
  EXPECT_TRUE(LastReorg.savedCopyLeft);
  EXPECT_EQ(ReadFile(Name("TEXT.SAV")), original);
}

// --- Refusals before anything is touched ---------------------------------------

TEST_F(Reorganize, RefusalsChangeNothing) {
  struct Case {
    const char* what;
    // Sets up the obstacle after the sound file has been made; the snapshot is taken after it, so
    // that the obstacle itself is not seen as a change.
    std::function<void()> prepare;
    std::function<void()> run;
    int16_t error;
  };
  const auto persons = [this] { ReorganizePersons(); };
  // Filled in by prepare through the reference captures and released after the run, so that an
  // open file or a full heap does not reach the next case.
  FileBlock* held = nullptr;
  int64_t eaten = 0;
  const Case cases[] = {
      {"fixed record over 65535 bytes", [] {},
       [this] {
         ReorganizeFileBlock(Name("PERS"), 65536, 2, Keys({{30, false}, {4, true}}), PersonKey);
       },
       10412},
      {"slot over 65520 bytes", [] {},
       [this] {
         ReorganizeVarFileBlock(Name("PERS"), 65521, 2, Keys({{30, false}, {4, true}}), PersonKey);
       },
       10412},
      {"record under 21 bytes", [] {},
       [this] {
         ReorganizeFileBlock(Name("PERS"), 20, 2, Keys({{30, false}, {4, true}}), PersonKey);
       },
       10020},
      {"key length 0", [] {},
       [this] {
         ReorganizeFileBlock(Name("PERS"), kPersonLen, 2, Keys({{30, false}, {0, true}}),
                             PersonKey);
       },
       10055},
      {"no data file, no saved copy", [this] { fs::remove(Name("PERS.DAT")); }, persons, 10410},
      {"saved copy beside the data file",
       [this] {
         WriteFile(Name("PERS.SAV"), {1, 2, 3});
       },
       persons, 10399},
      {"data file open", [&] { held = Open("PERS"); }, persons, 10399},
      {"saved copy beside a data file that lost its index",
       [this] {
         // Both files are whole and the data file carries no mark, unlike one left by an
         // interrupted run. The missing index alone is not enough to treat the saved copy as the
         // source, and neither file may be overwritten.
         WriteFile(Name("PERS.SAV"), ReadFile(Name("PERS.DAT")));
         fs::remove(Name("PERS.IX"));
       },
       persons, 10399},
      {"data file on another drive, saved copy beside it",
       [this] {
         // The move to the saved name would fail here and lead to a copy, which must not replace
         // the saved copy already there either.
         WriteFile(Name("PERS.SAV"), {1, 2, 3});
         Faults& f = InstallFaults();
         f.op = Op::Rename;
         f.error = EXDEV;
       },
       persons, 10399},
      {"no memory for the buffers",
       [&] {
         eaten = LargestFreeBlock();
         HeapTake(eaten);
       },
       persons, 10411},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : fs::directory_iterator(dir_.path())) fs::remove(e.path());
    MakePersons({Person("Ott, Ida", "d1")});
    c.prepare();
    const auto before = Snapshot(dir_.path());
    c.run();
    // Checked first, because closing the held file and changing the hooks back may set the error
    // anew.
    EXPECT_EQ(DbError, c.error);
    BindDosHooks();
    if (held) CloseFileBlock(held);
    held = nullptr;
    if (eaten) HeapGive(eaten);
    eaten = 0;
    EXPECT_EQ(Snapshot(dir_.path()), before);
  }
}

TEST_F(Reorganize, NamesOfTheFiles) {
  ReorgFiles f;
  // The name has up to three parts, data, index and saved copy, separated by semicolons, with
  // blanks dropped. The report takes its name from the data part.
  ASSERT_TRUE(ReorgFilesOf(" /d/PERS ; /i/PX ; /s/OLD ", &f));
  EXPECT_EQ(f.base, "/d/PERS;/i/PX");
  EXPECT_EQ(f.data, "/d/PERS.DAT");
  EXPECT_EQ(f.index, "/i/PX.IX");
  EXPECT_EQ(f.saved, "/s/OLD.SAV");
  EXPECT_EQ(f.report, "/d/PERS.MSG");
  EXPECT_TRUE(f.ownSaveName);
  ASSERT_TRUE(ReorgFilesOf("/d/PERS.OLD", &f));
  // base keeps the extension as it was given, while the names formed from it replace the
  // extension: PERS.OLD gives PERS.IX and PERS.SAV.
  EXPECT_EQ(f.base, "/d/PERS.OLD;/d/PERS.OLD");
  EXPECT_EQ(f.index, "/d/PERS.IX");
  EXPECT_EQ(f.saved, "/d/PERS.SAV");
  EXPECT_FALSE(f.ownSaveName);
  // An empty index part falls back to the data name, so a name for the saved copy can be given
  // alone.
  ASSERT_TRUE(ReorgFilesOf("/d/PERS;;/s/OLD", &f));
  EXPECT_EQ(f.index, "/d/PERS.IX");
  EXPECT_FALSE(ReorgFilesOf(std::string(193, 'a'), &f));
  EXPECT_EQ(DbError, 9900);
}

// --- The copy when the data file cannot be renamed ------------------------------

TEST_F(Reorganize, ADataFileThatCannotBeRenamedIsCopied) {
  fs::create_directory(Name("other"));
  MakePersons({Person("Ott, Ida", "d1"), Person("Uhl, Udo", "d2")});
  // The empty middle part keeps the index beside the data file, and the third part sends the saved
  // copy to another folder.
  const std::string name = Name("PERS") + ";;" + Name("other/KEEP");
  // The copy fails: the file stays as it was, index included.
  const auto before = Snapshot(dir_.path());
  // The copy is written under the extension .SA$, so failing the writes to that file makes the
  // copy fail and leaves the other files alone. The rename is refused as if the target lay on
  // another drive, which is what makes the run copy at all.
  InstallFileFault(".SA$", FileFault::Write);
  Hooks().rename = [](const char*, const char*) { return -EXDEV; };
  ReorganizeFileBlock(name, kPersonLen, 2, Keys({{30, false}, {4, true}}), PersonKey);
  BindDosHooks();
  EXPECT_EQ(DbError, 10075);
  EXPECT_EQ(Snapshot(dir_.path()), before);
  // Checked on its own, as Snapshot does not look into folders: no partial copy may be left there.
  EXPECT_TRUE(fs::is_empty(Name("other")));
  // Only the first rename, the data file's, fails.
  static int renames;
  renames = 0;
  Hooks().rename = [](const char* a, const char* b) {
    // The first call reports another drive and the later ones go to the real rename, which the run
    // still needs after the copy.
    return renames++ == 0 ? -EXDEV : PosixServices().rename(a, b);
  };
  ReorganizeFileBlock(name, kPersonLen, 2, Keys({{30, false}, {4, true}}), PersonKey);
  BindDosHooks();
  ASSERT_TRUE(DbOk) << DbError;
  EXPECT_TRUE(fs::is_empty(Name("other")));
  EXPECT_EQ(ParseIndex(ReadFile(Name("PERS.IX")), kPersonKeyLens, 1).entries,
            (std::vector<Entry>{{"OTT, IDA", 1}, {"UHL, UDO", 2}}));
}

// A failure before any record is copied puts the data file back; its index is
// gone, so it waits for the next reorganisation instead of opening empty.
TEST_F(Reorganize, AFailedCreationPutsTheDataFileBack) {
  static int renames;
  struct Case {
    const char* what;
    bool copied;  // the data file could not be renamed, so it was copied aside
  } cases[] = {{"moved aside", false}, {"copied aside", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Goes into the subfolder as well but removes only files, so a copy left in "other" cannot
    // reach the next case.
    for (const auto& e : fs::recursive_directory_iterator(dir_.path()))
      if (e.is_regular_file()) fs::remove(e.path());
    fs::create_directories(Name("other"));
    const std::string name = c.copied ? Name("PERS") + ";;" + Name("other/KEEP") : Name("PERS");
    MakePersons({Person("Ott, Ida", "d1")});
    const auto original = ReadFile(Name("PERS.DAT"));
    // Installed after MakePersons, which needs to create an index itself. The run then gets as far
    // as setting the old file aside and fails when it creates the new index.
    InstallFileFault(".IX", FileFault::Create);
    // A static keeps its value between the cases, so it is set back before each one.
    renames = 0;
    if (c.copied)
      Hooks().rename = [](const char* a, const char* b) {
        return renames++ == 0 ? -EXDEV : PosixServices().rename(a, b);
      };
    ReorganizeFileBlock(name, kPersonLen, 2, Keys({{30, false}, {4, true}}), PersonKey);
    BindDosHooks();
    EXPECT_EQ(DbError, 10140);
    // The old bytes must be back under the data name in both cases, with no second copy under
    // either saved name; otherwise the next run would meet two files and have to choose.
    EXPECT_EQ(ReadFile(Name("PERS.DAT")), original);
    EXPECT_FALSE(Exists("PERS.SAV"));
    EXPECT_TRUE(fs::is_empty(Name("other")));
    EXPECT_FALSE(LastReorg.savedCopyLeft);
    FileBlock* fb = nullptr;
    OpenFileBlock(fb, Name("PERS"), false, false, false, false);
    EXPECT_EQ(DbError, 10010);
    // Shows that the restored file is still complete: with the fault gone, the same call builds it
    // and its index anew.
    ReorganizeFileBlock(name, kPersonLen, 2, Keys({{30, false}, {4, true}}), PersonKey);
    EXPECT_TRUE(DbOk) << DbError;
  }
}

}  // namespace
}  // namespace enginetest
