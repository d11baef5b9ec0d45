#include "model/planetlibrary.h"

#include "zerovez/kosmalib.h"

#include <array>

namespace model {
namespace {

class ZerovezLibrary final : public PlanetLibrary {
 public:
  double Julday(std::int16_t month, std::int16_t day, std::int16_t year, double hour,
                std::int16_t gregFlag) override {
    return JULDAY(month, day, year, hour, gregFlag);
  }

  std::int16_t Calcserv(std::int16_t id, double jdAd, std::int16_t flag, std::int16_t planets,
                        std::string& reply) override {
    // The library does not check the size of the buffer: 800 characters hold
    // the header and five blocks of 13 values at their widest.
    std::array<char, 800> buffer{};
    const std::int16_t rc = CALCSERV(id, jdAd, flag, planets, buffer.data());
    buffer.back() = '\0';
    reply.assign(buffer.data());
    return rc;
  }

  std::int32_t D2l(double x) override { return D2L(x); }
};

}  // namespace

PlanetLibrary& Zerovez() {
  static ZerovezLibrary library;
  return library;
}

}  // namespace model
