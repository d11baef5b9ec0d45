// Profile files. The file is read whole for each call and rewritten whole for each
// write, through a temporary file renamed over the old one, so that a failed write
// leaves the old file as it was. Lines keep their bytes and their own line ends
// (new lines take the file's first); a line is a section
// header "[name]", a "key=value" pair (blanks around key and value ignored), or
// anything else (comments, blank lines), which is kept and otherwise ignored.
#include "platform/base/profile.h"

#include "platform/base/datadir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

namespace {

constexpr const char* WinIniName = "WIN.INI";

struct ProfileText {
  std::vector<std::string> lines;  // without line ends
  std::vector<std::string> ends;   // the line end of each line, kept as it was
  std::string eol = "\n";          // the line end new lines get
  bool readable = true;            // false: the file is there but unreadable

  void Insert(std::size_t at, std::string line) {
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
    ends.insert(ends.begin() + static_cast<std::ptrdiff_t>(at), eol);
  }
  void Erase(std::size_t at) {
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at));
    ends.erase(ends.begin() + static_cast<std::ptrdiff_t>(at));
  }
};

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool SameName(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

// The name of a section header line, or nothing.
std::optional<std::string_view> SectionName(std::string_view line) {
  line = Trim(line);
  if (line.empty() || line.front() != '[') return std::nullopt;
  std::size_t close = line.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return Trim(line.substr(1, close - 1));
}

struct KeyLine {
  std::string_view key;
  std::string_view value;
};

std::optional<KeyLine> ParseKeyLine(std::string_view line) {
  std::string_view t = Trim(line);
  if (t.empty() || t.front() == ';' || t.front() == '[') return std::nullopt;
  std::size_t eq = t.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return KeyLine{Trim(t.substr(0, eq)), Trim(t.substr(eq + 1))};
}

// A profile is a few kilobytes; each call reads the file whole, so a huge one
// would stall the program's start for minutes. It is left alone unread.
constexpr off_t MaxProfileSize = 1 << 20;

// The whole file; false when it is there but cannot be read whole, is larger
// than MaxProfileSize, or is no regular file (a directory, or a named pipe that
// would wait for a writer). A missing file reads as empty.
bool ReadBytes(const std::string& file, std::string& all) {
  all.clear();
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= MaxProfileSize;
  char chunk[65536];
  while (ok) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    all.append(chunk, static_cast<std::size_t>(n));
    if (all.size() > static_cast<std::size_t>(MaxProfileSize)) ok = false;
  }
  ::close(fd);
  return ok;
}

ProfileText ReadProfile(const std::string& file) {
  ProfileText text;
  std::string all;
  if (!ReadBytes(file, all)) {
    text.readable = false;
    return text;
  }
  std::size_t pos = 0;
  bool eolSeen = false;
  while (pos < all.size()) {
    std::size_t nl = all.find('\n', pos);
    std::size_t end = nl == std::string::npos ? all.size() : nl;
    std::size_t cut = end;
    if (cut > pos && all[cut - 1] == '\r') --cut;
    if (!eolSeen && nl != std::string::npos) {
      text.eol = cut < end ? "\r\n" : "\n";
      eolSeen = true;
    }
    text.lines.emplace_back(all, pos, cut - pos);
    // A last line without its line end gets one when the file is written.
    text.ends.push_back(nl == std::string::npos ? std::string() : all.substr(cut, end + 1 - cut));
    pos = end + 1;
  }
  return text;
}

bool WriteAll(int fd, const std::string& data) {
  const char* p = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) return false;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

bool WriteProfile(const std::string& file, const ProfileText& text) {
  std::string data;
  for (std::size_t i = 0; i < text.lines.size(); ++i) {
    data += text.lines[i];
    data += text.ends[i].empty() ? text.eol : text.ends[i];
  }
  std::string tmp = file + ".~" + std::to_string(::getpid());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  struct stat st {};
  if (::stat(file.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
  bool ok = WriteAll(fd, data);
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = ::rename(tmp.c_str(), file.c_str()) == 0;
  if (!ok) ::unlink(tmp.c_str());
  return ok;
}

// A value ends at a NUL byte, so that its length is that of the C text.
int CopyOut(std::string_view value, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  value = value.substr(0, value.find('\0'));
  std::size_t n = std::min(value.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, value.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

bool HasAny(std::string_view s, std::string_view chars) {
  return s.find_first_of(chars) != std::string_view::npos;
}

std::string WinIniPath() { return ProgramDirectory() + WinIniName; }

}  // namespace

int GetPrivateProfileString(const char* section, const char* key, const char* def, char* buffer,
                            int size, const std::string& file) {
  std::string_view fallback = def ? def : "";
  if (!section || !key) return CopyOut(fallback, buffer, size);
  ProfileText text = ReadProfile(file);
  bool inSection = false;
  for (const std::string& line : text.lines) {
    if (auto name = SectionName(line)) {
      if (inSection) break;  // only the first section of that name counts
      inSection = SameName(*name, section);
      continue;
    }
    if (!inSection) continue;
    if (auto kv = ParseKeyLine(line); kv && SameName(kv->key, key))
      return CopyOut(kv->value, buffer, size);
  }
  return CopyOut(fallback, buffer, size);
}

bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const std::string& file) {
  // Names that would not read back as the same section or key are refused.
  if (!section || !key) return false;
  std::string_view sec = Trim(section);
  std::string_view k = Trim(key);
  if (sec.empty() || k.empty() || HasAny(sec, "]\r\n") || HasAny(k, "=\r\n") || k.front() == '[' ||
      k.front() == ';')
    return false;
  // A value ends at its first line break, so that it cannot add lines.
  std::optional<std::string> newLine;
  if (value) {
    std::string_view v = value;
    v = v.substr(0, v.find_first_of("\r\n"));
    newLine = std::string(k) + "=" + std::string(Trim(v));
  }

  // A file that is there but cannot be read would be replaced by the one key.
  ProfileText text = ReadProfile(file);
  if (!text.readable) return false;
  std::vector<std::string>& lines = text.lines;
  std::optional<std::size_t> header;
  std::size_t end = lines.size();  // the next section header or the end
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (auto name = SectionName(lines[i])) {
      if (header) {
        end = i;
        break;
      }
      if (SameName(*name, sec)) header = i;
    }
  }
  if (!header) {
    if (!newLine) return true;
    if (!lines.empty() && !Trim(lines.back()).empty()) text.Insert(lines.size(), "");
    text.Insert(lines.size(), std::string("[").append(sec).append("]"));
    text.Insert(lines.size(), *newLine);
    return WriteProfile(file, text);
  }
  std::size_t begin = *header + 1;
  std::size_t lastContent = begin;  // where a new key goes
  for (std::size_t i = begin; i < end; ++i) {
    if (auto kv = ParseKeyLine(lines[i]); kv && SameName(kv->key, k)) {
      if (newLine)
        lines[i] = *newLine;
      else
        text.Erase(i);
      return WriteProfile(file, text);
    }
    if (!Trim(lines[i]).empty()) lastContent = i + 1;
  }
  if (!newLine) return true;
  text.Insert(lastContent, *newLine);
  return WriteProfile(file, text);
}

int GetProfileString(const char* section, const char* key, const char* def, char* buffer,
                     int size) {
  return GetPrivateProfileString(section, key, def, buffer, size, WinIniPath());
}

bool WriteProfileString(const char* section, const char* key, const char* value) {
  return WritePrivateProfileString(section, key, value, WinIniPath());
}

}  // namespace platform
