// Packing interpretation texts into an evaluation-texts file.
//
// Source format (windows-1252 bytes, one text after another):
//   # a comment line
//   @ kind a b c d e     starts a text under the key of six numbers 0..255
//   text line            the lines of a paragraph, joined by one blank
//   \xHH                 in a text line: the byte of two hex digits; \\ a backslash
// A carriage return (CR) ends a paragraph's line, and each blank line between two
// paragraphs becomes one more CR, an empty line where the text is shown; blank
// lines before and after a text are dropped.
//
// A text is refused when the program would not show it whole: more than
// TextCapacity characters, or more than TextCapacity packed bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace textpack {

struct SourceText {
  std::array<std::uint8_t, 6> key{};
  std::string text;
  int line = 0;  // of its "@" line, for messages
};

// False with a message naming the line when the source does not parse.
bool ParseSource(std::string_view source, std::vector<SourceText>& texts, std::string& error);

// False with a message naming the line and the key of the first text that the
// program cannot show whole, or whose key an earlier text already has.
bool CheckTexts(const std::vector<SourceText>& texts, std::string& error);

// Four-bit codes of TextCodeTable, a literal byte as 15 and its two halves; an
// odd number of codes ends with a lone 15.
std::vector<std::uint8_t> PackText(std::string_view text);

// The stored record: four zero bytes, the key bytes, the packed length, the bytes.
std::vector<std::uint8_t> TextRecordBytes(const SourceText& t);

// Creates the texts file `name` (engine name, no extension) and stores every
// text under its key. False with a message on failure; texts that CheckTexts
// refuses leave an existing file untouched, and no part-written file stays.
bool WriteTextsFile(const std::vector<SourceText>& texts, const std::string& name,
                    std::string& error);

}  // namespace textpack
