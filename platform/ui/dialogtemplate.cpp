/*
 * Turns the text of a dialog resource into a DialogTemplate. LoadDialogTemplate fetches the text
 * and passes it to ParseDialogTemplate, which cuts each line into words with Words, picks a branch
 * by the first word and checks the numbers with Number. A parallel list says which words were
 * quoted, so that a text and a bare word stay apart. The first bad line ends the parse with
 * nothing, so a caller gets no half-filled template.
 */
#include "platform/ui/dialogtemplate.h"

#include <QString>
#include <charconv>
#include <set>

#include "platform/ui/qtext.h"
#include "platform/ui/resources.h"

namespace platform {

namespace {

const std::set<std::string>& Kinds() {
  static const std::set<std::string> kinds = {
      "static", "label",     "edit",     "button",   "bitmapbutton", "check", "radio",
      "group",  "shade",     "bitmap",   "combobox", "int",          "float", "date",
      "time",   "statusbar", "progress", "calendar", "captionbutton"};
  return kinds;
}

// Splits a line into words; a quoted text is one word (without its quotes, with
// the escapes \" and \\ resolved); returns false on an unterminated text.
bool Words(const std::string& line, std::vector<std::string>& words, std::vector<bool>& quoted) {
  std::size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '#') {
      break;
    } else if (c == '"') {
      std::string w;
      ++i;
      bool closed = false;
      for (; i < line.size(); ++i) {
        if (line[i] == '"') {
          closed = true;
          ++i;
          break;
        }
        // A backslash takes the next character as it stands, so \" does not close the text. A
        // backslash at the very end of the line is kept, and the text then counts as unterminated.
        if (line[i] == '\\' && i + 1 < line.size()) ++i;
        w += line[i];
      }
      if (!closed) return false;
      words.push_back(w);
      quoted.push_back(true);
    } else {
      // A bare word runs to the next blank, so a # or a quote inside it is an ordinary character.
      std::size_t j = line.find_first_of(" \t\r", i);
      if (j == std::string::npos) j = line.size();
      words.push_back(line.substr(i, j - i));
      quoted.push_back(false);
      i = j;
    }
  }
  return true;
}

// Takes a decimal or 0x number with one optional minus, and the whole string must be used up:
// "-0x10" gives -16, while "12x", a lone "0x" and a value too large for long long are refused. v
// may already have changed when the result is false.
bool Number(const std::string& s, long long& v) {
  int base = 10;
  std::size_t start = 0;
  bool negative = false;
  if (!s.empty() && s[0] == '-') {
    negative = true;
    start = 1;
  }
  if (s.size() > start + 2 && s[start] == '0' && (s[start + 1] == 'x' || s[start + 1] == 'X')) {
    base = 16;
    start += 2;
  }
  const char* first = s.data() + start;
  const char* last = s.data() + s.size();
  // One sign only: the conversion would take a second one.
  if (first == last || *first == '-') return false;
  auto [p, ec] = std::from_chars(first, last, v, base);
  if (ec != std::errc() || p != last) return false;
  if (negative) v = -v;
  return true;
}

// A number within lo..hi.
bool Number(const std::string& s, long long& v, long long lo, long long hi) {
  return Number(s, v) && v >= lo && v <= hi;
}

// Positions, sizes and ids of a template are 16-bit; the font size is one of a
// dialog's, so that a damaged template cannot ask for windows or fonts the
// screen cannot hold.
constexpr long long UnitMin = -32768, UnitMax = 32767;
constexpr long long IdMax = 65535;
constexpr long long FontSizeMax = 255;
constexpr long long LengthMax = 65535;

