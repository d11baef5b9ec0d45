// The DOS character set (OEM) to the Windows one: text from DOS files, such as
// the additional-places file of a diskette, becomes windows-1252 before use.
//
// The DOS side is code page 850 (Multilingual Latin 1), which holds every letter
// of windows-1252 and, for letters, agrees with code page 437 wherever 437 has
// them (ä 0x84, ö 0x94, ü 0x81, ß 0xE1, é 0x82 ...). Bytes below 0x80 are the
// same in both. The characters that windows-1252 lacks become '?': the box
// drawing, shade and block characters, the double low line 0xF2 and the square
// 0xFE; the dotless i 0xD5 becomes 'i'.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Length bytes from oem into ansi (which may be oem itself); a zero byte is a
// byte like any other.
void OemToAnsiBuff(const char* oem, char* ansi, std::size_t length);
std::string OemToAnsi(std::string_view oem);

}  // namespace platform
