// zerovez-demo [julian-day]: prints the planet list of a moment (default:
// now) as the main program asks for it, and the longitudes in degrees.
#include "zerovez/kosmalib.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

const char* const planet_names[12] = {"Sun",     "Moon",    "Mercury",   "Venus",
                                      "Mars",    "Jupiter", "Saturn",    "Uranus",
                                      "Neptune", "Pluto",   "Mean node", "True node"};

// Empty fields are kept so that positions stay fixed: "a,,b" gives three fields, and an empty text
// gives one empty field. After the last comma the count passed to substr is larger than what
// remains, and substr cuts it to the end.
std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    fields.push_back(text.substr(start, comma - start));
    if (comma == std::string::npos) return fields;
    start = comma + 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Seconds since 1970 become days, added to the Julian day on which that count starts; 43200
  // seconds give 2440588.0.
  double jd = static_cast<double>(std::time(nullptr)) / 86400.0 + 2440587.5;
  if (argc > 1) {
    const char* end = argv[1] + std::strlen(argv[1]);
    auto r = std::from_chars(argv[1], end, jd);
    if (r.ec != std::errc() || r.ptr != end) {
      std::fprintf(stderr, "usage: zerovez-demo [julian-day]\n");
      return 2;
    }
  }

  std::string path = ZEROVEZ_EPHE_DIR;
  // An empty variable counts as unset. Only a path from the environment gets a missing slash
  // added.
  if (const char* env = std::getenv("VEROZ_EPHE_DIR"); env != nullptr && *env != '\0') {
    path = env;
    if (path.back() != '/') path += '/';
  }
  SET_EPHE_PATH(path.data());

  char reply[800];
  const INT2 rc = CALCSERV(0, jd - JdAdOffset, 0xF8, 0x0FFF, reply);
  // The reply is printed before rc is tested, so it is seen on failure as well.
  std::printf("JD %s, ephemeris files from %s\n%s\n", argv[1] ? argv[1] : "now", path.c_str(),
              reply);
  if (rc != 0) return 1;

  const std::vector<std::string> fields = split(reply);
  // The longitudes are read from the seventh field on; a shorter reply ends the list early.
  for (int p = 0; p < 12 && 6 + p < static_cast<int>(fields.size()); ++p) {
    const std::string& f = fields[static_cast<size_t>(6 + p)];
    long cs = 0;
    std::from_chars(f.data(), f.data() + f.size(), cs);
    const double deg = static_cast<double>(cs) / 360000.0;
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, deg, std::chars_format::fixed, 4);
    // to_chars writes no terminating zero, so the length is passed along.
    std::printf("%-10s %.*s\n", planet_names[p], static_cast<int>(r.ptr - buf), buf);
  }
  return 0;
}