std::string Cp1252(const std::string& utf8) {
  return FromQString(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

}  // namespace

// With duplicate ids the first in template order wins. The pointer leads into controls, so it
// holds only until that vector changes or the template goes.
const ControlTemplate* DialogTemplate::Find(int id) const {
  for (const ControlTemplate& c : controls) {
    if (c.id == id) return &c;
  }
  return nullptr;
}

std::optional<DialogTemplate> ParseDialogTemplate(const std::string& source, std::string* error) {
  DialogTemplate t;
  int lineNo = 0;
  auto fail = [&](const std::string& what) -> std::optional<DialogTemplate> {
    if (error != nullptr) *error = "line " + std::to_string(lineNo) + ": " + what;
    return std::nullopt;
  };
  bool named = false;
  for (const std::string& line : detail::SplitLines(source)) {
    ++lineNo;
    std::vector<std::string> w;
    std::vector<bool> q;
    if (!Words(line, w, q)) return fail("unterminated text");
    if (w.empty()) continue;
    const std::string& key = w[0];
    long long n[6] = {0, 0, 0, 0, 0, 0};
    // The word count is tested before w or q is indexed, so a known key with too few words falls
    // through to the last else and fails there. A repeated header line overwrites the earlier one,
    // while each CONTROL line adds a control.
    if (key == "DIALOG" && w.size() == 2 && q[1]) {
      t.name = w[1];
      named = true;
    } else if (key == "CAPTION" && w.size() == 2 && q[1]) {
      t.caption = Cp1252(w[1]);
    } else if (key == "STYLE" && w.size() == 2 && Number(w[1], n[0])) {
      t.style = static_cast<std::uint32_t>(n[0]);
    } else if (key == "RECT" && w.size() == 5) {
      for (int i = 0; i < 4; ++i) {
        if (!Number(w[static_cast<std::size_t>(i) + 1], n[i], UnitMin, UnitMax))
          return fail("number expected");
      }
      t.x = static_cast<int>(n[0]);
      t.y = static_cast<int>(n[1]);
      t.w = static_cast<int>(n[2]);
      t.h = static_cast<int>(n[3]);
    } else if (key == "FONT" && w.size() == 3 && Number(w[1], n[0], 0, FontSizeMax) && q[2]) {
      t.fontSize = static_cast<int>(n[0]);
      t.fontFace = w[2];
    } else if (key == "CONTROL" && w.size() >= 8) {
      // Word 1 is the id, 2 the kind, 3 to 6 the rectangle and 7 the text, with the options from 8
      // on. n[0] holds the id, so the rectangle goes to n[1] to n[4].
      ControlTemplate c;
      if (!Number(w[1], n[0], UnitMin, IdMax)) return fail("control id expected");
      c.id = static_cast<int>(n[0]);
      c.kind = w[2];
      if (Kinds().count(c.kind) == 0) return fail("unknown control kind " + c.kind);
      for (int i = 0; i < 4; ++i) {
        if (!Number(w[static_cast<std::size_t>(i) + 3], n[i + 1], UnitMin, UnitMax))
          return fail("number expected");
      }
      c.x = static_cast<int>(n[1]);
      c.y = static_cast<int>(n[2]);
      c.w = static_cast<int>(n[3]);
      c.h = static_cast<int>(n[4]);
      if (!q[7]) return fail("control text expected");
      c.text = Cp1252(w[7]);
      for (std::size_t i = 8; i < w.size(); ++i) {
        const std::string& opt = w[i];
        long long v = 0;
        // rfind from position 0 tests the prefix alone. A value out of range, as in len=70000,
        // fails this chain and is reported as an unknown option.
        if (opt.rfind("style=", 0) == 0 && Number(opt.substr(6), v)) {
          c.style = static_cast<std::uint32_t>(v);
        } else if (opt.rfind("len=", 0) == 0 && Number(opt.substr(4), v, 0, LengthMax)) {
          c.length = static_cast<int>(v);
        } else if (opt == "tab") {
          c.tabStop = true;
        } else if (opt == "group") {
          c.group = true;
        } else if (opt == "default") {
          c.isDefault = true;
        } else {
          return fail("unknown option " + opt);
        }
      }
      t.controls.push_back(c);
    } else {
      return fail("unknown or incomplete line " + key);
    }
  }
  // Checked after the loop because the DIALOG line may stand anywhere; the message has no line
  // number, as no single line is at fault.
  if (!named) {
    if (error != nullptr) *error = "DIALOG name missing";
    return std::nullopt;
  }
  return t;
}

std::optional<DialogTemplate> LoadDialogTemplate(const std::string& name) {
  // A missing resource and a malformed one look the same to the caller, since the parser's reason
  // is dropped.
  const auto source = ReadResource("dialogs/" + name + ".dlg");
  if (!source) return std::nullopt;
  return ParseDialogTemplate(*source, nullptr);
}

}  // namespace platform
