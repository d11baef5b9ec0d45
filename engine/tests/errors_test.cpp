/*
 * Pins down the tables that turn an engine error number into a German text and a class, and the
 * helper that shields an earlier failure from clean-up work. The lookups are checked with plain
 * numbers, whereas the last test works on the global error state and so resets it before and
 * after.
 */
#include "engine/errors.h"

#include <gtest/gtest.h>

#include "engine/error_state.h"

namespace {

using engine::DbErrorText;

struct TextCase {
  int16_t number;
  const char* text;
};

TEST(ErrorText, GivesTheStoredTextOfEachNumber) {
  // Numbers without a text, such as 9907 and -1, give an empty string just as 0 does, so an empty
  // text does not prove success. In these literals a hex escape runs on through any following hex
  // digits; \x81 ends properly here because an r follows.
  const TextCase cases[] = {
      {0, ""},
      {9900, "Falscher Pfadname"},
      {9903, "Datei nicht gefunden"},
      {9907, ""},
      {9502, ""},
      {10000, "Seitenpuffer ist kleiner als MaxHeight"},
      {10001, "Schwerer IO-Fehler im Save-Modus"},
      {10009, "Schwerer IO-Fehler im Save-Modus"},
      {10010, "Dateidefekt, der durch Reo zu beheben ist"},
      {10030, "Zu wenig Speicherplatz (Fileblock)"},
      {10090, "Zu wenig Speicherplatz (Fileblock)"},
      {10100, "Zu wenig Speicherplatz (Fileblock)"},
      {10356, "Zu wenig Speicherplatz (Fileblock)"},
      {10055, "Key zu lang"},
      {10125, "Key zu lang"},
      {10170, "Konsistenz des Fileblocks in Gefahr"},
      {10191, "Zu wenig Speicher f\x81r neue Dateitabelle"},
      {10337, "Zuwenig Speicherplatz f\x81r Datensatz-Lock"},
      {10340, "Fileblock Unlock-Versuch gescheitert"},
      {10341, "Fileblock Unlock-Versuch gescheitert"},
      {10342, "Fileblock Unlock-Versuch gescheitert"},
      {10343, ""},
      {10430, "Reparatur wegen \"read only\" gescheitert"},
      {10440, "Dialogdatei wegen \"read only\" gescheitert"},
      {10460, "Reorganisation abgebrochen"},
      {-1, ""},
  };
  for (const TextCase& c : cases) EXPECT_EQ(DbErrorText(c.number), c.text) << c.number;
}

TEST(ErrorText, StoresUmlautsAsOneDosByte) {
  // The byte 81 is the u umlaut in the DOS code pages 437 and 850. Stored as UTF-8 it would take
  // two bytes and the length would be 40.
  EXPECT_EQ(DbErrorText(10191).size(), 39u);
  EXPECT_EQ(DbErrorText(10337).size(), 40u);
  EXPECT_NE(DbErrorText(10191).find('\x81'), std::string::npos);
}

TEST(ErrorText, IsEmptyUnderAnyOtherLanguage) {
  // Language 1 is the one with texts; 255 tests the top of the byte range.
  for (int lang : {0, 2, 255}) {
    EXPECT_EQ(engine::DbErrorTextIn(static_cast<uint8_t>(lang), 10070), "");
    EXPECT_EQ(engine::DbErrorTextIn(static_cast<uint8_t>(lang), 9900), "");
  }
  EXPECT_EQ(engine::DbErrorTextIn(1, 10070), "Datei-Lesefehler");
}

TEST(ErrorClass, SortsNumbersIntoTheirClasses) {
  // The classes do not follow numeric ranges: 9901 is class 4 between 9900 and 9903 of class 1,
  // and 10299, 10300 and 10306 fall into classes 1, 4 and 2.
  const std::pair<int16_t, int> cases[] = {
      {0, 0},     {9900, 1},  {9903, 1},  {10200, 1}, {10205, 1}, {10299, 1}, {10410, 1},
      {10110, 2}, {10306, 2}, {10330, 2}, {10332, 2}, {10335, 2}, {10355, 2}, {10397, 2},
      {10399, 2}, {10001, 3}, {10009, 3}, {9901, 4},  {10010, 4}, {10170, 4}, {10300, 4},
  };
  for (auto [n, cls] : cases) EXPECT_EQ(engine::DbErrorClassOf(n), cls) << n;
}

// A clean-up after a failure does its work: it starts from a clean state (the
// layers skip their work while DbOk is false), and the failure is what remains.
TEST(ErrorState, QuietlyRunsFromACleanStateAndPutsTheEarlierFailureBack) {
  engine::ResetDbError();
  engine::SetDbError(engine::err::ReadError);
  engine::FirstDosError = 5;
  bool cleanInside = false;
  engine::Quietly([&] {
    cleanInside = engine::DbOk && engine::DbError == 0 && engine::FirstDosError == 0;
    // Fails inside the clean-up with different values, so the checks below can tell the restored
    // failure from this one, which must vanish.
    engine::SetDbError(engine::err::WriteError);
    engine::FirstDosError = 6;
  });
  EXPECT_TRUE(cleanInside);
  EXPECT_FALSE(engine::DbOk);
  EXPECT_EQ(engine::DbError, engine::err::ReadError);
  EXPECT_EQ(engine::FirstDosError, 5);
  engine::ResetDbError();
}

}  // namespace
