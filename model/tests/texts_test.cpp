#include "model/texts.h"

#include "engine/dbinterface.h"
#include "engine/reorganize.h"
#include "engine/varrecords.h"
#include "model/tests/recordfiles_fixture.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using namespace model;
using recordtest::RecordFiles;

// Puts packed bytes into TextBuffer under a stated packed length.
void LoadPacked(const std::vector<std::uint8_t>& packed, std::uint16_t length) {
  TextBuffer.fill(0xAA);
  TextBuffer[10] = static_cast<std::uint8_t>(length & 0xFF);
  TextBuffer[11] = static_cast<std::uint8_t>(length >> 8);
  std::copy(packed.begin(), packed.end(), TextBuffer.begin() + TextHeaderLength);
}

std::string Table(std::initializer_list<int> codes) {
  std::string s;
  for (int c : codes) s += TextCodeTable[static_cast<std::size_t>(c)];
  return s;
}

TEST(TextExpansion, PackedCodesToCharacters) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> packed;
    std::string expected;
  } cases[] = {
      {"two table codes", {0x12}, Table({1, 2})},
      {"an escape", {0xF4, 0x1F}, "A"},
      {"escape across two bytes", {0x0F, 0x41}, Table({0}) + "A"},
      {"escape cut off after its mark", {0x3F}, Table({3})},
      {"escape cut off after one half", {0xF4}, ""},
      {"the byte 0xFF", {0xFF, 0xFF}, "\xFF"},
      {"empty", {}, ""},
  };
  for (const Case& c : cases) {
    LoadPacked(c.packed, static_cast<std::uint16_t>(c.packed.size()));
    ExpandText();
    EXPECT_EQ(TextBufferText(), c.expected) << c.what;
    EXPECT_EQ(TextBufferLength(), c.expected.size()) << c.what;
    const auto rest = TextBuffer.begin() + TextHeaderLength + c.expected.size();
    EXPECT_TRUE(std::all_of(rest, TextBuffer.end(), [](std::uint8_t b) { return b == 0; }))
        << c.what << ": the rest of the buffer is zero";
  }
}

TEST(TextExpansion, NeverPastEitherEndOfTheBuffer) {
  // Every packed byte a table code pair: twice as many characters as bytes.
  std::vector<std::uint8_t> packed(TextCapacity, 0x11);
  LoadPacked(packed, 0xFFFF);  // a length beyond the buffer reads only the buffer
  ExpandText();
  EXPECT_EQ(TextBufferLength(), TextCapacity);
  EXPECT_EQ(TextBufferText(), std::string(TextCapacity, TextCodeTable[1]));
}

TEST(TextKeys, KindsAndOrder) {
  EXPECT_EQ(MakeTextKey(TextAspect, 4, 1, 0, 0, 3), MakeTextKey(TextAspect, 1, 4, 0, 0, 3));
  EXPECT_EQ(MakeTextKey(TextAspect, 4, 1, 0, 0, 3), std::string("\x05\x01\x04\x00\x00\x03", 6));
  EXPECT_NE(MakeTextKey(TextSynastryAspect, 4, 1, 0, 0, 3),
            MakeTextKey(TextSynastryAspect, 1, 4, 0, 0, 3));
  const std::uint8_t rec[] = {0, 0, 0, 0, 5, 4, 1, 0, 0, 3, 0, 0};
  EXPECT_EQ(TextRecordKey(rec, 1), MakeTextKey(TextAspect, 1, 4, 0, 0, 3));
  EXPECT_EQ(TextRecordKey(rec, 9), TextRecordKey(rec, 1));
}

struct StoredText {
  std::array<std::uint8_t, 6> key;
  std::string source;    // as the source file holds it
  std::string expected;  // as ReadText gives it back
};

class TextsFile : public RecordFiles {
 protected:
  // The packer's exit status; what it says on error goes to said.
  static int Pack(const std::string& source, std::string* said = nullptr) {
    std::ofstream("texts.src", std::ios::binary) << source;
    const std::string cmd =
        std::string(VEROZ_TEXTPACK) + " texts.src Ks_Text >/dev/null 2>packer.err";
    const int status = std::system(cmd.c_str());
    if (said != nullptr) *said = Contents("packer.err");
    return status;
  }

  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  static std::string SourceOf(const std::vector<StoredText>& texts) {
    std::string src = "# fixture\n";
    for (const StoredText& t : texts) {
      src += "@";
      for (std::uint8_t k : t.key) src.append(" ").append(std::to_string(k));
      src += "\n" + t.source + "\n";
    }
    return src;
  }
};

