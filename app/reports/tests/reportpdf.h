// Reports printed into real PDF files and read back with pdfinfo and pdftotext.
#pragma once

#include <QFile>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/reports/tests/reportfixture.h"
#include "platform/base/profile.h"

namespace app::testing {

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The system's print service on a PDF file named by the WIN.INI device entry.
class PdfReportTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    SetPrintService({});
    pdf = dir_.path().toStdString() + "/report.pdf";
    platform::WriteProfileString("windows", "device", ("PDF file,PDF," + pdf).c_str());
  }
  bool Exists() const { return QFile::exists(QString::fromStdString(pdf)); }
  void Remove() const { QFile::remove(QString::fromStdString(pdf)); }
  int Pages() const {
    const std::string out = dir_.path().toStdString() + "/info.txt";
    if (std::system(("pdfinfo '" + pdf + "' > '" + out + "' 2>&1").c_str()) != 0) return -1;
    const std::string info = ReadWholeFile(out);
    const auto at = info.find("\nPages:");
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 7);
  }
  // The text of each page, without blanks (pdftotext keeps no narrow ones).
  std::vector<std::string> PageTexts() const {
    const std::string out = dir_.path().toStdString() + "/text.txt";
    std::vector<std::string> pages;
    if (std::system(("pdftotext -layout '" + pdf + "' '" + out + "'").c_str()) != 0) return pages;
    const std::string all = ReadWholeFile(out);
    std::size_t from = 0;
    for (std::size_t ff; (ff = all.find('\f', from)) != std::string::npos; from = ff + 1) {
      std::string page = all.substr(from, ff - from);
      std::erase(page, ' ');
      pages.push_back(page);
    }
    return pages;
  }
  // Page n (from 1) as a PNG beside the PDF, or in the folder that
  // VEROZ_REPORT_PNG_DIR names, for a look at it.
  std::string PagePng(int page, const std::string& name = "page") const {
    const char* keep = std::getenv("VEROZ_REPORT_PNG_DIR");
    const std::string base = (keep != nullptr ? std::string(keep) : dir_.path().toStdString()) +
                             "/" + name + std::to_string(page);
    if (keep != nullptr) QFile::remove(QString::fromStdString(base + ".pdf"));
    if (keep != nullptr)
      QFile::copy(QString::fromStdString(pdf), QString::fromStdString(base + ".pdf"));
    const std::string cmd = "pdftoppm -r 80 -png -singlefile -f " + std::to_string(page) + " -l " +
                            std::to_string(page) + " '" + pdf + "' '" + base + "'";
    return std::system(cmd.c_str()) == 0 ? base + ".png" : std::string();
  }

  std::string pdf;
};

inline std::string Packed(std::string s) {
  std::erase(s, ' ');
  return s;
}

}  // namespace app::testing
