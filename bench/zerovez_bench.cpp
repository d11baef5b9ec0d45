// Accuracy and speed of the planet library: per body the maximum and rms error
// in arc seconds of the apparent geocentric longitude against the reference
// table (CALC and CALCSERV, flag 0xF8, ephemeris time), 1800 to 2100 and
// outside, and the time of one CALCSERV for planets 0 to 11.
#include "zerovez/kosmalib.h"
#include "zerovez/tests/reference_positions.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

struct Stats {
  double max = 0.0;
  double sum2 = 0.0;
  int count = 0;

  void add(double err) {
    max = std::max(max, std::fabs(err));
    sum2 += err * err;
    ++count;
  }
  double rms() const { return count ? std::sqrt(sum2 / count) : 0.0; }
};

void print_accuracy(const char* title, bool inside) {
  Stats calc[reference::body_count];
  Stats service[reference::body_count];
  for (const reference::Row& row : reference::rows) {
    if ((row.jd >= reference::jd_1800 && row.jd <= reference::jd_2100) != inside) continue;
    for (int b = 0; b < reference::body_count; ++b) {
      double lon = 0, rad = 0, lat = 0, speed = 0;
      if (CALC(static_cast<INT2>(b), row.jd - JdAdOffset, reference::service_flag, &lon, &rad, &lat,
               &speed) != 0) {
        std::printf("CALC failed for body %d at JD %.6f\n", b, row.jd);
        return;
      }
      calc[b].add(reference::arcsec_gap(lon, row.lon[static_cast<size_t>(b)]));
    }
    std::array<double, reference::body_count> lon{};
    if (!reference::service_longitudes(row.jd, lon)) {
      std::printf("CALCSERV failed at JD %.6f\n", row.jd);
      return;
    }
    for (int b = 0; b < reference::body_count; ++b)
      service[b].add(
          reference::arcsec_gap(lon[static_cast<size_t>(b)], row.lon[static_cast<size_t>(b)]));
  }
  std::printf("%s (%d moments), error in arc seconds\n", title, calc[0].count);
  std::printf("  %-10s %10s %10s %14s %14s\n", "body", "CALC max", "CALC rms", "CALCSERV max",
              "CALCSERV rms");
  for (int b = 0; b < reference::body_count; ++b)
    std::printf("  %-10s %10.3f %10.3f %14.3f %14.3f\n", reference::body_names[b], calc[b].max,
                calc[b].rms(), service[b].max, service[b].rms());
}

// Mean time of one CALCSERV over count moments step days apart from jd.
double service_microseconds(double jd, double step, int count) {
  char reply[1024];
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < count; ++i) {
    if (CALCSERV(1, jd + step * i - JdAdOffset, reference::service_flag, reference::service_mask,
                 reply) != 0) {
      std::printf("CALCSERV failed: %s\n", reply);
      return -1.0;
    }
  }
  const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
  return spent.count() / count;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string dir = argc > 1 ? argv[1] : std::string(VEROZ_SOURCE_DIR) + "/zerovez/ephe/";
  reference::set_ephemeris_dir(dir);
  std::printf("ephemeris files from %s\n", dir.c_str());

  print_accuracy("1800 to 2100", true);
  print_accuracy("1650 to 1800 and 2100 to 2350", false);

  // Consecutive horoscopes: moments 0.37 days apart, the file window
  // refilled every 216 calls; scattered ones: every call a new window.
  service_microseconds(2451545.0, 0.37, 2000);
  std::printf("one CALCSERV, mask 0x0FFF, flag 0xF8: %.2f us (consecutive moments), ",
              service_microseconds(2451545.0, 0.37, 100000));
  std::printf("%.2f us (moments 997 days apart)\n", service_microseconds(2378600.0, 997.0, 100));
  return 0;
}