TEST_F(TextsFile, EveryKindThroughThePackingToolAndBack) {
  const std::string longText(TextCapacity, 'e');  // as many characters as are shown
  // Three codes a letter outside the table: 16383 codes and the lone end code
  // fill the buffer's 8192 packed bytes.
  const std::string wideText(5461, 'X');
  const std::vector<StoredText> texts = {
      {{TextGeneral, 0, 0, 0, 0, 1},
       "Prolog: Die Sterne stehen gut.",
       "Prolog: Die Sterne stehen gut."},
      {{TextPlanetInSign, 2, 0, 5, 0, 0},
       "Merkur in der Jungfrau,\nin einem Absatz\n\nZweiter Absatz\n\n\nDritter",
       "Merkur in der Jungfrau, in einem Absatz\r\rZweiter Absatz\r\r\rDritter"},
      {{TextPlanetInHouse, 4, 0, 0, 0, 12},
       "Mars im 12. Haus, \xFC"
       "berm\xE4\xDFig",
       "Mars im 12. Haus, \xFC"
       "berm\xE4\xDFig"},
      {{TextPlanetMeaning, 0, 0, 0, 0, 3}, "ein", "ein"},  // odd: ends in a lone escape
      {{TextSunAscendant, 0, 0, 3, 7, 0}, "Zwilling mit Skorpion\\x21", "Zwilling mit Skorpion!"},
      {{TextAspect, 9, 1, 0, 0, 2}, "Opposition", "Opposition"},
      {{TextMoonSign, 1, 0, 11, 0, 0}, "Mond in den Fischen", "Mond in den Fischen"},
      {{TextSynastryAspect, 9, 1, 0, 0, 4}, "Sein Pluto, ihr Mond", "Sein Pluto, ihr Mond"},
      {{TextGeneral, 0, 0, 0, 0, 2}, longText, longText},
      {{TextGeneral, 0, 0, 0, 0, 3}, wideText, wideText},
      {{TextGeneral, 0, 0, 0, 0, 4},
       "\n\nBlank lines around a text\n\n",
       "Blank lines around a text"},
  };
  ASSERT_EQ(Pack(SourceOf(texts)), 0);
  OpenTextFile("Ks_Text");
  ASSERT_TRUE(TextFileOpen) << engine::DbError;
  EXPECT_TRUE(SectionBufferReady);
  for (const StoredText& t : texts) {
    const auto& k = t.key;
    std::int32_t ref = 0;
    engine::FindKeyRetry(TextFile, 1, ref, MakeTextKey(k[0], k[1], k[2], k[3], k[4], k[5]));
    ASSERT_TRUE(engine::DbOk) << "kind " << int(k[0]) << ": " << engine::DbError;
    ReadText(ref);
    ASSERT_TRUE(engine::DbOk) << engine::DbError;
    EXPECT_EQ(TextBufferText(), t.expected) << "kind " << int(k[0]) << " e " << int(k[5]);
  }
  // The aspect was stored with its lower planet first.
  std::int32_t ref = 0;
  engine::FindKeyRetry(TextFile, 1, ref, MakeTextKey(TextAspect, 1, 9, 0, 0, 2));
  EXPECT_TRUE(engine::DbOk);
  engine::FindKeyRetry(TextFile, 1, ref, MakeTextKey(TextAspect, 1, 1, 0, 0, 9));
  EXPECT_EQ(engine::DbError, 10200) << "a missing text is only not found";
  EXPECT_TRUE(boxes_.empty());
  CloseTextFile();
  EXPECT_FALSE(TextFileOpen);
}

TEST_F(TextsFile, AFailedReadLeavesAnEmptyBuffer) {
  ASSERT_EQ(Pack(SourceOf({{{TextGeneral, 0, 0, 0, 0, 1}, "Text", "Text"}})), 0);
  OpenTextFile("Ks_Text");
  ASSERT_TRUE(TextFileOpen);
  TextBuffer.fill(0x55);
  ReadText(999);
  EXPECT_FALSE(engine::DbOk);
  EXPECT_EQ(TextBufferLength(), 0);
  EXPECT_TRUE(
      std::all_of(TextBuffer.begin(), TextBuffer.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST_F(TextsFile, AMissingFileIsShownAndNeverCreated) {
  OpenTextFile("Ks_Text_and_more");  // the first 8 characters name the file
  EXPECT_FALSE(TextFileOpen);
  EXPECT_EQ(engine::DbError, 9903);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].caption, "Database-Error");
  EXPECT_EQ(boxes_[0].text, "9903: Datei nicht gefunden");
  EXPECT_FALSE(std::filesystem::exists("Ks_Text_.DAT"));
  EXPECT_FALSE(std::filesystem::exists("Ks_Text.DAT"));
}

// A texts reorganisation cut off after it moved the data aside: the texts are
// in the saved copy, and the file beside it must not open as one without them.
TEST_F(TextsFile, ASavedCopyBesideTheFileAsksForTheReorganisation) {
  ASSERT_EQ(Pack(SourceOf({{{TextGeneral, 0, 0, 0, 0, 1}, "Prolog", "Prolog"}})), 0);
  std::filesystem::rename("Ks_Text.DAT", "Ks_Text.SAV");
  SetTextKeyDescription();
  engine::CreateFileBlock("Ks_Text", 128, 1, KeyDescrBuffer);  // opens, holding no text
  ASSERT_TRUE(engine::DbOk);
  OpenTextFile("Ks_Text");
  EXPECT_FALSE(TextFileOpen);
  EXPECT_EQ(engine::DbError, 10010);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text.rfind("10010: ", 0), 0u);
  CloseTextFile();

  engine::ReorganizeVarFileBlock("Ks_Text", 128, 1, KeyDescrBuffer, TextRecordKey);
  ASSERT_TRUE(engine::DbOk) << engine::DbError;
  OpenTextFile("Ks_Text");
  ASSERT_TRUE(TextFileOpen) << engine::DbError;
  std::int32_t ref = 0;
  engine::FindKeyRetry(TextFile, 1, ref, MakeTextKey(TextGeneral, 0, 0, 0, 0, 1));
  ASSERT_TRUE(engine::DbOk);
  ReadText(ref);
  EXPECT_EQ(TextBufferText(), "Prolog");
  CloseTextFile();
}

