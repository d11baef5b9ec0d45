/*
 * Converts text between windows-1252 bytes and Qt strings. Bytes map to the code point of the same
 * number, except 0x80..0x9F, where kHigh decides.
 */
#include "platform/ui/codepage.h"

#include <QList>
#include <array>

namespace platform {

namespace {

// Unicode of the bytes 0x80..0x9F; 0 where windows-1252 assigns nothing.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char16_t Unicode(unsigned char b) {
  if (b >= 0x80 && b <= 0x9F && kHigh[b - 0x80] != 0) return kHigh[b - 0x80];
  return b;
}

bool InCp1252(char32_t u) {
  // Byte 0x80 stands for U+20AC, so U+0080 itself has no byte and fails, while U+0081 passes
  // because its slot is 0.
  if (u < 0x100) return u < 0x80 || u > 0x9F || kHigh[u - 0x80] == 0;
  for (char16_t h : kHigh)
    if (h == u) return true;
  return false;
}

}  // namespace

QString FromCp1252(std::string_view bytes) {
  QString s;
  s.reserve(static_cast<qsizetype>(bytes.size()));
  for (char c : bytes) s.append(QChar(Unicode(static_cast<unsigned char>(c))));
  return s;
}

char32_t FirstNotInCp1252(const QString& text) {
  for (char32_t u : text.toUcs4())
    if (!InCp1252(u)) return u;
  return 0;
}

std::string ToCp1252(const QString& text) {
  std::string out;
  out.reserve(static_cast<std::size_t>(text.size()));
  for (QChar ch : text) {
    const char16_t u = ch.unicode();
    char b = '?';
    if (u < 0x100 && (u < 0x80 || u > 0x9F || kHigh[u - 0x80] == 0)) {
      b = static_cast<char>(u);
    } else {
      // No zero slot can match here, since u = 0 took the branch above. U+20AC sits at index 0 and
      // gives byte 0x80; a character stored as two surrogates gives two question marks.
      for (std::size_t i = 0; i < kHigh.size(); ++i) {
        if (kHigh[i] == u) b = static_cast<char>(0x80 + i);
      }
    }
    out.push_back(b);
  }
  return out;
}

}  // namespace platform
