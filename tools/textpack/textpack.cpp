/*
 * Turns a text source into keyed records of an engine file. ParseSource collects the texts,
 * CheckTexts refuses what does not fit or repeats a key, and WriteTextsFile replaces the file with
 * one record and one key entry per text. Checking and storing share PackText and StoredKey, so the
 * sizes and keys that were checked are those that get written. WriteTextsFile runs CheckTexts
 * again itself and needs an engine that is already started; the engine calls report through the
 * shared DbOk and DbError.
 */
#include "tools/textpack/textpack.h"

#include "engine/dbinterface.h"
#include "engine/error_state.h"
#include "engine/errors.h"
#include "engine/varrecords.h"
#include "model/recordfiles.h"
#include "model/texts.h"

#include <algorithm>
#include <charconv>
#include <set>

namespace textpack {

namespace {

std::string LineMessage(int line, std::string_view what) {
  return "line " + std::to_string(line) + ": " + std::string(what);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Appends to out without clearing it, so the caller passes an empty string. For example \x41
// yields the one byte A, while a lone backslash or \x4 at the end of a line is an error.
bool Unescape(std::string_view in, std::string& out, int line, std::string& error) {
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '\\') {
      out += in[i];
      continue;
    }
    // Both backslashes are consumed together, so \\x41 gives a backslash followed by the plain
    // characters x41.
    if (i + 1 < in.size() && in[i + 1] == '\\') {
      out += '\\';
      ++i;
      continue;
    }
    if (i + 3 < in.size() && in[i + 1] == 'x' && HexDigit(in[i + 2]) >= 0 &&
        HexDigit(in[i + 3]) >= 0) {
      out += static_cast<char>(HexDigit(in[i + 2]) * 16 + HexDigit(in[i + 3]));
      i += 3;
      continue;
    }
    error = LineMessage(line, "a backslash must start \\xHH or \\\\");
    return false;
  }
  return true;
}

// Skips blanks by hand because from_chars does not. A minus sign, a number above 255, a missing
// number or anything left after the sixth one is refused with the same message.
bool ParseKey(std::string_view rest, std::array<std::uint8_t, 6>& key, int line,
              std::string& error) {
  const char* p = rest.data();
  const char* end = rest.data() + rest.size();
  for (std::size_t i = 0; i < key.size(); ++i) {
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    unsigned value = 0;
    auto [next, ec] = std::from_chars(p, end, value);
    if (ec != std::errc() || value > 255) {
      error = LineMessage(line, "a key is six numbers from 0 to 255");
      return false;
    }
    key[i] = static_cast<std::uint8_t>(value);
    p = next;
  }
  while (p < end && (*p == ' ' || *p == '\t' || *p == '\r')) ++p;
  if (p != end) {
    error = LineMessage(line, "a key is six numbers from 0 to 255");
    return false;
  }
  return true;
}

// Adds one source line to a text: a blank between the lines of a paragraph; a
// carriage return ends the paragraph's line and each blank line before the next
// line adds one more, an empty line.
void AppendLine(SourceText& t, std::string_view line, int& blankLines) {
  // Blank lines count only once the text has begun, and they are written out only when another
  // line follows; this is how leading and trailing ones vanish. For "a", an empty line and "b",
  // blankLines is 1 and the result is a, two carriage returns, b.
  if (line.empty()) {
    if (!t.text.empty()) ++blankLines;
    return;
  }
  if (!t.text.empty())
    t.text += blankLines > 0 ? std::string(static_cast<std::size_t>(blankLines) + 1, '\r')
                             : std::string(" ");
  blankLines = 0;
  t.text += line;
}

std::string KeyText(const std::array<std::uint8_t, 6>& key) {
  std::string s;
  for (std::uint8_t k : key) s += (s.empty() ? "" : " ") + std::to_string(k);
  return s;
}

// The form under which a text is stored and compared. MakeTextKey may reorder the numbers, so two
// different @ lines can end up with the same stored key.
std::string StoredKey(const SourceText& t) {
  return model::MakeTextKey(t.key[0], t.key[1], t.key[2], t.key[3], t.key[4], t.key[5]);
}

}  // namespace

bool ParseSource(std::string_view source, std::vector<SourceText>& texts, std::string& error) {
  texts.clear();
  int lineNo = 0;
  int blankLines = 0;
  std::size_t at = 0;
  // With <= the loop also runs for an empty source and once more after a final newline; the empty
  // line this yields adds nothing to the texts.
  while (at <= source.size()) {
    std::size_t eol = source.find('\n', at);
    if (eol == std::string_view::npos) eol = source.size();
    std::string_view line = source.substr(at, eol - at);
    at = eol + 1;
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The markers are looked for in the raw line, before Unescape, so a text line can begin with #
    // or @ when written as \x23 or \x40. A comment line is not counted as blank and does not break
    // a paragraph.
    if (!line.empty() && line[0] == '#') continue;
    if (!line.empty() && line[0] == '@') {
      SourceText t;
      t.line = lineNo;
      if (!ParseKey(line.substr(1), t.key, lineNo, error)) return false;
      texts.push_back(t);
      blankLines = 0;
      continue;
    }
    if (texts.empty()) {
      if (!line.empty()) {
        error = LineMessage(lineNo, "text before the first @ line");
        return false;
      }
      continue;
    }
    std::string plain;
    if (!Unescape(line, plain, lineNo, error)) return false;
    AppendLine(texts.back(), plain, blankLines);
  }
  return true;
}

