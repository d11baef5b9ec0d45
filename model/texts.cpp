/*
 * Fetches packed texts from the record file and turns them into plain characters in the one shared
 * TextBuffer. A caller opens the file, finds a record number with a key from MakeTextKey, passes
 * it to ReadText and then looks at TextBufferText. The buffer holds a single text, so the next
 * read replaces it, and a view taken earlier then shows the new contents.
 */
#include "model/texts.h"

#include "engine/dbglue.h"
#include "engine/dbinterface.h"
#include "engine/error_state.h"
#include "engine/varrecords.h"
#include "model/recordfiles.h"

#include <algorithm>
#include <vector>

namespace model {

namespace {

constexpr std::size_t KeyBytesOffset = 4;
constexpr std::size_t TextLengthOffset = 10;

void SetTextBufferLength(std::uint16_t n) {
  TextBuffer[TextLengthOffset] = static_cast<std::uint8_t>(n & 0xFF);
  TextBuffer[TextLengthOffset + 1] = static_cast<std::uint8_t>(n >> 8);
}

}  // namespace

std::string MakeTextKey(std::uint8_t kind, std::uint8_t a, std::uint8_t b, std::uint8_t c,
                        std::uint8_t d, std::uint8_t e) {
  if (kind == TextAspect && b < a) std::swap(a, b);
  const std::uint8_t bytes[] = {kind, a, b, c, d, e};
  // The size is passed because key bytes may be zero, and a string built from the pointer alone
  // would end at the first one.
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

void SetTextKeyDescription() { SetSingleKeyDescription(TextKeyLength); }

// Stored bytes pass through MakeTextKey as well, so an aspect stored as 4, 1 gets the same key as
// a lookup for 1, 4.
std::string TextRecordKey(const void* record, int) {
  const auto* k = static_cast<const std::uint8_t*>(record) + KeyBytesOffset;
  return MakeTextKey(k[0], k[1], k[2], k[3], k[4], k[5]);
}

void OpenTextFile(std::string_view name) {
  ++TextFileUsers;
  // The name is not compared, so while a file is open a different name still shares that one.
  if (TextFileOpen) return;
  engine::OpenDatabase(TextFile.Block, name.substr(0, 8), false, false, false, NetwareMode);
  if (!engine::DbOk) {
    engine::ShowDbError();
    TextFileOpen = false;
    return;
  }
  // The file is open whether or not the section buffer can be had now; each
  // read tries for it again.
  TextFileOpen = true;
  if (!SectionBufferReady) {
    // The allocation may change the engine's error state, and callers must still see the result of
    // the open.
    const engine::ErrorState opened = engine::SaveErrorState();
    SectionBufferReady = engine::AllocVarRecordBuffer(TextFile.Block);
    engine::RestoreErrorState(opened);
  }
}

void CloseTextFile() {
  // Stopping at zero keeps a surplus close from cancelling out a later open.
  if (TextFileUsers > 0) --TextFileUsers;
  if (TextFileUsers > 0) return;
  if (TextFileOpen) engine::CloseFileBlock(TextFile.Block);
  TextFileOpen = false;
}

void ClearTextBuffer() { TextBuffer.fill(0); }

std::uint16_t TextBufferLength() {
  return static_cast<std::uint16_t>(TextBuffer[TextLengthOffset] |
                                    (TextBuffer[TextLengthOffset + 1] << 8));
}

std::string_view TextBufferText() {
  const std::size_t n = std::min<std::size_t>(TextBufferLength(), TextCapacity);
  return {reinterpret_cast<const char*>(TextBuffer.data() + TextHeaderLength), n};
}

void ReadText(std::int32_t ref) {
  ClearTextBuffer();
  // Goes in as the room available and is read afterwards as the number of bytes delivered.
  auto len = static_cast<std::uint16_t>(TextBufferSize);
  engine::GetVarRecord(TextFile.Block, ref, TextBuffer.data(), len);
  if (!engine::DbOk) {
    ClearTextBuffer();
    return;
  }
  // A record cut short holds fewer packed bytes than its length claims.
  const std::size_t stored = len > TextHeaderLength ? len - TextHeaderLength : 0;
  if (TextBufferLength() > stored) SetTextBufferLength(static_cast<std::uint16_t>(stored));
  ExpandText();
}

// The bytes F4 1F split into 15, 4, 1, 15: the first three make 0x41, an A, and the last 15 adds
// nothing.
void ExpandText() {
  const std::size_t packed = std::min<std::size_t>(TextBufferLength(), TextCapacity);
  // One packed byte can yield two characters, as 0x12 gives "en", so the input is kept apart from
  // the output.
  std::vector<std::uint8_t> in(TextBuffer.begin() + TextHeaderLength,
                               TextBuffer.begin() + TextHeaderLength + packed);
  std::array<std::uint8_t, TextCapacity> out{};
  std::size_t count = 0;
  const std::size_t halves = 2 * packed;
  auto half = [&](std::size_t i) {
    const std::uint8_t byte = in[i / 2];
    return static_cast<std::uint8_t>(i % 2 == 0 ? byte >> 4 : byte & 0x0F);
  };
  std::size_t i = 0;
  while (i < halves) {
    const std::uint8_t code = half(i++);
    std::uint8_t ch = 0;
    if (code < TextEscapeCode) {
      ch = static_cast<std::uint8_t>(TextCodeTable[code]);
    } else {
      if (i + 2 > halves) break;  // an escape cut off by the end stands for nothing
      ch = static_cast<std::uint8_t>(half(i) << 4 | half(i + 1));
      i += 2;
    }
    if (count < TextCapacity) out[count++] = ch;
  }
  // The whole zero-initialised array is copied, which clears what followed the text. The length
  // now counts characters, so a second call would misread plain text as packed codes.
  std::copy(out.begin(), out.end(), TextBuffer.begin() + TextHeaderLength);
  SetTextBufferLength(static_cast<std::uint16_t>(count));
}

}  // namespace model
