/*
 * Resource bytes come from the folder named in the environment first and from the Qt resources
 * compiled in second; the string table and the bitmaps are built on that one lookup. The table is
 * parsed on the first LoadString and then kept for the life of the process, so a later change of
 * the file or the environment is not seen. Both LoadString forms search that table.
 */
#include "platform/ui/resources.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/ui/qtext.h"

namespace platform {

std::optional<std::string> ReadResource(const std::string& path) {
  QStringList places;
  if (const char* dir = std::getenv("VEROZ_RESOURCES"); dir != nullptr && *dir != '\0')
    places << QString::fromLocal8Bit(dir) + "/" + QString::fromStdString(path);
  // A file missing from the folder falls through to the built-in one, so the folder need hold only
  // what it replaces.
  places << ":/resources/" + QString::fromStdString(path);
  for (const QString& place : places) {
    // Only a regular file of the user's folder: a named pipe would keep the
    // open waiting, a device would never end.
    if (!place.startsWith(':') && !QFileInfo(place).isFile()) continue;
    QFile f(place);
    if (f.open(QIODevice::ReadOnly)) {
      const QByteArray bytes = f.readAll();
      // Built with the length, so that zero bytes inside a picture survive.
      return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }
  }
  return std::nullopt;
}

std::optional<std::string> ReadBitmapResource(int id) {
  // The extension is the outer choice: a .png from either place wins over a .bmp.
  for (const char* ext : {".png", ".bmp"}) {
    if (auto bytes = ReadResource("bitmaps/" + std::to_string(id) + ext)) return bytes;
  }
  return std::nullopt;
}

namespace detail {

// One entry per line: the number, blanks, the text in double quotes with the
// escapes \" \\ \n \t; '#' starts a comment line. The file is UTF-8.
std::vector<std::string> SplitLines(const std::string& source) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < source.size()) {
    std::size_t end = source.find('\n', pos);
    // A last line without '\n' still counts. Empty lines are kept, which keeps the line numbers in
    // error messages right: "a\n\nb" gives "a", "", "b".
    if (end == std::string::npos) end = source.size();
    lines.push_back(source.substr(pos, end - pos));
    pos = end + 1;
  }
  return lines;
}

// Stops at the first bad line; entries passed to add before it stay added.
bool ParseStringTable(const std::string& source, void (*add)(unsigned, std::string, void*),
                      void* context, std::string* error) {
  int lineNo = 0;
  for (const std::string& line : SplitLines(source)) {
    ++lineNo;
    std::size_t i = line.find_first_not_of(" \t\r");
    if (i == std::string::npos || line[i] == '#') continue;
    unsigned id = 0;
    std::size_t digits = 0;
    // Six digits at most keep id from overflowing; a seventh is then met where the quote is
    // expected and the line is refused.
    while (i < line.size() && line[i] >= '0' && line[i] <= '9' && digits < 6) {
      id = id * 10 + static_cast<unsigned>(line[i] - '0');
      ++i;
      ++digits;
    }
    i = line.find_first_not_of(" \t", i);
    if (digits == 0 || i == std::string::npos || line[i] != '"') {
      if (error != nullptr)
        *error = "line " + std::to_string(lineNo) + ": number and quoted text expected";
      return false;
    }
    std::string text;
    bool closed = false;
    for (++i; i < line.size(); ++i) {
      char c = line[i];
      if (c == '"') {
        closed = true;
        break;
      }
      if (c == '\\' && i + 1 < line.size()) {
        c = line[++i];
        // Any other escaped character stands for itself, which covers \" and \\.
        c = c == 'n' ? '\n' : c == 't' ? '\t' : c;
      }
      text += c;
    }
    if (!closed) {
      if (error != nullptr) *error = "line " + std::to_string(lineNo) + ": unterminated text";
      return false;
    }
    // Decoded only when complete, since the loop appends a multi-byte UTF-8 character one byte at
    // a time.
    add(id, FromQString(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))),
        context);
  }
  return true;
}

}  // namespace detail

namespace {

const std::map<unsigned, std::string>& Table() {
  static const std::map<unsigned, std::string> table = [] {
    std::map<unsigned, std::string> t;
    if (auto source = ReadResource("strings/strings.txt")) {
      // A number that occurs twice keeps its later text.
      detail::ParseStringTable(
          *source,
          [](unsigned id, std::string text, void* ctx) {
            (*static_cast<std::map<unsigned, std::string>*>(ctx))[id] = std::move(text);
          },
          &t, nullptr);
    }
    return t;
  }();
  return table;
}

}  // namespace

std::string LoadString(unsigned id) {
  auto it = Table().find(id);
  return it != Table().end() ? it->second : std::string();
}

int LoadString(unsigned id, char* buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  const std::string text = LoadString(id);
  // One place is left for the zero: "Saturn" with size 5 becomes "Satu" and returns 4.
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

}  // namespace platform