bool CheckTexts(const std::vector<SourceText>& texts, std::string& error) {
  std::set<std::string> keys;
  for (const SourceText& t : texts) {
    const std::string where = "the text of key " + KeyText(t.key);
    if (t.text.size() > model::TextCapacity) {
      error = LineMessage(t.line, where + " has " + std::to_string(t.text.size()) +
                                      " characters; at most " +
                                      std::to_string(model::TextCapacity) + " can be shown");
      return false;
    }
    // The packed size needs its own limit: a character outside the code table takes three
    // half-byte codes, so 1000 such characters pack into 1500 bytes.
    const std::size_t packed = PackText(t.text).size();
    if (packed > model::TextCapacity) {
      error =
          LineMessage(t.line, where + " packs into " + std::to_string(packed) + " bytes; at most " +
                                  std::to_string(model::TextCapacity) + " can be read");
      return false;
    }
    if (!keys.insert(StoredKey(t)).second) {
      error = LineMessage(t.line, "a text with the key " + KeyText(t.key) + " is already given");
      return false;
    }
  }
  return true;
}

// A character's code is its position in TextCodeTable, and the first code of each pair goes into
// the high half of the byte. Positions 3 and 5 give 0x35; a literal 0xE4 gives codes 15, 14, 4 and
// the filler 15, packed as 0xFE 0x4F. An empty text gives no bytes.
std::vector<std::uint8_t> PackText(std::string_view text) {
  std::vector<std::uint8_t> codes;
  for (char c : text) {
    auto it = std::find(model::TextCodeTable.begin(), model::TextCodeTable.end(), c);
    if (it != model::TextCodeTable.end()) {
      codes.push_back(static_cast<std::uint8_t>(it - model::TextCodeTable.begin()));
    } else {
      const auto byte = static_cast<std::uint8_t>(c);
      codes.push_back(model::TextEscapeCode);
      codes.push_back(static_cast<std::uint8_t>(byte >> 4));
      codes.push_back(static_cast<std::uint8_t>(byte & 0x0F));
    }
  }
  if (codes.size() % 2 != 0) codes.push_back(model::TextEscapeCode);
  std::vector<std::uint8_t> packed(codes.size() / 2);
  for (std::size_t i = 0; i < packed.size(); ++i)
    packed[i] = static_cast<std::uint8_t>(codes[2 * i] << 4 | codes[2 * i + 1]);
  return packed;
}

std::vector<std::uint8_t> TextRecordBytes(const SourceText& t) {
  const std::vector<std::uint8_t> packed = PackText(t.text);
  std::vector<std::uint8_t> rec(model::TextHeaderLength + packed.size(), 0);
  // The key bytes as the key holds them (an aspect's lower planet first).
  const std::string key = StoredKey(t);
  for (std::size_t i = 0; i < key.size(); ++i) rec[4 + i] = static_cast<std::uint8_t>(key[i]);
  // The length is stored low byte first: 300 becomes 44 and 1.
  rec[10] = static_cast<std::uint8_t>(packed.size() & 0xFF);
  rec[11] = static_cast<std::uint8_t>(packed.size() >> 8);
  for (std::size_t i = 0; i < packed.size(); ++i) rec[model::TextHeaderLength + i] = packed[i];
  return rec;
}

bool WriteTextsFile(const std::vector<SourceText>& texts, const std::string& name,
                    std::string& error) {
  // What cannot be stored whole leaves the old file as it is.
  if (!CheckTexts(texts, error)) return false;
  // Reads DbError at the moment of the call, so it has to run before any further engine call. It
  // returns false so that a caller can pass the result on.
  auto engineError = [&](std::string_view what) {
    error = std::string(what) + ": " + std::to_string(engine::DbError) + " " +
            engine::DbErrorText(engine::DbError);
    return false;
  };
  model::SetTextKeyDescription();
  engine::DeleteFileBlockFiles(name);
  engine::CreateFileBlock(name, 128, 1, model::KeyDescrBuffer);
  if (!engine::DbOk) return engineError("creating " + name);
  engine::FileBlock* fb = nullptr;
  engine::OpenFileBlock(fb, name, false, false, false, false);
  if (!engine::DbOk) {
    // The message is built before the clean-up, so it reports why opening failed and not the
    // outcome of the deletion.
    engineError("opening " + name);
    engine::DeleteFileBlockFiles(name);
    return false;
  }
  bool ok = true;
  for (const SourceText& t : texts) {
    const std::vector<std::uint8_t> rec = TextRecordBytes(t);
    std::int32_t ref = 0;
    engine::AddVarRecord(fb, ref, rec.data(), static_cast<std::uint16_t>(rec.size()));
    // The key entry points to the record through ref, so it is added only after the record itself
    // has been stored.
    if (engine::DbOk) engine::AddKey(fb, 1, ref, StoredKey(t));
    if (!engine::DbOk) {
      ok = engineError(LineMessage(t.line, "storing the text"));
      break;
    }
  }
  engine::CloseFileBlock(fb);
  // A failed close counts as a failure too, but it does not replace the message of an earlier one.
  if (ok && !engine::DbOk) ok = engineError("closing " + name);
  // No half-written file stays behind.
  if (!ok) engine::DeleteFileBlockFiles(name);
  return ok;
}

}  // namespace textpack
