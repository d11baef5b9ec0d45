/*
 * Checks the conversion between Windows-1252 bytes and QString in both directions, including the
 * bytes without a character and the characters without a byte.
 */
#include <gtest/gtest.h>

#include "platform/ui/codepage.h"

namespace platform {
namespace {

TEST(Codepage, EveryByteSurvivesTheRoundTrip) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  // One character per byte is required, the NUL at the start included.
  const QString s = FromCp1252(all);
  ASSERT_EQ(s.size(), 256);
  EXPECT_EQ(ToCp1252(s), all);
}

TEST(Codepage, MapsTheWindowsCharacters) {
  struct Case {
    // Bytes from 0x80 to 0x9F are where the code differs from Unicode: 0x80 is U+20AC. The
    // unassigned 0x81 keeps its number.
    unsigned char byte;
    char16_t unicode;
  } cases[] = {{0x41, u'A'},   {0x80, 0x20AC}, {0x84, 0x201E}, {0x96, 0x2013}, {0x9F, 0x0178},
               {0x81, 0x0081}, {0xC4, 0x00C4}, {0xDF, 0x00DF}, {0xFC, 0x00FC}, {0xB0, 0x00B0}};
  for (const Case& c : cases) {
    const std::string one(1, static_cast<char>(c.byte));
    EXPECT_EQ(FromCp1252(one).at(0).unicode(), c.unicode) << int(c.byte);
    EXPECT_EQ(ToCp1252(QString(QChar(c.unicode))), one);
  }
}

TEST(Codepage, CharactersOutsideBecomeQuestionMarks) {
  // U+0080 has no byte, since 0x80 is taken by the euro sign, but U+0081 does. The expected
  // literal is split because \x81b would be read as one escape.
  EXPECT_EQ(ToCp1252(QString::fromUtf8("a\u03A9\u0080\u0081b")), std::string("a??\x81"
                                                                             "b"));
  EXPECT_EQ(ToCp1252(QString::fromUtf8("\u263F")), "?");
}

}  // namespace
}  // namespace platform
