/*
 * Generates files of big-endian 32-bit integers from closed-form functions of the Julian day, so
 * that a test can compare what the library reads back with the very same functions. An EpheDir
 * owns one temporary folder: the constructor creates it, the write methods fill it, use() hands
 * its path to the library and the destructor deletes it. Records lie 80 days apart from n * 100000
 * + 0.5 on, so 1250 of them cover the 100000 days of file n.
 */
#include "zerovez/tests/ephe_fixture.h"

#include "zerovez/kosmalib.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <vector>

#include <unistd.h>

namespace zvtest {

namespace {

// Shifting the unsigned copy keeps the two's complement bits of negative values: -2 becomes FF FF
// FF FE.
void put_be32(std::vector<unsigned char>& out, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  out.push_back(static_cast<unsigned char>(u >> 24));
  out.push_back(static_cast<unsigned char>(u >> 16));
  out.push_back(static_cast<unsigned char>(u >> 8));
  out.push_back(static_cast<unsigned char>(u));
}

void put_body(std::vector<unsigned char>& out, int b, double jd) {
  double lon = std::fmod(fixture_lon(b, jd), 360.0);
  // fmod keeps the sign of its argument, so dates far before 2000 can give a negative remainder.
  if (lon < 0) lon += 360.0;
  // Even 360 degrees gives 1296000000, which still fits a signed 32-bit integer.
  put_be32(out, static_cast<int32_t>(std::llround(lon * 3600000.0)));
  put_be32(out, static_cast<int32_t>(std::llround(fixture_rad(b, jd) * 1e7)));
  put_be32(out, static_cast<int32_t>(std::llround(fixture_zet(b, jd) * 1e7)));
}

void write_file(const std::filesystem::path& p, const std::vector<unsigned char>& data) {
  std::ofstream f(p, std::ios::binary);
  f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  // One check covers both steps: writing to a stream that failed to open also leaves it in a
  // failed state.
  if (!f) throw std::runtime_error("cannot write " + p.string());
}

}  // namespace

// Longitudes move at roughly the bodies' mean rates; radius and height are
// quadratic, which the interpolation reproduces exactly.
double fixture_lon(int b, double jd) {
  static const double base[6] = {25.0, 40.0, 315.0, 303.0, 251.0, 251.5};
  static const double rate[6] = {0.0831, 0.0335, 0.0117, 0.006, 0.004, 0.02};
  return base[b] + rate[b] * (jd - 2451545.0);
}

// Thousands of days from the nearest multiple of 100000 days, so the
// quadratic terms stay small; it jumps only halfway between two file starts.
double fixture_s(double jd) { return std::remainder(jd, 100000.0) / 1000.0; }

double fixture_rad(int b, double jd) {
  static const double base[6] = {4.96, 9.18, 19.9, 30.1, 30.2, 9.0};
  const double s = fixture_s(jd);
  // At jd 2451545 s is -48.455, so body 0 gets 4.96 - 1.45365 + 4.69577 = 8.20212.
  return base[b] + 0.03 * s + 0.002 * s * s;
}

double fixture_zet(int b, double jd) {
  const double s = fixture_s(jd);
  return 0.01 * (b + 1) - 0.004 * s + 0.0003 * s * s;
}

std::string file_name(const std::string& prefix, int n) {
  return n < 0 ? prefix + "M" + std::to_string(-n) : prefix + std::to_string(n);
}

EpheDir::EpheDir() {
  static int count = 0;
  dir_ = std::filesystem::temp_directory_path() /
         ("zerovez-test-" + std::to_string(getpid()) + "-" + std::to_string(++count));
  // A crashed earlier process with the same id may have left a folder of this name.
  std::filesystem::remove_all(dir_);
  std::filesystem::create_directories(dir_);
}

EpheDir::~EpheDir() {
  std::error_code ec;
  // The overload with an error code reports failure without throwing, which a destructor must not
  // do.
  std::filesystem::remove_all(dir_, ec);
}

std::string EpheDir::path() const { return dir_.string() + "/"; }

void EpheDir::write_outer(int n) const {
  std::vector<unsigned char> data;
  for (int r = 0; r < 1250; ++r) {
    const double jd = n * 100000.0 + 80.0 * r + 0.5;
    // Five bodies of three integers make a record of 60 bytes; a Chiron record has 12.
    for (int b = 0; b < 5; ++b) put_body(data, b, jd);
  }
  write_file(dir_ / file_name("LRZ5_", n), data);
}

void EpheDir::write_chiron(int n) const {
  std::vector<unsigned char> data;
  for (int r = 0; r < 1250; ++r) put_body(data, 5, n * 100000.0 + 80.0 * r + 0.5);
  write_file(dir_ / file_name("CHI_", n), data);
}

void EpheDir::truncate(const std::string& name, std::uintmax_t size) const {
  std::filesystem::resize_file(dir_ / name, size);
}

void EpheDir::remove(const std::string& name) const { std::filesystem::remove(dir_ / name); }

void EpheDir::use() const {
  std::string p = path();
  SET_EPHE_PATH(p.data());
}

}  // namespace zvtest
