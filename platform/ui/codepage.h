// Windows-1252 bytes to Qt's strings and back: the one place where the
// program's texts meet Qt.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace platform {

// Every byte becomes one character; the five bytes that windows-1252 leaves
// unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the control characters of the
// same number, so that they survive the round trip.
QString FromCp1252(std::string_view bytes);
// Characters outside windows-1252 become '?'.
std::string ToCp1252(const QString& text);
// The first character of text that windows-1252 cannot hold (a whole code
// point, also beyond the 16-bit plane), or 0 when it can hold them all.
char32_t FirstNotInCp1252(const QString& text);

}  // namespace platform
