// Small ephemeris files for the tests: big-endian records of positions that
// follow known functions of the Julian day, in a temporary folder of the test.
#ifndef ZEROVEZ_TESTS_EPHE_FIXTURE_H
#define ZEROVEZ_TESTS_EPHE_FIXTURE_H

#include <cstdint>
#include <filesystem>
#include <string>

namespace zvtest {

// Tabulated heliocentric values of body b (0..4 Jupiter..Pluto, 5 Chiron)
// at the full Julian day jd: longitude degrees, radius and height AU.
double fixture_lon(int b, double jd);
double fixture_s(double jd);
double fixture_rad(int b, double jd);
double fixture_zet(int b, double jd);

class EpheDir {
 public:
  EpheDir();
  ~EpheDir();
  EpheDir(const EpheDir&) = delete;
  EpheDir& operator=(const EpheDir&) = delete;

  // The folder with a trailing '/', as SET_EPHE_PATH wants it.
  std::string path() const;
  // Writes the whole file n (1250 records) of the outer planets or Chiron.
  void write_outer(int n) const;
  void write_chiron(int n) const;
  // Cuts a file to the given size in bytes.
  void truncate(const std::string& name, std::uintmax_t size) const;
  void remove(const std::string& name) const;
  // Points the library at this folder.
  void use() const;

 private:
  std::filesystem::path dir_;
};

// The file name the library forms for family prefix and number n.
std::string file_name(const std::string& prefix, int n);

}  // namespace zvtest

#endif