TEST_F(TextsFile, ThePackingToolRefusesBadSourcesAndKeepsTheOldFile) {
  ASSERT_EQ(Pack(SourceOf({{{TextGeneral, 0, 0, 0, 0, 1}, "Text", "Text"}})), 0);
  const std::string dat = Contents("Ks_Text.DAT");
  const std::string ix = Contents("Ks_Text.IX");
  struct Case {
    const char* what;
    std::string source;
    const char* said;  // part of the message
  } cases[] = {
      {"text before a key", "Text\n@ 0 0 0 0 0 1\nx\n", "line 1"},
      {"a key of five numbers", "@ 0 0 0 0 1\nx\n", "line 1"},
      {"a number above 255", "@ 0 0 0 0 0 256\nx\n", "line 1"},
      {"a key twice", "@ 5 1 4 0 0 3\nx\n@ 5 4 1 0 0 3\ny\n", "line 3"},
      {"a stray backslash", "@ 0 0 0 0 0 1\na\\b\n", "line 2"},
      {"more characters than are shown",
       "@ 0 0 0 0 0 1\nshort\n@ 1 3 0 4 0 0\n" + std::string(TextCapacity, 'e') + "\n\nx\n",
       "line 3: the text of key 1 3 0 4 0 0 has 8195 characters"},
      {"more packed bytes than are read", "@ 7 2 9 0 0 1\n" + std::string(5462, 'X') + "\n",
       "line 1: the text of key 7 2 9 0 0 1 packs into 8193 bytes"},
  };
  for (const Case& c : cases) {
    std::string said;
    EXPECT_NE(Pack(c.source, &said), 0) << c.what;
    EXPECT_NE(said.find(c.said), std::string::npos) << c.what << ": " << said;
    EXPECT_TRUE(Contents("Ks_Text.DAT") == dat && Contents("Ks_Text.IX") == ix)
        << c.what << ": the old file changed";
  }
}

// The text window opens the file while a report holds it, and the other way
// round: each close answers one open, and only the last one closes the file.
TEST_F(TextsFile, OpensAndClosesNest) {
  ASSERT_EQ(Pack(SourceOf({{{TextGeneral, 0, 0, 0, 0, 1}, "Text", "Text"}})), 0);
  OpenTextFile("Ks_Text");  // the report
  OpenTextFile("Ks_Text");  // the text window, while the report runs
  CloseTextFile();
  ASSERT_TRUE(TextFileOpen);
  std::int32_t ref = 0;
  engine::FindKeyRetry(TextFile, 1, ref, MakeTextKey(TextGeneral, 0, 0, 0, 0, 1));
  EXPECT_TRUE(engine::DbOk);
  CloseTextFile();
  EXPECT_FALSE(TextFileOpen);
  CloseTextFile();  // one close too many does no harm
  EXPECT_FALSE(TextFileOpen);
  EXPECT_EQ(TextFileUsers, 0);

  // A failed open counts too: its close must not close the file that another
  // user opened meanwhile.
  std::filesystem::rename("Ks_Text.DAT", "Ks_Text.OFF");
  OpenTextFile("Ks_Text");
  EXPECT_FALSE(TextFileOpen);
  std::filesystem::rename("Ks_Text.OFF", "Ks_Text.DAT");
  OpenTextFile("Ks_Text");
  ASSERT_TRUE(TextFileOpen);
  CloseTextFile();
  EXPECT_TRUE(TextFileOpen);
  CloseTextFile();
  EXPECT_FALSE(TextFileOpen);
  EXPECT_EQ(boxes_.size(), 1u);  // the failed open
}

}  // namespace
