// Test helpers: a temporary folder of the test's own that becomes the program
// directory, and a global locale whose decimal point is a comma.
#pragma once

#include "platform/base/datadir.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <locale>
#include <string>

namespace testenv {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "veroz-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    platform::SetProgramDirectory(path_.string());
  }
  ~TempDir() {
    platform::SetProgramDirectory("");
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string File(const std::string& name) const { return (path_ / name).string(); }
  std::string Read(const std::string& name) const {
    std::ifstream in(File(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(File(name), std::ios::binary) << text;
  }

 private:
  std::filesystem::path path_;
};

// German number punctuation for the C++ side.
struct CommaNumpunct : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  std::string do_grouping() const override { return "\3"; }
};

// Sets the C and C++ global locales to one whose decimal point is a comma: a German
// locale when the machine has one, else the custom punctuation for C++ (the C side
// then keeps its point, which cCommaActive reports). Restores both at the end.
class CommaLocale {
 public:
  CommaLocale() : oldCpp_(std::locale()) {
    const char* old = std::setlocale(LC_ALL, nullptr);
    oldC_ = old ? old : "C";
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "de_CH.UTF-8", "fr_FR.UTF-8"}) {
      if (std::setlocale(LC_ALL, name)) {
        cCommaActive = *std::localeconv()->decimal_point == ',';
        if (cCommaActive) break;
      }
    }
    std::locale::global(std::locale(std::locale::classic(), new CommaNumpunct));
  }
  ~CommaLocale() {
    std::locale::global(oldCpp_);
    std::setlocale(LC_ALL, oldC_.c_str());
  }
  CommaLocale(const CommaLocale&) = delete;
  CommaLocale& operator=(const CommaLocale&) = delete;

  bool cCommaActive = false;

 private:
  std::locale oldCpp_;
  std::string oldC_;
};

}  // namespace testenv
