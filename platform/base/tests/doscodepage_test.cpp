#include "platform/base/doscodepage.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

using namespace platform;

namespace {

// What the C library's converter makes of one byte of code page 850 in
// windows-1252; false when it has no such character.
bool LibraryConversion(unsigned char oem, unsigned char& ansi) {
  iconv_t cd = iconv_open("CP1252", "IBM850");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  char in = static_cast<char>(oem);
  char out = 0;
  char* inp = &in;
  char* outp = &out;
  std::size_t inLeft = 1, outLeft = 1;
  const bool ok = iconv(cd, &inp, &inLeft, &outp, &outLeft) != static_cast<std::size_t>(-1);
  iconv_close(cd);
  ansi = static_cast<unsigned char>(out);
  return ok && inLeft == 0 && outLeft == 0;
}

TEST(DosCodepage, PlaceNameLettersBecomeTheirWindowsBytes) {
  struct Case {
    unsigned char oem, ansi;
  } cases[] = {
      {0x94, 0xF6},               // ö
      {0x99, 0xD6},               // Ö
      {0x84, 0xE4},               // ä
      {0x8E, 0xC4},               // Ä
      {0x81, 0xFC},               // ü
      {0x9A, 0xDC},               // Ü
      {0xE1, 0xDF},               // ß
      {0x82, 0xE9},               // é
      {0x8A, 0xE8},               // è
      {0x87, 0xE7},               // ç
      {0xA4, 0xF1},               // ñ
      {0x86, 0xE5},               // å
      {0x9B, 0xF8},               // ø
      {0x9D, 0xD8},               // Ø
      {0xC6, 0xE3},               // ã
      {0xB7, 0xC0},               // À
      {0x9F, 0x83},               // ƒ
      {0xFF, 0xA0},               // no-break space
      {0xD5, 'i'},                // dotless i
      {0xB3, '?'},                // box drawing
      {0xC4, '?'},  {0xDB, '?'},  // full block
      {0xF2, '?'},                // double low line
      {0xFE, '?'},                // square
  };
  for (const Case& c : cases) {
    const std::string oem(1, static_cast<char>(c.oem));
    EXPECT_EQ(static_cast<unsigned char>(OemToAnsi(oem)[0]), c.ansi) << std::hex << int(c.oem);
  }
}

// The table against the C library's own converter for every byte, and the
// bytes below 0x80 (CR LF among them) unchanged.
TEST(DosCodepage, AgreesWithTheLibraryConverterForEveryByte) {
  unsigned char probe = 0;
  if (!LibraryConversion(0x94, probe)) GTEST_SKIP() << "no IBM850 converter in the C library";
  for (int b = 0; b < 256; ++b) {
    const std::string oem(1, static_cast<char>(b));
    const auto mine = static_cast<unsigned char>(OemToAnsi(oem)[0]);
    unsigned char theirs = 0;
    if (b < 0x80)
      EXPECT_EQ(mine, b) << std::hex << b;
    else if (LibraryConversion(static_cast<unsigned char>(b), theirs))
      EXPECT_EQ(mine, theirs) << std::hex << b;
    else
      EXPECT_TRUE(mine == '?' || (b == 0xD5 && mine == 'i')) << std::hex << b;
  }
}

// Code page 850 holds every character of 0xA0..0xFF of windows-1252 exactly once.
TEST(DosCodepage, EveryLatinLetterHasOneDosByte) {
  int seen[256] = {};
  for (int b = 0x80; b < 256; ++b)
    ++seen[static_cast<unsigned char>(OemToAnsi(std::string(1, static_cast<char>(b)))[0])];
  for (int a = 0xA0; a < 256; ++a) EXPECT_EQ(seen[a], 1) << std::hex << a;
}

TEST(DosCodepage, ConvertsARecordInPlaceWithItsZeroBytes) {
  char record[] = "M\x81nchen\0 K\x94ln\r\n";
  const std::size_t n = sizeof record - 1;
  OemToAnsiBuff(record, record, n);
  EXPECT_EQ(std::string(record, n), std::string("M\xFCnchen\0 K\xF6ln\r\n", n));
}

}  // namespace
