// Seeded mutations of a file's bytes for the damaged-input tests: bit flips,
// bytes set to values that parsers trip on, 32-bit fields set to extremes, cuts,
// insertions, long runs and copied blocks. The count and the first seed come
// from VEROZ_MUTATIONS and VEROZ_MUTATION_SEED, so that a long campaign runs
// the same tests by hand; a failure names the seed that repeats it.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <random>
#include <string>

namespace mutation {

inline int Count(int def) {
  const char* v = std::getenv("VEROZ_MUTATIONS");
  const int n = v != nullptr ? std::atoi(v) : 0;
  return n > 0 ? n : def;
}

inline std::uint32_t FirstSeed() {
  const char* v = std::getenv("VEROZ_MUTATION_SEED");
  return v != nullptr ? static_cast<std::uint32_t>(std::strtoul(v, nullptr, 10)) : 1u;
}

class Mutator {
 public:
  explicit Mutator(std::uint32_t seed) : rng_(seed) {}

  std::uint32_t Below(std::uint32_t n) {
    return n == 0 ? 0 : static_cast<std::uint32_t>(rng_() % n);
  }

  // One to four mutations of the bytes.
  std::string Mutate(std::string s) {
    const std::uint32_t steps = 1 + Below(4);
    for (std::uint32_t i = 0; i < steps; ++i) Step(s);
    return s;
  }

 private:
  void Step(std::string& s) {
    static const char Special[] = {'\0', '\xFF', '\x7F', '\x80', '\r', '\n', '=', '[', ']',
                                   ';',  ' ',    '-',    '.',    ',',  '9',  'e', '"', '\\'};
    static const std::uint32_t Extremes[] = {0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 0u,
                                             0x00000001u, 0x7FFF0000u, 0x00008000u};
    static const char* const Words[] = {
        "nan",         "inf",    "-inf", "1e308", "-1e999", "0x7FFFFFFF", "99999999999999999999",
        "-2147483648", "1.#IND", "="};
    const std::size_t n = s.size();
    switch (Below(9)) {
      case 0:  // bit flip
        if (n > 0) s[Below(static_cast<std::uint32_t>(n))] ^= static_cast<char>(1u << Below(8));
        break;
      case 1:  // a special byte
        if (n > 0) s[Below(static_cast<std::uint32_t>(n))] = Special[Below(sizeof Special)];
        break;
      case 2:  // a 32-bit field at an extreme, either byte order
        if (n >= 4) {
          std::uint32_t v = Extremes[Below(sizeof Extremes / sizeof Extremes[0])];
          const std::size_t at = Below(static_cast<std::uint32_t>(n / 4)) * 4;
          for (int b = 0; b < 4; ++b)
            s[at + static_cast<std::size_t>(b)] = static_cast<char>(v >> (8 * (3 - b)));
        }
        break;
      case 3:  // cut short
        s.resize(Below(static_cast<std::uint32_t>(n) + 1));
        break;
      case 4:  // random bytes inserted
      {
        std::string bytes(1 + Below(16), '\0');
        for (char& c : bytes) c = static_cast<char>(Below(256));
        s.insert(Below(static_cast<std::uint32_t>(n) + 1), bytes);
        break;
      }
      case 5:  // a long run of one byte
        s.insert(Below(static_cast<std::uint32_t>(n) + 1), 1 + Below(5000),
                 Special[Below(sizeof Special)] == '\n' ? 'x' : Special[Below(sizeof Special)]);
        break;
      case 6:  // a block deleted
        if (n > 0) {
          const std::size_t at = Below(static_cast<std::uint32_t>(n));
          s.erase(at, 1 + Below(static_cast<std::uint32_t>(n - at)));
        }
        break;
      case 7:  // a block copied elsewhere
        if (n > 0) {
          const std::size_t at = Below(static_cast<std::uint32_t>(n));
          const std::string block = s.substr(at, 1 + Below(64));
          s.insert(Below(static_cast<std::uint32_t>(n) + 1), block);
        }
        break;
      default:  // a number word over some bytes
      {
        const std::string w = Words[Below(sizeof Words / sizeof Words[0])];
        const std::size_t at = Below(static_cast<std::uint32_t>(n) + 1);
        s.replace(at, std::min(w.size(), n - at), w);
        break;
      }
    }
  }

  std::mt19937 rng_;
};

}  // namespace mutation
