// The evaluation-texts file: one packed interpretation text per record, under a
// six-byte key of the text's kind and five small numbers. The program only reads
// it; it never creates it.
//
// TextRecord, stored as a variable-length record (engine/varrecords.h):
//     0  4  FreeChainLink  0
//     4  6  KeyBytes       Kind, A, B, C, D, E
//    10  2  TextLength     uint16 LE, packed bytes that follow
//    12  n  TextBytes      the packed text
//
// Packing: four-bit codes, two per byte, the high half first. Codes 0..14 stand
// for the characters of TextCodeTable; code 15 is followed by the high and the
// low half of one literal byte. A packer ends an odd number of codes with a lone
// 15, an escape cut off by the end, which expands to nothing.
//
// TextBuffer has the record's layout with room for 8192 text bytes; after
// ExpandText, TextLength counts characters and TextBytes holds the plain text
// (windows-1252, no terminator, zero after it).
#pragma once

#include "engine/dbglue.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace model {

enum TextKind : std::uint8_t {
  TextGeneral = 0,         // E: number of the text (prologue, epilogue)
  TextPlanetInSign = 1,    // A planet, C sign
  TextPlanetInHouse = 2,   // A planet, E house 1..12
  TextPlanetMeaning = 3,   // A planet, E meaning 1..3
  TextSunAscendant = 4,    // C sign of the Sun, D sign of the Ascendant
  TextAspect = 5,          // A lower planet, B higher planet, E aspect
  TextMoonSign = 6,        // A 1, C sign
  TextSynastryAspect = 7,  // A his planet, B her planet, E aspect
};

inline constexpr std::size_t TextKeyLength = 6;
inline constexpr std::size_t TextHeaderLength = 12;
inline constexpr std::size_t TextCapacity = 8192;
inline constexpr std::size_t TextBufferSize = TextHeaderLength + TextCapacity;  // 8204
inline constexpr std::uint8_t TextEscapeCode = 15;

// The characters of codes 0..14: the blank and the most frequent letters of
// German texts. A texts file reads correctly only with the table it was packed for.
inline constexpr std::array<char, 15> TextCodeTable = {' ', 'e', 'n', 'i', 's', 'r', 'a', 't',
                                                       'd', 'h', 'u', 'l', 'c', 'g', 'm'};

inline engine::DbFile TextFile{nullptr, "Ks_Text"};
inline std::string& TextFileName = TextFile.Name;
inline bool TextFileOpen = false;
inline bool SectionBufferReady = false;
// The OpenTextFile calls not yet answered by a CloseTextFile: the text window
// and a report may each hold the file, and neither closes it under the other.
inline int TextFileUsers = 0;
inline std::array<std::uint8_t, TextBufferSize> TextBuffer{};

// For TextAspect the lower planet goes first; no other kind is reordered.
std::string MakeTextKey(std::uint8_t kind, std::uint8_t a, std::uint8_t b, std::uint8_t c,
                        std::uint8_t d, std::uint8_t e);
void SetTextKeyDescription();
// The reorganisation's key function: the key of the stored key bytes, for every
// key number.
std::string TextRecordKey(const void* record, int keyNr);

// Opens the file of the name's first 8 characters unless it is open; a failure
// is shown with the engine's number and text. Opens and closes nest: every call,
// a failed one too, is answered by one CloseTextFile, and the file closes when
// the last user closes it.
void OpenTextFile(std::string_view name);
void CloseTextFile();

// Reads record ref, at most the buffer's 8204 bytes, into TextBuffer and expands
// it. A failed read leaves an empty buffer and the engine's error.
void ReadText(std::int32_t ref);
// Unpacks TextBuffer in place, reading no byte beyond its packed bytes or the buffer.
void ExpandText();
void ClearTextBuffer();

// TextLength and the text of TextBuffer.
std::uint16_t TextBufferLength();
std::string_view TextBufferText();

}  // namespace model
